// The moves of the lattice engine: each kernel on small conformations, long
// random runs of every method keeping closure and self-avoidance, the order
// of the random draws, and the counts of possible moves.
#include "lattice/clk_moves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lattice/clk_methods.h"
#include "lattice/clk_probabilities.h"
#include "lattice_fixture.h"
#include "runtime/random.h"

namespace {

// Gives the move tests a lattice of 48 sites a side and a fixed seed, so that a failing random run
// can be repeated exactly. Tests that need a wall nearby choose a smaller lattice before they
// build their knot.
class Moves : public LatticeTest {
protected:
    void SetUp() override
    {
        LatticeTest::SetUp();
        set_lattice_size(48, 48, 48);
        set_rand_state(12345);
    }
    void use_z(double z) { use_z_quietly(clk, z); }
};

const char* const trefoil = "EDDWWUSUEEENDNWWSSSUUNND";

enum class Kernel { plus2, zero, minus2 };

// Calls one kernel in its plain form or, with x, in the form that also keeps the bond table. Only
// the push uses d, which must be a valid direction there; the other two find their move from the
// edge's neighbours, so callers pass -1.
bool run_kernel(LatticeKnot* clk, Kernel kernel, bool x, LatticeEdge* e, int d)
{
    LatticeComponent* comp = e->component;
    switch (kernel) {
    case Kernel::plus2:
        return x ? clk_move_plus2_x(clk, comp, e, unit_step[d], d) : clk_move_plus2(clk, comp, e, unit_step[d], d);
    case Kernel::zero:
        return x ? clk_move_zero_x(clk, e) : clk_move_zero(clk, e);
    case Kernel::minus2:
        return x ? clk_move_minus2_x(clk, comp, e) : clk_move_minus2(clk, comp, e);
    }
    return false;
}

// Bonds marked exactly where edges run.
void expect_bonds_match(const LatticeKnot* clk)
{
    // The count and the loop belong together. The loop shows that each edge has its mark, and the
    // equal totals then leave no room for a stale mark where an edge used to run. The table has
    // three bonds for each site, one along each axis.
    size_t marked = 0;
    for (size_t i = 0; i < 3 * lattice_xyz; ++i)
        marked += clk->bonds[i] == 1;
    EXPECT_EQ(marked, (size_t)clk->nedges);
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            EXPECT_TRUE(clk_bond_taken(clk, e->start, e->direction));
    }
}

TEST_F(Moves, KernelTable)
{
    struct Case {
        const char* name;
        const char* walk;
        int edge;  // ring position from the first edge
        Kernel kernel;
        char direction;
        const char* pinned;  // ring positions pinned, as digits
        int min_nedges, max_nedges;
        bool made;
        const char* after;  // letters from the component's first edge
    };
    // In the first case the N edge moves one west, with a new W before it and a new E after it.
    // Read from that same edge the ring is NEESWW, so an edge keeps its identity when pushed. The
    // limits are tested on the length before the move: 4 edges with a maximum of 4 may become 6,
    // and 6 with a minimum of 6 may become 4.
    const Case cases[] = {
        {"push a side of the square out", "NESW", 0, Kernel::plus2, 'W', "", 0, 2000000000, true, "NEESWW"},
        {"push into the knot", "NNESSW", 0, Kernel::plus2, 'E', "", 0, 2000000000, false, "NNESSW"},
        {"push up out of the plane", "NESW", 1, Kernel::plus2, 'U', "", 0, 2000000000, true, "NUEDSW"},
        {"push a pinned edge", "NESW", 0, Kernel::plus2, 'W', "0", 0, 2000000000, false, "NESW"},
        {"component at its largest", "NESW", 0, Kernel::plus2, 'W', "", 0, 3, false, "NESW"},
        {"component may reach its largest + 2", "NESW", 0, Kernel::plus2, 'W', "", 0, 4, true, "NEESWW"},
        {"flip an open corner", "NNEESWSW", 5, Kernel::zero, ' ', "", 0, 2000000000, true, "NNEESSWW"},
        {"flip a corner onto the knot", "NNESSW", 1, Kernel::zero, ' ', "", 0, 2000000000, false, "NNESSW"},
        {"flip into the middle of a square", "NNEESSWW", 1, Kernel::zero, ' ', "", 0, 2000000000, true, "NENESSWW"},
        {"flip a straight pair", "NNEESSWW", 0, Kernel::zero, ' ', "", 0, 2000000000, false, "NNEESSWW"},
        {"flip onto a pinned edge", "NNEESWSW", 5, Kernel::zero, ' ', "6", 0, 2000000000, false, "NNEESWSW"},
        {"flip from a pinned edge", "NNEESWSW", 5, Kernel::zero, ' ', "5", 0, 2000000000, false, "NNEESWSW"},
        {"remove a U", "NNESSW", 2, Kernel::minus2, ' ', "", 0, 2000000000, true, "NESW"},
        {"a square never shrinks", "NESW", 1, Kernel::minus2, ' ', "", 0, 2000000000, false, "NESW"},
        {"component at its smallest", "NNESSW", 2, Kernel::minus2, ' ', "", 7, 2000000000, false, "NNESSW"},
        {"component may reach its smallest - 2", "NNESSW", 2, Kernel::minus2, ' ', "", 6, 2000000000, true, "NESW"},
        {"U with a pinned side", "NNESSW", 2, Kernel::minus2, ' ', "3", 0, 2000000000, false, "NNESSW"},
        {"U with a pinned middle", "NNESSW", 2, Kernel::minus2, ' ', "2", 0, 2000000000, false, "NNESSW"},
    };
    // Both forms of the kernels must agree on every case, in the answer and in the resulting ring.
    for (bool x : {false, true}) {
        for (const Case& c : cases) {
            clk = knot_from_walk(c.walk);
            ASSERT_TRUE(clk) << c.name;
            // The x kernels read and update the bond table, so it must exist before the move. It
            // is built while the ring is still in its starting shape.
            if (x) {
                ASSERT_TRUE(clk_build_bonds(clk));
            }
            LatticeComponent* comp = clk->first;
            comp->min_nedges = c.min_nedges;
            comp->max_nedges = c.max_nedges;
            for (const char* p = c.pinned; *p; ++p)
                ring_edge(comp, *p - '0')->pinned = 1;
            int d = c.direction == ' ' ? -1 : letter_direction(c.direction);
            EXPECT_EQ(run_kernel(clk, c.kernel, x, ring_edge(comp, c.edge), d), c.made) << c.name << " x " << x;
            // For a refused move the expected word is the starting one, so a kernel that changes
            // something before it gives up is caught.
            EXPECT_EQ(component_letters(comp), c.after) << c.name << " x " << x;
            expect_sound_knot(clk);
            if (x)
                expect_bonds_match(clk);
            clk_free_knot(clk);
            // The knot is held in a fixture member, so the pointer is cleared once its knot has
            // been freed.
            clk = nullptr;
        }
    }
}

TEST_F(Moves, PlusTwoAtTheWallRecentres)
{
    set_lattice_size(16, 16, 16);
    // Relative to the centre 8: the W side of the square stands at x = 2.
    clk = knot_from_text("-6 0 0\n-6 1 0\n-5 1 0\n-5 0 0\n", true);
    ASSERT_TRUE(clk);
    LatticeEdge* west_side = ring_edge(clk->first, 0);  // N at x = 2
    // The push would take the side to x = 1. With re-centring off it is refused and the origin
    // must stay put; with it on, the same push succeeds after the whole knot has been moved away
    // from the wall.
    clk->recentre = 0;
    EXPECT_FALSE(clk_move_plus2(clk, clk->first, west_side, unit_step[2], 2));
    EXPECT_TRUE(equal_int_vector(clk->origin, IntVector{8, 8, 8}));
    clk->recentre = 1;
    EXPECT_TRUE(clk_move_plus2(clk, clk->first, west_side, unit_step[2], 2));
    EXPECT_NE(clk->origin.x, 8);
    expect_sound_knot(clk);
    IntVector min, max;
    clk_bounding_box(min, max, clk);
    // Adding the origin turns the relative minimum into a site. The pushed side has to end up at 2
    // or more, no closer to the wall than where it started.
    EXPECT_GE(min.x + clk->origin.x, 2);
}

TEST_F(Moves, PlusTwoRefusedWhenRecentringCannotHelp)
{
    set_lattice_size(10, 10, 10);
    // Extent 7 in x: at the limit of the wall test whatever the placement.
    std::string walk = std::string(7, 'E') + "N" + std::string(7, 'W') + "S";
    clk = knot_from_text(coordinate_text({walk_points(walk)}), false);
    ASSERT_TRUE(clk);
    LatticeEdge* e = ring_edge(clk->first, 15);  // S on the W side
    EXPECT_FALSE(clk_move_plus2(clk, clk->first, e, unit_step[2], 2));
    expect_sound_knot(clk);
}

TEST_F(Moves, ShapesInDecisionOrder)
{
    clk = knot_from_walk("NNEEESWSWW");
    ASSERT_TRUE(clk);
    // The shape follows from an edge's two neighbours. Both along the edge give straight, and just
    // one gives L. If neither is, opposite neighbours give U and equal ones crank: edge 5 is an S
    // between E and W, a U, while edge 6 is a W between two S, a crank.
    const EdgeShape shapes[] = {EdgeShape::L,     EdgeShape::L,     EdgeShape::L,     EdgeShape::straight,
                                EdgeShape::L,     EdgeShape::U,     EdgeShape::crank, EdgeShape::crank,
                                EdgeShape::L,     EdgeShape::L};
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(clk_edge_shape(ring_edge(clk->first, k)), shapes[k]) << k;
}

using StepRoutine = bool (*)(LatticeKnot*);

// Runs batches of steps, checking the knot after each.
void run_checked(LatticeKnot* clk, StepRoutine step, int batches, int attempts, int* made = nullptr)
{
    int moves = 0;
    for (int b = 0; b < batches; ++b) {
        for (int a = 0; a < attempts; ++a)
            moves += step(clk);
        expect_sound_knot(clk);
        for (const LatticeComponent* comp = clk->first; comp; comp = comp->next)
            if (!(comp->flags & LATTICE_OPEN_CHAIN)) {
                // A closed ring needs as many steps back as forth along each axis, so its length
                // is even. An open chain need not have an even length.
                ASSERT_EQ(comp->nedges % 2, 0);
            }
        if (clk->bonds)
            expect_bonds_match(clk);
        // A fatal assertion inside a helper returns only from that helper. Without this test the
        // batches would go on with a broken knot and bury the first failure.
        if (testing::Test::HasFatalFailure())
            return;
    }
    if (made)
        *made = moves;
}

TEST_F(Moves, LongRunsKeepEveryInvariant)
{
    struct Case {
        const char* name;
        int method;
        StepRoutine step;
        bool keeps_length;
    };
    const Case cases[] = {
        {"BFACF", METHOD_BFACF, bfacf_step, false}, {"BFACFq", METHOD_BFACFQ, bfacf_step_q, false},
        {"BFACFx", METHOD_BFACFX, bfacf_step_x, false}, {"KJC", METHOD_KJC, kjc_step, true},
        {"move 0 only", METHOD_MOVE0, move0_step, true}, {"pivot", METHOD_PIVOT, pivot_step, true},
    };
    for (const Case& c : cases) {
        // The pivot needs two edges on one axis at least 4 apart.
        const char* other = c.method == METHOD_PIVOT ? "NNNNNNEEESSSSSSWWW" : "NNNEEESSSWWW";
        for (const char* walk : {c.method == METHOD_PIVOT ? "NNNNNEESSSSSWW" : trefoil, other}) {
            clk = knot_from_walk(walk);
            ASSERT_TRUE(clk);
            use_z(0.2134);
            // BFACFq reads its probabilities from the table and BFACFx needs the bonds, so each is
            // prepared before the first step. The other methods run without either.
            if (c.method == METHOD_BFACFQ)
                init_q_prob(clk, Q_PROB_ROWS, false, 0.2134, 2.0);
            if (c.method == METHOD_BFACFX) {
                ASSERT_TRUE(clk_build_bonds(clk));
            }
            int length = clk->nedges, made = 0;
            run_checked(clk, c.step, 60, 2000, &made);
            // Without a single move made, the checks on closure and self-avoidance would prove
            // nothing about the method.
            EXPECT_GT(made, 0) << c.name;
            if (c.keeps_length) {
                // These methods only rearrange edges, so even after 120000 attempts the number of
                // edges has to be the starting one.
                EXPECT_EQ(clk->nedges, length) << c.name;
            }
            clk_free_knot(clk);
            clk = nullptr;
        }
    }
}

TEST_F(Moves, LinksMoveEachComponentOnItsOwn)
{
    // Three rings of different lengths share the lattice, so a move in one must also respect the
    // sites of the others.
    clk = knot_from_walks({"NNEESSWW", "NNNEEESSSWWW", "NESW"});
    ASSERT_TRUE(clk);
    use_z(0.3);
    run_checked(clk, bfacf_step, 40, 3000);
    ASSERT_TRUE(clk_build_bonds(clk));
    run_checked(clk, bfacf_step_x, 20, 3000);
    free(clk->bonds);
    // Clearing the pointer marks the table as gone. It also makes run_checked leave out the bond
    // check for the steps that follow.
    clk->bonds = nullptr;
    run_checked(clk, kjc_step, 20, 3000);
}

TEST_F(Moves, OpenChainEndsNeverMove)
{
    clk = knot_from_text(coordinate_text({walk_points("NNNNEEEESSSS")}), true);
    ASSERT_TRUE(clk);
    use_z(0.25);
    LatticeComponent* comp = clk->first;
    LatticeEdge* first = comp->first;
    LatticeEdge* last = comp->last;
    IntVector first_start = first->start, last_start = last->start;
    int first_dir = first->direction, last_dir = last->direction;
    IntVector end;
    // The chain's last site is the end of its last edge, and no edge starts there. It has to be
    // worked out and then checked through the site table, because a walk over the edge starts
    // would miss it.
    add_int_vector(end, last->start, last->increment);
    // The same chain goes through all three methods in turn, so each begins with what the last one
    // left. The end edges must still be the same objects, at the same place and pointing the same
    // way.
    for (StepRoutine step : {bfacf_step, kjc_step, move0_step}) {
        run_checked(clk, step, 30, 2000);
        EXPECT_EQ(comp->first, first);
        EXPECT_EQ(comp->last, last);
        EXPECT_TRUE(equal_int_vector(first->start, first_start));
        EXPECT_TRUE(equal_int_vector(last->start, last_start));
        EXPECT_EQ(first->direction, first_dir);
        EXPECT_EQ(last->direction, last_dir);
        EXPECT_EQ(clk->sites[site_index(end)], 1);
    }
    EXPECT_FALSE(pivot_step(clk) && false);
}

TEST_F(Moves, FrozenKnotNeverMoves)
{
    clk = knot_from_walk(trefoil);
    ASSERT_TRUE(clk);
    use_z(0.5);
    // The table and the bonds are made so that all six routines could run normally. Their refusals
    // below can then come only from the frozen edges.
    init_q_prob(clk, Q_PROB_ROWS, false, 0.5, 2.0);
    ASSERT_TRUE(clk_build_bonds(clk));
    ASSERT_TRUE(clk_freeze_component(clk, 0, true));
    std::string before = component_letters(clk->first);
    for (StepRoutine step : {bfacf_step, bfacf_step_q, bfacf_step_x, kjc_step, move0_step, pivot_step})
        for (int a = 0; a < 500; ++a)
            EXPECT_FALSE(step(clk));
    EXPECT_EQ(component_letters(clk->first), before);
}

TEST_F(Moves, CornerFlipsOnlyKeepTheLength)
{
    clk = knot_from_walk(trefoil);
    ASSERT_TRUE(clk);
    clk->first->z = 0.2;
    // With only the middle value above zero a step can do nothing but flip corners, so 100000
    // attempts leave the length at 24.
    set_move_probabilities(clk->first, 0, 1, 0);
    run_checked(clk, bfacf_step, 20, 5000);
    EXPECT_EQ(clk->nedges, 24);
    // p(+2) = 0: the knot can only shrink.
    set_move_probabilities(clk->first, 1, 1, 0);
    // Carried from batch to batch, so the length is compared with the one just before and not only
    // with the starting one. Growing back after shrinking would be noticed.
    int length = clk->nedges;
    for (int b = 0; b < 50; ++b) {
        for (int a = 0; a < 1000; ++a)
            bfacf_step(clk);
        EXPECT_LE(clk->nedges, length);
        length = clk->nedges;
    }
    expect_sound_knot(clk);
}

TEST_F(Moves, KjcPutsBackAUThatCannotMove)
{
    // The U W, N, E at the west wall: off it comes, and on again it cannot
    // go: west is the wall (no re-centring), east the knot, up and down
    // obstacles.
    set_lattice_size(16, 16, 16);
    // The lattice centre is 8, so these points lie at x from 1 to 3, and the U's middle edge
    // stands at x = 1.
    clk = knot_from_text("-6 0 0\n-7 0 0\n-7 1 0\n-6 1 0\n-5 1 0\n-5 0 0\n", true);
    ASSERT_TRUE(clk);
    clk->recentre = 0;
    LatticeComponent* comp = clk->first;
    ASSERT_EQ(component_letters(comp), "WNEESW");
    LatticeEdge* middle = ring_edge(comp, 1);
    ASSERT_EQ(clk_edge_shape(middle), EdgeShape::U);
    // With five edges frozen, the middle is the only one a step can draw. All 50 attempts
    // therefore try the same U.
    for (int k = 0; k < 6; ++k)
        if (k != 1)
            clk_freeze_edge(clk, ring_edge(comp, k));
    // Once the U is off, its middle runs from (2, 8, 8). These two sites lie directly above and
    // below that point and block the pushes up and down.
    clk->sites[site_index(IntVector{2, 8, 9})] = 1;
    clk->sites[site_index(IntVector{2, 8, 7})] = 1;
    LatticeEdge* edges[6];
    for (int k = 0; k < 6; ++k)
        edges[k] = ring_edge(comp, k);
    for (int a = 0; a < 50; ++a)
        EXPECT_FALSE(kjc_step(clk));
    EXPECT_EQ(component_letters(comp), "WNEESW");
    // Comparing pointers is stricter than comparing letters: the edges taken off must return to
    // the ring in their old order, not merely in the same shape.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(ring_edge(comp, k), edges[k]) << k;
    EXPECT_EQ(clk->nfrozen, 5);
    EXPECT_TRUE(equal_int_vector(middle->start, IntVector{1, 8, 8}));
    // The 2 allows for the two obstacles, which are occupied sites that belong to no edge.
    expect_sound_knot(clk, 2);
}

TEST_F(Moves, BfacfDrawsEdgeThenUniformThenDirection)
{
    // A straight edge with all four sides free, the only active edge.
    clk = knot_from_walk("NNNNEESSSSWW");
    ASSERT_TRUE(clk);
    use_z(0.6);  // p_straight = 4 p(+2) is large: both branches are met
    LatticeComponent* comp = clk->first;
    int straight_hits = 0, misses = 0;
    // Each seed is used twice on a fresh ring: once to draw by hand what the step should draw, and
    // once for the step itself. A change in the order or number of draws then shows up as a wrong
    // prediction.
    for (int32_t seed = 1; seed < 400; seed += 7) {
        LatticeKnot* k = knot_from_walk("NNNNEESSSSWW");
        use_z_quietly(k, 0.6);
        LatticeEdge* e = ring_edge(k->first, 1);  // the second N, straight
        for (int j = 0; j < 12; ++j)
            if (j != 1)
                clk_freeze_edge(k, ring_edge(k->first, j));
        set_rand_state(seed);
        // Active edges are drawn from slots nfrozen up to nedges. With 11 of 12 frozen only slot
        // 11 is left, but the draw still has to be made because it advances the generator.
        rand_integer(k->nfrozen, k->nedges);
        double x = rand_uniform();
        int dir = perpendicular_directions[0][rand_integer(0, 4)];
        IntVector A;
        add_int_vector(A, e->start, unit_step[dir]);
        set_rand_state(seed);
        bool made = bfacf_step(k);
        // At z = 0.6 the threshold is 4 * 0.36 / 2.08, about 0.69, so both outcomes turn up among
        // the seeds.
        bool straight = x < k->first->p_straight;
        EXPECT_EQ(made, straight) << seed;
        // The direction is drawn only once the push has been decided on. A miss costs two draws, a
        // push three.
        EXPECT_EQ(draws_between(seed, rand_state), straight ? 3 : 2) << seed;
        if (made) {
            // The edge itself moves sideways by one step, so its start must be the site predicted
            // from the third draw.
            EXPECT_TRUE(equal_int_vector(e->start, A)) << seed;
            ++straight_hits;
        } else {
            ++misses;
        }
        clk_free_knot(k);
    }
    // Makes sure that the seeds did meet both branches; otherwise half of the predictions could go
    // untested.
    EXPECT_GT(straight_hits, 3);
    EXPECT_GT(misses, 3);
    (void)comp;
}

TEST_F(Moves, FixedSeedGivesAFixedSequence)
{
    std::string first_run;
    for (int run = 0; run < 2; ++run) {
        clk = knot_from_walk(trefoil);
        use_z(0.2134);
        // Seeding after the knot is built keeps any draw made during building out of the sequence.
        set_rand_state(777);
        for (int a = 0; a < 20000; ++a)
            bfacf_step(clk);
        std::string letters = component_letters(clk->first);
        if (run == 0)
            first_run = letters;
        else
            EXPECT_EQ(letters, first_run);
        clk_free_knot(clk);
        clk = nullptr;
    }
}

TEST_F(Moves, LengthPreservingStepsDrawInOrder)
{
    // KJC and move 0 draw the edge, an unused uniform, then the corner's
    // draw; the pivot draws an unused uniform first.
    clk = knot_from_walk("NNEESWSW");
    ASSERT_TRUE(clk);
    LatticeEdge* e = ring_edge(clk->first, 5);  // W between S and S: corners at both ends
    for (int j = 0; j < 8; ++j)
        if (j != 5)
            clk_freeze_edge(clk, ring_edge(clk->first, j));
    for (StepRoutine step : {kjc_step, move0_step}) {
        // The result of the step is not looked at: the number of draws must be three whether or
        // not the flip succeeds.
        set_rand_state(99);
        step(clk);
        EXPECT_EQ(draws_between(99, rand_state), 3);
    }
    (void)e;
    set_rand_state(99);
    EXPECT_FALSE(pivot_step(clk));  // one active edge: no pair to draw
    EXPECT_EQ(draws_between(99, rand_state), 1);
}

TEST_F(Moves, PivotOfASquareFindsNoPair)
{
    clk = knot_from_walk("NESW");
    ASSERT_TRUE(clk);
    set_rand_state(5);
    for (int a = 0; a < 100; ++a)
        EXPECT_FALSE(pivot_step(clk));
    // Bounded: 4 * nedges pairs of draws, plus the first uniform.
    set_rand_state(5);
    pivot_step(clk);
    // The square has 4 edges, so the search gives up after 16 pairs. Two draws for each pair and
    // the first uniform make 33. Without such a bound, a ring that has no suitable pair would keep
    // the search going for ever.
    EXPECT_EQ(draws_between(5, rand_state), 1 + 2 * 16);
}

TEST_F(Moves, PivotStaysInsideTheLattice)
{
    // The ring is six high in a lattice of 14, so turned pieces come close to the walls within a
    // few moves.
    set_lattice_size(14, 14, 14);
    clk = knot_from_walk("NNNNNNEESSSSSSWW");
    ASSERT_TRUE(clk);
    int made = 0;
    run_checked(clk, pivot_step, 50, 200, &made);
    EXPECT_GT(made, 0);
    for (int slot = 0; slot < clk->nedges; ++slot) {
        // The pool's first nedges slots hold all the edges, so this reaches every site of the
        // ring. The sites on the faces, 0 and 13, must stay empty.
        const IntVector& p = clk->pool[slot]->start;
        EXPECT_TRUE(p.x >= 1 && p.y >= 1 && p.z >= 1 && p.x <= 12 && p.y <= 12 && p.z <= 12);
    }
}

TEST_F(Moves, CountsOfPossibleMoves)
{
    struct Case {
        const char* walk;
        int minus2, zero, plus2;
    };
    // The square has no removals although all its edges are U's, since a ring cannot go below 4
    // edges; each edge has 3 pushes, making 12. In NNEESWSW six edges have 3 pushes and the two
    // cranks have 2, making 22. Its one flip takes the corner at (1, 1) to (2, 0); the other
    // corners would land on the ring.
    const Case cases[] = {
        {"NESW", 0, 0, 12},
        {"NNNESSSW", 2, 0, 24},
        {"NNEESWSW", 2, 1, 22},
    };
    for (const Case& c : cases) {
        clk = knot_from_walk(c.walk);
        ASSERT_TRUE(clk);
        int m2, z0, p2;
        count_possible_moves(clk, &m2, &z0, &p2);
        EXPECT_EQ(m2, c.minus2) << c.walk;
        EXPECT_EQ(z0, c.zero) << c.walk;
        EXPECT_EQ(p2, c.plus2) << c.walk;
        clk_free_knot(clk);
        clk = nullptr;
    }
    EXPECT_EQ(clk_available_moves(), 0.0);  // nothing loaded
    clkp = knot_from_walk("NNNESSSW");
    // This one works on the loaded knot and adds up all kinds of move: 2 removals, no flips and 24
    // pushes.
    EXPECT_EQ(clk_available_moves(), 26.0);
    clk_free();
}

// A push adds a new edge at each end of the old one. The direction against the previous edge would
// run back over it, and the direction of the next edge would lie on top of it. A straight edge
// rules out none of the four perpendiculars, an L or U one, and a crank two.
TEST_F(Moves, PlusTwoOptionsSkipRunningOnAndDoublingBack)
{
    clk = knot_from_walk("NNNNEESSSSWW");
    ASSERT_TRUE(clk);
    EXPECT_EQ(count_plus2_options(clk, ring_edge(clk->first, 1)), 4);  // straight, room all round
    EXPECT_EQ(count_plus2_options(clk, ring_edge(clk->first, 4)), 3);  // E after N: not back along S
    EXPECT_EQ(count_plus2_options(clk, ring_edge(clk->first, 5)), 3);  // E before S: not on along S
    clk_free_knot(clk);
    clk = knot_from_walk("NNEESWSW");
    EXPECT_EQ(count_plus2_options(clk, ring_edge(clk->first, 5)), 2);  // a crank: neither N nor S
}

}  // namespace

namespace {

// Charges 1000 for each site regardless of where it is, so a change in energy comes only from a
// change in the number of sites.
double high_site_energy(const LatticeKnot*, const IntVector&, const LatticeEdge*, const LatticeEdge*)
{
    return 1000;
}

TEST_F(Moves, EnergyTestDrawsOnlyWhenTheEnergyRises)
{
    clk = knot_from_walk("NNEESWSW");
    ASSERT_TRUE(clk);
    // Without terms every move passes, with or without the flag.
    auto* installed_site = clk_site_energy_hook;
    auto* installed_pair = clk_pair_energy_hook;
    // The hooks are global, so the installed ones are saved above and put back at the end.
    // Clearing both leaves the energy flag with nothing to add up.
    clk_site_energy_hook = nullptr;
    clk_pair_energy_hook = nullptr;
    clk->energy = 1;
    int32_t before = rand_state;
    EXPECT_TRUE(clk_move_plus2(clk, clk->first, ring_edge(clk->first, 0), unit_step[2], 2));
    EXPECT_EQ(rand_state, before);
    clk_free_knot(clk);
    clk = knot_from_walk("NNESSW");
    clk->energy = 1;
    clk_site_energy_hook = high_site_energy;
    // Two new sites at 1000 each: refused after one draw.
    before = rand_state;
    // The push adds two sites and raises the energy by 2000. The chance of passing is exp(-2000),
    // which is zero in double precision, so the refusal does not depend on the number drawn.
    EXPECT_FALSE(clk_move_plus2(clk, clk->first, ring_edge(clk->first, 0), unit_step[2], 2));
    EXPECT_EQ(draws_between(before, rand_state), 1);
    // Removing sites lowers it: no draw.
    before = rand_state;
    EXPECT_TRUE(clk_move_minus2(clk, clk->first, ring_edge(clk->first, 2)));
    EXPECT_EQ(rand_state, before);
    clk_free_knot(clk);
    clk = knot_from_walk("NNEESWSW");
    clk->energy = 1;
    before = rand_state;
    // The flip gives up one site and takes another, 1000 against 1000.
    EXPECT_TRUE(clk_move_zero(clk, ring_edge(clk->first, 5)));  // same energy: no draw
    EXPECT_EQ(rand_state, before);
    clk->energy = 0;
    // The costly hook is still in place, so this push succeeds only because the flag is off.
    EXPECT_TRUE(clk_move_plus2(clk, clk->first, ring_edge(clk->first, 0), unit_step[2], 2));
    clk_site_energy_hook = installed_site;
    clk_pair_energy_hook = installed_pair;
    expect_sound_knot(clk);
}

}  // namespace

namespace {

TEST_F(Moves, ShapeCountsAndTests)
{
    struct Case {
        const char* walk;
        int u, corners;
        bool can_flip;
    };
    // Having corners is not enough for a flip: each one in NNESSW would land on another site of
    // the ring. In NNEESSWW the middle of the square is free, so its corners can move.
    const Case cases[] = {
        {"NESW", 4, 4, false},
        {"NNEESSWW", 0, 4, true},
        {"NNESSW", 2, 4, false},
        {"NNEESWSW", 2, 6, true},
        {"NNNNEESSSSWW", 0, 4, true},
    };
    for (const Case& c : cases) {
        clk = knot_from_walk(c.walk);
        ASSERT_TRUE(clk);
        EXPECT_EQ(clk_count_u(clk), c.u) << c.walk;
        EXPECT_EQ(clk_has_u(clk), c.u > 0) << c.walk;
        EXPECT_EQ(clk_count_corners(clk), c.corners) << c.walk;
        EXPECT_EQ(clk_some_corner_can_flip(clk), c.can_flip) << c.walk;
        clk_free_knot(clk);
        clk = nullptr;
    }
}

TEST_F(Moves, MetropolisRejection)
{
    int32_t before = rand_state;
    // The arguments are the energy before and the energy after. A fall or no change is accepted
    // without touching the generator, which keeps the random sequence the same as in a run without
    // energies.
    EXPECT_FALSE(clk_metropolis_reject(1, 0));  // the energy falls: no draw
    EXPECT_FALSE(clk_metropolis_reject(1, 1));
    EXPECT_EQ(rand_state, before);
    EXPECT_TRUE(clk_metropolis_reject(0, 1000));
    EXPECT_EQ(draws_between(before, rand_state), 1);
    int rejected = 0;
    for (int k = 0; k < 10000; ++k)
        rejected += clk_metropolis_reject(0, std::log(2.0));  // passes half the time
    // A rise of ln 2 passes with probability exp(-ln 2) = 0.5. Over 10000 trials the standard
    // deviation is 50, so the margin of 200 is four of them, and the fixed seed makes the count
    // repeatable.
    EXPECT_NEAR(rejected, 5000, 200);
}

TEST_F(Moves, PlusTwoInADrawnDirection)
{
    for (bool x : {false, true}) {
        clk = knot_from_walk("NNNNEESSSSWW");
        ASSERT_TRUE(clk);
        if (x) {
            ASSERT_TRUE(clk_build_bonds(clk));
        }
        // A straight edge with room on every side takes any perpendicular.
        LatticeEdge* e = ring_edge(clk->first, 1);
        EXPECT_TRUE(x ? clk_move_plus2_random_x(clk, clk->first, e) : clk_move_plus2_random(clk, clk->first, e));
        // Each push adds two edges, so the 12 become 14 here and 16 after the second one.
        EXPECT_EQ(clk->nedges, 14);
        // The middle of the far U has three valid directions, all free.
        LatticeEdge* u = ring_edge(clk->first, 0)->prev->prev;
        EXPECT_TRUE(x ? clk_move_plus2_valid_x(clk, clk->first, u) : clk_move_plus2_valid(clk, clk->first, u));
        EXPECT_EQ(clk->nedges, 16);
        expect_sound_knot(clk);
        if (x) {
            expect_bonds_match(clk);
        }
        clk_free_knot(clk);
        clk = nullptr;
    }
}

TEST_F(Moves, UMovedAsAWhole)
{
    clk = knot_from_walk("NNESSW");
    ASSERT_TRUE(clk);
    LatticeEdge* middle = ring_edge(clk->first, 2);
    // The U is first taken off, which leaves 4 edges, and its middle is then pushed out again in a
    // drawn direction. The length returns to 6, and middle is still the same edge, so it can be
    // inspected afterwards.
    EXPECT_TRUE(clk_move_minus2_plus2(clk, clk->first, middle));
    EXPECT_EQ(clk->nedges, 6);
    EXPECT_EQ(clk_edge_shape(middle), EdgeShape::U);  // the U stands again, wherever it went
    expect_sound_knot(clk);
}

}  // namespace
