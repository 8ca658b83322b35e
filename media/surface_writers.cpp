// The export writers that the drawing-function selector installs, the export
// frame they are drawn through, the twist fix the tube exporters share, and
// the vertex and psdl commands.
#include "media/surface_writers.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "media/commands.h"
#include "media/export_format.h"
#include "render/display.h"
#include "render/tube_styles.h"
#include "render/tubes.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/strings.h"

FILE* export_file = nullptr;
int export_quad_total = 0;
int export_last_ring_start = 0;

char vertex_prefix[WAVEFRONT_AFFIX_SIZE] = "v ";
char vertex_suffix[WAVEFRONT_AFFIX_SIZE] = "";
char face_prefix[WAVEFRONT_AFFIX_SIZE] = "f ";
char face_suffix[WAVEFRONT_AFFIX_SIZE] = "";
// Must keep its value from the vertex pass to the face pass. When set, wavefront1_end_quad writes
// one vn line per vertex, so vertex and normal share a number and a face can name both, as in
// `7//7'.
int wavefront_normals = 0;

double vertex_kept_fraction = 1.02;
int vertex_kept_count = 0;

int sdl_broken = 0;
char* sdl_shader_name = nullptr;

int optik_patch_counter = 0;

TubeNumbering export_numbering{};

// The writers run once per quad: one record buffer serves them all.
static RecordText record;

// snprintf cuts each text to four characters and the closing zero, so a longer one is shortened
// instead of overrunning its buffer. The arguments must be real strings, and none may be the
// buffer it is copied into.
void set_wavefront_affixes(const char* vprefix, const char* vsuffix, const char* fprefix,
                           const char* fsuffix)
{
    snprintf(vertex_prefix, sizeof vertex_prefix, "%s", vprefix);
    snprintf(vertex_suffix, sizeof vertex_suffix, "%s", vsuffix);
    snprintf(face_prefix, sizeof face_prefix, "%s", fprefix);
    snprintf(face_suffix, sizeof face_suffix, "%s", fsuffix);
}

void write_export_bytes(const void* bytes, size_t n)
{
    if (!export_file)
        return;
#ifdef __GLIBC__
    fwrite_unlocked(bytes, 1, n, export_file);  // one thread writes exports
#else
    fwrite(bytes, 1, n, export_file);
#endif
}

static void write_record()
{
    write_export_bytes(record.text, record.length());
}

static void put_vector(const Vector& v)
{
    record.put_triple(v.x, v.y, v.z);
}

void print_export_percent(int done, int total)
{
    if (total > 0)
        print_message("- %.0f%% \t", (double)done / total * 100);
}

// A null broken_offset_function leaves the quad where the tube drawing put it.
static void apply_broken_offset()
{
    if (broken_offset_function)
        broken_offset_function();
}

// ---- vertex lists and raw quads ----

void vertex_end_quad()
{
    // A fraction of 0.25 keeps about a quarter of the quads, while one above 1, like 1.02, passes
    // every draw between 0 and 1. Written as a negated test, it also drops the quad when the
    // fraction is not a number.
    if (!(rand_uniform() < vertex_kept_fraction))
        return;
    record.clear();
    put_vector(surface_quad.c0);
    record.put("\n", 1);
    write_record();
    ++vertex_kept_count;
}

// Writes 24 doubles per quad, each corner followed by its normal, with no header or separator. The
// bytes are in the machine's own order, so a reader needs the same byte order and the file has to
// be open in binary mode.
void raw_end_quad()
{
    const SurfaceQuad& q = surface_quad;
    const Vector* order[8] = {&q.c0, &q.nm0, &q.c1, &q.nm1, &q.c2, &q.nm2, &q.c3, &q.nm3};
    double values[24];
    for (int i = 0; i < 8; ++i) {
        values[3 * i] = order[i]->x;
        values[3 * i + 1] = order[i]->y;
        values[3 * i + 2] = order[i]->z;
    }
    write_export_bytes(values, sizeof values);
}

// ---- the Wavefront-style vertex pass ----

// The first ring's corners and the far corners of the ring before the
// current one: what the closing band is matched against.
static std::vector<Vector> first_ring_corners;
static std::vector<Vector> previous_ring_ends;

void begin_wavefront_vertex_pass(int quad_total, bool closed)
{
    export_quad_total = quad_total;
    export_last_ring_start = quad_total - params.nsegments;
    // vertex_count stays 0 until end_wavefront_vertex_pass fills it in, and with 0
    // wavefront_face_numbers gives no quad a face.
    export_numbering = TubeNumbering{params.nsegments, 0, quad_total, closed, 0, 0};
    first_ring_corners.clear();
    previous_ring_ends.clear();
}

// Call this while npoly still holds the count the vertex pass left, because the face pass numbers
// its quads with the same counter.
void end_wavefront_vertex_pass()
{
    export_numbering.vertex_count = params.npoly;
}

// Left squared because nearest_side only compares distances, and a root would not change which is
// smaller.
static double squared_distance(const Vector& a, const Vector& b)
{
    double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The strict comparison gives a tie to the lowest side; an empty ring gives 0.
static int nearest_side(const std::vector<Vector>& ring, const Vector& p)
{
    int best = 0;
    for (int i = 1; i < (int)ring.size(); ++i)
        if (squared_distance(ring[i], p) < squared_distance(ring[best], p))
            best = i;
    return best;
}

static void note_vertex_pass_quad(int n)
{
    int sides = params.nsegments;
    if (sides < 1)
        return;
    // True on the first quad after begin_wavefront_vertex_pass, which empties both lists.
    if ((int)first_ring_corners.size() != sides) {
        first_ring_corners.assign(sides, Vector{0, 0, 0});
        previous_ring_ends.assign(sides, Vector{0, 0, 0});
    }
    const SurfaceQuad& q = surface_quad;
    int s = n % sides;
    if (n < sides)
        first_ring_corners[s] = q.c0;
    TubeNumbering& t = export_numbering;
    t.sides = sides;
    // Only the first quad of the last ring is measured, since one pair of shifts describes the
    // entire ring: with 8 sides and 80 quads that is n = 72. The test n >= sides leaves out a tube
    // of a single ring, which has no earlier ring to compare with.
    if (t.closed && n >= sides && n == t.quad_total - sides) {
        t.last_ring_shift = nearest_side(previous_ring_ends, q.c0);
        t.ring_offset = nearest_side(first_ring_corners, q.c3);
    }
    // Stored after the measurement above: side 0 must still hold the end of the ring before when
    // the last ring's first quad is matched against it.
    previous_ring_ends[s] = q.c3;
}

// Quad n writes only its corner C0, which becomes vertex n + 1 because Wavefront counts from 1.
// The other corners are written by the neighbouring quads, and wavefront_face_numbers finds them
// by arithmetic.
void wavefront1_end_quad()
{
    int n = params.npoly;
    if (n % 102 == 0)
        print_export_percent(n + 1, export_quad_total);
    note_vertex_pass_quad(n);
    const SurfaceQuad& q = surface_quad;
    record.clear();
    record.put(vertex_prefix);
    put_vector(q.c0);
    record.put(vertex_suffix);
    record.put("\n", 1);
    if (wavefront_normals) {
        record.put("vn ", 3);
        put_vector(q.nm0);
        record.put("\n", 1);
    }
    write_record();
    params.npoly = n + 1;
}

void bwavefront1_end_quad()
{
    // Runs before the corners are read, so that a shift it makes in surface_quad reaches the file.
    // Quads moved apart no longer share corners, which is why all four are written here.
    apply_broken_offset();
    int n = params.npoly;
    if (n % 102 == 0)
        print_export_percent(n + 1, export_quad_total);
    const SurfaceQuad& q = surface_quad;
    const Vector* corners[4] = {&q.c0, &q.c1, &q.c2, &q.c3};
    const Vector* normals[4] = {&q.nm0, &q.nm1, &q.nm2, &q.nm3};
    record.clear();
    for (const Vector* c : corners) {
        record.put("v ", 2);
        put_vector(*c);
        record.put("\n", 1);
    }
    if (wavefront_normals)
        for (const Vector* m : normals) {
            record.put("vn ", 3);
            put_vector(*m);
            record.put("\n", 1);
        }
    write_record();
    params.npoly = n + 1;
}

// ---- the face pass ----

static int positive_modulo(int a, int b)
{
    // The remainder in C++ takes the sign of a: -3 % 8 is -3, which becomes 5. b must be positive.
    int r = a % b;
    return r < 0 ? r + b : r;
}

// The closed flag alone is not enough: a vertex pass that did not write exactly quad_total
// vertices, or a tube of fewer than two rings, is numbered as an open one.
static bool closes_onto_first_ring(const TubeNumbering& t)
{
    return t.closed && t.vertex_count == t.quad_total && t.vertex_count >= 2 * t.sides;
}

bool wavefront_face_numbers(const TubeNumbering& t, int n, FaceNumbers& f)
{
    int S = t.sides;
    if (S < 1 || n < 0 || n >= t.vertex_count)
        return false;
    int last_start = t.vertex_count - S;  // the last ring written
    bool closes = closes_onto_first_ring(t);
    int s = n % S;
    int r0 = n - s;
    // A and B lie on the quad's own ring. B wraps round it, so with 8 sides the last side, 7, is
    // joined to side 0.
    f.a = n + 1;
    f.b = r0 + (s + 1) % S + 1;
    if (n < last_start) {
        // Example with S = 4, 12 vertices and last_ring_shift 1: quad 5 is side 1 of the ring
        // before the last, so D is 8 + 0 + 1 = 9 and C is 8 + 1 + 1 = 10. Without the shift they
        // would be 10 and 11.
        if (closes && r0 + S == last_start) {
            // The last ring's vertices start at its side last_ring_shift.
            f.c = last_start + positive_modulo(s + 1 - t.last_ring_shift, S) + 1;
            f.d = last_start + positive_modulo(s - t.last_ring_shift, S) + 1;
        } else {
            f.c = f.b + S;
            f.d = n + S + 1;
        }
        // Keeps a face from naming a vertex that was not written, as can happen when the pass did
        // not end on a whole ring: with S = 4 and 10 vertices, quad 5 would need vertex 11 and
        // gets no face.
        return f.c <= t.vertex_count && f.d <= t.vertex_count;
    }
    if (!closes)  // an open tube's far ring has no vertices of its own
        return false;
    // The far corners are back on the first ring, so no ring start is added. In a closed tube with
    // S = 4, 12 vertices and ring_offset 2, quad 11 (side 3) gets D = 5 mod 4 + 1 = 2 and C = 3.
    f.d = positive_modulo(s + t.ring_offset, S) + 1;
    f.c = f.d % S + 1;
    return true;
}

int wavefront_face_count(const TubeNumbering& t)
{
    if (t.sides < 1 || t.vertex_count <= 0)
        return 0;
    if (closes_onto_first_ring(t))
        return t.vertex_count;
    // Asks the function the face pass itself uses, so the count agrees with the faces written: an
    // open tube of 12 vertices and 4 sides gives 8.
    int count = 0;
    FaceNumbers f;
    for (int n = 0; n < t.vertex_count; ++n)
        count += wavefront_face_numbers(t, n, f);
    return count;
}

void wavefront2_end_quad()
{
    int n = params.npoly;
    if (n % 204 == 0)
        print_export_percent(n + 1, export_quad_total);
    // The sides are set in a copy, which leaves the stored numbering as the vertex pass made it.
    TubeNumbering t = export_numbering;
    t.sides = params.nsegments;
    FaceNumbers f;
    if (wavefront_face_numbers(t, n, f)) {
        record.clear();
        // With normals the line always starts with a plain `f '; face_prefix and face_suffix apply
        // only in the other branch.
        if (wavefront_normals) {
            const int numbers[4] = {f.a, f.b, f.c, f.d};
            record.put("f ", 2);
            for (int i = 0; i < 4; ++i) {
                if (i)
                    record.put(" ", 1);
                record.put_int(numbers[i]);
                record.put("//", 2);
                record.put_int(numbers[i]);
            }
        } else {
            record.put(face_prefix);
            record.put_int(f.a);
            record.put(" ", 1);
            record.put_int(f.b);
            record.put(" ", 1);
            record.put_int(f.c);
            record.put(" ", 1);
            record.put_int(f.d);
            record.put(face_suffix);
        }
        record.put("\n", 1);
        write_record();
    }
    // Counts quads without a face too, since n has to stay in step with the vertex pass.
    params.npoly = n + 1;
}

void bwavefront2_end_quad()
{
    int n = params.npoly;
    if (n % 204 == 0)
        print_export_percent(n + 1, export_quad_total);
    // bwavefront1_end_quad wrote exactly four vertices for each quad, so quad 2 owns vertices 9 to
    // 12 and no matching is needed. Both passes must therefore meet the same quads in the same
    // order.
    const int first = 4 * n + 1;
    record.clear();
    record.put("f ", 2);
    for (int i = 0; i < 4; ++i) {
        if (i)
            record.put(wavefront_normals && i >= 2 ? "  " : " ");
        record.put_int(first + i);
        if (wavefront_normals) {
            record.put("//", 2);
            record.put_int(first + i);
        }
    }
    record.put("\n", 1);
    write_record();
    params.npoly = n + 1;
}

// ---- SDL faces ----

void alias_end_quad()
{
    if (sdl_broken)
        apply_broken_offset();
    int n = params.npoly;
    const SurfaceQuad& q = surface_quad;
    record.clear();
    record.put("\n\nface KnotFace");
    record.put_int(n);
    record.put(" (active = TRUE, divisions = 4,\n     shader = (");
    record.put(sdl_shader_name ? sdl_shader_name : "");
    record.put("),\n");
    record.put(params.shadows ? "     casts_shadow = TRUE,\n " : "     casts_shadow = FALSE,\n ");
    record.put("    boundaries = (\n         (degree = 1,\n"
               "             knots = (0.0, 1.0, 2.0, 3.0, 4.0),\n             cvs = ( \n");
    // C0 is repeated as the fifth point to close the outline, which also gives one control point
    // for each of the five knots.
    const Vector* boundary[5] = {&q.c0, &q.c1, &q.c2, &q.c3, &q.c0};
    for (int i = 0; i < 5; ++i) {
        record.put("                cv((");
        record.put_fixed(boundary[i]->x);
        record.put(", ", 2);
        record.put_fixed(boundary[i]->y);
        record.put(", ", 2);
        record.put_fixed(boundary[i]->z);
        record.put("), 1.0)");
        if (i < 4)
            record.put(",\n", 2);
    }
    record.put(")\n        )\n));\n");
    write_record();
    params.npoly = n + 1;
}

// ---- triangle patches ----

static Vector optik_corners[4];
static Vector optik_normals[4];
static int optik_corner_count = 0;

// The corners of a patch arrive one call at a time: this first, then a normal and a vertex for
// each of the four corners, then optik_end_quad.
void optik_begin_quad()
{
    optik_corner_count = 0;
}

void optik_vertex(const Vector& v)
{
    // Only the corner advances the count, so a normal lands beside the corner that follows it.
    // Corners beyond the fourth are ignored.
    if (optik_corner_count < 4)
        optik_corners[optik_corner_count++] = v;
}

void optik_normal(const Vector& n)
{
    if (optik_corner_count < 4)  // the normal comes before its corner
        optik_normals[optik_corner_count] = n;
}

// Appends the three corners, then their three normals, then the surface line. Both lines must name
// the same patch, so the counter goes up only at the end.
static void put_optik_triangle(int i, int j, int k)
{
    char head[64];
    snprintf(head, sizeof head, "add object patch%05d triangle ", optik_patch_counter);
    record.put(head);
    for (const Vector* v : {&optik_corners[i], &optik_corners[j], &optik_corners[k],
                            &optik_normals[i], &optik_normals[j], &optik_normals[k]}) {
        record.put(" ", 1);
        put_vector(*v);
        record.put(" ", 1);
    }
    snprintf(head, sizeof head, "\nsurface patch%05d ", optik_patch_counter);
    record.put(head);
    record.put("ksurf\n");
    ++optik_patch_counter;
}

// Splits the quad along the diagonal from corner 0 to corner 2; both halves run round in the same
// direction.
void optik_end_quad()
{
    record.clear();
    put_optik_triangle(0, 1, 2);
    put_optik_triangle(0, 2, 3);
    write_record();
}

// ---- the export frame ----

ExportWriterScope::ExportWriterScope(const char* writer)
{
    // Saved before select changes anything. The name is the usual way back; the callbacks and the
    // broken flag are used only when no drawing function had a name.
    snprintf(saved_name, sizeof saved_name, "%s", draw_function_name);
    saved_callbacks = surface_callbacks;
    saved_broken = broken_drawing;
    if (writer)
        select(writer);
}

void ExportWriterScope::select(const char* writer)
{
    // The permission is raised for this one call and then put back to its earlier value, not
    // simply to 0, so a caller that had it on keeps it.
    int allowed = allow_export_draw_functions;
    allow_export_draw_functions = 1;
    set_draw_function(writer);
    allow_export_draw_functions = allowed;
}

ExportWriterScope::~ExportWriterScope()
{
    if (saved_name[0]) {
        set_draw_function(saved_name);
        return;
    }
    // Nothing was ever selected by name: put the slots back as they were.
    surface_callbacks = saved_callbacks;
    broken_drawing = saved_broken;
    draw_function_name[0] = '\0';
}

bool open_export_file(const char* name, const char* mode)
{
    FILE* file = nullptr;
    if (!open_in_path(name, mode, &file))
        return false;
    // setvbuf has to come before the first write to the stream. With a null buffer the library
    // provides the 1 MiB itself.
    setvbuf(file, nullptr, _IOFBF, 1 << 20);
    export_file = file;
    return true;
}

bool close_export_file()
{
    // export_file is cleared before the close, so write_export_bytes does nothing from here on,
    // whatever the close reports. With no file open the result is false.
    FILE* file = export_file;
    export_file = nullptr;
    return file && close_file(file);
}

void draw_export_frame()
{
    display_scene();
}

void fix_twist_for_export(int force_atw)
{
    if (!params.smart)
        return;
    print_message_text("Fixing the twist (set `smart = false' if you don't want this).\n");
    // atw is changed only while cmd_twfix runs, and the user's value comes back afterwards.
    int saved_atw = params.atw;
    if (force_atw)
        params.atw = 1;
    cmd_twfix(0, 0.0);
    params.atw = saved_atw;
}

// ---- vertex ----

void write_vertex_file(const char* name, double fraction)
{
    vertex_kept_fraction = fraction;
    vertex_kept_count = 0;
    if (!open_export_file(name, "w"))
        return;
    {
        // The file is closed inside the block, before the earlier drawing function returns, so
        // nothing drawn later can land in it.
        ExportWriterScope writer("vertex");
        draw_export_frame();
        close_export_file();
    }
    print_message("Data written to file `%s'.\n", name);
    int total = params.nsegments * params.ncurve * nbeads;
    // The test keeps a link without quads from dividing by zero.
    double percent = total > 0 ? (double)vertex_kept_count / total * 100 : 0.0;
    print_message("%d of %d vertices output (%.2f%%).\n", vertex_kept_count, total, percent);
}

// vertex [NAME [FRACTION]]
void cmd_vertex(CommandWords& w)
{
    std::string name = w.count >= 1 ? std::string(w.words[1]) + ".ver" : "knot.ver";
    // words counts the command itself as 0 but doubles does not, so the second argument is
    // words[2] and doubles[1].
    double fraction = w.count > 1 ? w.doubles[1] : 1.02;
    write_vertex_file(name.c_str(), fraction);
}

// ---- psdl ----

static void write_sdl_model_file(const std::string& name)
{
    FILE* file = nullptr;
    if (!open_in_path(name.c_str(), "w", &file))
        return;
    // Names the faces 0 to npoly - 1 that alias_end_quad defined. npoly is read as that frame left
    // it, so this must follow the frame with no drawing in between.
    for (int i = 0; i < params.npoly; ++i)
        fprintf(file, "   instance KnotFace%d();\n", i);
    close_file(file);
    print_message("SDL MODEL written to file `%s'.\n", name.c_str());
}

// psdl [NAME [SHADER [broken]]]
void cmd_psdl(CommandWords& w)
{
    std::string base = w.count == 0 ? "knot" : w.words[1];
    bool broken_asked = w.count > 2 && is_abbrev(w.words[3], "broken");
    // The shader name is set for this command only: both ways out set it back to null.
    set_string(&sdl_shader_name, w.count > 1 ? w.words[2] : "KnotShader");
    std::string definition = base + "D.sdl";
    std::string model = base + "M.sdl";

    if (!open_export_file(definition.c_str(), "w")) {
        set_string(&sdl_shader_name, nullptr);
        return;
    }
    // Comes after the open, so a file that cannot be created leaves the twist as it was, and
    // before the frame, which has to show the corrected tube.
    fix_twist_for_export(1);
    // broken_drawing is read before the scope below selects the alias writer, since a selection
    // may change it.
    sdl_broken = broken_asked || broken_drawing;
    if (sdl_broken)
        print_message_text("Outputing broken surface.\n");
    {
        ExportWriterScope writer("alias");
        draw_export_frame();
        close_export_file();
    }
    print_message("SDL DEFINITION written to file `%s'.\n", definition.c_str());
    write_sdl_model_file(model);
    set_string(&sdl_shader_name, nullptr);
}
