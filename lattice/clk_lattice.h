// The lattice knot: rings of unit edges on the simple cubic lattice, one
// pool of edges whose order says which may move, and a byte per site.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "knot/vector.h"

// ---- directions ----
// N 0, E 1, W 2, S 3, U 4, D 5.
constexpr int LATTICE_DIRECTIONS = 6;
extern const IntVector unit_step[6];
extern const int opposite_direction[6];
// The four directions across d; a random one is drawn by index 0..3.
extern const int perpendicular_directions[6][4];
extern const uint8_t is_perpendicular[6][6];
extern const uint8_t is_opposite[6][6];
extern const char* const direction_names[6];  // "North" ...
extern const char direction_letters[6];       // 'N' ...

// The code of a unit step, -1 for any other increment.
int direction_of_increment(const IntVector& v);
bool is_unit_step(const IntVector& v);

// ---- the site lattice ----
extern int lattice_x, lattice_y, lattice_z;  // 256 each until set
extern size_t lattice_xy, lattice_xyz;
void set_lattice_size(int x, int y, int z);  // unchecked: callers check
inline size_t site_index(const IntVector& p)
{
    return (size_t)p.x + (size_t)lattice_x * (size_t)p.y + lattice_xy * (size_t)p.z;
}

constexpr int DEFAULT_POOL_SIZE = 108000;
constexpr int Q_PROB_ROWS = 16008;  // the longest knot the BFACFq table serves

struct LatticeKnot;
struct LatticeComponent;

struct LatticeEdge {
    LatticeEdge* prev;
    LatticeEdge* next;
    int32_t direction;
    IntVector increment;  // always unit_step[direction] for an edge in use
    IntVector start;
    int32_t locpool;  // pool[locpool] == this
    uint8_t pinned;   // start and direction may not change
    LatticeComponent* component;
    int32_t id;
    int32_t new_direction;  // pivot scratch
};

constexpr uint8_t LATTICE_OPEN_CHAIN = 1;

struct LatticeComponent {
    int32_t index;
    uint8_t flags;  // LATTICE_OPEN_CHAIN: last to first is no edge
    int32_t nedges;
    int32_t min_nedges, max_nedges;
    LatticeKnot* owner;
    LatticeEdge* first;
    LatticeEdge* last;
    LatticeComponent* prev;
    LatticeComponent* next;
    double z;
    // Probabilities of one move, then the cumulative thresholds of the
    // BFACF decision by local shape.
    double p_minus2, p_zero, p_plus2;
    double p_straight, p_L, p_U, p_crank0, p_crank;
};

struct LatticeKnot {
    IntVector origin;  // lattice coordinates = knot coordinates + origin
    int32_t nedges;
    LatticeEdge** pool;  // [0, nfrozen) frozen, [nfrozen, nedges) active, rest free
    int32_t poolsize;
    int32_t nfrozen;
    uint8_t recentre;  // a +2 move at a wall re-centres instead of failing
    uint8_t energy;    // moves pass the energy test
    uint8_t* sites;    // lattice_xyz bytes, 1 = occupied
    uint8_t* bonds;    // 3 * lattice_xyz bytes, only for bond exclusion
    int32_t* site_edges;
    IntVector limits;  // largest extent re-centring accepts
    LatticeComponent* first;
    LatticeComponent* last;
    int32_t ncomps;
    int64_t iterations;
    double* q_prob;  // q_prob_size rows of 8
    int32_t q_prob_size;
};

extern LatticeKnot* clkp;  // the engine's knot; null when nothing is loaded
extern int default_min_nedges, default_max_nedges;

// ---- building ----
// A new, empty knot record (no pool, no lattice); null without memory.
LatticeKnot* clk_new_knot();
// A new component appended to the knot's list, limits from the defaults.
LatticeComponent* clk_add_component(LatticeKnot* clk);
// Appends an edge from `from` to `to` after comp->last. Null without memory;
// a non-unit increment gets direction -1 (is_unit_step tells the caller).
LatticeEdge* clk_add_edge(LatticeKnot* clk, LatticeComponent* comp, const IntVector& from, const IntVector& to);
// Makes a freshly read knot (edges in knot coordinates, bounding box lo..hi)
// a working one: pool, sites, placement, open chains. False after a message
// on standard error; the record is then fit only for clk_free_knot.
bool clk_build(LatticeKnot* clk, bool centre, int poolsize, const IntVector& lo, const IntVector& hi);
// A lattice coordinate file: "x y z" lines, other lines end a component.
// Null, after a message on standard error, when the file is refused.
LatticeKnot* clk_read_coordinates(FILE* file, bool centre, int poolsize);
LatticeKnot* clk_read_coordinates(FILE* file, bool centre);
LatticeKnot* clk_read_coordinates(FILE* file);

void clk_free();                       // frees clkp and clears it
void clk_free_knot(LatticeKnot* clk);  // any knot, whole

// ---- pool and edges ----
void clk_swap_slots(LatticeKnot* clk, int i, int j);
// Takes e out of its ring into the last slot in use.
void clk_unlink_edge(LatticeKnot* clk, LatticeComponent* comp, LatticeEdge* e);
void clk_freeze_edge(LatticeKnot* clk, LatticeEdge* e);
void clk_thaw_edge(LatticeKnot* clk, LatticeEdge* e);
void clk_freeze_edge(LatticeEdge* e);
void clk_thaw_edge(LatticeEdge* e);
bool clk_freeze_component(LatticeKnot* clk, int index, bool freeze);
LatticeComponent* clk_component(LatticeKnot* clk, int index);
// The first edge, in component and ring order, that starts at p (knot
// coordinates); null when none does.
LatticeEdge* clk_find_edge(const LatticeKnot* clk, const IntVector& p);
bool clk_freeze_edge_at(LatticeKnot* clk, const IntVector& p);  // freezes and pins
bool clk_set_nedge_limits(LatticeKnot* clk, int min, int max, int index);  // index < 0: all
void set_default_nedge_limits(int min, int max);

// ---- bonds (bond exclusion) ----
// One byte per site and axis: the bond from a site towards +x, +y or +z.
size_t bond_index(const IntVector& start, int direction);
void clk_mark_bond(LatticeKnot* clk, const LatticeEdge* e, uint8_t value);
bool clk_bond_taken(const LatticeKnot* clk, const IntVector& p, int direction);
void clk_mark_all_bonds(LatticeKnot* clk, uint8_t value);
bool clk_build_bonds(LatticeKnot* clk);  // false without memory
