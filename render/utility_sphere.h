// The utility sphere: one reference globe, geodesic sphere, lit sphere or
// teapot placed in the scene, set by `sphere` and shown by its special bit.
#pragma once
#include "knot/colour.h"
#include "knot/vector.h"

// The special bit that shows the sphere.
constexpr int SPECIAL_SPHERE = 0x400;

// Kinds: the wire ones are cheapo and icos (kind & 6), the lit ones luxo
// and teapot (kind & 9).
enum { SPHERE_LUXO = 1, SPHERE_CHEAPO = 2, SPHERE_ICOS = 4, SPHERE_TEAPOT = 8 };

// The centre and radius are utility_sphere_centre and utility_sphere_radius
// (the dynamics' walls read them on a lower floor); the rest is here.
struct UtilitySphere {
    int kind;
    int refine;     // 0..7
    int parallels;  // at least 1
    int meridians;  // at least 1
    double colatitude_start;  // degrees
    void (*wire)();
    void (*solid)();
    int show_toggle;  // the panel's copy of the special bit
    int dump_vertices;  // the next icos list build writes "__icos-tmp.txt"
};
extern UtilitySphere utility_sphere;

constexpr const char* ICOS_DUMP_FILE = "__icos-tmp.txt";

// `sphere`: word 1, word 2 and word 3 as typed, the numbers of words 1 to
// 4 and the count of words after the command word.
void sphere_command(const char* const words[3], const double doubles[4], const int ints[4],
                    int count);
void reset_utility_sphere();

// Lit kinds with lighting on; wire kinds with lighting off, in `colus`
// (grey in anaglyph mode). Each only when the kind is of its sort.
void draw_utility_sphere_solid();
void draw_utility_sphere_wire();

// The unit shapes; each compiles its display list at first use.
void draw_cheapo_sphere();
void draw_icos_sphere();
void draw_luxo_sphere();
void draw_teapot();
// p parallels from colatitude a in steps of b, m meridians from longitude
// c in steps of d (degrees), on the unit sphere.
void draw_sphere_grid(int p, int m, double a, double b, double c, double d);

bool inside_utility_sphere(const Vector& point);
// Beads inside the sphere mirrored in the plane through its centre across
// the viewing direction; the view is drawn at once.
void reflect_beads_in_sphere();
// The panel's copy of the special bit; a change redraws the view.
void sync_sphere_show_toggle(int old_value, int* value);
