// The spun surface written for other programs (DXF B-spline net, SDL patch,
// DXF faces) and the frame-by-frame movie of a turning spun knot through an
// outside renderer.
#include "construct/fourd/spun_exports.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "construct/commands.h"
#include "construct/fourd/fourd.h"
#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/programs.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Writes the spun surface out through writers that start-up plugs in, and drives an outside
// renderer over a turning surface. The two net exports first make the surface current and then
// rearrange its quads, stored edge by edge with p4dss quads an edge, into the point order each
// format needs. The movie splits a template scene around its patch once. For each frame it then
// respins, writes a fresh patch, joins the three pieces into one scene file and runs the renderer
// on it. The angles, the frame number and the spin segments are shared with the rest of the
// program.
SpunExportWriters spun_export_writers{};

// ---- the spun surface made current ----

static bool spun_surface_ready()
{
    // The surface is out of date when it is flagged so, or when the bead count differs from the
    // one it was built with. A loaded surface is exempt from the count test.
    bool stale = !spin_segments_current || (!spin_loaded && nbeads != spin_built_bead_count());
    if (stale && !spin_knot())
        return false;
    // The callers divide by p4dss and read spin_segments[0], so both must be known to be usable
    // here.
    return spin_segments && nspin_segments > 0 && params.p4dss > 0;
}

// ---- spdxf ----

// The head is copied by the program itself and the file made 644: no shell
// ever sees the name.
static FILE* open_with_home_head(const char* name, const char* head)
{
    FILE* file = nullptr;
    if (!open_in_path(name, "w", &file))
        return nullptr;
    copy_file_to_stream(folders[HOME_FOLDER], head, file);
    fchmod(fileno(file), 0644);
    return file;
}

int write_spun_dxf(const char* file_name, bool with_pole)
{
    if (!spun_surface_ready())
        return 0;
    const SpunExportWriters& out = spun_export_writers;
    // The writers are checked before the file is opened, so a missing one leaves no empty file
    // behind.
    if (!out.alloc_control_vertices || !out.write_dxf_bspline_vertices)
        return 0;
    FILE* file = open_with_home_head(file_name, "SphereHeader.dxf");
    if (!file)
        return 0;
    int L = params.p4dss;
    // Each edge of the arc sweeps out L quads, so this is the number of edges: 60 quads at L = 20
    // make 3.
    int M = nspin_segments / L;
    if (!with_pole)
        print_message_text("Not using option.\n");
    else if (params.Debug)
        print_message_text("Using option.\n");
    // The pole adds one more row of L points. With L = 20 and M = 3 there are 80 points: 0 to 19
    // repeat the pole, and 20 to 79 come from the quads.
    int pole = with_pole ? 1 : 0;
    Vector* points = nullptr;
    // The vertex writer below takes no arguments, so the sizes and the stream have to be handed
    // over by this call, before the points are filled in.
    if (!out.alloc_control_vertices(L, M + pole, &points, file)) {
        close_file(file);
        return 0;
    }
    // The fixed start point of the arc, once per spin step, then q1 of every
    // quad in storage order: edge by edge, L points an edge.
    for (int s = 0; s < L * pole; ++s)
        points[s] = spin_segments[0].q0;
    for (int k = 0; k < L * M; ++k)
        points[pole * L + k] = spin_segments[k].q1;
    out.write_dxf_bspline_vertices();
    close_file(file);
    print_message("Data written to file `%s'.\n", file_name);
    return 1;
}

// spdxf [NAME [NOPOLE]]
void cmd_spdxf(CommandWords& w)
{
    // In CommandWords the first argument is words[1] but ints[0], so ints[1] below is the second
    // argument, the NOPOLE number.
    std::string name = w.count >= 1 ? std::string(w.words[1]) + ".dxf" : "spun-knot.dxf";
    bool no_pole = w.count >= 2 && w.ints[1] != 0;
    write_spun_dxf(name.c_str(), !no_pole);
}

// ---- spsdl ----

int write_spun_sdl(const char* file_name, const char* patch, const char* shader)
{
    if (!spun_surface_ready())
        return 0;
    const SpunExportWriters& out = spun_export_writers;
    if (!out.alloc_control_vertices || !out.write_sdl_patch_header || !out.write_sdl_patch_cvs)
        return 0;
    FILE* file = nullptr;
    if (!open_in_path(file_name, "w", &file))
        return 0;
    int L = params.p4dss;
    int M = nspin_segments / L;
    // A row here runs along the arc at one spin step, the start point plus one point per edge. The
    // DXF net is laid out the other way round, with a row per edge.
    int U = M + 1;
    Vector* points = nullptr;
    if (!out.alloc_control_vertices(U, L, &points, file)) {
        close_file(file);
        return 0;
    }
    // Row r: the start point, then the r-th spin step of every edge.
    for (int r = 0; r < L; ++r) {
        // With L = 20 and M = 3, row 2 fills points 8 to 11: q0 of segment 2, then q1 of segments
        // 2, 22 and 42.
        points[r * U] = spin_segments[r].q0;
        for (int e = 0; e < M; ++e)
            points[r * U + e + 1] = spin_segments[e * L + r].q1;
    }
    out.write_sdl_patch_header(patch, shader);
    out.write_sdl_patch_cvs(patch);
    close_file(file);
    print_message("Data written to file `%s'.\n", file_name);
    return 1;
}

// spsdl [NAME [PATCH [SHADER]]]
void cmd_spsdl(CommandWords& w)
{
    std::string name = w.count >= 1 ? std::string(w.words[1]) + ".sdl" : "spun-knot.sdl";
    std::string patch = w.count >= 2 ? w.words[2] : "SpunKnot";
    std::string shader = w.count >= 3 ? w.words[3] : "SpunKnotShader";
    write_spun_sdl(name.c_str(), patch.c_str(), shader.c_str());
}

// ---- spface ----

int write_spun_faces(const char* file_name)
{
    // Faces are written quad by quad, so the edge by step grid and p4dss play no part in this
    // export.
    if (nspin_segments <= 0 || !spin_segments) {
        print_error("!nothing to output");
        return 0;
    }
    const SpunExportWriters& out = spun_export_writers;
    if (!out.begin_dxf_faces || !out.write_dxf_3dface)
        return 0;
    FILE* file = nullptr;
    if (!open_in_path(file_name, "w", &file))
        return 0;
    out.begin_dxf_faces(file, nspin_segments);
    print_message("number of faces is %d\n", nspin_segments);
    char date[64];
    utc_date_text(date, sizeof date);
    // DXF alternates a group code line with a value line. The text ends on a bare code 0, whose
    // value comes next: the first face's entity name, or ENDSEC when no quad is visible. Each face
    // must therefore leave a 0 behind it as well.
    fprintf(file,
            "0\nSECTION\n2\nENTITIES\n999\nOriginal 4D surface from Quorvane. Creation date: "
            "%s\n0\n",
            date);
    // The visible flags come from the latitude band, so quads outside it are left out.
    for (int k = 0; k < nspin_segments; ++k) {
        const SpinSegment4d& s = spin_segments[k];
        if (s.visible)
            out.write_dxf_3dface(s.q0, s.q1, s.q2, s.q3);
    }
    fputs("ENDSEC\n0\nEOF\n", file);
    // The face writer is released before the stream is closed, so it is not left in use on a
    // closed file.
    out.begin_dxf_faces(nullptr, 0);
    close_file(file);
    print_message("-\ndata written to file `%s'\n", file_name);
    return 1;
}

// spface [NAME]
void cmd_spface(CommandWords& w)
{
    // The extra room lets the suffix be added to a command word of full length.
    char name[COMMAND_WORD_SIZE + 8];
    snprintf(name, sizeof name, "%s", w.count >= 1 ? w.words[1] : "spface.dxf");
    add_suffix(".dxf", name, sizeof name);
    write_spun_faces(name);
}

// ---- the movie's setup ----

int movie_renderer = 1;
// The three names stay null until asmsetup sets them, and the functions below supply the defaults.
// Read them through those functions, not directly.
static char* shader_name = nullptr;
static char* patch_name = nullptr;
static char* sdl_base = nullptr;

const char* movie_shader_name()
{
    return shader_name ? shader_name : "SpunKnotShader";
}

const char* movie_patch_name()
{
    return patch_name ? patch_name : "SpunKnot";
}

const char* movie_sdl_base()
{
    return sdl_base ? sdl_base : "spun";
}

void set_movie_name(char** name, const char* text)
{
    if (!text || !text[0]) {
        print_error("!Must specify a string.");
        return;
    }
    // Working on a copy lets the text be cut without touching the caller's string: a name of 30
    // characters keeps its first 24.
    std::string kept = text;
    if (kept.size() > MOVIE_NAME_LIMIT) {
        print_error("!String too long, truncating.");
        kept.resize(MOVIE_NAME_LIMIT);
    }
    set_string(name, kept.c_str());
}

void print_movie_setup()
{
    print_message_text("ALIAS Spun Movie Setup: ");
    print_message("%s  starting at frame %.3f, increment %.3f\n",
                  movie_renderer ? "raytracer" : "renderer", params.frame, params.fr_incr);
    print_message("Shader: %s   Patch: %s   SDL file: %s\n", movie_shader_name(),
                  movie_patch_name(), movie_sdl_base());
}

// asmsetup [WORD [VALUE]]
void cmd_asmsetup(CommandWords& w)
{
    // Order matters: a prefix picks the first word it abbreviates.
    constexpr const char* words[] = {"run",     "frame", "increment", "frame-increment",
                                     "frame_increment", "shader", "sdl", "patch"};
    // A missing value becomes the empty string, which set_movie_name refuses, whereas a missing
    // frame or increment is taken as 0.
    const char* value = w.count >= 2 ? w.words[2] : "";
    int choice = -1;
    // The search stops at the first hit, so "f" means frame and "s" means shader, while "sd" is
    // needed to reach sdl and "frame-" to reach the increment.
    if (w.count >= 1)
        for (int i = 0; i < (int)std::size(words) && choice < 0; ++i)
            if (is_abbrev(w.words[1], words[i]))
                choice = i;
    switch (choice) {
    case 0:
        if (is_abbrev(value, "renderer"))
            movie_renderer = 0;
        else if (is_abbrev(value, "raytracer"))
            movie_renderer = 1;
        else
            print_error("!Unknown option.");
        break;
    case 1:
        params.frame = w.count >= 2 ? w.doubles[1] : 0.0;
        break;
    case 2:
    case 3:
    case 4:
        params.fr_incr = w.count >= 2 ? w.doubles[1] : 0.0;
        break;
    case 5:
        set_movie_name(&shader_name, value);
        break;
    case 6:
        set_movie_name(&sdl_base, value);
        break;
    case 7:
        set_movie_name(&patch_name, value);
        break;
    // With no word, or one that matches nothing, the command changes nothing and just prints the
    // setup.
    default:
        break;
    }
    print_movie_setup();
}

// smovie: accepted and ignored.
void cmd_smovie(CommandWords&) {}

// ---- the movie ----

static bool starts_with(const std::string& line, const std::string& prefix)
{
    // A line shorter than the prefix compares as unequal, so it needs no length check.
    return line.compare(0, prefix.size(), prefix) == 0;
}

// The template around the patch: what comes before the line "patch NAME"
// and what follows the line ending it.
static bool split_movie_template(const std::string& begin_name, const std::string& end_name)
{
    std::string template_name = std::string("sdl/") + movie_sdl_base();
    FILE* in = nullptr;
    if (!open_in_path(template_name.c_str(), "r", &in))
        return false;
    FILE* begin = fopen(begin_name.c_str(), "w");
    FILE* end = begin ? fopen(end_name.c_str(), "w") : nullptr;
    if (!begin || !end) {
        print_error("!Can't open file `%s'", (begin ? end_name : begin_name).c_str());
        if (begin)
            fclose(begin);
        close_file(in);
        return false;
    }
    // The patch is recognised by the start of its line, so the template has to use the name
    // currently set as the movie's patch name, with nothing before the word "patch".
    std::string patch_line = std::string("patch ") + movie_patch_name();
    char* text = nullptr;
    size_t room = 0;
    int part = 0;  // 0 before the patch, 1 inside it, 2 after it
    // The patch line, its body and the closing ");" line go to neither file. For the lines A,
    // "patch SpunKnot (", x, ");" and B, the first file gets A and the second B. If no line
    // matches, the whole template lands in the first file and the second stays empty.
    while (getline(&text, &room, in) >= 0) {
        std::string line = text;
        if (part == 0 && starts_with(line, patch_line))
            part = 1;
        else if (part == 0)
            fputs(text, begin);
        else if (part == 1 && starts_with(line, ");"))
            part = 2;
        else if (part == 2)
            fputs(text, end);
    }
    // getline grows one buffer and reuses it for every line, so it is freed once, after the loop.
    free(text);
    fclose(begin);
    fclose(end);
    close_file(in);
    return true;
}

// The renderer gets its words as separate arguments, never a shell line.
static void run_renderer(double frame, const std::string& frame_file)
{
    const char* program = movie_renderer ? "raytracer" : "renderer";
    char start[64], end[64];
    // Start and end name the same frame, so one run covers a single frame: frame 3 gives
    // "-s3.000000" and "-e3.000000".
    snprintf(start, sizeof start, "-s%f", frame);
    snprintf(end, sizeof end, "-e%f", frame);
    print_message("Executing: %s %s %s %s\n", program, start, end, frame_file.c_str());
    std::string path = find_on_exec_path(program, true);
    std::vector<std::string> words = {program, start, end, frame_file};
    // The pointers lead into the strings held by words, so words must not change or go away before
    // the program has been started. The null added last marks the end of the arguments.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    FILE* output = nullptr;
    // A program that is not found on the path is treated like one that fails to start.
    int pid = path.empty() ? -1 : start_program(path.c_str(), argv.data(), nullptr, nullptr, &output);
    if (pid < 0) {
        print_error("!can't run `%s'", program);
        return;
    }
    char line[1024];
    // The output is read to its end, and shown as it arrives, before the program is finished off.
    while (fgets(line, sizeof line, output))
        print_message_text(line);
    finish_program(pid, output);
}

static bool render_movie_frame(const std::string& begin_name, const std::string& end_name,
                               const std::string& frame_file)
{
    char temporary[1024];
    temporary_file_name(temporary, sizeof temporary);
    print_message("\nFrame %.3f: 4D rotation (%.3f, %.3f, %.3f).\n", params.frame,
                  spin_angle_degrees[0], spin_angle_degrees[1], spin_angle_degrees[2]);
    // The patch gets a temporary name of its own and is removed on each way out once it has been
    // written.
    std::string patch_file = std::string(temporary) + ".sdl";
    if (!write_spun_sdl(patch_file.c_str(), movie_patch_name(), movie_shader_name()))
        return false;
    FILE* out = fopen(frame_file.c_str(), "wb");
    if (!out) {
        print_error("!Can't open file `%s'", frame_file.c_str());
        unlink(patch_file.c_str());
        return false;
    }
    // The order rebuilds the template, with the fresh patch standing where the template's own
    // patch was.
    append_file_bytes(out, begin_name.c_str());
    append_file_bytes(out, patch_file.c_str());
    append_file_bytes(out, end_name.c_str());
    fclose(out);
    unlink(patch_file.c_str());
    // The renderer's result is not passed back: a failed start is reported, but the frame still
    // counts as done and the movie goes on.
    run_renderer(params.frame, frame_file);
    return true;
}

void run_spun_movie(int frames, double da, double db, double dc)
{
    if (frames <= 0) {
        print_error("!Number of frames must be positive.");
        return;
    }
    if (four_d_kind != 2) {
        print_error("!This command only works for spun knots.");
        return;
    }
    print_movie_setup();
    std::string base = movie_sdl_base();
    std::string begin_name = base + ".temp.beg", end_name = base + ".temp.end";
    std::string frame_file = "sdl/" + base + ".temp";
    // The template is split once, before the loop, because only the patch differs from frame to
    // frame.
    if (!split_movie_template(begin_name, end_name))
        return;
    mkdir("sdl", 0755);  // the frame file's folder, when missing
    const double steps[3] = {da, db, dc};
    constexpr double full_turn = 2 * std::numbers::pi;
    // The first frame shows the starting angles, and the step is added after rendering: 3 frames
    // from 0 with da = 10 show 0, 10 and 20 degrees.
    for (int f = 0; f < frames; ++f) {
        // Angles are brought back into one turn before each spin, so a step of -10 from 0 shows as
        // 350 degrees.
        for (double& theta : spin_angles)
            theta = positive_fmod(theta, full_turn);
        if (!spin_knot())
            break;
        if (spun_export_writers.display_scene)
            spun_export_writers.display_scene();
        // The sliders hold degrees, so their copies must be refreshed from the radians before the
        // hook redraws them and the frame message prints them.
        for (int k = 0; k < 3; ++k)
            spin_angle_degrees[k] = spin_angles[k] * 180 / std::numbers::pi;
        if (four_d_refresh_sliders_hook)
            four_d_refresh_sliders_hook();
        if (!render_movie_frame(begin_name, end_name, frame_file))
            break;
        params.frame += params.fr_incr;
        for (int k = 0; k < 3; ++k)
            spin_angles[k] += steps[k] * std::numbers::pi / 180;
    }
    // Reached after a break as well, so a movie that stops early also removes its working files.
    unlink(begin_name.c_str());
    unlink(end_name.c_str());
    unlink(frame_file.c_str());
}

// asmovie N [DA DB DC]
void cmd_asmovie(CommandWords& w)
{
    // The frames run further command lines: take the words first.
    int frames = w.count >= 1 ? w.ints[0] : 0;
    // Angles left out are 0, which repeats the same view while the frame number still advances.
    double da = w.count >= 2 ? w.doubles[1] : 0.0;
    double db = w.count >= 3 ? w.doubles[2] : 0.0;
    double dc = w.count >= 4 ? w.doubles[3] : 0.0;
    run_spun_movie(frames, da, db, dc);
}
