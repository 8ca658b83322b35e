// Per-component drawing styles (the letters of each component's mode), the
// trough cross-section and its sweep, and the trough command.
#include "render/component_styles.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "knot/arena.h"
#include "render/commands.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/tubes.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

constexpr int TROUGH_SECTION_MIN = 3, TROUGH_SECTION_MAX = 1000;
// The range of beads a trough needs, last index less first.
constexpr int TROUGH_MIN_SPAN = 6;

static std::vector<Vector> trough_section;
static int trough_section_count = 0;
static unsigned char trough_section_open = 0;

// ---- the trough sweep ----

namespace {
// The previous path point and its frame: C and D span the ring's plane.
struct TroughFrame {
    Vector point, c, d;
};
}  // namespace

static int trough_point_count;
static TroughFrame trough_previous;
// The first two points of the path: a closed component's sweep ends
// through them again, so its trough closes.
static Vector trough_start[2];

static Vector scaled_sum(const Vector& a, double s, const Vector& b)
{
    return {a.x + s * b.x, a.y + s * b.y, a.z + s * b.z};
}

// Point k of the ring about centre in the frame (c, d).
static Vector trough_ring_point(const Vector& centre, const Vector& c, const Vector& d, int k)
{
    const Vector& p = trough_section[k % trough_section_count];
    double r = params.cyl_rad;
    return scaled_sum(scaled_sum(centre, r * p.x, c), r * p.y, d);
}

// One quad of the band, counter-clockwise seen from its normal's side.
static void trough_polygon(const Vector& new_before, const Vector& old_before,
                           const Vector& old_point, const Vector& new_point)
{
    params.par_Npoly++;
    if (!graphics_up())
        return;
    Vector along, across, n;
    sub_vector(along, old_point, old_before);
    sub_vector(across, new_before, old_before);
    cross_vector(n, along, across);
    normalize_vector(n, n);
    glBegin(GL_POLYGON);
    glNormal3d(n.x, n.y, n.z);
    for (const Vector* v : {&new_before, &old_before, &old_point, &new_point})
        glVertex3d(v->x, v->y, v->z);
    glEnd();
}

// The band between the previous ring and the ring at u in the frame (c, d).
static void trough_band(const Vector& u, const Vector& c, const Vector& d)
{
    const TroughFrame& p = trough_previous;
    int sides = trough_section_open ? trough_section_count : trough_section_count + 1;
    Vector new_before{}, old_before{};
    for (int k = 0; k < sides; ++k) {
        Vector new_point = trough_ring_point(u, c, d, k);
        Vector old_point = trough_ring_point(p.point, p.c, p.d, k);
        if (k > 0)
            trough_polygon(new_before, old_before, old_point, new_point);
        new_before = new_point;
        old_before = old_point;
    }
}

// The frame moves with the path without spinning about it: D stays as
// square as it can to the previous C.
static void trough_path_point(const Vector& u)
{
    TroughFrame& p = trough_previous;
    if (trough_point_count > 0) {
        Vector t;
        sub_vector(t, u, p.point);
        if (is_zero_vector(t))  // a repeated point has no direction
            return;
        normalize_vector(t, t);
        Vector d;
        cross_vector(d, t, p.c);
        if (trough_point_count == 1 || is_zero_vector(d))
            perpendicular_vector(d, t);
        normalize_vector(d, d);
        Vector c;
        cross_vector(c, d, t);
        if (trough_point_count >= 2)
            trough_band(u, c, d);
        p.c = c;
        p.d = d;
    }
    if (trough_point_count < 2)
        trough_start[trough_point_count] = u;
    p.point = u;
    trough_point_count++;
}

static void draw_trough_tube(int c)
{
    const Component& k = comps[c];
    if (k.last <= k.first)
        return;
    start_component_tube(c);  // the trough keeps the global cyl-rad
    int first = k.closed ? k.first : next_bead[k.first];
    int last = k.closed ? k.last : prev_bead[k.last];
    if (trough_section_count == 0 || last - first < TROUGH_MIN_SPAN)
        return;
    trough_point_count = 0;
    for (int h = first; h <= last; ++h) {
        current_bead = h;
        rounded_corner_points(beads[h], beads[prev_bead[h]], beads[next_bead[h]],
                              trough_path_point);
    }
    if (k.closed && trough_point_count >= 2) {
        Vector start[2] = {trough_start[0], trough_start[1]};
        trough_path_point(start[0]);
        trough_path_point(start[1]);
    }
}

// ---- the style letters ----

static void draw_component_cylinders(int c)
{
    if (params.ccmode == 1)
        use_material(7);
    if (params.ccmode == 2)
        colour_components(1);
    const Component& k = comps[c];
    if (params.ccmode == 2 || params.ccmode == 4)
        set_material_rgb("cyl", 4, k.colour[0], k.colour[1], k.colour[2]);
    if (k.first == k.last)
        return;
    int last = k.closed ? k.last : prev_bead[k.last];
    for (int e = k.first; e <= last; ++e)
        draw_cylinder(beads[e], beads[next_bead[e]], k.radius);
}

static void draw_component_smooth_tube(int c)
{
    const Component& k = comps[c];
    if (k.last <= k.first)
        return;
    start_component_tube(c);
    params.cyl_rad = k.radius;
    sweep_component_tube(c, -1);
}

static void draw_component_bead_spheres(int c)
{
    use_material(1);
    const Component& k = comps[c];
    for (int b = k.first; b <= k.last; ++b)
        draw_sphere(beads[b], params.bead_radius);
}

void draw_component_styles(int c)
{
    params.npoly = 0;
    current_component = c;
    const char* letters = comps[c].mode;
    for (int i = 0; i < (int)sizeof comps[c].mode && letters[i]; ++i) {
        switch (letters[i]) {
        case 'B':
            draw_component_beads(c);
            break;
        case 'b':
            draw_component_bead_spheres(c);
            break;
        case 'c':
            draw_component_cylinders(c);
            break;
        case 's':
            draw_component_smooth_tube(c);
            break;
        case 'x':
            draw_trough_tube(c);
            break;
        default:
            break;
        }
    }
}

void draw_trough_tubes()
{
    // A graph's vertices have no components to style.
    if (nbeads == 0 || graph_mode || !next_bead || !prev_bead)
        return;
    for (int c = 0; c < ncomps; ++c)
        draw_component_styles(c);
    // This drawer stands for draw_knot, which ends every frame so.
    params.locdirty = 0;
    params.dirty = 0;
}

// ---- the cross-section ----

void install_trough_section()
{
    if (nbeads < TROUGH_SECTION_MIN || nbeads > TROUGH_SECTION_MAX) {
        print_error("!bad value of `%d' for number of beads", nbeads);
        return;
    }
    trough_section.assign(nbeads, Vector{});
    for (int b = 0; b < nbeads; ++b)
        mult_vector(trough_section[b], 0.1, beads[b]);
    trough_section_open = comps[0].closed ? 0 : 1;
    trough_section_count = nbeads;
    print_message("current knot with %d beads installed as trough cross section\n", nbeads);
}

int trough_section_points()
{
    return trough_section_count;
}

int trough_section_is_open()
{
    return trough_section_open;
}

// trough xsect | print
void cmd_trough(CommandWords& w)
{
    if (is_abbrev(w.words[1], "xsect")) {
        install_trough_section();
    } else if (is_abbrev(w.words[1], "print")) {
        check_section_counts();  // the tables follow nsegments first
        const TubeRings& r = tube_rings;
        for (int i = 0; r.cos_table && i < r.nseg; ++i)
            printf("%d: %f %f\n", i, r.cos_table[i], r.sin_table[i]);
        fflush(stdout);
    }
}
