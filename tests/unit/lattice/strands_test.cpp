// Strand passage: a Hopf link's tight clasp is found once and passing it
// unlinks the rings; an unknot's four parallel sites, one pass of which
// makes a trefoil 10 edges longer; the refusals (short knots, links for the
// parallel pass, frozen edges, a full pool) change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "knot_determinant.h"
#include "lattice/clk_checks.h"
#include "lattice/strands.h"
#include "lattice_fixture.h"

namespace {

// A 2 by 2 square (8 edges) hooked into a 2 by 6 ring (16 edges): one
// tight clasp with middle vertices (0,0,0) and (0,1,0).
const char* const HOPF_SQUARE = "EENNWWSS";
const char* const HOPF_RING = "NUUSSSSSSDDNNNNN";
const char* const HOPF_SHORT_RING = "NUUSSSSSDDNNNN";  // 22 edges in all

// A 44-edge unknot: two parallel northward strands at x = 2 and x = 4 with
// room above and below them, closed with one crossing.
const char* const PARALLEL_UNKNOT = "NNNNNNNWWWWSSSSSSSSEEEEEENNNNNNDNWWWUSSSSSSE";
const IntVector PARALLEL_START{2, -1, 0};

LatticeKnot* hopf_link(const char* ring)
{
    return knot_from_text(coordinate_text({walk_points(HOPF_SQUARE, {-1, 0, 0}), walk_points(ring, {0, 0, -1})}));
}

LatticeKnot* parallel_unknot()
{
    return knot_from_text(coordinate_text({walk_points(PARALLEL_UNKNOT, PARALLEL_START)}));
}

std::vector<IntVector> component_vertices(const LatticeComponent* comp)
{
    std::vector<IntVector> points;
    const LatticeEdge* e = comp->first;
    for (int k = 0; k < comp->nedges; ++k, e = e->next)
        points.push_back(e->start);
    return points;
}

// Gauss linking number of two closed lattice polygons from the crossings of
// a generic projection.
int linking_number(const std::vector<IntVector>& a, const std::vector<IntVector>& b)
{
    const double sa = 0.2718281828, sb = 0.1414213562;
    auto u = [&](const IntVector& p) { return p.x - sa * p.z; };
    auto v = [&](const IntVector& p) { return p.y - sb * p.z; };
    auto h = [](const IntVector& p) { return p.z + 0.001 * p.x; };
    int sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            const IntVector& p0 = a[i];
            const IntVector& p1 = a[(i + 1) % a.size()];
            const IntVector& q0 = b[j];
            const IntVector& q1 = b[(j + 1) % b.size()];
            double dx1 = u(p1) - u(p0), dy1 = v(p1) - v(p0), dx2 = u(q1) - u(q0), dy2 = v(q1) - v(q0);
            double den = dx1 * dy2 - dy1 * dx2;
            if (std::fabs(den) < 1e-12)
                continue;
            double t = ((u(q0) - u(p0)) * dy2 - (v(q0) - v(p0)) * dx2) / den;
            double s = ((u(q0) - u(p0)) * dy1 - (v(q0) - v(p0)) * dx1) / den;
            if (t <= 0 || t >= 1 || s <= 0 || s >= 1)
                continue;
            double ha = h(p0) + t * (h(p1) - h(p0)), hb = h(q0) + s * (h(q1) - h(q0));
            if (ha > hb)
                sum += den > 0 ? 1 : -1;
        }
    return sum;
}

int hopf_linking(const LatticeKnot* clk)
{
    return linking_number(component_vertices(clk->first), component_vertices(clk->first->next));
}

class StrandsTest : public LatticeTest {};

TEST_F(StrandsTest, TestLinkingNumber)
{
    clk = hopf_link(HOPF_RING);
    ASSERT_TRUE(clk);
    EXPECT_EQ(std::abs(hopf_linking(clk)), 1);
    clk_free_knot(clk);
    clk = knot_from_walks({"NNEESSWW", "NNEESSWW"});
    EXPECT_EQ(hopf_linking(clk), 0);
}

TEST_F(StrandsTest, HopfClaspIsCountedOnceFromTheLargerId)
{
    clk = hopf_link(HOPF_RING);
    ASSERT_TRUE(clk);
    static std::vector<std::pair<IntVector, IntVector>> seen;
    seen.clear();
    EXPECT_EQ(scan_tclasp_sites(clk, [](const IntVector& a, const IntVector& b) { seen.push_back({a, b}); }), 1);
    ASSERT_EQ(seen.size(), 1u);
    IntVector m = clk->origin, mv = clk->origin;
    mv.y += 1;
    // The ring's edges come after the square's in the pool, so the ring's
    // middle edge scans first.
    EXPECT_TRUE(equal_int_vector(seen[0].first, mv));
    EXPECT_TRUE(equal_int_vector(seen[0].second, m));
    // Each middle edge names the other.
    LatticeEdge* e = clk_find_edge(clk, IntVector{0, 0, 0});
    LatticeEdge* f = clk_find_edge(clk, IntVector{0, 1, 0});
    EXPECT_EQ(find_tclasp_partner(clk, e), f);
    EXPECT_EQ(find_tclasp_partner(clk, f), e);
    EXPECT_EQ(find_tclasp_partner(clk, e->next), nullptr);
}

TEST_F(StrandsTest, PassingTheClaspUnlinksTheHopfLink)
{
    clk = hopf_link(HOPF_RING);
    ASSERT_TRUE(clk);
    set_rand_state(5);
    EXPECT_TRUE(tclasp_pass_random(clk));
    EXPECT_EQ(clk->nedges, 20);
    EXPECT_EQ(clk->first->nedges, 6);
    EXPECT_EQ(clk->first->next->nedges, 14);
    expect_sound_knot(clk);
    EXPECT_EQ(hopf_linking(clk), 0);
    EXPECT_EQ(scan_tclasp_sites(clk, nullptr), 0);
    EXPECT_FALSE(tclasp_pass_random(clk));
}

TEST_F(StrandsTest, ClaspPassRefusals)
{
    // 22 edges: the clasp is there but no pass is made.
    clk = hopf_link(HOPF_SHORT_RING);
    ASSERT_TRUE(clk);
    EXPECT_EQ(clk->nedges, 22);
    EXPECT_EQ(scan_tclasp_sites(clk, nullptr), 1);
    EXPECT_FALSE(tclasp_pass_random(clk));
    EXPECT_EQ(clk->nedges, 22);
    clk_free_knot(clk);
    // A frozen or pinned edge of the clasp keeps it.
    for (IntVector at : {IntVector{-1, 1, 0}, IntVector{0, 1, 1}}) {
        for (bool pin : {false, true}) {
            clk = hopf_link(HOPF_RING);
            LatticeEdge* e = clk_find_edge(clk, at);
            ASSERT_TRUE(e);
            if (pin)
                e->pinned = 1;
            else
                clk_freeze_edge(clk, e);
            EXPECT_FALSE(tclasp_pass_random(clk));
            EXPECT_EQ(clk->nedges, 24);
            expect_sound_knot(clk);
            clk_free_knot(clk);
            clk = nullptr;
        }
    }
}

TEST_F(StrandsTest, UnknotHasFourParallelSites)
{
    clk = parallel_unknot();
    ASSERT_TRUE(clk);
    EXPECT_EQ(clk->nedges, 44);
    EXPECT_EQ(knot_determinant(component_vertices(clk->first)), 1);
    static std::vector<int> rows;
    rows.clear();
    EXPECT_EQ(scan_parsite_sites(clk, [](const LatticeEdge* e, const LatticeEdge* f) {
        rows.push_back(e->start.y);
        EXPECT_EQ(f->start.x - e->start.x, 2);
        EXPECT_EQ(f->start.y, e->start.y);
    }),
              4);
    EXPECT_EQ(rows, (std::vector<int>{clk->origin.y, clk->origin.y + 1, clk->origin.y + 2, clk->origin.y + 3}));
    EXPECT_EQ(scan_tclasp_sites(clk, nullptr), 0);
}

TEST_F(StrandsTest, EveryParallelPassMakesATrefoil)
{
    for (int row = 0; row < 4; ++row) {
        clk = parallel_unknot();
        ASSERT_TRUE(clk);
        LatticeEdge* e = clk_find_edge(clk, IntVector{2, row, 0});
        ASSERT_TRUE(e);
        long long occupied = lattice_count_occupied(clk);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(bfacf_parsite_pass(clk, clk->first, e));
        std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(trace.rfind("ep, ID ", 0), 0u) << trace;
        EXPECT_NE(trace.find(", YYYY\n"), std::string::npos) << trace;
        EXPECT_EQ(clk->nedges, 54);
        EXPECT_EQ(clk->first->nedges, 54);
        EXPECT_EQ(lattice_count_occupied(clk), occupied + 10);
        expect_sound_knot(clk);
        EXPECT_EQ(clk_consistency_code(clk), 0);
        EXPECT_EQ(knot_determinant(component_vertices(clk->first)), 3) << "row " << row;
        clk_free_knot(clk);
        clk = nullptr;
    }
}

TEST_F(StrandsTest, RandomParallelPass)
{
    clk = parallel_unknot();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(parsite_pass_random(clk));
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1);
    EXPECT_EQ(clk->nedges, 54);
    EXPECT_EQ(knot_determinant(component_vertices(clk->first)), 3);
}

TEST_F(StrandsTest, ParallelPassRefusals)
{
    // A link never gets one; neither does a pool without ten free slots.
    clk = knot_from_text(coordinate_text({walk_points(PARALLEL_UNKNOT, PARALLEL_START),
                                          walk_points("NNEESSWW", {20, 20, 20})}));
    ASSERT_TRUE(clk);
    EXPECT_EQ(scan_parsite_sites(clk, nullptr), 4);
    EXPECT_FALSE(parsite_pass_random(clk));
    EXPECT_EQ(clk->nedges, 52);
    clk_free_knot(clk);
    clk = parallel_unknot();
    ASSERT_TRUE(clk);
    int poolsize = clk->poolsize;
    clk->poolsize = clk->nedges + 9;
    EXPECT_FALSE(parsite_pass_random(clk));
    clk->poolsize = poolsize;
    EXPECT_EQ(clk->nedges, 44);
    expect_sound_knot(clk);
    clk_free_knot(clk);
    // Vertical edges have no partner.
    clk = knot_from_walk("UUUUEEEEDDDDWWWW");
    for (const LatticeEdge* e = clk->first->first;; e = e->next) {
        if (e->direction >= 4) {
            EXPECT_EQ(find_parsite_partner(clk, e), nullptr);
        }
        if (e == clk->first->last)
            break;
    }
}

// Under bond exclusion the bond table follows both passes: the bonds of
// the knot's edges and no others are taken.
TEST_F(StrandsTest, PassesKeepTheBondTable)
{
    set_lattice_size(64, 64, 64);
    for (bool clasp : {true, false}) {
        clk = clasp ? hopf_link(HOPF_RING) : parallel_unknot();
        ASSERT_TRUE(clk);
        ASSERT_TRUE(clk_build_bonds(clk));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(clasp ? tclasp_pass_random(clk) : parsite_pass_random(clk));
        testing::internal::GetCapturedStdout();
        long long taken = 0;
        for (size_t k = 0; k < 3 * lattice_xyz; ++k)
            taken += clk->bonds[k];
        EXPECT_EQ(taken, clk->nedges);
        for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
            const LatticeEdge* e = comp->first;
            for (int k = 0; k < comp->nedges; ++k, e = e->next)
                EXPECT_TRUE(clk_bond_taken(clk, e->start, e->direction));
        }
        clk_free_knot(clk);
        clk = nullptr;
    }
}

TEST_F(StrandsTest, EdgeTraceFromTheLatticeCentre)
{
    set_lattice_size(64, 64, 64);
    clk = knot_from_walk("NNEESSWW");
    ASSERT_TRUE(clk);
    LatticeEdge* e = clk->first->first;
    testing::internal::CaptureStdout();
    print_edge_trace("ep", e);
    std::string line = testing::internal::GetCapturedStdout();
    char expected[200];
    snprintf(expected, sizeof expected, "ep, ID %d, loc 0 0 0, dir 0 1 0 : North, prev %d, next %d, YYYY\n", e->id,
             e->prev->id, e->next->id);
    EXPECT_EQ(line, expected);
    // A broken link shows as N in its place.
    IntVector moved = e->next->start;
    e->next->start.x += 1;
    testing::internal::CaptureStdout();
    print_edge_trace("ep", e);
    line = testing::internal::GetCapturedStdout();
    e->next->start = moved;
    EXPECT_EQ(line.substr(line.size() - 5), "YYNY\n");
}

}  // namespace
