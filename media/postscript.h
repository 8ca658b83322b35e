// The PostScript export of the view: the fragment collector that both
// drawing passes fill, the page geometry, the sort, and the writers of the
// definitions and data lines that the options, clip, scratch-file and
// balls-and-sticks writers share.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "knot/vector.h"

struct CommandWords;

// One piece of the picture, painted back to front by sort_key.
struct PsFragment {
    double sort_key;      // 400 + 400 x depth (larger is nearer)
    double values[8];     // by kind: quad corners, string points, mark numbers
    double shades[4];     // quads only
    float stripe_angle;   // quads only
    int32_t quad_number;  // quads only
    int32_t stick_piece;  // balls and sticks only
    int32_t frag_kind;    // component number, or one of the marks below
};

constexpr int32_t FRAG_DEPTH_MARKER = -1;
constexpr int32_t FRAG_CROSSING = -2;
constexpr int32_t FRAG_SPIN_CORNER = -3;
constexpr int32_t FRAG_CLUSTER = -4;

// ---- collector state: lives between exports, the array only during one ----
extern PsFragment* ps_fragments;
extern int64_t ps_fragment_count;
extern int64_t ps_fragment_index;
extern int ps_collecting;     // 0 counting pass, 1 collecting pass
extern int64_t ps_quads_seen; // quads accepted in the current pass
extern Vector ps_axis_x, ps_axis_y, ps_axis_z;
extern double ps_scale;                  // page points per view unit
extern double ps_centre_x, ps_centre_y;  // picture centre, view units
extern double ps_page_x, ps_page_y;      // page centre, points
extern double ps_xmin, ps_xmax, ps_ymin, ps_ymax;  // extent, view units
extern double ps_llx, ps_lly, ps_urx, ps_ury;      // high-resolution box
extern double ps_stripe_angle;
extern int ps_string_kind;  // 1 four-point strings, 2 three-point strings

// `psmode` values 40 to 60 draw strings; every other value paints the tube.
bool ps_string_mode(int mode);
// Sets ps_string_kind from a string mode (46..60 leave it as it was).
void classify_psmode(int mode);

// ---- page geometry ----
// Extent to its empty start, scale 1 and both centres 0.
void reset_ps_extent();
// The screen axes from view_matrix; single_precision rounds its elements to
// float first, as the surface and string exports do.
void build_ps_axes(bool single_precision);
inline void grow_ps_extent(double x, double y)
{
    ps_xmin = std::min(ps_xmin, x);
    ps_xmax = std::max(ps_xmax, x);
    ps_ymin = std::min(ps_ymin, y);
    ps_ymax = std::max(ps_ymax, y);
}
// Page position of a point with the current axes, scale and centres.
inline void ps_page_xy(const Vector& p, double& x, double& y)
{
    const Vector &X = ps_axis_x, &Y = ps_axis_y;
    x = ps_page_x + (X.x * p.x + X.y * p.y + X.z * p.z - ps_centre_x) * ps_scale;
    y = ps_page_y + (Y.x * p.x + Y.y * p.y + Y.z * p.z - ps_centre_y) * ps_scale;
}
inline double ps_depth(const Vector& p)
{
    return ps_axis_z.x * p.x + ps_axis_z.y * p.y + ps_axis_z.z * p.z;
}
// Page position and depth of a point.
inline void ps_page_point(const Vector& p, double& x, double& y, double& depth)
{
    ps_page_xy(p, x, y);
    depth = ps_depth(p);
}
// Moves every side of the extent outward by half of margin.
void grow_ps_extent_margin(double margin);
// The phantom extent of psoption in place of the measured one: 1 used (with
// its message, capitalised for the scratch and balls writers), 0 none set,
// -1 refused (reported).
int apply_phantom_extent(bool capitalised);
// Ranges, centres, scale and page centre; false after "!x or y range is
// zero.". The letter page form is the scratch method's fixed 540-point square.
bool set_ps_page_geometry(bool letter_page);
// The high-resolution box by the bounding-box mode of psoption.
void update_bounding_box();

// ---- the fragment array ----
// A zeroed array of n fragments; false after "!can't get memory for %d
// PostScript fragments".
bool allocate_ps_fragments(int64_t n);
void free_ps_fragments();
// qsort-style comparison of two fragments by key: -1, 0 or +1, counted.
int compare_fragments(const void* a, const void* b);
// Stable ascending sort of the array by key (the count line under Debug):
// the writers then take the fragments through ps_fragment_in_order.
void sort_fragments();
// The k-th fragment to write: in key order after a sort, else as collected.
const PsFragment& ps_fragment_in_order(int64_t k);

// ---- collection ----
// The end-quad callback of both export drawing functions, and of the spun
// surface: one quad fragment, or one scratch line when no array is there.
void postscript_end_quad();
// The visible quads of the spun surface through postscript_end_quad, each
// normal turned to face the viewer.
void postscript_spun_surface();
struct PsCrossing {
    double x, y;          // view units
    double over, under;   // strand angles, degrees
    int sign, number;
};
// Calls visit for every crossing of the projected link, in search order.
void for_each_crossing(void (*visit)(const PsCrossing& c, void* data), void* data);
// Counts the crossings, or stores one mark per crossing at *index.
int64_t collect_crossing_marks(PsFragment* array, int64_t* index);
// Visits every string bead once; counts (and measures) without an array,
// stores pieces with one, or writes scratch lines into a scratch file.
int64_t collect_string_pieces(PsFragment* array, int64_t* index, FILE* scratch = nullptr);
// The cubic piece of string bead Q between P and R: M1, C1, C2, M2.
void string_piece_points(const double p[2], const double q[2], const double r[2],
                         double out[8]);

// ---- writing ----
// One coordinate pair in the coordinate format of psoption.
void write_ps_pair(FILE* f, double x, double y);
// Header, settings comments and the procedures of `psmode`.
void write_ps_definitions(const char* file_name, const char* word2, const char* text,
                          FILE* f, int llx, int lly, int urx, int ury);
void write_ps_bbox_block(FILE* f);
void write_ps_conversion_block(FILE* f);
// The data line of one mark fragment (depth marker, crossing, spin-plane
// corner, cluster); false for other kinds.
bool write_mark_line(FILE* f, const PsFragment& frag);
// The drawing line of one quad fragment in the current `psmode`.
void write_quad_line(FILE* f, const PsFragment& frag);
// Every quad and mark line in sorted order; from ps_parallel_lines_from
// fragments on, runs of lines are made by several threads.
void write_quad_data(FILE* f);
extern int64_t ps_parallel_lines_from;
void write_string_data(FILE* f, int64_t* count);
// The knot-name label's numbers as messages, when nload's label is on.
void knot_name_messages();
// " %% Zpos %f\n" with `pszinfo`, else a line end.
void write_ps_line_end(FILE* f, double key);
void write_grey_image(FILE* f, int m, int n, double a, double b, double c);
void write_pattern_image(FILE* f, int m, int n, double a, double b, double c);
void write_colour_image(FILE* f, int m, int n, double a, double b, double c, double hue);
void write_texture_image(FILE* f, int quad, int m, int n);
// Brings the input pattern to psM x psN ("pass") before the quad data.
void ready_ps_pattern();
// After the data lines: `psmode` 100 + N again for an idea prologue.
void restore_idea_mode();
int read_texture_image();

// ---- the command ----
// psout as a service: FILE, WORD2, TEXT as typed, argc the argument count.
void psout(const char* file, const char* word2, const char* text, int argc);

