// The scratch-file psout: one text line per fragment into a scratch file,
// ordered by the outside `sort', read back into the data lines.
#include "media/ps_scratch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "knot/listing.h"
#include "knot/vector.h"
#include "media/postscript.h"
#include "media/ps_options.h"
#include "media/surface_writers.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/surface.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Draws the picture to measure it, unless a phantom extent is given, then draws it to write its
// fragments as lines of numbers, orders those lines by their first number and turns them into
// PostScript data. psout_scratch_method drives the steps and ScratchExport cleans up on whichever
// return it takes. They share globals: export_file is the raw file, ps_collecting tells measuring
// from writing, and ps_quads_seen carries the patch total to the reader. Marks are padded to the
// width of data lines, so one format parses both and a negative kind tells them apart.
extern char** environ;

// ---- mark lines ----

void write_depth_markers_scratch(FILE* f, bool surface)
{
    // Keys run from -3600 to 4400 in steps of 400. The ones are padding: with the key and d they
    // make 13 numbers before the kind on a surface line and 9 on a string line, which the readers'
    // fscanf formats require.
    for (int d = -10; d <= 10; ++d)
        fprintf(f, surface ? "%f %f 1 1 1 1 1 1 1 1 1 1 1 -1\n" : "%f %f 1 1 1 1 1 1 1 -1\n",
                400.0 * d + 400, (double)d);
}

void write_spin_plane_corners(FILE* f, bool surface)
{
    // These keys lie far below the lowest depth marker, -3600, so the corners sort ahead of the
    // markers, and their rising values keep the corners in order 0 to 3.
    static const double keys[4] = {-40480, -40440, -40400, -40360};
    double w = params.p4dw;
    Vector corners[4];
    // The corners are centre + w e0, centre + w e1, centre - w e0 and centre - w e1, so successive
    // corners go round the square. The loop takes the address of x and indexes on to y and z,
    // which relies on Vector holding the three side by side.
    for (int k = 0; k < 3; ++k) {
        double e0 = (&spin_e0.x)[k], e1 = (&spin_e1.x)[k], c = (&spin_centre.x)[k];
        (&corners[0].x)[k] = c + w * e0;
        (&corners[1].x)[k] = c + w * e1;
        (&corners[2].x)[k] = c - w * e0;
        (&corners[3].x)[k] = c - w * e1;
    }
    for (int i = 0; i < 4; ++i) {
        Vector u;
        to_basis_vector(u, corners[i], ps_axis_x, ps_axis_y, ps_axis_z);
        // The 1 after the corner number is a filler, so x and y land in v[3] and v[4], where
        // write_scratch_mark looks for them.
        fprintf(f, surface ? "%f %d 1 %f %f 1 1 1 1 1 1 1 1 -3\n" : "%f %d 1 %f %f 1 1 1 1 -3\n",
                keys[i], i, u.x, u.y);
    }
}

void write_cluster_marks_scratch(FILE* f, bool surface)
{
    if (nclusters <= 0 || !bead_clusters)
        return;
    // A bead with a cluster number of zero or less gets no mark. The marks share one key, so they
    // stay in bead order under the stable sort.
    for (int b = 0; b < nbeads; ++b) {
        if (bead_clusters[b] <= 0)
            continue;
        Vector u;
        to_basis_vector(u, beads[b], ps_axis_x, ps_axis_y, ps_axis_z);
        fprintf(f, "%f %f %f  ", 400 * params.psc_pos + 400, u.x, u.y);
        fputs(surface ? "1 1 1 1 1 1 1 1 1 1 -4\n" : "1 1 1 1 1 1 -4\n", f);
    }
}

namespace {
// Carries the file and the line width through the untyped data pointer of for_each_crossing; it
// lives on the caller's stack for the length of that call.
struct CrossingScratch {
    FILE* file;
    bool surface;
};
}  // namespace

static void write_crossing_line(const PsCrossing& c, void* data)
{
    auto* s = static_cast<CrossingScratch*>(data);
    // The position uses the depth markers' scale: psxpos 2.5 gives key 1400, between marker 2 at
    // 1200 and marker 3 at 1600. Six values follow the key, so a surface line needs six fillers
    // and a string line two.
    fprintf(s->file, "%f %f %f %f %f %d %d ", 400 * params.psxpos + 400, c.x, c.y, c.over,
            c.under, c.sign, c.number);
    fputs(s->surface ? "1 1 1 1 1 1 -2\n" : "1 1 -2\n", s->file);
}

void write_crossings_scratch(FILE* f, bool surface)
{
    CrossingScratch s{f, surface};
    for_each_crossing(write_crossing_line, &s);
}

// ---- reading the sorted file back ----

// Kinds -1 .. -4 with their numbers where the scratch line holds them.
static bool write_scratch_mark(FILE* out, const double* v, int kind)
{
    // Value-initialised, so fields that a kind does not set reach write_mark_line as zero.
    PsFragment frag{};
    frag.sort_key = v[0];
    frag.frag_kind = kind;
    switch (kind) {
    case FRAG_DEPTH_MARKER:
        frag.values[0] = v[1];
        break;
    case FRAG_CROSSING:
        for (int k = 0; k < 6; ++k)
            frag.values[k] = v[1 + k];
        break;
    case FRAG_SPIN_CORNER:
        frag.values[0] = v[1];
        frag.values[1] = v[3];
        frag.values[2] = v[4];
        break;
    case FRAG_CLUSTER:
        frag.values[0] = v[1];
        frag.values[1] = v[2];
        break;
    // An unknown negative kind writes nothing; the readers ignore the result and go on with the
    // next line.
    default:
        return false;
    }
    write_mark_line(out, frag);
    return true;
}

void read_quad_scratch(FILE* out, FILE* in)
{
    if (params.psmode == 5)
        ready_ps_pattern();
    // With no patches counted the file is not read at all, so its marks are not written either.
    if (ps_quads_seen == 0) {
        print_error("no patches to output");
    } else {
        double v[13];
        int kind;
        int64_t quads = 0;
        while (fscanf(in, "%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%lf%d", &v[0], &v[1], &v[2], &v[3],
                      &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                      &kind) == 14) {
            // Marks must be taken out before the mode-specific reads below: their lines end at the
            // kind, and reading an angle or number there would swallow the key of the next line.
            if (kind < 0) {
                write_scratch_mark(out, v, kind);
                continue;
            }
            PsFragment frag{};
            frag.sort_key = v[0];
            for (int k = 0; k < 8; ++k)
                frag.values[k] = v[1 + k];
            for (int k = 0; k < 4; ++k)
                frag.shades[k] = v[9 + k];
            frag.frag_kind = kind;
            if (params.psmode == 11) {
                double angle = 0;
                if (fscanf(in, "%lf", &angle) != 1)
                    break;
                frag.stripe_angle = (float)angle;
            } else if (params.psmode == 30) {
                int number = 0;
                if (fscanf(in, "%d", &number) != 1)
                    break;
                frag.quad_number = number;
            }
            // Reports at patches 1, 103, 205 and so on; marks do not count towards the percentage.
            if (quads % 102 == 0)
                print_percent((double)(quads + 1), (double)ps_quads_seen);
            ++quads;
            write_quad_line(out, frag);
        }
    }
    print_message("- ");
    restore_idea_mode();
}

void read_string_scratch(FILE* out, FILE* in)
{
    double v[9];
    int kind;
    int64_t pieces = 0;
    while (fscanf(in, "%lf%lf%lf%lf%lf%lf%lf%lf%lf%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                  &v[6], &v[7], &v[8], &kind) == 10) {
        if (kind < 0) {
            write_scratch_mark(out, v, kind);
            continue;
        }
        if (pieces % 10 == 0)
            print_percent((double)(pieces + 1), (double)nbeads);
        ++pieces;
        // String kind 1 uses all eight coordinates; other kinds use the first six, and the last
        // two numbers are read only to keep the line width.
        int points = ps_string_kind == 1 ? 4 : 3;
        for (int k = 0; k < points; ++k)
            write_ps_pair(out, v[1 + 2 * k], v[2 + 2 * k]);
        fprintf(out, "P%d", kind);
        write_ps_line_end(out, v[0]);
    }
    print_message("- ");
}

// ---- sorting ----

// sort -s -n -k1,1 -o B A under LC_ALL=C: started directly, so no file name
// is ever read by a shell.
static bool sort_scratch_file(const char* a, const char* b)
{
    // -k1,1 with -n compares the key alone, and -s leaves equal keys in the order written, so a
    // mark stays ahead of a fragment with the same key.
    const char* argv[] = {"sort", "-s", "-n", "-k1,1", "-o", b, a, nullptr};
    if (params.Debug) {
        std::string shown;
        for (int k = 0; argv[k]; ++k)
            shown += std::string(k ? " " : "") + argv[k];
        print_message("--->%s<---\n", shown.c_str());
    }
    std::vector<char*> env;
    // Any inherited LC_ALL is dropped before the C one is added, so the list has just one. The C
    // locale makes sort read the point in a key as the decimal point.
    for (char** e = environ; e && *e; ++e)
        if (strncmp(*e, "LC_ALL=", 7) != 0)
            env.push_back(*e);
    static char lc_all[] = "LC_ALL=C";
    env.push_back(lc_all);
    env.push_back(nullptr);
    pid_t pid;
    int error = posix_spawnp(&pid, "sort", nullptr, nullptr, const_cast<char* const*>(argv),
                             env.data());
    // posix_spawnp returns the error number itself, so that value goes to strerror and not errno.
    if (error != 0) {
        print_error("!can't run sort: %s", strerror(error));
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before sort has finished; the call is then repeated, so B is
    // not read half written.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        print_error("!sort failed with status %d", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    return true;
}

static bool copy_scratch_file(const char* a, const char* b)
{
    FILE* out = fopen(b, "w");
    if (!out)
        return false;
    bool copied = append_file_bytes(out, a);
    // fclose comes first in the test so that the file is closed even when the copy failed, and so
    // that an error in the last flush counts too.
    return fclose(out) == 0 && copied;
}

// ---- the export ----

namespace {
// Owns what one export must undo. Empty names and null pointers mean there is nothing to undo yet,
// so it can be destroyed at any stage; code that closes a file early must null its pointer, or it
// would be closed twice.
struct ScratchExport {
    char a[1024] = "";
    char b[1040] = "";
    bool surface = false;
    bool restore_draw = false;
    FILE* out = nullptr;
    FILE* sorted = nullptr;

    // Every way out: the drawing function back, the files closed, A and B removed.
    ~ScratchExport()
    {
        ps_collecting = 0;
        if (restore_draw)
            save_restore_draw_function(1);
        if (export_file)
            fclose(export_file);
        export_file = nullptr;
        if (sorted)
            fclose(sorted);
        if (out)
            close_file(out);
        if (a[0])
            unlink(a);
        if (b[0])
            unlink(b);
    }
};
}  // namespace

static void collecting_pass(bool surface)
{
    // Four-dimensional drawing takes precedence over the surface flag. String pieces get a null
    // file while measuring; the other two calls take no file and have only the shared state to go
    // by.
    if (knot_drawing_mode == DRAW_FOUR_D) {
        postscript_spun_surface();
    } else if (surface) {
        display_scene();
    } else {
        collect_string_pieces(nullptr, nullptr, ps_collecting ? export_file : nullptr);
    }
}

// Grows the header's box over what the data lines paint beyond the picture's box.
static void scratch_marks_extent(FILE* sorted, bool surface, double box[4]);

void psout_scratch_method(const char* file, const char* word2, const char* text, int count)
{
    ScratchExport ex;
    export_file = nullptr;
    ps_quads_seen = 0;
    temporary_file_name(ex.a, sizeof ex.a);
    // B's name is A's with a B added, which is why its buffer is larger than A's.
    snprintf(ex.b, sizeof ex.b, "%sB", ex.a);
    if (!open_in_path(ex.a, "w", &export_file) || !export_file) {
        export_file = nullptr;
        print_message("Directory may not be writable.\n");
        return;
    }
    // The mode is classified before ps_string_mode is asked about it. The surface flag then fixes
    // the line width for the marks, the extent scan and the choice of reader.
    classify_psmode(params.psmode);
    ex.surface = !ps_string_mode(params.psmode);
    char name[1024];
    snprintf(name, sizeof name, "%s", count == 0 || !file || !*file ? "psout" : file);
    add_suffix(ps_extension, name, sizeof name);

    reset_ps_extent();
    build_ps_axes(true);
    if (ex.surface) {
        fix_twist_for_export(0);
        save_restore_draw_function(0);
        ex.restore_draw = true;
        if ((word2 && is_abbrev(word2, "broken")) || broken_drawing) {
            set_draw_function("broken-postscript");
            print_message("Drawing as a broken surface.\n");
        } else {
            set_draw_function("postscript");
        }
    }
    ps_collecting = 0;
    // Negative ends the export, zero means the extent must be measured by a drawing pass, and a
    // positive result skips that pass.
    int phantom = apply_phantom_extent(true);
    if (phantom < 0)
        return;
    if (phantom == 0) {
        print_message("Finding scale factors -- ");
        collecting_pass(ex.surface);
        print_message("Done.  ");
        grow_ps_extent_margin(params.psmode >= 40 && params.psmode <= 49 ? params.cyl_rad
                                                                         : params.psmargin);
    }
    // The page geometry needs the final extent, margin included, and must be set before the
    // writing pass.
    if (!set_ps_page_geometry(true))
        return;

    print_message("Writing raw data -- ");
    ps_collecting = 1;
    write_depth_markers_scratch(export_file, ex.surface);
    if (special_mode & SPECIAL_SPIN)
        write_spin_plane_corners(export_file, ex.surface);
    if (params.psxing)
        write_crossings_scratch(export_file, ex.surface);
    if (params.psclusters)
        write_cluster_marks_scratch(export_file, ex.surface);
    // Reset so that patches counted while measuring do not add to the total of the writing pass.
    ps_quads_seen = 0;
    collecting_pass(ex.surface);
    ps_collecting = 0;
    print_message("Done.  ");
    if (ex.restore_draw) {
        save_restore_draw_function(1);
        ex.restore_draw = false;
    }
    // Buffered output may fail only when flushed, so both results count. The fclose stands first
    // in its test so that it runs even after a failed flush.
    bool written = fflush(export_file) == 0;
    written = fclose(export_file) == 0 && written;
    export_file = nullptr;
    if (!written) {
        print_message("Directory may not be writable.\n");
        return;
    }

    // The output is opened only once the raw data is complete, so an earlier failure leaves it
    // untouched.
    if (!open_in_path(name, "w", &ex.out) || !ex.out) {
        ex.out = nullptr;
        return;
    }
    if (params.pssort) {
        print_message("Sorting -- ");
        sort_scratch_file(ex.a, ex.b);
    } else {
        print_message("\n*** NOT sorting *** -- ");
        copy_scratch_file(ex.a, ex.b);
    }
    ex.sorted = fopen(ex.b, "r");
    if (!ex.sorted) {
        print_error("!Can't open scratch file #2!");
        return;
    }
    print_message("Done.\nWriting PostScript ");
    update_bounding_box();
    double box[4] = {(double)round_to_int(ps_llx), (double)round_to_int(ps_lly),
                     (double)round_to_int(ps_urx), (double)round_to_int(ps_ury)};
    // The box goes into the header, ahead of the data, so the sorted file is scanned once for its
    // extent and then read again for the data lines.
    scratch_marks_extent(ex.sorted, ex.surface, box);
    write_ps_definitions(name, word2 ? word2 : "", text ? text : "", ex.out, (int)box[0],
                         (int)box[1], (int)box[2], (int)box[3]);
    write_ps_conversion_block(ex.out);
    FILE* o = ex.out;
    // The default definitions only pop their operands, five for a crossing and two for a cluster,
    // so the marks paint nothing until someone edits them.
    if (params.psxing)
        fputs("% Change the following definition if you want to draw the       crossings.\n\n"
              "/crossing {pop pop pop pop pop} def\n\n",
              o);
    if (params.psclusters)
        fprintf(o,
                "%% Change the following definition if you want to draw the       clusters.\n\n"
                "      /ClusterMark {pop pop} def\n/ClusterRadius %f def\n\n",
                params.cluster_radius);
    knot_name_messages();
    fputs("% End definitions\n\n", o);
    if (params.pszinfo)
        fputs("\n% End mergeinclude\n\n", o);
    fputs("\n\ngsave\n\n% Begin data\n\n", o);
    if (ex.surface)
        read_quad_scratch(o, ex.sorted);
    else
        read_string_scratch(o, ex.sorted);
    fputs("% End data\n\n", o);
    fputs(params.badEPSF ? "\n\n% showpage\n\n" : "\n\nshowpage\n\n", o);
    fputs("\n\ngrestore\n\n", o);
    print_message("Done.\n");
    bool ok = close_file(o) != 0;
    ex.out = nullptr;
    if (ok)
        print_message("PostScript written to file `%s'.\n", name);
}

// What the data lines paint past the picture's box: patch outlines, string
// borders and texture parallelograms (their fourth corner).
static void scratch_marks_extent(FILE* sorted, bool surface, double box[4])
{
    // Starts inside out, so the first point sets all four sides; if no data line is found it stays
    // that way and the box is left alone.
    double ext[4] = {1e300, 1e300, -1e300, -1e300};
    auto grow = [&](double x, double y, double r) {
        ext[0] = std::min(ext[0], x - r), ext[1] = std::min(ext[1], y - r);
        ext[2] = std::max(ext[2], x + r), ext[3] = std::max(ext[3], y + r);
    };
    int mode = params.psmode;
    bool outlined = (mode >= 1 && mode <= 4) || mode == 13 || mode >= 100;
    // Half a point more than the strokes, for the interpreter's pixel rounding.
    double stroke = (outlined ? std::max(0.0, params.pslinewidth) / 2 : 0) + 0.5;
    double border = 0.5;
    if (!surface) {
        // For example, scale 20, cyl_rad 0.5 and pserase 1.4 give a width of 20 * 0.5 / 2 * 1.4 =
        // 7, and so a border of 0.5 + 3.5 = 4.
        double widest = ps_scale * params.cyl_rad / 2 * std::max(1.0, params.pserase);
        if (multi_valued_cylinders)
            for (int c = 0; c < ncomps; ++c)
                widest = std::max(widest, ps_scale * comps[c].radius / 2 *
                                              std::max({1.0, params.pserase, params.psterase}));
        border += widest / 2;
    }
    double v[13];
    int kind;
    int numbers = surface ? 13 : 9;
    char line[1024];
    // Reading whole lines drops the extra angle or number that modes 11 and 30 put after the kind.
    while (fgets(line, sizeof line, sorted)) {
        char* p = line;
        int k = 0;
        for (; k < numbers; ++k) {
            char* end;
            v[k] = strtod(p, &end);
            if (end == p)
                break;
            p = end;
        }
        if (k < numbers || sscanf(p, "%d", &kind) != 1 || kind < 0)
            continue;
        if (surface) {
            double pts[8] = {v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
            ps_grow_by_stroke(ext, pts, 4, stroke);
            // The corner is second + fourth - first: (0,0), (10,0) and (0,6) give (10,6), wherever
            // the third point lies.
            if (mode == 30)
                grow(v[3] + v[7] - v[1], v[4] + v[8] - v[2], 0);
        } else {
            int points = ps_string_kind == 1 ? 4 : 3;
            for (int q = 0; q < points; ++q)
                grow(v[1 + 2 * q], v[2 + 2 * q], border);
            // For points (0,0), (1,2) and (3,2) the end is (0 + 3 * 2, 0 + 3 * 0) = (6,0), which
            // can lie well outside the three.
            if (ps_string_kind == 2)  // the end the three-point prologue reconstructs
                grow(v[1] + 3 * (v[5] - v[3]), v[2] + 3 * (v[6] - v[4]), border);
        }
    }
    // The data reader uses this same stream and must start again at its first line.
    rewind(sorted);
    if (ext[0] > ext[2])
        return;
    // Sides only move outwards and to whole points: a left edge of 71.4 turns 72 into 71, so the
    // later casts to int lose nothing.
    box[0] = std::min(box[0], std::floor(ext[0]));
    box[1] = std::min(box[1], std::floor(ext[1]));
    box[2] = std::max(box[2], std::ceil(ext[2]));
    box[3] = std::max(box[3], std::ceil(ext[3]));
}
