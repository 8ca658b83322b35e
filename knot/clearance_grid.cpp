// The spatial grid behind the clearance test during a pass of moves: every
// edge is binned by its midpoint in a hashed table of cells, and a query
// tests only the edges whose cells can hold one within `close` of the moving
// segment, with the same distance calls and skip rules as the test over all
// edges, so that both give the same answer.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "knot/arena.h"
#include "knot/clearance.h"
#include "knot/kernels.h"
#include "runtime/parameters.h"

namespace {

// One cell of the table. x == NO_CELL marks a free slot; a cell whose last
// edge left keeps its slot (head -1) until the table is rebuilt.
struct CellSlot {
    int32_t x, y, z;
    int32_t head;  // first edge of the cell, -1 none
};

constexpr int32_t NO_CELL = INT32_MIN;
constexpr double CELL_LIMIT = 1073741824.0;  // cell coordinates stay within +-2^30
constexpr int32_t FAR_SLOT = -2;             // an edge of the far list
constexpr int32_t NO_SLOT = -1;              // a bead that starts no edge
// Cells are this many times the longest edge plus `close`: fewer cells to
// look up per query against a few more edges per cell.
constexpr double CELL_FACTOR = 2.0;

}  // namespace

static std::vector<CellSlot> table;  // a power of two long
static uint32_t table_mask = 0;
static int table_shift = 58;  // 64 less the bits of a slot index
static int used_slots = 0;
// Per bead, for the edge that bead starts: its box as last binned, the
// high side already raised by `close' (what the box test of a query reads,
// one cache line per edge), its links within its cell, its slot and its
// component.
struct EdgeNode {
    double low[3], high_close[3];
    int32_t next, prev, slot, comp;
};
static std::vector<EdgeNode> edges;
// Edges tested by every query: too long for a cell, or whose midpoint has
// none (huge or not finite).
static int32_t far_head = -1;
static int edge_count = 0;

static int grid_depth = 0;  // nested begins (a safety check inside a pass)
static bool grid_active = false;
static double cell_size = 1, inv_cell = 1;
// The largest distance of a binned edge's end from its midpoint along any
// axis, over the edges as they are and have been in this pass: never too
// small. Edges that grow past half a cell go to the far list instead, so
// that one long edge does not widen every query.
static double half_extent = 0;
static double extent_cap = 0;
static double grid_close = 0;

// What the grid was built over: if any of it changes, the grid is dropped.
static int built_nbeads = -1, built_ncomps = -1;
static const Vector* built_beads = nullptr;
static const int* built_next = nullptr;
static const int* built_prev = nullptr;

static bool grid_still_valid()
{
    return nbeads == built_nbeads && ncomps == built_ncomps && beads == built_beads &&
           next_bead == built_next && prev_bead == built_prev && params.close == grid_close;
}

// Fibonacci hashing: the high bits of the product mix all three coordinates.
static uint32_t cell_hash(int32_t x, int32_t y, int32_t z)
{
    uint64_t key = (uint64_t)(uint32_t)x * 0x9E3779B97F4A7C15ull +
                   (uint64_t)(uint32_t)y * 0xC2B2AE3D27D4EB4Full + (uint64_t)(uint32_t)z;
    return (uint32_t)((key * 0xFF51AFD7ED558CCDull) >> table_shift);
}

// The slot of the cell, or -1 when the table has no such cell.
static int find_cell(int32_t x, int32_t y, int32_t z)
{
    for (uint32_t s = cell_hash(x, y, z);; s = (s + 1) & table_mask) {
        const CellSlot& slot = table[s];
        if (slot.x == NO_CELL)
            return -1;
        if (slot.x == x && slot.y == y && slot.z == z)
            return (int)s;
    }
}

static int find_or_add_cell(int32_t x, int32_t y, int32_t z)
{
    for (uint32_t s = cell_hash(x, y, z);; s = (s + 1) & table_mask) {
        CellSlot& slot = table[s];
        if (slot.x == NO_CELL) {
            slot = CellSlot{x, y, z, -1};
            ++used_slots;
            return (int)s;
        }
        if (slot.x == x && slot.y == y && slot.z == z)
            return (int)s;
    }
}

// floor(v / cell) in a cell's units; within the limit without a call to
// floor, which is not inlined here.
static double coordinate_of_cell(double v)
{
    double t = v * inv_cell;
    if (!(std::fabs(t) < CELL_LIMIT))
        return std::floor(t);
    double r = (double)(int64_t)t;
    return r > t ? r - 1 : r;
}

// The cell of the edge's midpoint; false for an edge of the far list.
static bool edge_cell(int e, int32_t cell[3], double& extent)
{
    EdgeNode& node = edges[e];
    const Vector& a = beads[e];
    const Vector& b = beads[next_bead[e]];
    const double ends[3][2] = {{a.x, b.x}, {a.y, b.y}, {a.z, b.z}};
    // The operands and their order are those of segment_boxes_apart, so that
    // NaN ends compare as there.
    for (int axis = 0; axis < 3; ++axis) {
        node.low[axis] = std::min(ends[axis][0], ends[axis][1]);
        node.high_close[axis] = std::max(ends[axis][0], ends[axis][1]) + grid_close;
    }
    extent = 0;
    for (int axis = 0; axis < 3; ++axis) {
        double m = (ends[axis][0] + ends[axis][1]) * 0.5;
        double k = coordinate_of_cell(m);
        if (!(std::fabs(k) <= CELL_LIMIT))  // also refuses NaN
            return false;
        cell[axis] = (int32_t)k;
        extent = std::max({extent, std::fabs(ends[axis][0] - m), std::fabs(ends[axis][1] - m)});
    }
    return extent <= extent_cap;
}

static void link_edge(int e, int slot)
{
    int32_t& head = slot == FAR_SLOT ? far_head : table[slot].head;
    edges[e].prev = -1;
    edges[e].next = head;
    if (head >= 0)
        edges[head].prev = e;
    head = e;
    edges[e].slot = slot;
}

static void unlink_edge(int e)
{
    int slot = edges[e].slot;
    int32_t& head = slot == FAR_SLOT ? far_head : table[slot].head;
    const EdgeNode& node = edges[e];
    if (node.prev >= 0)
        edges[node.prev].next = node.next;
    else
        head = node.next;
    if (node.next >= 0)
        edges[node.next].prev = node.prev;
}

// Files edge e under the cell of its midpoint as it is now.
static void bin_edge(int e)
{
    int32_t cell[3];
    double extent;
    if (!edge_cell(e, cell, extent)) {
        link_edge(e, FAR_SLOT);
        return;
    }
    half_extent = std::max(half_extent, extent);
    link_edge(e, find_or_add_cell(cell[0], cell[1], cell[2]));
}

static void clear_table()
{
    std::fill(table.begin(), table.end(), CellSlot{NO_CELL, 0, 0, -1});
    used_slots = 0;
    far_head = -1;
}

// Empties the table of the cells edges left, keeping every edge's cell.
static void rebuild_table()
{
    clear_table();
    for (int e = 0; e < nbeads; ++e)
        if (edges[e].slot != NO_SLOT)
            bin_edge(e);
}

static void rebin_edge(int e)
{
    int32_t cell[3];
    double extent;
    if (!edge_cell(e, cell, extent)) {
        if (edges[e].slot != FAR_SLOT) {
            unlink_edge(e);
            link_edge(e, FAR_SLOT);
        }
        return;
    }
    half_extent = std::max(half_extent, extent);
    int slot = edges[e].slot;
    if (slot >= 0 && table[slot].x == cell[0] && table[slot].y == cell[1] &&
        table[slot].z == cell[2])
        return;
    unlink_edge(e);
    // A cell for every edge and as many empty ones keep the table half free.
    if (2 * (used_slots + 1) > (int)table.size()) {
        edges[e].slot = NO_SLOT;
        rebuild_table();
        edges[e].slot = 0;
    }
    link_edge(e, find_or_add_cell(cell[0], cell[1], cell[2]));
}

// The edges of the link as the test over all edges walks them, checked to
// be linked both ways, so that the edge ending at a bead is its previous.
static bool collect_edges()
{
    edge_count = 0;
    for (int k = 0; k < ncomps; ++k) {
        const Component& comp = comps[k];
        if (comp.last < comp.first)
            continue;
        if (comp.first < 0 || comp.last >= nbeads)
            return false;
        if (!comp.closed && comp.last == comp.first)
            continue;
        int end = comp.closed ? comp.last : prev_bead[comp.last];
        if (end < comp.first - 1 || end > comp.last)
            return false;
        for (int i = comp.first; i <= end; ++i) {
            int j = next_bead[i];
            if (j < 0 || j >= nbeads || prev_bead[j] != i || edges[i].slot != NO_SLOT)
                return false;
            edges[i].slot = 0;  // starts an edge; binned below
            edges[i].comp = k;
            ++edge_count;
        }
    }
    return true;
}

static void build_grid()
{
    grid_active = false;
    grid_close = params.close;
    // Outside these bounds the answers of the boxed distance do not follow
    // from the boxes alone; the test over all edges serves.
    if (!(grid_close > 0 && grid_close < SEGMENT_DISTANCE_FAR) || !next_bead || !prev_bead ||
        nbeads <= 0)
        return;
    size_t n = (size_t)nbeads;
    // Without memory for the grid the test over all edges serves.
    try {
        if (edges.size() < n)
            edges.resize(n);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int e = 0; e < nbeads; ++e)
        edges[e].slot = NO_SLOT;
    if (!collect_edges())
        return;
    double longest = 0;
    for (int e = 0; e < nbeads; ++e)
        if (edges[e].slot != NO_SLOT) {
            double length = distance_vector(beads[e], beads[next_bead[e]]);
            if (std::isfinite(length))
                longest = std::max(longest, length);
        }
    cell_size = CELL_FACTOR * (longest + grid_close);
    inv_cell = 1 / cell_size;
    extent_cap = cell_size / 2;
    if (!std::isfinite(inv_cell) || !(inv_cell > 0))
        return;
    // Four slots per edge; shrinking keeps the buffer, so a pass allocates
    // only when the link has grown.
    size_t size = 64;
    while (size < 4 * (size_t)edge_count)
        size *= 2;
    try {
        table.resize(size);
    } catch (const std::bad_alloc&) {
        return;
    }
    table_mask = (uint32_t)(size - 1);
    table_shift = 64 - std::countr_zero(size);
    half_extent = 0;
    rebuild_table();
    built_nbeads = nbeads;
    built_ncomps = ncomps;
    built_beads = beads;
    built_next = next_bead;
    built_prev = prev_bead;
    grid_active = true;
}

void clearance_grid_begin()
{
    if (grid_depth++ == 0)
        build_grid();
}

void clearance_grid_moved(int bead)
{
    if (!grid_active)
        return;
    if (!grid_still_valid() || bead < 0 || bead >= nbeads) {
        grid_active = false;
        return;
    }
    if (edges[bead].slot != NO_SLOT)
        rebin_edge(bead);
    int p = prev_bead[bead];
    if (p >= 0 && p < nbeads && edges[p].slot != NO_SLOT && next_bead[p] == bead)
        rebin_edge(p);
}

void clearance_grid_end()
{
    if (grid_depth > 0 && --grid_depth == 0)
        grid_active = false;
}

bool clearance_grid_active()
{
    return grid_active && grid_still_valid();
}

// The box of the moving segment as segment_boxes_apart sees it.
struct QueryBox {
    double low[3], high_close[3];
};

// Inlined by force: the query's inner loop, and g++ would keep a call.
[[gnu::always_inline]] static inline bool edge_too_close(int i, const QueryBox& box,
                                                         const Vector& p, const Vector& q,
                                                         int a, int b, int c, bool own_tested)
{
    // The boxed distance's own first test, on the same values: the edge's
    // box as last binned, its beads' while the grid is told of every move.
    const EdgeNode& node = edges[i];
    bool apart = false;
    for (int axis = 0; axis < 3; ++axis)
        apart |= (node.low[axis] > box.high_close[axis]) | (box.low[axis] > node.high_close[axis]);
    if (apart)
        return false;
    int j = next_bead[i];
    if (node.comp == c) {
        if (!own_tested || i == a || i == b || j == a || j == b)
            return false;
    }
    Vector e, f;
    return segment_distance_boxed(p, q, beads[i], beads[j], e, f) < grid_close;
}

int clearance_grid_query(const Vector& p, int a, int b, int c)
{
    if (!grid_active)
        return -1;
    if (!grid_still_valid()) {
        grid_active = false;
        return -1;
    }
    if (b < 0 || b >= nbeads)
        return -1;
    const Vector& q = beads[b];
    if (!std::isfinite(p.x + p.y + p.z + q.x + q.y + q.z))
        return -1;
    bool own_tested = selfavoid_flags[((c % SELFAVOID_FLAGS) + SELFAVOID_FLAGS) % SELFAVOID_FLAGS];
    // Every edge whose box comes within `close` of the segment's has its
    // midpoint within reach of the segment's box; a little more covers the
    // rounding of midpoints and sums.
    double reach = half_extent + grid_close;
    const double ends[3][2] = {{p.x, q.x}, {p.y, q.y}, {p.z, q.z}};
    QueryBox box;
    int32_t low[3], high[3];
    double cells = 1;
    for (int axis = 0; axis < 3; ++axis) {
        double lo = std::min(ends[axis][0], ends[axis][1]);
        double hi = std::max(ends[axis][0], ends[axis][1]);
        box.low[axis] = lo;
        box.high_close[axis] = hi + grid_close;
        double slack = 1e-9 * (reach + std::max(std::fabs(lo), std::fabs(hi)));
        double k0 = coordinate_of_cell(lo - reach - slack);
        double k1 = coordinate_of_cell(hi + reach + slack);
        if (!std::isfinite(k0) || !std::isfinite(k1))
            return -1;
        // Edges beyond the coordinate limit are on the far list.
        k0 = std::clamp(k0, -CELL_LIMIT, CELL_LIMIT);
        k1 = std::clamp(k1, -CELL_LIMIT, CELL_LIMIT);
        low[axis] = (int32_t)k0;
        high[axis] = (int32_t)k1;
        cells *= k1 - k0 + 1;
    }
    // A segment spanning many cells is cheaper against every edge.
    if (cells > 64 && cells > edge_count)
        return -1;
    for (int32_t e = far_head; e >= 0; e = edges[e].next)
        if (edge_too_close(e, box, p, q, a, b, c, own_tested))
            return 0;
    for (int32_t x = low[0]; x <= high[0]; ++x)
        for (int32_t y = low[1]; y <= high[1]; ++y)
            for (int32_t z = low[2]; z <= high[2]; ++z) {
                int s = find_cell(x, y, z);
                if (s < 0)
                    continue;
                for (int32_t e = table[s].head; e >= 0; e = edges[e].next)
                    if (edge_too_close(e, box, p, q, a, b, c, own_tested))
                        return 0;
            }
    return 1;
}
