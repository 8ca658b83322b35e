// Brush maps (".map", called QMAP in messages) for game-level editors: a
// worldspawn entity of convex brushes, each a set of planes through three
// integer points whose order gives the outward normal, (B - A) x (D - A)
// after the swap, so every brush is the region behind all its planes.
#include "media/brush_map.h"

#include <cmath>
#include <cstring>
#include <string>

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/drawing_styles.h"
#include "media/commands.h"
#include "media/stl_obj_jvx.h"
#include "render/slab_preview.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/util.h"

namespace {

// Writes the current knot as text brushes, each a list of planes put out by write_brush_plane.
// qmap_export opens the file, runs the writer for the chosen style and adds the closing entities,
// while qmap_file, the counters and the current texture are shared by all the writers. A brush
// writer therefore needs qmap_file and the settings in place before it is called. The settings
// take their defaults on first use and are changed by cmd_qmoption.
struct QmapSettings {
    std::string wall, ceiling, floor, cylinder, bead, unseen;
    double scale;
};

}  // namespace

static QmapSettings settings;
static bool settings_ready = false;
// Once a bns export fixes the texture it stays fixed for the program's life.
static bool fixed_texture = false;
static char current_texture[QMAP_TEXTURE_LENGTH + 1];
static int brush_count = 0, entity_count = 0;
static FILE* qmap_file = nullptr;

static void set_current_texture(const std::string& name)
{
    snprintf(current_texture, sizeof current_texture, "%s", name.c_str());
}

void qmap_init_settings()
{
    settings = {"CRETE3_WALL01", "CRETE4_FLR01", "CRETE2_FLR01", "C3A1_W3C", "CRYS_3B",
                "C3A1_W3C",      10.0};
    set_current_texture(settings.unseen);
    settings_ready = true;
}

static void ensure_settings()
{
    if (!settings_ready)
        qmap_init_settings();
}

// Lets the brush writers run outside qmap_export: they need an open file and also the settings,
// whose scale multiplies every plane point. The file stays the caller's to close.
void qmap_set_file(FILE* file)
{
    ensure_settings();
    qmap_file = file;
}

// The plane passes through origin moved by distance along normal; its three points are that centre
// and the ends of arms of 30 along v and u. Without swap their order gives the normal v x u, with
// it u x v, so u, v and swap decide the facing, while normal sets only offset and texture. With
// scale 10, origin 0, distance 1, normal z, u = y and v = x, the points are (0 0 10) (300 0 10) (0
// 300 10).
void write_brush_plane(const Vector& origin, const Vector& u, const Vector& v,
                       const Vector& normal, int swap, double distance)
{
    double s = settings.scale;
    Vector c, a, b, d;
    mult_vector(c, distance, normal);
    add_vector(c, c, origin);
    mult_vector(a, s, c);
    b = {s * (c.x + 30 * v.x), s * (c.y + 30 * v.y), s * (c.z + 30 * v.z)};
    d = {s * (c.x + 30 * u.x), s * (c.y + 30 * u.y), s * (c.z + 30 * u.z)};
    if (swap)
        std::swap(a, b);
    fputs("  ", qmap_file);
    // Points are rounded to integers, and the long arms keep the resulting tilt small: at scale 10
    // half a unit over 300 is about 0.002 radians.
    for (const Vector* p : {&a, &b, &d})
        fprintf(qmap_file, "(%d %d %d) ", round_to_int(p->x), round_to_int(p->y),
                round_to_int(p->z));
    // The limit 0.8 is the cosine of about 37 degrees: normals within that angle of straight up
    // take the floor texture, and of straight down the ceiling one.
    if (!fixed_texture) {
        if (normal.z > 0.8)
            set_current_texture(settings.floor);
        else if (normal.z < -0.8)
            set_current_texture(settings.ceiling);
        else
            set_current_texture(settings.wall);
    }
    fprintf(qmap_file, " %s 0 0 0 1.0 1.0\n", current_texture);
}

// The plane halves the bend at bead k: it is perpendicular to the sum of the unit directions in
// and out, so edge lengths carry no weight. An edge along x followed by one along y gives m =
// (0.71, 0.71, 0). The two brushes meeting at k get the same plane facing opposite ways: flag 1
// for the one that ends here, 0 for the one that starts here.
void write_mitre_plane(int k, int flag)
{
    Vector e1, e2, m, p, q;
    sub_vector(e1, beads[k], beads[prev_bead[k]]);
    normalize_vector(e1, e1);
    sub_vector(e2, beads[next_bead[k]], beads[k]);
    normalize_vector(e2, e2);
    add_vector(m, e1, e2);
    normalize_vector(m, m);
    perpendicular_pair_vector(p, q, m);
    write_brush_plane(beads[k], p, q, m, !flag, 0);
}

// Three rungs, given as bead pairs, take the place of three beads, and the plane goes through the
// midpoint of the middle one. Callers list the rungs from inside the brush outwards, since that
// order sets the direction of m.
void write_jittered_mitre_plane(int a, int b, int c, int d, int e, int f)
{
    Vector m1, m2, m3, s1, s2, m, p, q;
    midpoint_vector(m1, beads[a], beads[b]);
    midpoint_vector(m2, beads[c], beads[d]);
    midpoint_vector(m3, beads[e], beads[f]);
    sub_vector(s1, m2, m1);
    normalize_vector(s1, s1);
    sub_vector(s2, m3, m2);
    normalize_vector(s2, s2);
    add_vector(m, s1, s2);
    normalize_vector(m, m);
    perpendicular_pair_vector(p, q, m);
    // A touch of tilt, so that two spans' shared end planes never coincide.
    double jp = 0.005 * rand_uniform();
    mult_vector(p, jp, p);
    double jq = 0.005 * rand_uniform();
    mult_vector(q, jq, q);
    add_vector(m, m, p);
    add_vector(m, m, q);
    normalize_vector(m, m);
    perpendicular_pair_vector(p, q, m);
    write_brush_plane(m2, p, q, m, 0, 0);
}

void write_bead_brush(int k)
{
    fprintf(qmap_file, "{\n\"classname\" \"func_wall\"\n");
    fprintf(qmap_file, "{ // Brush %d (bead %d)\n", brush_count, k);
    Vector r, p, q;
    random_unit_vector(r);
    perpendicular_pair_vector(p, q, r);
    // Each of the icosahedron's twelve vertices, turned into a random frame, serves as a face
    // normal, so the brush is a twelve-sided solid placed by bead_radius.
    for (const Vector& v : icosahedron_vertices) {
        Vector w, a, b;
        to_basis_vector(w, v, p, q, r);
        perpendicular_pair_vector(a, b, w);
        write_brush_plane(beads[k], a, b, w, 0, params.bead_radius);
    }
    fprintf(qmap_file, "} // Brush %d\n}\n", brush_count);
    ++brush_count;
}

void write_cylinder_brush(int k, int first, int last, int closed)
{
    fprintf(qmap_file, "{ // Brush %d (cylinder %d)\n", brush_count, k);
    int f = next_bead[k];
    Vector d, mid, p, q;
    sub_vector(d, beads[f], beads[k]);
    normalize_vector(d, d);
    midpoint_vector(mid, beads[k], beads[f]);
    perpendicular_pair_vector(p, q, d);
    // Ends next to another edge are mitred so that neighbours share a plane; the two loose ends of
    // an open component are cut square.
    if (closed || f != last)
        write_mitre_plane(f, 1);
    else
        write_brush_plane(beads[f], p, q, d, 0, 0);
    if (closed || k != first)
        write_mitre_plane(k, 0);
    else
        write_brush_plane(beads[k], q, p, d, 0, 0);
    int n = params.nsegments;
    // Each side plane touches the cylinder of radius cyl_rad, so the prism encloses it: four
    // segments give a square whose corners lie 1.41 cyl_rad from the axis. Fewer than three cannot
    // close the brush.
    for (int i = 0; i < n; ++i) {
        double angle = i * 2 * M_PI / n;
        Vector r, a, b, t;
        mult_vector(r, std::cos(angle), p);
        mult_vector(t, std::sin(angle), q);
        add_vector(r, r, t);
        perpendicular_pair_vector(a, b, r);
        write_brush_plane(mid, a, b, r, 0, params.cyl_rad);
    }
    fprintf(qmap_file, "} // Brush %d\n", brush_count);
    ++brush_count;
}

void write_slab_brush(int k, int component)
{
    SlabFrame s;
    qmap_slab_frame(k, s);
    // In preview mode the faces are drawn instead: nothing is written here and brush_count stays,
    // so no open file is needed.
    if (qmap_slab_preview_mode) {
        qmap_draw_slab_faces(s);
        return;
    }
    const Component& comp = comps[component];
    int f = next_bead[k];
    fprintf(qmap_file, "{ // Brush %d (cylinder %d)\n", brush_count, k);
    if (comp.closed || f != comp.last)
        write_mitre_plane(f, 1);
    else
        write_brush_plane(beads[f], s.w, s.c, s.d, 0, 0);
    if (comp.closed || k != comp.first)
        write_mitre_plane(k, 0);
    else
        write_brush_plane(beads[k], s.c, s.w, s.d, 0, 0);
    Vector minus_c, minus_w;
    negate_vector(minus_c, s.c);
    negate_vector(minus_w, s.w);
    write_brush_plane(s.mid, s.d, s.w, s.c, 0, s.t);
    write_brush_plane(s.mid, s.w, s.d, minus_c, 0, s.t);
    write_brush_plane(s.mid, s.c, s.d, s.w, 0, s.h);
    write_brush_plane(s.mid, s.d, s.c, minus_w, 0, s.h);
    fprintf(qmap_file, "} // Brush %d\n", brush_count);
    ++brush_count;
}

// The beads form a quad a, b, c, d, whose edges a-d and b-c belong to the two strands. centre is
// the mean of the four; y runs from it to the middle of b-c, x to the middle of d-c. xp is the
// part of x at right angles to y, so the brush keeps square axes over a skewed quad. Corners
// (0,0,0), (0,2,0), (1,2,0), (1,0,0) give lx = 0.5 and ly = 1.
void write_span_brush(int a, int b, int c, int d, int end_flat, int start_flat)
{
    const Vector &pa = beads[a], &pb = beads[b], &pc = beads[c], &pd = beads[d];
    Vector m_ad, m_dc, m_cb, centre, x, y, n, xp, yp;
    midpoint_vector(m_ad, pa, pd);
    midpoint_vector(m_dc, pd, pc);
    midpoint_vector(m_cb, pc, pb);
    midpoint_vector(centre, m_cb, m_ad);
    sub_vector(x, m_dc, centre);
    sub_vector(y, m_cb, centre);
    cross_vector(n, y, x);
    normalize_vector(n, n);
    cross_vector(xp, n, y);
    normalize_vector(xp, xp);
    cross_vector(yp, xp, n);
    double ly = length_vector(y), lx = length_vector(x);
    fprintf(qmap_file, "{ // Brush %d\n", brush_count);
    // Faces one unit either side of centre make the span two units thick before scaling. A
    // negative distance places the opposite face, and trading the first two vectors turns it
    // round.
    write_brush_plane(centre, yp, xp, n, 0, 1);
    write_brush_plane(centre, xp, yp, n, 0, -1);
    write_brush_plane(centre, xp, n, yp, 0, ly);
    write_brush_plane(centre, n, xp, yp, 0, -ly);
    if (end_flat)
        write_brush_plane(centre, n, yp, xp, 0, lx);
    else
        write_jittered_mitre_plane(a, b, d, c, next_bead[d], next_bead[c]);
    if (start_flat)
        write_brush_plane(centre, yp, n, xp, 0, -lx);
    else
        write_jittered_mitre_plane(d, c, a, b, prev_bead[a], prev_bead[b]);
    fprintf(qmap_file, "} // Brush %d\n", brush_count);
    ++brush_count;
}

// ---- the styles ----

static void write_bns()
{
    fixed_texture = true;
    for (int i = 0; i < ncomps; ++i) {
        const Component& k = comps[i];
        set_current_texture(settings.cylinder);
        if (knot_drawing_mode == DRAW_BEADS || k.last <= k.first)
            continue;
        int last = k.closed ? k.last : k.last - 1;
        for (int b = k.first; b <= last; ++b)
            write_cylinder_brush(b, k.first, k.last, k.closed);
    }
    // The bead brushes are entities of their own, which may not nest in
    // the worldspawn.
    fputs("}\n", qmap_file);
    for (int i = 0; i < ncomps; ++i) {
        const Component& k = comps[i];
        set_current_texture(settings.bead);
        if (knot_drawing_mode == DRAW_CYLINDERS)
            continue;
        for (int b = k.first; b <= k.last; ++b)
            write_bead_brush(b);
    }
    // With the texture now fixed, later slab and span exports start from this name instead of
    // choosing by slope.
    set_current_texture(settings.cylinder);
}

static void write_slab_edge(int b, int c)
{
    write_slab_brush(b, c);
}

static void write_spans()
{
    if (ncomps < 2 || ncomps % 2) {
        print_error("!Must have even number (>=2) of components.");
        return;
    }
    // Components pair across the halves: of four, 0 goes with 2 and 1 with 3.
    int half = ncomps / 2;
    for (int i = 0; i < half; ++i) {
        const Component& k = comps[i];
        const Component& partner = comps[i + half];
        int count = k.last - k.first + 1;
        if (count != partner.last - partner.first + 1 || k.closed != partner.closed) {
            print_message("!Each component pair must be same type and size, skipping (%d, %d).\n",
                          i, i + half);
            continue;
        }
        int brushes = k.closed ? count : count - 1;
        // Open strands of 5 beads have 4 gaps to fill, closed ones 5. When an open pair has a
        // single gap, both of its ends are flat.
        for (int j = 0; j < brushes; ++j) {
            int a = k.first + j, b = partner.first + j;
            int start_flat = !k.closed && j == 0;
            int end_flat = !k.closed && next_bead[a] == k.last;
            write_span_brush(a, b, next_bead[b], next_bead[a], end_flat, start_flat);
        }
    }
}

static void write_walls(const char* style)
{
    // Both wall formats leave out z, so the knot is written as its projection on the xy plane.
    bool coloured = strcmp(style, "414c") == 0;
    for (int i = 0; i < ncomps; ++i) {
        const Component& k = comps[i];
        fprintf(qmap_file, "// Component #%d\n", i);
        if (coloured)
            fprintf(qmap_file, "  set_vector (current_colour, %f, %f, %f);\n", k.colour[0],
                    k.colour[1], k.colour[2]);
        else
            fprintf(qmap_file, "texture comp%d\n", i);
        if (k.last <= k.first)
            continue;
        int last = k.closed ? k.last : k.last - 1;
        for (int j = k.first; j <= last; ++j) {
            const Vector &p = beads[j], &q = beads[next_bead[j]];
            if (coloured)
                fprintf(qmap_file, "  wall (%f, %f, %f, %f);\n", p.x, p.y, q.x, q.y);
            else
                fprintf(qmap_file, "wall %f %f  %f %f\n", p.x, p.y, q.x, q.y);
            ++brush_count;
        }
    }
}

static void write_map_header(const char* file_name)
{
    char date[64];
    utc_date_text(date, sizeof date);
    fprintf(qmap_file, "// %s\n// Generated by Quorvane\n// %s\n", file_name, date);
    fprintf(qmap_file, "// cyl-rad = %f, bead-rad = %f, nseg = %d\n", params.cyl_rad,
            params.bead_radius, params.nsegments);
    fprintf(qmap_file, "// distance in MAP units = (distance in QV units) * %.2f\n",
            settings.scale);
    fputs("{\n \"classname\" \"worldspawn\"\n", qmap_file);
    fputs("\"wad\" \"\\program files\\sierra\\valve\\halflife.wad;"
          "\\program files\\sierra\\valve\\decals.wad\"\n",
          qmap_file);
    ++entity_count;
}

// Keyword order picks the abbreviations.
constexpr const char* qmap_styles[] = {"bns", "slabs", "span"};

int qmap_export(const char* style, const char* name)
{
    char file_name[COMMAND_WORD_SIZE + 8];
    snprintf(file_name, sizeof file_name, "%s", name);
    add_suffix(".map", file_name, sizeof file_name);
    brush_count = entity_count = 0;
    ensure_settings();
    FILE* file = nullptr;
    if (!open_in_path(file_name, "w", &file))
        return 0;
    qmap_file = file;
    if (strncmp(style, "414", 3) == 0) {
        write_walls(style);
    } else {
        write_map_header(file_name);
        // write_bns closes the worldspawn itself so that the bead entities can follow it; the flag
        // prevents a second brace.
        bool worldspawn_open = true;
        if (is_abbrev(style, qmap_styles[0])) {
            write_bns();
            worldspawn_open = false;
        } else if (is_abbrev(style, qmap_styles[1])) {
            // Slab brushes reach the file only with preview mode off, whatever it was set to
            // before.
            qmap_slab_preview_mode = 0;
            for_each_edge(write_slab_edge);
        } else if (is_abbrev(style, qmap_styles[2])) {
            write_spans();
        } else {
            print_message("Unknown output option, choose from: (bns slabs span).\n");
        }
        if (worldspawn_open)
            fputs("}\n", qmap_file);
        fputs("{\n \"classname\" \"info_player_start\"\n \"origin\" \"0 0 0\"\n}\n", qmap_file);
        ++entity_count;
        fputs("{\n\"classname\" \"light\"\n\"_light\" \"255 255 128 300\"\n"
              "\"origin\" \"0 0 56\"\n}\n",
              qmap_file);
        ++entity_count;
    }
    close_file(qmap_file);
    qmap_file = nullptr;
    print_message("QMAP output (%d brushes, %d entities) written to file `%s'.\n", brush_count,
                  entity_count, file_name);
    return brush_count;
}

// qmapout STYLE [NAME]
void cmd_qmapout(CommandWords& w)
{
    if (w.count < 1) {
        print_error("Needs more parameters.");
        return;
    }
    qmap_export(w.words[1], w.count >= 2 ? w.words[2] : "knot");
}

// Keyword order picks the abbreviations.
constexpr const char* qmoption_words[] = {"wall",  "ceiling", "floor", "cylinder", "bead",
                                          "unseen", "reset",  "scale", "slaspect"};

// qmoption WORD [VALUE]
void cmd_qmoption(CommandWords& w)
{
    ensure_settings();
    if (w.count < 1) {
        print_error("Needs more parameters.");
        return;
    }
    std::string* names[] = {&settings.wall,     &settings.ceiling, &settings.floor,
                            &settings.cylinder, &settings.bead,    &settings.unseen};
    // The word's index selects its handling: 0 to 5 match names in order, 6 resets, 7 is the scale
    // and 8 the slab aspect, so the two lists must change together.
    int word = -1;
    for (int i = 0; i < (int)std::size(qmoption_words) && word < 0; ++i)
        if (is_abbrev(w.words[1], qmoption_words[i]))
            word = i;
    if (word < 0)
        return;
    if (word < 6) {
        // Without a value the present one is shown. The length limit ensures that a name later
        // fits current_texture without being cut.
        if (w.count == 1)
            print_message("%s %s\n", qmoption_words[word], names[word]->c_str());
        else if (strlen(w.words[2]) > (size_t)QMAP_TEXTURE_LENGTH)
            print_error("Texture name too long.");
        else
            *names[word] = w.words[2];
    } else if (word == 6) {
        qmap_init_settings();
    } else {
        double* value = word == 7 ? &settings.scale : &qmap_slab_aspect;
        if (w.count == 1)
            print_message("%s %g\n", qmoption_words[word], *value);
        else
            *value = w.doubles[1];
    }
}
