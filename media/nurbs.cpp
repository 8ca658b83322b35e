// The control-vertex net and its writers (SDL patches, POV-Ray bicubic
// patches, DXF B-spline meshes), and the sdl, dxf, sdxf and povray commands.
#include "media/nurbs.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "media/commands.h"
#include "media/dxf.h"
#include "media/export_format.h"
#include "media/surface_writers.h"
#include "render/surface.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Gathers the tube's surface points into one grid, the net, and writes it as an SDL patch, POV-Ray
// patches or a DXF mesh. An export command checks the link and opens the file, then
// collect_tube_net allocates the net, draws a frame and runs the writer. During the frame
// nurbs_end_quad appends points in drawing order, and the writers rely on that order being ring
// after ring. There is a single net, and its writers free it when done, so each export needs a
// fresh allocation.
static ControlVertexNet net{};
BezierSkip bezier_skip{1, 1, 0, 0};

// The writers build each entry here and write it in one go.
static RecordText record;

// A read-only view of the shared net; its point and normal pointers become null at the next
// release.
const ControlVertexNet& control_vertex_net()
{
    return net;
}

// May be called repeatedly, since freeing null does nothing. Null points are also the sign by
// which writers and nurbs_end_quad know there is no net; the counts and the open flag are left as
// they were.
void release_control_vertices()
{
    free(net.points);
    free(net.normals);
    net.points = nullptr;
    net.normals = nullptr;
    net.filled = 0;
}

// Zero-filled room for count vectors, or none when count is unusable.
static Vector* zero_vectors(int64_t count)
{
    // Keeps the whole block within a 32-bit byte count and refuses a net without points, as when
    // there are no beads.
    if (count <= 0 || count > INT32_MAX / (int64_t)sizeof(Vector))
        return nullptr;
    return static_cast<Vector*>(calloc((size_t)count, sizeof(Vector)));
}

// U runs around the tube and V along it, one ring for each curve step of each bead: 8 segments, 4
// steps and 100 beads give 8 by 400, or 3200 points. Side s of ring r lies at r * U + s.
void alloc_tube_control_vertices()
{
    release_control_vertices();
    net.open = 0;
    net.filled = 0;
    net.u_count = params.nsegments;
    net.v_count = params.ncurve * nbeads;
    print_message("Number of CVs in U is %d, in V is %d.\n", net.u_count, net.v_count);
    // Widened before multiplying, so a huge net reaches the limit in zero_vectors with its true
    // count.
    int64_t count = (int64_t)net.u_count * net.v_count;
    long long bytes = (long long)count * (long long)sizeof(Vector);
    if (params.Debug)
        print_message("Trying to get %lld bytes for control vertex buffer... ", bytes);
    net.points = zero_vectors(count);
    if (net.points) {
        if (params.Debug)
            print_message("Got it!\nTrying to get %lld bytes for normals buffer... ", bytes);
        net.normals = zero_vectors(count);
    }
    // Points without normals are given up as well, so a tube net has either both arrays or
    // neither.
    if (!net.points || !net.normals) {
        print_error("Can't allocate memory for control vertices.");
        release_control_vertices();
        // The frame that follows must write nothing.
        int allowed = allow_export_draw_functions;
        // The permission is raised only around this one selection and then put back.
        allow_export_draw_functions = 1;
        set_draw_function("nothing");
        allow_export_draw_functions = allowed;
        return;
    }
    if (params.Debug)
        print_message_text("Got it!\n");
}

// For callers that fill the points themselves: the net is marked open, has no normals and sends
// its output to the caller's file. On failure it returns 0 and leaves *out unset. The net keeps
// ownership of the memory.
int alloc_control_vertices(int u, int v, Vector** out, FILE* file)
{
    release_control_vertices();
    net.open = 1;
    net.u_count = u;
    net.v_count = v;
    export_file = file;
    if (params.Debug)
        print_message("Number of CVs in U is %d, in V is %d.\n", u, v);
    net.points = zero_vectors((int64_t)u * v);
    if (!net.points) {
        print_error("!Can't allocate memory for control vertices.");
        return 0;
    }
    // The int product can't overflow here, because zero_vectors has already accepted the same
    // count.
    net.filled = u * v;  // the caller fills every element itself
    *out = net.points;
    return 1;
}

// Stores just the first corner of each quad, with its normal, so one quad adds one grid point.
// Quads beyond U * V are dropped, as are all of them when there is no net.
void nurbs_end_quad()
{
    if (!net.points || net.filled >= net.u_count * net.v_count)
        return;
    net.points[net.filled] = surface_quad.c0;
    if (net.normals)
        net.normals[net.filled] = surface_quad.nm0;
    ++net.filled;
}

static void put_text(const char* text)
{
    write_export_bytes(text, strlen(text));
}

static void write_record()
{
    write_export_bytes(record.text, record.length());
}

// ---- DXF B-spline mesh ----

static void put_dxf_counts(int m, int n)
{
    char text[128];
    // The first count has no group code line before it, so the text already in the file must end
    // with that code. The closing 0 line opens the next entity.
    snprintf(text, sizeof text, "%d\n 72\n%d\n 73\n%d\n 74\n%d\n  0\n", m, n, m, n);
    put_text(text);
}

static void put_dxf_mesh_vertex(const Vector& p)
{
    record.clear();
    put_dxf_vertex(record, p, 80);  // a polygon mesh's spline control point
    write_record();
}

void write_dxf_bspline_vertices()
{
    if (!net.points) {
        print_error("!Memory for control vertices not allocated.");
        return;
    }
    // V rows of U points are announced, and i * V + j simply runs through storage from 0 to U * V
    // - 1, which is that same ring order. The split into U passes serves the progress display
    // only.
    int U = net.u_count, V = net.v_count;
    put_dxf_counts(V, U);
    for (int i = 0; i < U; ++i) {
        if (i % 3 == 0)
            print_percent((double)i * V, (double)U * V);
        for (int j = 0; j < V; ++j)
            put_dxf_mesh_vertex(net.points[(int64_t)i * V + j]);
    }
    put_text(DXF_SEQEND_TAIL);
    release_control_vertices();
    print_message_text("-\n");
}

static int wrapped(int a, int n)
{
    // The remainder takes the sign of a, so -1 % 8 is -1 and is lifted to 7. n must be positive.
    int r = a % n;
    return r < 0 ? r + n : r;
}

void write_dxf_bspline_vertices_wrapped(int ufudge, int vfudge)
{
    print_message("ufudge = %d, vfudge = %d.\n", ufudge, vfudge);
    if (!net.points) {
        print_error("!Memory for control vertices not allocated.");
        return;
    }
    int U = net.u_count, V = net.v_count;
    // With 8 sides, 400 rings and fudges 1 and 3 the mesh is 403 rows by 9 columns: row 400
    // repeats ring 0 and column 8 repeats side 0.
    int rows = V + vfudge, columns = U + ufudge;
    put_dxf_counts(rows, columns);
    // Mesh rows are rings: extra rows repeat the first rings, extra columns
    // the first sides, so the wrapped mesh keeps the plain one's order.
    for (int r = 0; r < rows; ++r)
        for (int s = 0; s < columns; ++s)
            put_dxf_mesh_vertex(net.points[(int64_t)wrapped(r, V) * U + wrapped(s, U)]);
    put_text(DXF_SEQEND_TAIL);
    release_control_vertices();
    print_message_text("-\n");
}

// ---- SDL patch ----

// " %d.0" values, a comma before each but the first, and a line break after
// that comma before every eighth value.
template <class Value>
static void put_knot_values(int count, Value value)
{
    record.clear();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            record.put(",", 1);
            if (i % 8 == 7)
                record.put("\n               ", 16);
        }
        record.put(" ", 1);
        record.put_int(value(i));
        record.put(".0", 2);
        // An entry takes at most 31 bytes: a comma, the 16 of the line break, a blank, an
        // 11-character integer and ".0". Flushing with 64 left therefore leaves room for the next
        // one.
        if (record.length() > RecordText::CAPACITY - 64) {
            write_record();
            record.clear();
        }
    }
    write_record();
}

// Runs before the frame and needs only the net's counts, but writes nothing if the allocation
// failed. In both directions it gives two more knots than write_sdl_patch_cvs writes points, so
// the two must change together.
void write_sdl_patch_header(const char* patch, const char* shader)
{
    if (!net.points)
        return;
    int U = net.u_count, V = net.v_count;
    char text[COMMAND_WORD_SIZE + 64];
    snprintf(text, sizeof text, "patch %s (\n", patch);
    put_text(text);
    put_text("     udegree = 3, vdegree = 3,\n"
             "     doublesided = TRUE, opposite = FALSE,\n"
             "     subdivide = adaptive,\n"
             "     divisions = (2, 4),\n"
             "     curvature = 0.960000,\n");
    if (!net.open)
        put_text("     uclosed = TRUE, vclosed = TRUE,\n");
    snprintf(text, sizeof text, "     shader = ( %s ),\n", shader);
    put_text(text);
    put_text("     casts_shadow = TRUE,\n     active = TRUE,\n     uknots = (");
    // Clamping repeats the end knots three times, which makes the cubic surface reach its first
    // and last points: U = 7 gives 2 2 2 3 4 5 6 6 6.
    if (net.open)
        put_knot_values(U + 2, [U](int i) { return std::max(2, std::min(U - 1, i)); });
    else
        put_knot_values(U + 5, [](int i) { return i; });
    put_text(" ),\n     vknots = (");
    put_knot_values(V + 5, [](int i) { return i; });
    put_text(" ),\n     cvs = (\n");
}

void write_sdl_patch_cvs(const char* patch)
{
    if (!net.points)
        return;
    int U = net.u_count, V = net.v_count;
    // A closed cubic direction repeats its first three points to join up with itself; an open one
    // is written as it is.
    int E = net.open ? 0 : 3;
    double weight = params.weight;
    // The outer loop goes over sides and the inner one over rings, so the file order is the
    // transpose of the storage order.
    for (int i = 0; i < U + E; ++i) {
        if (i % 3 == 0)
            print_percent(i, U + E);
        int s = i % U;
        record.clear();
        record.put("          (");
        for (int j = 0; j < V + 3; ++j) {
            // The three extra rings wrap to rings 0 to 2; unlike U, V is treated as closed for
            // open nets too.
            const Vector& p = net.points[(int64_t)(j % V) * U + s];
            if (j > 0)
                record.put(",\n           ", 13);
            record.put("cv(( ");
            record.put_fixed(p.x);
            record.put(", ", 2);
            record.put_fixed(p.y);
            record.put(", ", 2);
            record.put_fixed(p.z);
            record.put("), ", 3);
            record.put_fixed(weight);
            record.put(")", 1);
            // Long rows go out in pieces; the 1024 bytes kept free are for the next point.
            if (record.length() > RecordText::CAPACITY - 1024) {
                write_record();
                record.clear();
            }
        }
        record.put(i + 1 < U + E ? " ),\n\n" : " )\n");
        write_record();
    }
    char text[COMMAND_WORD_SIZE + 64];
    snprintf(text, sizeof text, "    )\n);  /* End of patch %s */\n\n", patch);
    put_text(text);
    release_control_vertices();
    print_message_text("-\n");
}

// ---- POV-Ray bicubic patches ----

static Vector sub(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

static Vector add(const Vector& a, const Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

static Vector scaled(const Vector& a, double f)
{
    return {a.x * f, a.y * f, a.z * f};
}

static double length_of(const Vector& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// A zero vector stays zero, so coincident points give no direction.
static Vector normalised(const Vector& a)
{
    double l = length_of(a);
    return l > 0 ? scaled(a, 1 / l) : Vector{0, 0, 0};
}

// The control point a third of the way from p towards r, along the mean
// direction of q -> p and p -> r.
static Vector tangent_point(const Vector& q, const Vector& p, const Vector& r)
{
    // For q, p, r at x = 0, 3 and 6 the direction is +x and the point lands at about 4. If the
    // path turns straight back at p, the two directions cancel and p itself is returned.
    Vector w = normalised(add(normalised(sub(p, q)), normalised(sub(r, p))));
    return add(p, scaled(w, length_of(sub(r, p)) * 0.33333333));
}

// X moved into the plane through the corner perpendicular to m.
static Vector onto_plane(const Vector& x, const Vector& corner, const Vector& m)
{
    // Removes the part of x - corner that lies along m, which must have unit length. With m = (0,
    // 0, 1) an offset of (1, 2, 3) becomes (1, 2, 0). A zero m, as used when there are no normals,
    // leaves x unchanged.
    Vector d = sub(x, corner);
    double f = m.x * d.x + m.y * d.y + m.z * d.z;
    return sub(x, scaled(m, f));
}

// Makes one bicubic patch for each grid cell, U * V in all, with the cell's corners as patch
// corners. The other twelve points are derived from the neighbouring grid points, so the surface
// passes through the net's points instead of merely being steered by them.
void write_povray_patches()
{
    if (!net.points)
        return;
    const int U = net.u_count, V = net.v_count;
    // Wraps in both directions, so cells at the seams find their neighbours at -1 and +2 on the
    // other side.
    auto index = [&](int s, int r) { return (int64_t)wrapped(r, V) * U + wrapped(s, U); };
    auto P = [&](int s, int r) -> const Vector& { return net.points[index(s, r)]; };
    auto M = [&](int s, int r) {
        return net.normals ? net.normals[index(s, r)] : Vector{0, 0, 0};
    };
    for (int c = 0; c < U; ++c)
        for (int e = 0; e < V; ++e) {
            const Vector A = P(c, e), B = P(c + 1, e), C = P(c, e + 1), D = P(c + 1, e + 1);
            // The first argument is the grid point beyond the corner, away from this edge. The
            // patch on the other side of the corner uses the same three points in reverse, so the
            // two tangents are opposite and the patches meet without a crease.
            Vector Au = tangent_point(P(c - 1, e), A, B);
            Vector Bu = tangent_point(P(c + 2, e), B, A);
            Vector Av = tangent_point(P(c, e - 1), A, C);
            Vector Bv = tangent_point(P(c + 1, e - 1), B, D);
            Vector Cv = tangent_point(P(c, e + 2), C, A);
            Vector Dv = tangent_point(P(c + 1, e + 2), D, B);
            Vector Cu = tangent_point(P(c - 1, e + 1), C, D);
            Vector Du = tangent_point(P(c + 2, e + 1), D, C);
            // Flattens both tangent points of a corner into the plane across its normal, so that
            // all patches around the corner share one tangent plane.
            if (params.bezplane) {
                Vector m = M(c, e);
                Au = onto_plane(Au, A, m);
                Av = onto_plane(Av, A, m);
                m = M(c + 1, e);
                Bu = onto_plane(Bu, B, m);
                Bv = onto_plane(Bv, B, m);
                m = M(c, e + 1);
                Cv = onto_plane(Cv, C, m);
                Cu = onto_plane(Cu, C, m);
                m = M(c + 1, e + 1);
                Dv = onto_plane(Dv, D, m);
                Du = onto_plane(Du, D, m);
            }
            // Each inner point completes the parallelogram of its corner and two tangent points: A
            // at the origin, Au = (1, 0, 0) and Av = (0, 1, 0) give (1, 1, 0).
            const Vector Ai = sub(add(Au, Av), A);
            const Vector Bi = sub(add(Bv, Bu), B);
            const Vector Ci = sub(add(Cv, Cu), C);
            const Vector Di = sub(add(Dv, Du), D);
            // Four rows of four, from edge A-B to edge C-D. The order sets how the patch is joined
            // up, so exchanging entries would twist it.
            const Vector* order[16] = {&A,  &Au, &Bu, &B,  &Av, &Ai, &Bi, &Bv,
                                       &Cv, &Ci, &Di, &Dv, &C,  &Cu, &Du, &D};
            record.clear();
            record.put("#declare knot");
            // The counter makes each declared name unique, as in knot0 and knot1; the object line
            // below must use the same number.
            record.put_int(optik_patch_counter);
            record.put(" = bicubic_patch {\n   type 1 flatness 0.01 u_steps 3 v_steps 3,");
            for (int k = 0; k < 16; ++k) {
                if (k)
                    record.put(",\n", 2);
                record.put("   <", 4);
                record.put_fixed(order[k]->x);
                record.put(", ", 2);
                record.put_fixed(order[k]->y);
                record.put(", ", 2);
                record.put_fixed(order[k]->z);
                record.put(">", 1);
            }
            record.put("\n   texture {ksurf}\n}\nobject {knot");
            record.put_int(optik_patch_counter);
            record.put("}\n", 2);
            write_record();
            ++optik_patch_counter;
        }
    release_control_vertices();
}

// ---- commands ----

// The surface exports take one closed component: an open one's tube fills
// fewer rings than the net holds.
static bool one_closed_component(const char* several)
{
    // Tested first so that comps[0] is read only when a component exists.
    if (ncomps != 1) {
        print_error_text(several);
        return false;
    }
    if (!comps[0].closed) {
        print_error("!This command only works for closed components.");
        return false;
    }
    return true;
}

// The tube through "NURBS" into a fresh net; the writer runs between the
// allocation and the frame (head) and after it (body).
static void collect_tube_net(void (*before_frame)(), void (*after_frame)())
{
    {
        ExportWriterScope writer("NURBS");  // selects the previous function again on leaving
        alloc_tube_control_vertices();
        // Text that needs only the grid's size, such as the SDL header, is written here, before
        // any point is known.
        if (before_frame)
            before_frame();
        // Fills the net; the writer that follows reads it and must run before the file is closed.
        draw_export_frame();
        after_frame();
        close_export_file();
    }
    release_control_vertices();  // a failed allocation has nothing more to free
}

// The callbacks given to collect_tube_net are plain function pointers and can't capture, so the
// names reach them through these variables.
static std::string sdl_patch_name, sdl_shader;

// The link is checked before the file is opened, so a refused export leaves an existing file of
// that name alone.
void export_sdl(const char* name, const char* patch, const char* shader)
{
    if (!one_closed_component("This commands only works for one component knots."))
        return;
    sdl_patch_name = patch;
    sdl_shader = shader;
    fix_twist_for_export(1);
    if (!open_export_file(name, "w"))
        return;
    collect_tube_net([] { write_sdl_patch_header(sdl_patch_name.c_str(), sdl_shader.c_str()); },
                     [] { write_sdl_patch_cvs(sdl_patch_name.c_str()); });
    print_message("Data written to file `%s'.\n", name);
}

// sdl [NAME [PATCH [SHADER]]]
void cmd_sdl(CommandWords& w)
{
    std::string name = w.count >= 1 ? std::string(w.words[1]) + ".sdl" : "knot.sdl";
    export_sdl(name.c_str(), w.count >= 2 ? w.words[2] : "KnotPatch",
               w.count >= 3 ? w.words[3] : "KnotShader");
}

static int dxf_ufudge, dxf_vfudge;

void export_dxf_mesh(const char* name, int ufudge, int vfudge)
{
    if (!one_closed_component("!This commands only works for one component knots."))
        return;
    dxf_ufudge = ufudge;
    dxf_vfudge = vfudge;
    fix_twist_for_export(1);
    if (!open_dxf_with_head(name, "Header.dxf"))
        return;
    // With both fudges 0 the two writers would give the same points in the same order; the plain
    // one also shows its progress.
    if (ufudge || vfudge)
        collect_tube_net(nullptr, [] { write_dxf_bspline_vertices_wrapped(dxf_ufudge, dxf_vfudge); });
    else
        collect_tube_net(nullptr, write_dxf_bspline_vertices);
    print_message("Data written to file `%s'.\n", name);
}

// dxf [NAME]  |  sdxf [NAME [UFUDGE [VFUDGE]]]
void cmd_dxf(CommandWords& w)
{
    // Null when no name was typed, which leaves the default to export_dxf_faces.
    const char* name_word = w.count >= 1 ? w.words[1] : nullptr;
    // Tests one bit of the drawing mode. When it is set, both dxf and sdxf write faces, and the
    // fudge arguments are not used.
    if (knot_drawing_mode & DRAW_CYLINDERS) {
        print_message_text("Writing DXF 3DFACEs.\n");
        export_dxf_faces(name_word, w.count >= 2 && is_abbrev(w.words[2], "broken"));
        return;
    }
    bool wrapped_form = w.command && strcmp(w.command, "sdxf") == 0;  // exact: the matched row
    std::string name = name_word ? std::string(name_word) + ".dxf" : "knot.dxf";
    export_dxf_mesh(name.c_str(), wrapped_form && w.count >= 2 ? w.ints[1] : 0,
                    wrapped_form && w.count >= 3 ? w.ints[2] : 0);
}

void export_povray(const char* name)
{
    // Tested ahead of the component check so that an empty scene gets its own message.
    if (ncomps < 1) {
        print_error("!Nothing to output.");
        return;
    }
    if (!one_closed_component("!This commands only works for one component knots."))
        return;
    fix_twist_for_export(1);
    if (!open_export_file(name, "w"))
        return;
    // Restarts the numbering, so the patches of each file begin at knot0.
    optik_patch_counter = 0;
    collect_tube_net(nullptr, write_povray_patches);
    print_message("Data written to file `%s'.\n", name);
}

// povray [NAME]  |  povray skip [HSIZE VSIZE HSKIP VSKIP]
void cmd_povray(CommandWords& w)
{
    if (w.count >= 1 && is_abbrev(w.words[1], "skip")) {
        if (w.count >= 2) {
            BezierSkip& b = bezier_skip;
            // Values left out return to their defaults instead of keeping the earlier setting:
            // `povray skip 2` gives 2, 1, 0, 0.
            b = BezierSkip{1, 1, 0, 0};
            b.hsize = w.ints[1];
            if (w.count >= 3)
                b.vsize = w.ints[2];
            if (w.count >= 4)
                b.hskip = w.ints[3];
            if (w.count >= 5)
                b.vskip = w.ints[4];
        }
        print_message("Bezier patch hsize = %d, vsize = %d, hskip = %d, vskip = %d.\n",
                      bezier_skip.hsize, bezier_skip.vsize, bezier_skip.hskip, bezier_skip.vskip);
        return;
    }
    // The eight extra bytes leave room for the suffix after a word of full length.
    char name[COMMAND_WORD_SIZE + 8];
    snprintf(name, sizeof name, "%s", w.count == 1 ? w.words[1] : "knot");
    add_suffix(".pov", name, sizeof name);
    export_povray(name);
}
