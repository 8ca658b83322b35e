// Probabilities from z and the BFACFq table, method selection and its
// report, and exact detailed balance of the BFACF decision over every
// polygon of up to 10 edges.
#include "lattice/clk_methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <unordered_map>

#include "lattice/clk_moves.h"
#include "lattice/clk_probabilities.h"
#include "lattice_fixture.h"
#include "runtime/random.h"
#include "tests/support/output_capture.h"

namespace {

class Methods : public LatticeTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that the lattice size chosen below is the one that holds
        // whatever the base class sets.
        LatticeTest::SetUp();
        set_lattice_size(24, 24, 24);
    }
};

// Checks the three move probabilities against their closed forms and then the sums built from them
// for each edge shape. The value for p(0) is the mean of the other two. At z = 1 the divisor is 4
// and all three come to 0.25.
TEST_F(Methods, ProbabilitiesFromZ)
{
    struct Case {
        double z;
        double pm2, p0, pp2;  // to three places where the values are known
    };
    // A value of -1 means that no published figure is compared, only the formulas. For z = 0.2134
    // the divisor is about 1.1366, which gives 0.880, 0.460 and 0.040.
    const Case cases[] = {
        {0.20815, 0.885, 0.462, 0.038}, {0.2134, 0.880, 0.460, 0.040}, {0.1, -1, -1, -1},
        {0.5, -1, -1, -1},              {1.0, 0.25, 0.25, 0.25},
    };
    clkp = knot_from_walks({"NNEESSWW", "NESW"});
    ASSERT_TRUE(clkp);
    for (const Case& c : cases) {
        bfacf_z = c.z;
        bfacf_quiet = 1;
        set_probs_from_z(clkp, true, true, -1);
        double d = 1 + 3 * c.z * c.z;
        EXPECT_DOUBLE_EQ(bfacf_p_minus2, 1 / d);
        EXPECT_DOUBLE_EQ(bfacf_p_zero, (1 + c.z * c.z) / (2 * d));
        EXPECT_DOUBLE_EQ(bfacf_p_plus2, c.z * c.z / d);
        if (c.pm2 >= 0) {
            EXPECT_NEAR(bfacf_p_minus2, c.pm2, 0.0005) << c.z;
            EXPECT_NEAR(bfacf_p_zero, c.p0, 0.0005) << c.z;
            EXPECT_NEAR(bfacf_p_plus2, c.pp2, 0.0005) << c.z;
        }
        for (const LatticeComponent* comp = clkp->first; comp; comp = comp->next) {
            EXPECT_EQ(comp->z, c.z);
            // Each threshold adds up the moves open to an edge of that shape, for example four
            // pushes for a straight edge, or one removal and three pushes for a U. The sums for U
            // and crank equal 1 whatever z is; those for straight and L reach 1 at z = 1. A z
            // above 1 would push them past 1, and they could no longer serve as probabilities.
            EXPECT_DOUBLE_EQ(comp->p_straight, 4 * bfacf_p_plus2);
            EXPECT_DOUBLE_EQ(comp->p_L, bfacf_p_zero + 3 * bfacf_p_plus2);
            EXPECT_DOUBLE_EQ(comp->p_U, bfacf_p_minus2 + 3 * bfacf_p_plus2);
            EXPECT_DOUBLE_EQ(comp->p_crank0, 2 * bfacf_p_zero);
            EXPECT_DOUBLE_EQ(comp->p_crank, 2 * bfacf_p_zero + 2 * bfacf_p_plus2);
            for (double t : {comp->p_straight, comp->p_L, comp->p_U, comp->p_crank0, comp->p_crank})
                EXPECT_LE(t, 1 + 1e-15) << c.z;
        }
    }
}

TEST_F(Methods, ProbabilityMessageQuietAndIndex)
{
    clkp = knot_from_walks({"NNEESSWW", "NESW"});
    ASSERT_TRUE(clkp);
    bfacf_z = 0.2134;
    // An index of -1 addresses all components, and both take the new z. The later checks depend on
    // this call having left 0.2134 in the first component.
    EXPECT_EQ(printed_by([] { set_probs_from_z(clkp, true, true, -1); }),
              "z = 0.213400,  p(-2) = 0.880, p(0) = 0.460, p(+2) = 0.040\n");
    bfacf_quiet = 1;
    EXPECT_EQ(printed_by([] { set_probs_from_z(clkp, true, true, -1); }), "");
    bfacf_quiet = 0;
    bfacf_z = 0.5;
    set_probs_from_z(nullptr, true, true, -1);  // only the module values change
    EXPECT_DOUBLE_EQ(bfacf_p_plus2, 0.25 / 1.75);
    // Index 1 is the second component, the last one here. Only it takes z = 0.5; the first keeps
    // its earlier value, so components of one link can run at different z.
    EXPECT_EQ(printed_by([] { set_probs_from_z(clkp, false, false, 1); }),
              "z = 0.500000,  p(-2) = 0.571, p(0) = 0.357, p(+2) = 0.143\n");
    EXPECT_EQ(clkp->last->z, 0.5);
    EXPECT_EQ(clkp->first->z, 0.2134);
    EXPECT_EQ(printed_by([] { set_probs_from_z(clkp, false, false, 7); }), "");  // no such component
}

TEST_F(Methods, QTable)
{
    clkp = knot_from_walk("NESW");
    ASSERT_TRUE(clkp);
    EXPECT_EQ(printed_by([] { init_q_prob(clkp, Q_PROB_ROWS, true, 0.2134, 1.0); }),
              "*** initializing q_prob with S = 16008, z = 0.213400, q = 1.000000\n");
    ASSERT_EQ(clkp->q_prob_size, Q_PROB_ROWS);
    double z2 = 0.2134 * 0.2134;
    // With q = 1 the length drops out of the formulas and every row holds the same values. The
    // samples include 16007, the last row of the table.
    for (int n : {4, 6, 100, 16007}) {
        const double* row = clkp->q_prob + 8 * n;
        EXPECT_DOUBLE_EQ(row[0], z2 / (3 * z2 + 1)) << n;
        EXPECT_DOUBLE_EQ(row[2], 1 / (3 * z2 + 1)) << n;
    }
    // These are rows 0 to 3, at eight values a row. No closed lattice polygon has fewer than 4
    // edges, so the rows stay zero and only keep the index equal to the length.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(clkp->q_prob[i], 0.0);
    double* table = clkp->q_prob;
    for (double z : {0.1, 0.2134, 0.5}) {
        init_q_prob(clkp, Q_PROB_ROWS, false, z, 2.0);
        EXPECT_EQ(clkp->q_prob, table);  // made once, filled again
        for (int n = 4; n < Q_PROB_ROWS; ++n) {
            const double* row = clkp->q_prob + 8 * n;
            // For q = 2 the length factors are n + 2, n and n - 2, each to the power q - 1.
            // Dividing a push at length n by a removal at length n + 2 leaves z * z * (n + 2) / n.
            // For n = 4 that is 6 * zz / (18 * zz + 4) over 4 / (18 * zz + 4), or 1.5 * zz, the
            // ratio the balance needs.
            double a = n + 2, b = n, c = n - 2, zz = z * z;
            double pp = zz * a / (3 * zz * a + b), pm = c / (3 * zz * b + c), p0 = (pp + pm) / 2;
            ASSERT_DOUBLE_EQ(row[0], pp);
            ASSERT_DOUBLE_EQ(row[1], p0);
            ASSERT_DOUBLE_EQ(row[2], pm);
            // Slots 3 to 7 hold the sums for straight, L, U, crank0 and crank, in the same pattern
            // as the thresholds of a component. They are stored so that a step looks up one row
            // and compares, without computing powers.
            ASSERT_DOUBLE_EQ(row[3], 4 * pp);
            ASSERT_DOUBLE_EQ(row[4], 3 * pp + p0);
            ASSERT_DOUBLE_EQ(row[5], 3 * pp + pm);
            ASSERT_DOUBLE_EQ(row[6], 2 * p0);
            ASSERT_DOUBLE_EQ(row[7], 2 * pp + 2 * p0);
            for (int k = 3; k < 8; ++k)
                ASSERT_LE(row[k], 1 + 1e-12) << n << " " << z;
        }
    }
    // At z = 1 the table's straight threshold passes 1 for short knots
    // (n = 6: 4 * 8/30), where the decision can no longer keep the balance.
    init_q_prob(clkp, Q_PROB_ROWS, false, 1.0, 2.0);
    EXPECT_NEAR(clkp->q_prob[8 * 6 + 3], 32.0 / 30, 1e-12);
}

TEST_F(Methods, SelectAndReport)
{
    struct Case {
        int method;
        BfacfStepRoutine step;
        const char* printed;
    };
    const Case cases[] = {
        {METHOD_BFACF, bfacf_step, "simulation method set to BFACF\n"},
        {METHOD_BFACFQ, bfacf_step_q, "simulation method set to BFACFq\n"},
        {METHOD_BFACFX, bfacf_step_x, "simulation method set to BFACFx\n *** method is still buggy!\n"},
        {METHOD_KJC, kjc_step, "simulation method set to KJC\n"},
        {METHOD_MOVE0, move0_step, "simulation method set to move 0 only\n"},
        {METHOD_PIVOT, pivot_step,
         " *** pivot algorithm is not fully implemented in this version of Quorvane\n"
         "     consider updating to a newer version when one becomes available\n"
         "simulation method set to pivot\n"},
    };
    clkp = knot_from_walk("NNEESSWW");
    ASSERT_TRUE(clkp);
    for (const Case& c : cases) {
        forget_previous_complaint();
        bfacf_method = c.method;
        EXPECT_EQ(printed_by([] { select_method(true); }), c.printed) << c.method;
        EXPECT_EQ(bfacf_step_routine, c.step);
    }
    // The table was made when BFACFq was selected and the bonds when BFACFx was. Both stay with
    // the knot although other methods were selected afterwards.
    EXPECT_EQ(clkp->q_prob_size, Q_PROB_ROWS);
    ASSERT_TRUE(clkp->bonds);
    bfacf_method = 3;  // no such method: the routine stays
    select_method(false);
    EXPECT_EQ(bfacf_step_routine, pivot_step);
    bfacf_method = METHOD_KJC;
    bfacf_running = 1;
    bfacf_step_size = 250;
    select_method(false);
    // The report repeats the line printed on selection and, as the engine counts as running, adds
    // one with the step size.
    EXPECT_EQ(printed_by(report_method), "simulation method set to KJC\n\nKJC running with step size 250\n");
    bfacf_step_size = 1000;
    clk_free();
    forget_previous_complaint();
    bfacf_method = METHOD_BFACFQ;
    EXPECT_EQ(printed_by([] { select_method(false); }), " *** nothing loaded\n");
    // With nothing loaded there is no knot to hold a table, so the call complains; the routine is
    // switched all the same.
    EXPECT_EQ(bfacf_step_routine, bfacf_step_q);
}

// ---- exact detailed balance ----

// A polygon of the lattice up to translation: its sorted bonds.
std::string polygon_key(const LatticeKnot* clk, std::vector<IntVector>* points)
{
    // The bounding box is counted from the knot's origin while edge starts are lattice sites.
    // Adding the origin brings both into the same coordinates, so the subtraction below puts the
    // lowest corner at (0, 0, 0).
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    add_int_vector(min, min, clk->origin);
    std::vector<std::array<int, 6>> bonds;
    points->clear();
    const LatticeEdge* e = clk->first->first;
    // The edges form a ring without an end marker, so the loop counts them. The shifted sites go
    // out through points in ring order, from which the polygon can be built again.
    for (int k = 0; k < clk->first->nedges; ++k, e = e->next) {
        IntVector a, b;
        sub_int_vector(a, e->start, min);
        sub_int_vector(b, e->next->start, min);
        points->push_back(a);
        std::array<int, 6> bond{a.x, a.y, a.z, b.x, b.y, b.z};
        // A bond has no direction here: the lesser end comes first, so a ring walked the other way
        // round gives the same bonds.
        if (std::tie(b.x, b.y, b.z) < std::tie(a.x, a.y, a.z))
            bond = {b.x, b.y, b.z, a.x, a.y, a.z};
        bonds.push_back(bond);
    }
    // Sorting removes the last trace of where the ring starts. A square in the xy plane gives
    // 000010, 000100, 010110 and 100110 joined together. One character for each coordinate is
    // enough, since a ring of 10 edges spans at most 4.
    std::sort(bonds.begin(), bonds.end());
    std::string key;
    for (const auto& bond : bonds)
        for (int v : bond)
            key += (char)('0' + v);
    return key;
}

// Makes a fresh knot from the sites of a ring, joining the last to the first, and returns null if
// it cannot be built. The table is lent and not copied, so such a knot has to be released through
// free_polygon_knot.
LatticeKnot* polygon_knot(const std::vector<IntVector>& points, double* q_table)
{
    LatticeKnot* clk = clk_new_knot();
    LatticeComponent* comp = clk_add_component(clk);
    IntVector lo = points[0], hi = points[0];
    for (size_t i = 0; i < points.size(); ++i) {
        clk_add_edge(clk, comp, points[i], points[(i + 1) % points.size()]);
        min_int_vector(lo, lo, points[i]);
        max_int_vector(hi, hi, points[i]);
    }
    if (!clk_build(clk, false, 140, lo, hi))
        return nullptr;
    if (q_table) {
        clk->q_prob = q_table;
        clk->q_prob_size = 16;
    }
    return clk;
}

void free_polygon_knot(LatticeKnot* clk)
{
    // The table lives in the caller's array and serves many knots. Taking it off first keeps
    // clk_free_knot from releasing memory the knot does not own.
    clk->q_prob = nullptr;
    clk_free_knot(clk);
}

// Every polygon of up to 10 edges reached from the unit square, with the
// exact probabilities of going from one to another in one step, found by
// running the decision at every threshold interval and first direction draw.
void expect_detailed_balance(double z, bool with_q, double q)
{
    // A component of 8 edges may still be pushed to 10, while one of 10 may not grow. This makes
    // the set of polygons finite, so the search below comes to an end.
    set_default_nedge_limits(0, 8);  // moves reach 10 edges at most
    double table[16 * 8] = {};
    double* q_table = nullptr;
    if (with_q) {
        // The holder starts with a null table so that init_q_prob allocates one. Its 16 rows are
        // copied into the local array and freed at once; they cover all lengths up to 10 with room
        // to spare.
        LatticeKnot holder{};
        init_q_prob(&holder, 16, false, z, q);
        std::copy(holder.q_prob, holder.q_prob + 16 * 8, table);
        free(holder.q_prob);
        q_table = table;
    }
    // Seeds whose first perpendicular draw is index k.
    int32_t seeds[4] = {};
    // Tries seeds from 1 upwards and keeps the first that gives each of the four indices. Zero
    // marks an index still without a seed, so 0 itself cannot be used as one.
    for (int found = 0, s = 1; found < 4; ++s) {
        set_rand_state(s);
        int k = rand_integer(0, 4);
        if (!seeds[k]) {
            seeds[k] = s;
            ++found;
        }
    }
    // An id is a position in both polygons and P, so the two must grow together. P[a][b] collects
    // the probability of going from a to b in one step.
    std::map<std::string, int> ids;
    std::vector<std::vector<IntVector>> polygons;
    std::vector<std::unordered_map<int, double>> P;
    std::queue<int> todo;
    std::vector<IntVector> points;
    {
        LatticeKnot* square = polygon_knot(walk_points("NESW"), q_table);
        ids[polygon_key(square, &points)] = 0;
        polygons.push_back(points);
        P.emplace_back();
        todo.push(0);
        free_polygon_knot(square);
    }
    while (!todo.empty()) {
        int a = todo.front();
        todo.pop();
        int n = (int)polygons[a].size();
        // The polygon afresh, with the probabilities of z.
        auto rebuild = [&](LatticeKnot* old) {
            // A move that succeeds changes the knot, so each such trial has to be followed by a
            // new copy of polygon a. Otherwise the next trial would start from the wrong polygon.
            if (old)
                free_polygon_knot(old);
            LatticeKnot* fresh = polygon_knot(polygons[a], q_table);
            use_z_quietly(fresh, z);
            return fresh;
        };
        LatticeKnot* k = rebuild(nullptr);
        ASSERT_TRUE(k);
        const LatticeComponent* c = k->first;
        const double* row = with_q ? q_table + 8 * n : nullptr;
        // The decision compares one uniform number with these thresholds, so its outcome cannot
        // change between two neighbours. The width of such an interval is then exactly the
        // probability of landing in it, and one trial in the middle stands for all of it.
        std::vector<double> cuts = {0, 1};
        if (row)
            cuts.insert(cuts.end(), row + 1, row + 8);
        else
            cuts.insert(cuts.end(), {c->p_zero, c->p_minus2, c->p_straight, c->p_L, c->p_U, c->p_crank0, c->p_crank});
        for (double t : cuts)
            ASSERT_LE(t, 1 + 1e-12);
        std::sort(cuts.begin(), cuts.end());
        for (int i = 0; i < n; ++i) {
            for (size_t j = 0; j + 1 < cuts.size(); ++j) {
                double width = cuts[j + 1] - cuts[j];
                // Equal thresholds give an interval of no width and thus no probability.
                if (width <= 0)
                    continue;
                double x = (cuts[j] + cuts[j + 1]) / 2;
                // Outcome of each first direction draw that was the only draw.
                std::vector<int> outcomes;
                // A trial that draws no direction comes out the same for all four seeds, so the
                // loop ends after one and its outcome takes the whole interval.
                bool drew = true;
                for (int dk = 0; dk < 4 && drew; ++dk) {
                    set_rand_state(seeds[dk]);
                    LatticeEdge* e = ring_edge(k->first, i);
                    bool moved = with_q ? bfacf_try_edge_q(k, e, x) : bfacf_try_edge(k, e, x);
                    int draws = draws_between(seeds[dk], rand_state);
                    drew = draws > 0;
                    // More than one draw means that the first direction was rejected. Leaving
                    // these trials out gives the valid directions equal shares, which is what
                    // drawing again does. An edge with three valid directions ends up with three
                    // outcomes of a third each.
                    if (draws > 1) {
                        if (moved)
                            k = rebuild(k);
                        continue;  // an invalid first direction: the draw is made again
                    }
                    int b = -1;
                    if (moved) {
                        ASSERT_EQ(clk_consistency_code(k), 0);
                        std::string key = polygon_key(k, &points);
                        // The id offered is the index the polygon would get if it were new. If the
                        // key is already known, emplace keeps the old id and nothing is added.
                        auto [it, is_new] = ids.emplace(key, (int)polygons.size());
                        if (is_new) {
                            polygons.push_back(points);
                            P.emplace_back();
                            todo.push(it->second);
                        }
                        b = it->second;
                        k = rebuild(k);
                    }
                    outcomes.push_back(b);
                }
                // The edge is picked with probability 1 / n, and the interval is shared among its
                // outcomes. With a width of 0.2, 4 edges and 3 outcomes, each gets 0.2 / 12. Steps
                // that stay at a are left out, as they balance trivially.
                for (int b : outcomes)
                    if (b >= 0 && b != a)
                        P[a][b] += width / n / outcomes.size();
            }
        }
        free_polygon_knot(k);
    }
    int by_length[12] = {};
    for (const auto& p : polygons)
        ++by_length[p.size()];
    // These are the known numbers of polygons on the cubic lattice up to translation; the 3
    // squares lie one in each coordinate plane. Reaching them all shows that the moves connect
    // every polygon up to this length.
    EXPECT_EQ(by_length[4], 3);
    EXPECT_EQ(by_length[6], 22);
    EXPECT_EQ(by_length[8], 207);
    EXPECT_EQ(by_length[10], 2412);
    // The distribution the steps should leave unchanged: n * z^n for BFACF and n^q * z^n for
    // BFACFq.
    auto weight = [&](int a) {
        double n = (double)polygons[a].size();
        return (with_q ? std::pow(n, q) : n) * std::pow(z, n);
    };
    int pairs = 0;
    for (int a = 0; a < (int)polygons.size(); ++a) {
        double total = 0;
        for (const auto& [b, pab] : P[a]) {
            total += pab;
            auto back = P[b].find(a);
            ASSERT_NE(back, P[b].end()) << a << " -> " << b << " has no way back";
            double lhs = weight(a) * pab, rhs = weight(b) * back->second;
            // The two flows are compared by their ratio, because the weights differ by many powers
            // of ten. At z = 0.1 a square weighs 4e-4 and a ring of 10 edges 1e-9, so a fixed
            // difference would hide errors in the long ones.
            ASSERT_NEAR(lhs / rhs, 1.0, 1e-9) << a << " <-> " << b << " z " << z;
            ++pairs;
        }
        ASSERT_LE(total, 1 + 1e-12);
    }
    // Guards against passing with hardly any pair compared.
    EXPECT_GT(pairs, 10000);
    set_default_nedge_limits(0, 2000000000);
}

TEST_F(Methods, BfacfDetailedBalance)
{
    set_lattice_size(16, 16, 16);
    for (double z : {0.1, 0.2134, 0.5, 1.0})
        expect_detailed_balance(z, false, 0);
}

TEST_F(Methods, BfacfqDetailedBalance)
{
    set_lattice_size(16, 16, 16);
    // z = 1 is tested for BFACF but not here, because with q = 2 the straight threshold exceeds 1
    // for short rings and the check on the cuts would fail.
    for (double z : {0.1, 0.2134, 0.5})
        expect_detailed_balance(z, true, 2.0);
}

}  // namespace
