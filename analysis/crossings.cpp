// Crossings of the link's projection: the crossing list and its projection,
// the `crossing' and `xing' commands, and the counters along a direction.
#include "analysis/crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/bounds.h"
#include "knot/kernels.h"
#include "knot/view_matrix.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/util.h"

// Projects the link onto a plane, finds where its edges cross and keeps the crossings both in one
// list and in a chain for each edge. A build drops the old list, sizes the arrays, projects the
// beads and tests edge pairs supplied by a grid or by the pair iterators; each hit becomes a
// record threaded into the list and two chains. All this is file-level state and the records are
// reused, so crossing pointers are stale after the next build or free. The counters along a
// direction work apart from it, on the scratch beads.
CrossingList crossings = {nullptr, nullptr};
int ncrossings = 0;
int crossing_writhe = 0;
Vector* projected_points = nullptr;
Crossing** edge_crossings = nullptr;
int* edge_crossing_counts = nullptr;
int* link_matrix = nullptr;
// Limits a build to pairs of edges from different components whose bounding boxes overlap.
unsigned char overlapping_only = 0;
// When set, check_link_for_crossings refuses a link with an open component.
unsigned char require_closed = 1;
CrossingSearch crossing_search = CrossingSearch::automatic;
// Fills in the matrices and viewport for the view projection. While it is null, that projection
// falls back to the link as it lies.
void (*crossing_view_matrices_hook)(Matrix4&, Matrix4&, int[4]) = nullptr;

static int crossing_array_capacity = 0;
static int projection_index = PROJECTION_Z;
static Matrix4 crossing_matrix;

// Six characters an entry, as the projection's name is kept.
static const char projection_names[5][6] = {"x", "y", "z", "view", "test"};

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr double pi = std::numbers::pi;

int crossing_projection_bit()
{
    return 1 << projection_index;
}

int crossing_projection_index()
{
    return projection_index;
}

const char* crossing_projection_name()
{
    return projection_names[projection_index];
}

void select_crossing_projection(int index)
{
    // An index outside the range is ignored and the current projection stays.
    if (index >= PROJECTION_X && index <= PROJECTION_TEST)
        projection_index = index;
}

// The last bead that starts an edge of component c; below first without edges.
static int last_edge(const Component& c)
{
    // Loops run while b <= the result, so first - 1 gives an empty component no turns. For beads 0
    // to 4, an open component ends with edge 3 and a closed one with edge 4, which runs back to
    // bead 0.
    if (c.last < c.first)
        return c.first - 1;
    return c.closed ? c.last : c.last - 1;
}

static void release_crossing_records();

// Grows only, and with n <= 0 frees everything, records included. The 20 spare entries spare small
// growth a new allocation: 100 beads reserve 120, so 115 still fit. Growing does not keep the old
// contents.
void reserve_crossing_arrays(int n)
{
    if (n <= 0)
        release_crossing_records();
    if (n <= 0 || crossing_array_capacity < n) {
        std::free(projected_points);
        std::free(edge_crossings);
        std::free(edge_crossing_counts);
        // Cleared because the call may end here, with n <= 0, and a later one frees these pointers
        // again.
        projected_points = nullptr;
        edge_crossings = nullptr;
        edge_crossing_counts = nullptr;
        crossing_array_capacity = 0;
    }
    if (crossing_array_capacity < n) {
        size_t count = (size_t)n + 20;
        projected_points = static_cast<Vector*>(std::calloc(count, sizeof(Vector)));
        edge_crossings = static_cast<Crossing**>(std::calloc(count, sizeof(Crossing*)));
        edge_crossing_counts = static_cast<int*>(std::calloc(count, sizeof(int)));
        crossing_array_capacity = n + 20;
    }
}

bool check_link_for_crossings()
{
    if (ncomps <= 0) {
        print_error("!nothing loaded");
        return false;
    }
    if (nbeads > params.mxbx) {
        print_error("!number of beads (%d) exceeds maximum number allowed (%d) for this "
                    "operation, try setting mxbx = %d\n",
                    nbeads, params.mxbx, nbeads);
        return false;
    }
    for (int c = 0; c < ncomps; ++c) {
        if (require_closed && !comps[c].closed) {
            print_error("!Can't work with that thing!  Need all components closed!  "
                        "Component #%d is open!!",
                        c);
            return false;
        }
        // Fewer than three beads are refused even where open components are allowed.
        if (comps[c].last - comps[c].first + 1 < 3) {
            print_error("!Component #%d has too few vertices!  Not bothering any more...", c);
            return false;
        }
    }
    return true;
}

// ---- the records ----

// Records come from blocks kept between builds; a record is zeroed when it
// is handed out, and freeing the list hands every one back.
constexpr int CROSSING_BLOCK = 4096;
static std::vector<Crossing*> crossing_blocks;
static int crossings_handed_out = 0;

static Crossing* new_crossing_record()
{
    int block = crossings_handed_out / CROSSING_BLOCK;
    // Records are handed out one by one, so the block needed is at most one past the last. Record
    // 4096, for example, is the first of block 1.
    if (block == (int)crossing_blocks.size())
        crossing_blocks.push_back(
            static_cast<Crossing*>(std::calloc(CROSSING_BLOCK, sizeof(Crossing))));
    Crossing* c = &crossing_blocks[(size_t)block][crossings_handed_out % CROSSING_BLOCK];
    ++crossings_handed_out;
    // Needed for reused blocks, as calloc cleared them only for their first use.
    std::memset(c, 0, sizeof *c);
    return c;
}

// Only between builds: no list may be held.
static void release_crossing_records()
{
    for (Crossing* block : crossing_blocks)
        std::free(block);
    crossing_blocks.clear();
    crossings_handed_out = 0;
    crossings.head = crossings.tail = nullptr;
    ncrossings = 0;
}

// The memory is kept for the next build. The edge chains still point into it until project_beads
// clears them, so they must not be walked after this.
void free_crossing_list()
{
    crossings_handed_out = 0;
    crossings.head = crossings.tail = nullptr;
    ncrossings = 0;
}

// A crossing lies on two edges and has a fraction along each. The edge given must be one of the
// two, because anything but the over edge is taken for the under edge.
static double param_on_edge(const Crossing* c, int edge)
{
    return c->over_edge == edge ? c->over_param : c->under_param;
}

// Gives the address of the link, so that insert_on_edge can change the head of a chain and a link
// inside it in the same way.
static Crossing** next_link_on_edge(Crossing* c, int edge)
{
    return c->over_edge == edge ? &c->next_on_over : &c->next_on_under;
}

// Into the edge's chain by ascending fraction; before equals, so the newest
// of equal fractions comes first.
static void insert_on_edge(Crossing* c, int edge, double fraction)
{
    Crossing** link = &edge_crossings[edge];
    while (*link && param_on_edge(*link, edge) < fraction)
        link = next_link_on_edge(*link, edge);
    *next_link_on_edge(c, edge) = *link;
    *link = c;
    ++edge_crossing_counts[edge];
}

static Crossing* add_crossing(int over, int under, int sign, double over_fraction,
                              double under_fraction, double x, double y)
{
    Crossing* c = new_crossing_record();
    // Ids count up from 0 in the order of discovery. Appending at the tail keeps the list in that
    // order too.
    c->id = ncrossings++;
    c->over_edge = over;
    c->under_edge = under;
    c->sign = sign;
    c->over_param = over_fraction;
    c->under_param = under_fraction;
    c->x = x;
    c->y = y;
    c->mean_z = 0.5 * (beads[over].z + beads[under].z);
    if (crossings.tail)
        crossings.tail->next = c;
    else
        crossings.head = c;
    crossings.tail = c;
    // The same record joins two chains, one through next_on_over and one through next_on_under.
    insert_on_edge(c, over, over_fraction);
    insert_on_edge(c, under, under_fraction);
    return c;
}

// ---- building the list ----

// Per bead, for the build in progress: its depth toward the viewer and its
// component.
static std::vector<double> bead_depths;
static std::vector<int> bead_components;

static void choose_crossing_transform()
{
    // Places 0, 5, 10 and 15 are the diagonal, so this is the identity. It stays so for z and for
    // the choices without a rotation below.
    for (int i = 0; i < 16; ++i)
        crossing_matrix[i] = i % 5 == 0 ? 1 : 0;
    // The quarter turn brings the chosen axis onto z, which project_beads then takes as depth.
    if (projection_index == PROJECTION_X)
        rotation_matrix4(crossing_matrix, 90, Vector{0, 1, 0});
    else if (projection_index == PROJECTION_Y)
        rotation_matrix4(crossing_matrix, 90, Vector{1, 0, 0});
}

static void project_beads()
{
    Matrix4 modelview, projection;
    int viewport[4] = {0, 0, 1, 1};
    bool view = projection_index == PROJECTION_VIEW;
    if (view && crossing_view_matrices_hook)
        crossing_view_matrices_hook(modelview, projection, viewport);
    else if (view)
        view = false;  // no view to project through: the link as it lies
    bead_depths.resize((size_t)nbeads);
    bead_components.assign((size_t)nbeads, 0);
    for (int i = 0; i < nbeads; ++i) {
        Vector p = {0, 0, 0};
        if (view) {
            project_point_matrix4(p, beads[i], modelview, projection, viewport);
            bead_depths[(size_t)i] = -p.z;  // nearer is larger
        } else {
            transform_vector(p, crossing_matrix, beads[i]);
            bead_depths[(size_t)i] = p.z;
        }
        // The depth is kept apart and z set to 0, so that the edge lengths measured in the
        // crossing test are lengths in the plane.
        p.z = 0;
        projected_points[i] = p;
        edge_crossings[i] = nullptr;
        edge_crossing_counts[i] = 0;
    }
    // Lets the crossing test look up a bead's component without searching.
    for (int c = 0; c < ncomps; ++c)
        for (int b = comps[c].first; b <= comps[c].last; ++b)
            bead_components[(size_t)b] = c;
}

// Edges a and b, a first in the pair order.
static void test_edge_pair_crossing(int a, int b)
{
    const Vector& a0 = projected_points[a];
    const Vector& a1 = projected_points[next_bead[a]];
    const Vector& b0 = projected_points[b];
    const Vector& b1 = projected_points[next_bead[b]];
    // No distance prefilter: the box test in front of the crossing test
    // rejects far pairs sooner, and the crossing test alone decides.
    Vector point;
    double s = 0, t = 0;
    if (!segments_cross_2d(a0, a1, b0, b1, &point, &s, &t))
        return;
    // s and t are distances from the start of each edge; dividing by the projected length makes
    // them fractions from 0 to 1.
    double ta = s / distance_vector(a0, a1);
    double ub = t / distance_vector(b0, b1);
    auto depth_at = [](int edge, double f) {
        double start = bead_depths[(size_t)edge];
        // Linear between the two beads: depths 1 and 3 at fraction 0.25 give 1.5.
        return start + f * (bead_depths[(size_t)next_bead[edge]] - start);
    };
    double za = depth_at(a, ta), zb = depth_at(b, ub);
    // At equal depths b counts as the over edge.
    bool a_over = za > zb;
    double angle_a = std::atan2(a1.y - a0.y, a1.x - a0.x) * DEGREES_PER_RADIAN;
    double angle_b = std::atan2(b1.y - b0.y, b1.x - b0.x) * DEGREES_PER_RADIAN;
    double angle_o = a_over ? angle_a : angle_b;
    double angle_u = a_over ? angle_b : angle_a;
    // Positive when the under edge points counterclockwise of the over edge. Over along x (0
    // degrees) and under along y (90) give sin 90 = 1, so +1; reversing one of them gives -1.
    int sign = std::sin((angle_u - angle_o) * pi / 180) > 0 ? 1 : -1;
    crossing_writhe += sign;
    // One row and column per component, and filled only when a matrix has been provided. For edges
    // of different components a comes from the earlier one, so the sums land above the diagonal
    // and each pair of components has one entry.
    if (link_matrix)
        link_matrix[bead_components[(size_t)a] * ncomps + bead_components[(size_t)b]] += sign;
    if (params.Debug >= 3)
        printf("xing %d: cyl %d %s%d   %f %f  %d\n", ncrossings, a, a_over ? "over " : "under ",
               b, ta, ub, sign);
    // The fractions change places along with the edges, so that each stays with its own edge.
    Crossing* c = a_over ? add_crossing(a, b, sign, ta, ub, point.x, point.y)
                         : add_crossing(b, a, sign, ub, ta, point.x, point.y);
    // Turned 45 degrees from the over edge, in radians: an over edge along x gives 0.785.
    c->label_angle = (angle_o + 45) * pi / 180;
}

static void test_iterated_pair(int a, int, int b, int)
{
    test_edge_pair_crossing(a, b);
}

// ---- candidate pairs through a grid ----
//
// Edges go into the cells of a grid over the projection that their boxes
// touch; an edge meets as candidates only the later edges sharing a cell
// whose boxes touch its own. Every crossing pair is among them, and they are
// tested in the iterators' order, so the list is the one the plain scan of
// all pairs gives.

namespace {
struct EdgeBox {
    double x0, x1, y0, y1;
};
// Holds the components beside the places of both edges in the pair order, so that sorting can
// restore the order of the component-pair iterator.
struct Candidate {
    int component_a, component_b, order_a, order_b;
};
}  // namespace

static std::vector<int> ordered_edges;   // edges in the pair order
static std::vector<EdgeBox> edge_boxes;  // by place in the order
// The entries of cell c run from cell_starts[c] up to, but not including, cell_starts[c + 1].
// These buffers stay allocated between builds.
static std::vector<int> cell_starts, cell_entries, edge_stamps, edge_candidates;
static std::vector<Candidate> overlap_candidates;
static std::vector<Vector> component_highs, component_lows;

static bool boxes_touch(const EdgeBox& p, const EdgeBox& q)
{
    // Equality counts as touching, so a crossing right on the border of a box is not lost.
    return p.x0 <= q.x1 && q.x0 <= p.x1 && p.y0 <= q.y1 && q.y0 <= p.y1;
}

// False when a coordinate is not finite: the grid then cannot hold the edges.
static bool collect_edges()
{
    ordered_edges.clear();
    edge_boxes.clear();
    for (int c = 0; c < ncomps; ++c)
        for (int b = comps[c].first, end = last_edge(comps[c]); b <= end; ++b) {
            const Vector& p = projected_points[b];
            const Vector& q = projected_points[next_bead[b]];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) ||
                !std::isfinite(q.y))
                return false;
            // Both vectors grow together: place e names the same edge in each, and the grid works
            // with places, not bead numbers.
            ordered_edges.push_back(b);
            edge_boxes.push_back({std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y),
                                  std::max(p.y, q.y)});
        }
    return true;
}

// Whether the iterators pair the two edges (order_a < order_b).
static bool pair_is_iterated(int a, int b, int ca, int cb)
{
    if (overlapping_only) {
        if (ca == cb)
            return false;
        // The boxes are filled by use_grid, which must have run for this link.
        return boxes_overlap_vector(component_lows[(size_t)ca], component_highs[(size_t)ca],
                                    component_lows[(size_t)cb], component_highs[(size_t)cb]);
    }
    if (ca != cb)
        return true;
    const Component& k = comps[ca];
    // With fewer than four beads any two edges share a bead, and edges a and a + 1 always do.
    if (k.last - k.first + 1 < 4 || b == a + 1)
        return false;
    // In a ring the last edge ends where the first begins. With beads 0 to 4, edge 0 pairs with 2
    // and 3 but not with 4.
    return !(k.closed && a == k.first && b == k.last);
}

static void grid_pairs()
{
    const int n = (int)ordered_edges.size();
    if (n == 0)
        return;
    double x_low = HUGE_VAL, x_high = -HUGE_VAL, y_low = HUGE_VAL, y_high = -HUGE_VAL;
    double extent = 0;
    for (const EdgeBox& box : edge_boxes) {
        x_low = std::min(x_low, box.x0);
        x_high = std::max(x_high, box.x1);
        y_low = std::min(y_low, box.y0);
        y_high = std::max(y_high, box.y1);
        extent += std::max(box.x1 - box.x0, box.y1 - box.y0);
    }
    double width = x_high - x_low, height = y_high - y_low;
    // Cells about the size of an edge, but not many more cells than edges.
    double most_cells = 4.0 * n + 64;
    // The largest of three sizes: the mean longer side of the edge boxes, the size at which the
    // area alone gives the permitted number of cells, and a tiny value that prevents division by
    // zero when all points coincide.
    double h = std::max({extent / n, std::sqrt(width * height / most_cells), 1e-300});
    // A long flat strip has almost no area, and rounding up adds rows and columns, so the count
    // can still be too high. Cells grow by a quarter until it fits; 100 edges permit 464 cells.
    while ((std::floor(width / h) + 1) * (std::floor(height / h) + 1) > most_cells)
        h *= 1.25;
    const int nx = (int)std::floor(width / h) + 1, ny = (int)std::floor(height / h) + 1;
    // Clamping keeps a coordinate on the far border inside the grid if rounding carries it over.
    auto cell_x = [&](double x) { return std::clamp((int)((x - x_low) / h), 0, nx - 1); };
    auto cell_y = [&](double y) { return std::clamp((int)((y - y_low) / h), 0, ny - 1); };

    // Each count is stored one place up, so that the running sum turns counts into starts: 2, 0
    // and 3 entries become 0, 2, 2, 5.
    cell_starts.assign((size_t)nx * ny + 1, 0);
    for (const EdgeBox& box : edge_boxes)
        for (int iy = cell_y(box.y0), y1 = cell_y(box.y1); iy <= y1; ++iy)
            for (int ix = cell_x(box.x0), x1 = cell_x(box.x1); ix <= x1; ++ix)
                ++cell_starts[(size_t)iy * nx + ix + 1];
    for (size_t i = 1; i < cell_starts.size(); ++i)
        cell_starts[i] += cell_starts[i - 1];
    cell_entries.resize((size_t)cell_starts.back());
    {
        // A moving copy for the filling, since the starts themselves are still needed to read the
        // cells. The loop must visit the same cells as the counting loop above.
        std::vector<int> fill(cell_starts.begin(), cell_starts.end() - 1);
        for (int e = 0; e < n; ++e) {
            const EdgeBox& box = edge_boxes[(size_t)e];
            for (int iy = cell_y(box.y0), y1 = cell_y(box.y1); iy <= y1; ++iy)
                for (int ix = cell_x(box.x0), x1 = cell_x(box.x1); ix <= x1; ++ix)
                    cell_entries[(size_t)fill[(size_t)iy * nx + ix]++] = e;  // ascending
        }
    }

    // Records for which edge a later edge was last met. As ea differs each time, nothing has to be
    // cleared between edges.
    edge_stamps.assign((size_t)n, -1);
    overlap_candidates.clear();
    for (int ea = 0; ea < n; ++ea) {
        const EdgeBox& box = edge_boxes[(size_t)ea];
        const int a = ordered_edges[(size_t)ea];
        const int ca = bead_components[(size_t)a];
        edge_candidates.clear();
        for (int iy = cell_y(box.y0), y1 = cell_y(box.y1); iy <= y1; ++iy)
            for (int ix = cell_x(box.x0), x1 = cell_x(box.x1); ix <= x1; ++ix) {
                const int* begin = cell_entries.data() + cell_starts[(size_t)iy * nx + ix];
                const int* end = cell_entries.data() + cell_starts[(size_t)iy * nx + ix + 1];
                // Entries are ascending within a cell, so this skips ea itself and all earlier
                // edges, and each pair comes up once.
                for (const int* p = std::upper_bound(begin, end, ea); p < end; ++p) {
                    int eb = *p;
                    if (edge_stamps[(size_t)eb] == ea)
                        continue;
                    // Stamped before the tests, so that a pair turned down here is not tried again
                    // in the next cell the two share.
                    edge_stamps[(size_t)eb] = ea;
                    if (!boxes_touch(box, edge_boxes[(size_t)eb]))
                        continue;
                    int b = ordered_edges[(size_t)eb];
                    int cb = bead_components[(size_t)b];
                    if (!pair_is_iterated(a, b, ca, cb))
                        continue;
                    // These wait until all edges are done, because the iterator's order goes by
                    // components first.
                    if (overlapping_only)
                        overlap_candidates.push_back({ca, cb, ea, eb});
                    else
                        edge_candidates.push_back(eb);
                }
            }
        // Cells yield edges out of order. The order of testing decides the ids and which of two
        // equal fractions comes first in a chain, so it has to match the plain scan.
        std::sort(edge_candidates.begin(), edge_candidates.end());
        for (int eb : edge_candidates)
            test_edge_pair_crossing(a, ordered_edges[(size_t)eb]);
    }
    if (!overlapping_only)
        return;
    // That iterator runs component pair by component pair.
    std::sort(overlap_candidates.begin(), overlap_candidates.end(),
              [](const Candidate& p, const Candidate& q) {
                  if (p.component_a != q.component_a)
                      return p.component_a < q.component_a;
                  if (p.component_b != q.component_b)
                      return p.component_b < q.component_b;
                  if (p.order_a != q.order_a)
                      return p.order_a < q.order_a;
                  return p.order_b < q.order_b;
              });
    for (const Candidate& p : overlap_candidates)
        test_edge_pair_crossing(ordered_edges[(size_t)p.order_a],
                                ordered_edges[(size_t)p.order_b]);
}

static bool use_grid()
{
    // Forced to all pairs, the build does not even collect the edges.
    if (crossing_search == CrossingSearch::all_pairs)
        return false;
    // Not just a question: this fills the edge order and boxes that grid_pairs reads, so
    // grid_pairs may run only after use_grid has said yes.
    if (!collect_edges())
        return false;
    // Under 48 edges the automatic choice is the plain scan of all pairs.
    if (crossing_search == CrossingSearch::automatic && ordered_edges.size() < 48)
        return false;
    if (overlapping_only) {
        component_highs.resize((size_t)ncomps);
        component_lows.resize((size_t)ncomps);
        for (int c = 0; c < ncomps; ++c)
            component_bounding_box(component_highs[(size_t)c], component_lows[(size_t)c], c);
    }
    return true;
}

static void dump_edge_chains()
{
    for (int i = 0; i < nbeads; ++i) {
        const Crossing* c = edge_crossings[i];
        if (!c)
            continue;
        printf("\ncyl %d: ", i);
        const Crossing* last = c;
        for (; c; c = next_crossing_on_edge(c, i)) {
            if (c->over_edge == i)
                printf("over %d (%f) ", c->under_edge, c->over_param);
            else
                printf("under %d (%f) ", c->over_edge, c->under_param);
            // Kept because c is null after the loop, while the position of the last crossing is
            // still to be printed.
            last = c;
        }
        printf("x %f  y %f\n", last->x, last->y);
    }
}

int build_crossing_list()
{
    // The list goes first, since reserving may free the record blocks. The arrays must then fit
    // nbeads, and the transform must be chosen, before the beads are projected.
    free_crossing_list();
    reserve_crossing_arrays(nbeads);
    ncrossings = 0;
    // The writhe restarts with each build. The link matrix is not cleared here, so its signs add
    // up over builds unless the caller zeroes it.
    crossing_writhe = 0;
    choose_crossing_transform();
    project_beads();
    // The time reported covers the pair search, not the projection.
    double start = elapsed_seconds(nullptr);
    if (params.Debug >= 3)
        printf("\n");
    if (use_grid())
        grid_pairs();
    else if (overlapping_only)
        for_each_edge_pair_overlapping(test_iterated_pair);
    else
        for_each_edge_pair(test_iterated_pair);
    if (params.Debug) {
        print_message("%f s\n", elapsed_seconds(nullptr) - start);
    }
    if (params.Debug >= 3) {
        dump_edge_chains();
        fflush(stdout);
    }
    return ncrossings;
}

int count_crossings()
{
    int n = build_crossing_list();
    // Only the list is dropped; crossing_writhe still belongs to this build.
    free_crossing_list();
    return n;
}

bool list_crossings(bool to_messages, int wanted_id, double* x, double* y, FILE* file)
{
    if (!check_link_for_crossings())
        return false;
    build_crossing_list();
    if (file)
        fprintf(file, "%d %d\n", nbeads, ncomps);
    bool found = false;
    for (const Crossing* c = crossings.head; c; c = c->next) {
        constexpr const char* line = "%d %d  %d %d  %f %f  %f %f  %d\n";
        if (to_messages)
            print_message(line, c->id, c->reserved, c->under_edge, c->over_edge, c->under_param,
                          c->over_param, c->x, c->y, c->sign);
        if (file)
            fprintf(file, line, c->id, c->reserved, c->under_edge, c->over_edge, c->under_param,
                    c->over_param, c->x, c->y, c->sign);
        // Ids start at 0, so a wanted id of -1 matches none: everything is listed and the result
        // is false without an error.
        if (c->id == wanted_id) {
            found = true;
            if (x)
                *x = c->x;
            if (y)
                *y = c->y;
        }
    }
    free_crossing_list();
    if (wanted_id >= 0 && !found) {
        print_error("No crossing with that ID number.");
        return false;
    }
    return found;
}

// crossing [FILE]
void cmd_crossing(CommandWords& w)
{
    FILE* file = nullptr;
    if (w.count >= 1 && !open_in_path(w.words[1], "w", &file))
        return;
    // The list goes either to the file or to the messages. If the link is refused, the file opened
    // above is still closed below.
    list_crossings(file == nullptr, -1, nullptr, nullptr, file);
    if (file)
        close_file(file);
}

void set_crossing_projection(const char* word, int count)
{
    if (!graphics_enabled) {
        print_error("Only settable in graphics mode.");
    } else if (count == 1) {
        // Set apart from the current projection, so that an unknown word changes nothing. The word
        // must match a name exactly.
        int chosen = -1;
        for (int i = 0; i < 5; ++i)
            if (std::strcmp(word, projection_names[i]) == 0)
                chosen = i;
        if (chosen < 0)
            print_error("!Unknown option, choose from:  x  y  z  view ");
        else
            projection_index = chosen;
    }
    // Shown in every case, so the command without a word simply reports the current choice.
    print_message("current xing projection is: %s\n", crossing_projection_name());
}

// ---- counts along a direction ----

static double cross_2d(double ax, double ay, double bx, double by)
{
    // Positive when b points counterclockwise of a, and 0 when they are parallel.
    return ax * by - ay * bx;
}

// Whether the projected edges p1-p2 and q1-q2 cross. An end lying exactly on
// the other edge's line counts as lying on its left, as if moved off it a
// little: a crossing through a bead then counts for one of the bead's two
// edges, not both, and a projection that only touches there counts 0 or 2.
// Collinear overlapping edges count once.
static bool projected_edges_cross(const Vector& p1, const Vector& p2, const Vector& q1,
                                  const Vector& q2)
{
    // Strict comparison, so that boxes which merely touch go on to the exact test.
    if (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x))
        return false;
    if (std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y))
        return false;
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    double ex = q2.x - q1.x, ey = q2.y - q1.y;
    // Parallel edges have no single crossing point, so the side tests below cannot decide for
    // them.
    if (cross_2d(dx, dy, ex, ey) == 0)
        return segments_overlap_2d(p1, p2, q1, q2);
    auto left_of_q = [&](const Vector& r) { return cross_2d(ex, ey, r.x - q1.x, r.y - q1.y) >= 0; };
    auto left_of_p = [&](const Vector& r) { return cross_2d(dx, dy, r.x - p1.x, r.y - p1.y) >= 0; };
    // Each edge must have its ends on different sides of the other. Take p from (0,0) to (2,0) and
    // a path (1,-1), (1,0), (1,1) through it: the first edge goes from right to left and counts,
    // while the second starts on the line, is left at both ends and does not.
    return left_of_q(p1) != left_of_q(p2) && left_of_p(q1) != left_of_p(q2);
}

int count_projection_crossings(const Vector& direction)
{
    Vector u, v, d = direction;
    perpendicular_vector(u, d);
    normalize_vector(u, u);
    // v takes on the length of the direction given. Stretching the picture along v does not change
    // which edges cross.
    cross_vector(v, u, d);
    // Overwrites the scratch beads and leaves them holding this view, which acn_brute_force makes
    // use of.
    for (int i = 0; i < nbeads; ++i)
        scratch_beads[i] = Vector{dot_vector(u, beads[i]), dot_vector(v, beads[i]), 0};
    const Vector* p = scratch_beads;
    int count = 0;
    for (int c = 0; c < ncomps; ++c) {
        for (int k = comps[c].first; k <= last_edge(comps[c]); ++k) {
            int k_next = next_bead[k];
            auto test = [&](int l) {
                if (params.Debug)
                    printf("%d %d\n", k, l);
                if (projected_edges_cross(p[k], p[k_next], p[l], p[next_bead[l]]))
                    ++count;
            };
            // Starting at k + 2 passes over the edge that follows k, and the test on next_bead
            // drops the closing edge of a ring that ends where k begins.
            for (int l = k + 2; l <= last_edge(comps[c]); ++l)
                if (next_bead[l] != k)
                    test(l);
            // Only later components, so a pair of edges from two components is counted once.
            for (int later = c + 1; later < ncomps; ++later)
                for (int l = comps[later].first; l <= last_edge(comps[later]); ++l)
                    test(l);
        }
    }
    if (params.Debug)
        fflush(stdout);
    return count;
}

// Cuts the link with evenly spaced planes across the direction and gives the most edges cut by one
// of them. It is the largest of the sampled planes, so a peak between two of them can be missed.
int max_plane_intersections(const Vector& direction)
{
    Vector u, v;
    perpendicular_pair_vector(u, v, direction);
    double hi = -HUGE_VAL, lo = HUGE_VAL;
    for (int i = 0; i < nbeads; ++i) {
        scratch_beads[i] = Vector{dot_vector(u, beads[i]), dot_vector(v, beads[i]),
                                  dot_vector(direction, beads[i])};
        hi = std::max(hi, scratch_beads[i].z);
        lo = std::min(lo, scratch_beads[i].z);
    }
    // Without beads hi and lo are still infinite, so this has to come before they are used.
    if (ncomps <= 0 || nbeads <= 0)
        return 0;
    // The margin places the first and last planes just outside the link.
    const double low = lo - 0.1, high = hi + 0.1;
    int most = 0;
    for (int k = 0; k < 108; ++k) {
        // 108 planes have 107 gaps, so k = 0 gives low and k = 107 gives high.
        double plane = low + k * (high - low) / 107;
        int count = 0;
        for (int c = 0; c < ncomps; ++c)
            for (int b = comps[c].first, end = last_edge(comps[c]); b <= end; ++b) {
                double z0 = scratch_beads[b].z, z1 = scratch_beads[next_bead[b]].z;
                // An edge counts only with its ends strictly on either side. A bead lying exactly
                // on the plane makes neither of its edges count.
                if ((z0 < plane && z1 > plane) || (z0 > plane && z1 < plane))
                    ++count;
            }
        most = std::max(most, count);
    }
    return most;
}

// xing: crossings of the projection along z
void cmd_xing(CommandWords&)
{
    // The direction is fixed: the projection chosen for the crossing list has no effect here. Open
    // components are counted as well, as no check of the link is made.
    print_message("%d\n", count_projection_crossings(Vector{0, 0, 1}));
}
