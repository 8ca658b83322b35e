// Tangles: four-ended pieces of a knot held on a stack apart from the link,
// and their installation as the link.
#pragma once
#include "knot/vector.h"

struct TangleBead {
    int lowered;  // placed at the lower level by a crossing
    TangleBead* neighbour1;
    TangleBead* neighbour2;
    TangleBead* next;  // creation order within the owning tangle
    Vector position;
    int mark;          // waiting to be visited by a copy or an installation
    int holder_index;  // 1-based template holder the bead came from, 0 otherwise
};

struct Tangle {
    TangleBead* end_nw;
    TangleBead* end_ne;
    TangleBead* end_se;
    TangleBead* end_sw;
    TangleBead* head;
    TangleBead* tail;
    Vector half_extent;
    Vector low_corner;
    int bbox_valid;
    double display_scale;
    double fit_scale;
    int number;
    int free_ends;
    Tangle* next;  // the tangle below on the stack
};
using TanglePtr = Tangle*;

extern TanglePtr tangle_stack_top;
extern TanglePtr tangle_stack_bottom;
extern int ntangles;
extern int next_tangle_number;
extern int tangle_link_error;
// Beads held by all the tangles of the stack; bounded by maxbeads.
extern long long tangle_stack_beads;

// One template box per holder while a placement installs its tangles; the
// templates keep them (none until they are built).
struct TangleBox {
    int count;
    Vector centre;
};
extern TangleBox* (*tangle_boxes_hook)(int* n);
// Forgets the tangle holders, which named beads of the old link.
extern void (*tangle_holders_clear_hook)();
// Set while a template placement is being installed: the link is not centred.
extern int placing_template;

// 1 when the stack can take `extra` more beads; otherwise reports the total
// ("!too many beads (%d) in tangle") and returns 0.
int tangle_room(long long extra);

// A new record pushed on the stack, with four free ends and no beads.
TanglePtr tangle_push_new();
TangleBead* tangle_bead_new(TanglePtr t);
TangleBead* tangle_bead_at(TanglePtr t, double x, double y, double z);
void tangle_link_beads(TangleBead* a, TangleBead* b);
TangleBead* template_bead_copy(TanglePtr t, TangleBead* source);
TangleBead* other_neighbour(TangleBead* bead, TangleBead* from);
int tangle_bead_count(TanglePtr t);

int tangle_pop();
void tangle_stack_rotate(int c);
void tangle_stack_exchange();
void tangle_duplicate();
void tangle_centre(Vector& low, Vector& high, TanglePtr t);
void tangle_display_scale(TanglePtr t);
void free_bead_list(TangleBead* list);
int mark_beads_in_tangles(TanglePtr t, int n);
TangleBead* find_first_marked_bead_in_tangles(TanglePtr t, int n);
TangleBead* find_strand_end(TangleBead* b);
// Turns the top n tangles into the link; 1 when the link was replaced.
int tangle_install(int n);
