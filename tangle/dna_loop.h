// The DNA looping model: two loops held on the DNA sphere at four points,
// the random trials that place them, the loops built to a prescribed length,
// and the search for a pair whose inverse and direct knots fall in given
// ACN ranges (`ldna').
#pragma once
#include "knot/vector.h"

// Low two bits of dna_loop_type; the higher bits say what was built from it.
constexpr int DNA_UNDETERMINED = 0;
constexpr int DIRECT = 1;
constexpr int INVERSE = 2;
constexpr int DNA_LOOP_KIND_MASK = 3;
constexpr int DNA_PRE_MADE = 4;
constexpr int DNA_POST_MADE = 8;
constexpr int DNA_HOLLIDAY_MADE = 16;

// Points on the unit sphere and the unit directions along which the loops
// leave them; a point p lies at dna_sphere_centre + dna_sphere_radius * p.
struct DnaGeometry {
    Vector t0, u0, v0, w0;
    Vector dir_t, dir_u, dir_v, dir_w;
};

constexpr int DNA_METHOD_DEFAULT = 1;
constexpr int DNA_METHOD_PLANAR = 2;

// Angles in degrees, lengths in sphere radii.
struct DnaSearchParams {
    int method;                    // 1 default, 2 planar
    double arc_least, arc_greatest;
    double cone_angle;             // full opening angle
    double fan_angle;
    double intangle_cos_low, intangle_cos_high;
    double intangle_least, intangle_greatest;  // the same range in degrees
    double close_distance, close_cos;
    double length0, length1;       // target lengths of loop 0 and loop 1
    int Nedges;                    // edges of the shorter loop
    int acn_split;                 // pieces per edge, 1 .. 16
    double acn_inv_least, acn_inv_greatest;
    double acn_dir_least, acn_dir_greatest;
    int exclude;                   // ACN between the loops only
    double default_time_limit;     // seconds
    int join_type;                 // 1 bezier, 2 line
    int save_level;
};

// What the last trials chose and measured. Lengths are in R, separations are
// distances between the unit points.
struct DnaInverseResults {
    double acn, writhe, total_acn, total_writhe;
    double length0, length1;
    double separation0, separation1;  // |u0 - w0|, |v0 - t0|
};
struct DnaDirectResults {
    double acn, writhe, total_acn, total_writhe;
    double post_acn, post_writhe;
    double length0, length1;
    double separation0, separation1;  // |u0 - v0|, |w0 - t0|
};
struct DnaChosen {
    double arc;            // degrees
    double intangle_cos;
    double cone_t0, cone_v0, fan_u0, fan_w0;  // degrees
    int edges0, edges1;    // edges of the loops of the last knot made
};

extern DnaGeometry dna_geometry;
extern DnaSearchParams dna_params;
extern DnaInverseResults dna_inverse;
extern DnaDirectResults dna_direct;
extern DnaChosen dna_chosen;
extern int solution_found;
extern int dna_loop_type;

// Back to the start-up values (parameters, geometry, results).
void dna_loop_defaults();
// What `reset' clears: solution_found and dna_loop_type.
void dna_loop_reset();

// The knot memory with the loop type kept beside the slot: saving notes
// dna_loop_type under the name, loading (replacing the link) restores it.
int dna_memory_save(const char* name);
int dna_memory_load(const char* name);

// The ACN measure chosen by the exclude flag, with split pieces per edge; the
// space writhe of the same pairs is in writhe_total afterwards.
double dna_acn_function(int split);

// One random trial; 1 when both knots were made and accepted.
int dna_try_solution();
// The link becomes the knot of that type on the current geometry, measured;
// check 0 skips the ACN ranges. 1 on success.
int make_loop(int type, int check, double least_distance_squared);
// Appends one open component of n edges: a cubic Bezier curve from P along dP
// to Q arriving along -dQ, whose polyline length is L within 0.2 %. P, Q and L
// are in sphere units. 0 when the chord is longer than L, n < 1, the beads do
// not fit, or the length search does not close.
int dna_make_loop(const Vector& P, const Vector& dP, const Vector& Q, const Vector& dQ, int n,
                  double L);
// Edge counts of loop 0 and loop 1 for the current targets and Nedges.
void dna_edge_counts(int& edges0, int& edges1);

// The search: trials until one succeeds or a limit is reached. With retry,
// a failed search schedules "ldna try LIMIT_WORD" after 0.2 seconds (only
// while timed commands can run). Returns solution_found.
int dna_search(int trial_limit, double time_limit, int retry, const char* limit_word);
