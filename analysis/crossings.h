// Crossings of the link's projection: the crossing list every diagram
// invariant starts from, the projection it is taken in, and the plain
// counters along a direction.
#pragma once
#include <cstdint>
#include <cstdio>

#include "knot/vector.h"

// One crossing of the current projection. Edges are named by their first
// bead. Records are zero-filled when made.
struct Crossing {
    int32_t id;           // discovery order, from 0
    int32_t reserved;     // always 0
    int32_t under_label;  // code labelling: minus the walk position of the under-passage
    int32_t over_label;   // plus the walk position of the over-passage
    Crossing* next;           // discovery order
    Crossing* next_on_under;  // along the under edge
    Crossing* next_on_over;   // along the over edge
    int32_t under_edge;
    int32_t over_edge;
    double under_param;  // fraction 0..1 of the under edge's projected length
    double over_param;
    double x, y;   // projection coordinates
    double mean_z;  // mean world z of the beads over_edge and under_edge
    int32_t sign;   // +1 or -1
    double label_angle;    // over edge's direction plus 45 degrees, radians
    int32_t gauss_number;  // from 1 once labelled
};

struct CrossingList {
    Crossing* head;
    Crossing* tail;
};

// The list of the last build, owned by its builder's caller until
// free_crossing_list.
extern CrossingList crossings;
extern int ncrossings;
extern int crossing_writhe;  // sum of the signs of the last build

// Per bead (= edge): the projected bead, the first crossing along the edge
// (continue with next_crossing_on_edge) and the count along it.
extern Vector* projected_points;
extern Crossing** edge_crossings;
extern int* edge_crossing_counts;

// ncomps x ncomps sign sums, row by the first edge of a pair; the builder
// adds into it only while it is set.
extern int* link_matrix;
// Only pairs of edges of two components whose boxes overlap.
extern unsigned char overlapping_only;
// check_link_for_crossings refuses open components (1 at start).
extern unsigned char require_closed;

inline Crossing* next_crossing_on_edge(const Crossing* c, int edge)
{
    return c->over_edge == edge ? c->next_on_over : c->next_on_under;
}

// The projections by index: x, y, z, view, test; bit 1 << index.
enum { PROJECTION_X, PROJECTION_Y, PROJECTION_Z, PROJECTION_VIEW, PROJECTION_TEST };
int crossing_projection_bit();
int crossing_projection_index();
const char* crossing_projection_name();
void select_crossing_projection(int index);
// The view projection reads the view window's cached matrices, refreshed.
extern void (*crossing_view_matrices_hook)(Matrix4& modelview, Matrix4& projection,
                                           int viewport[4]);

// False after reporting the first reason the link is unfit.
bool check_link_for_crossings();
// Builds the list afresh; returns ncrossings.
int build_crossing_list();
void free_crossing_list();
int count_crossings();
// Lines of the list to the messages and/or the file (with its header); the
// position of crossing wanted_id goes to x and y (either may be null).
bool list_crossings(bool to_messages, int wanted_id, double* x, double* y, FILE* file);
// The `projection' option of the code commands; count words after it.
void set_crossing_projection(const char* word, int count);
// n <= 0 frees the work arrays.
void reserve_crossing_arrays(int n);

// How build_crossing_list finds its candidate pairs: automatic uses the
// grid for links of some size; both give the same list.
enum class CrossingSearch { automatic, all_pairs, grid };
extern CrossingSearch crossing_search;

// The number of crossings of the link projected along the direction; the
// projected beads are left in scratch_beads.
int count_projection_crossings(const Vector& direction);
// The most edges crossing one of 108 planes across the direction.
int max_plane_intersections(const Vector& direction);
