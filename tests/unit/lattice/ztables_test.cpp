// The z table's lookup, pattern and published entries; the screened-Coulomb
// energy of small polygons; the moves' local energy terms against the
// change of the whole knot's energy; and what the energy test samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lattice/clk_moves.h"
#include "lattice/ztables.h"
#include "lattice_fixture.h"
#include "runtime/random.h"

namespace {

// Finds the column whose name matches exactly, or gives -1. The order check in
// LayoutAndKnownEntries leans on that -1: a missing name can never come out greater than the
// column before it.
int column_of(const char* type)
{
    for (int t = 0; t < Z_TABLE_TYPES; ++t)
        if (strcmp(z_table_types[t], type) == 0)
            return t;
    return -1;
}

// Gives -1 for a length the table doesn't list. The result is used directly as an index, so ask
// only for listed lengths such as 100.
int row_of(int length)
{
    for (int r = 0; r < Z_TABLE_LENGTHS; ++r)
        if (z_table_lengths[r] == length)
            return r;
    return -1;
}

TEST(ZTable, Lookup)
{
    struct Case {
        int length;
        const char* name;
        bool found;
        double z;  // when found; otherwise z must keep its value
    };
    const Case cases[] = {
        {100, "3_1", true, 0.20799753418},
        {100, "3_1s", true, 0.20799753418},  // one trailing s is dropped
        {100, "3_1ss", false, 0},             // "3_1s" is no type
        {56, "9_5", false, 0},                // listed, but not known at 56
        {100, "9_5", true, z_table[row_of(100)][column_of("9_5")]},
        {57, "3_1", false, 0},
        {56, "3_10", false, 0},
        {100, "8c_5s", true, 0.182283789063},
        {100, "8C_5", false, 0},  // names are case-sensitive
        {100, "8_21ss", false, 0},  // six characters
        {100, "", false, 0},
    };
    for (const Case& c : cases) {
        // No table entry is negative, so -7 still being there shows that a failed lookup left z
        // alone.
        double z = -7;
        EXPECT_EQ(z_value_lookup(c.length, c.name, &z), c.found) << c.length << " " << c.name;
        EXPECT_EQ(z, c.found ? c.z : -7) << c.length << " " << c.name;
    }
    // One variable serves all the lengths, so the check after the loop covers every refused lookup
    // of 0_1 at once.
    double z = -7;
    for (int length : z_table_lengths)
        EXPECT_FALSE(z_value_lookup(length, "0_1", &z)) << length;
    EXPECT_EQ(z, -7);
}

// The comparison is exact, without a tolerance: the lookup has to hand back the stored number
// itself, not a rounded or interpolated one.
TEST(ZTable, PublishedEntries)
{
    struct Case {
        int length;
        const char* type;
        double z;
    };
    const Case cases[] = {
        {56, "3_1", 0.196565332031},   {56, "4_1", 0.183241210937},   {56, "5_1", 0.173507421875},
        {56, "5_2", 0.167922460937},   {56, "6_1", 0.147976171875},   {100, "3_1", 0.20799753418},
        {100, "4_1", 0.204489135742},  {100, "9_1", 0.181724414062},  {100, "9_49", 0.184275976562},
        {100, "8c_5", 0.182283789063}, {300, "3_1", 0.21258205671},   {300, "4_1", 0.212185642961},
        {300, "5_1", 0.211782493672},
    };
    for (const Case& c : cases) {
        double z = 0;
        ASSERT_TRUE(z_value_lookup(c.length, c.type, &z)) << c.length << " " << c.type;
        EXPECT_EQ(z, c.z) << c.length << " " << c.type;
    }
}

TEST(ZTable, LayoutAndKnownEntries)
{
    ASSERT_EQ(z_table_lengths[0], 56);
    ASSERT_EQ(z_table_lengths[14], 124);
    ASSERT_EQ(z_table_lengths[31], 300);
    for (int r = 1; r < Z_TABLE_LENGTHS; ++r)
        EXPECT_LT(z_table_lengths[r - 1], z_table_lengths[r]);
    const char* order[] = {"0_1", "3_1", "4_1", "5_1", "5_2", "6_1", "6_3", "7_1", "7_7", "8_1", "8_21", "9_1",
                           "9_17", "9_49", "6c_1", "6c_2", "7c_1", "8c_1", "8c_5"};
    int last = -1;
    for (const char* type : order) {
        int column = column_of(type);
        EXPECT_GT(column, last) << type;
        last = column;
    }
    // The pattern of known entries below is written in column numbers, and these checks tie them
    // to names: 8_21 at 35 ends the first known block, 9_49 at 84 is the last column before the
    // second one, and 8c_5 at 92 is the last type.
    EXPECT_EQ(column_of("8_21"), 35);
    EXPECT_EQ(column_of("9_49"), 84);
    EXPECT_EQ(column_of("8c_5"), 92);
    for (int t = 0; t < Z_TABLE_TYPES; ++t)
        EXPECT_LE(strlen(z_table_types[t]), 5u);
    for (int r = 0; r < Z_TABLE_LENGTHS; ++r) {
        int length = z_table_lengths[r];
        int known = 0;
        for (int t = 0; t < Z_TABLE_TYPES; ++t) {
            // Column 0, the 0_1, is never known. Lengths 100 and 150 know all the other 92 types,
            // 300 only columns 1 to 3, and the rest columns 1 to 35 and 85 to 92, which is 35 + 8
            // = 43. The counts checked after the loop are these sums.
            bool expected = t != 0 && (length == 100 || length == 150 || (length == 300 ? t <= 3 : t <= 35 || t >= 85));
            double v = z_table[r][t];
            // Counts real values, which lie below 1. The total only comes out right if Z_UNKNOWN
            // is above 1, which the growth check further down also relies on to skip gaps.
            known += v <= 1;
            if (expected) {
                EXPECT_GT(v, 0.05) << length << " " << z_table_types[t];
                EXPECT_LT(v, 0.2134) << length << " " << z_table_types[t];
            } else {
                EXPECT_EQ(v, Z_UNKNOWN) << length << " " << z_table_types[t];
            }
        }
        EXPECT_EQ(known, length == 300 ? 3 : length == 100 || length == 150 ? 92 : 43) << length;
        // Each row has one more slot after the last type, and it must hold 0.
        EXPECT_EQ(z_table[r][Z_TABLE_TYPES], 0) << length;
    }
    // Within a type z grows with the length.
    for (int t = 1; t < Z_TABLE_TYPES; ++t) {
        // Unknown entries are skipped without resetting previous, so a type known only at 100 and
        // 150, such as 9_5, is still compared across the gap. Starting from 0 also makes the first
        // known value prove itself positive.
        double previous = 0;
        for (int r = 0; r < Z_TABLE_LENGTHS; ++r) {
            double v = z_table[r][t];
            if (v > 1)
                continue;
            EXPECT_GT(v, previous) << z_table_types[t] << " at " << z_table_lengths[r];
            previous = v;
        }
    }
}

TEST(ZTable, KnownLengthsOfAType)
{
    struct Case {
        const char* name;
        std::string lengths;
    };
    const Case cases[] = {
        {"3_1", "56 60 65 70 75 80 85 90 95 100 105 110 115 120 124 125 130 135 140 145 150 155 160 165 170 175 "
                "180 185 190 195 200 300 "},
        {"6_2", "56 60 65 70 75 80 85 90 95 100 105 110 115 120 124 125 130 135 140 145 150 155 160 165 170 175 "
                "180 185 190 195 200 "},
        {"9_5s", "100 150 "},
        {"0_1", ""},
        {"10_1", ""},
    };
    for (const Case& c : cases) {
        // The text comes from the heap and the caller frees it. Each length is followed by a
        // space, the last one included, and a type with no known length, or no such type, gives an
        // empty string and not null.
        char* text = z_lengths_for_knot(c.name);
        ASSERT_TRUE(text);
        EXPECT_EQ(text, c.lengths) << c.name;
        free(text);
    }
}

// ---- energy ----

class Coulomb : public LatticeTest {
protected:
    // Keeps the three parameters for TearDown, then installs the Coulomb functions as the moves'
    // hooks for the energy of one site and of a pair.
    void SetUp() override
    {
        LatticeTest::SetUp();
        saved[0] = coulomb_A;
        saved[1] = coulomb_kappa;
        saved[2] = coulomb_nu;
        clk_site_energy_hook = coulomb_site_energy;
        clk_pair_energy_hook = coulomb_u_pair_energy;
    }
    // Puts the parameters back through their setters before the base class cleans up.
    // PolygonsAndReport expects the default values, so a change left behind by another test would
    // break it.
    void TearDown() override
    {
        set_coulomb_A(saved[0]);
        set_coulomb_kappa(saved[1]);
        set_coulomb_nu(saved[2]);
        LatticeTest::TearDown();
    }
    // A, kappa and nu, in that order, as they were before the test.
    double saved[3] = {};
};

TEST_F(Coulomb, PolygonsAndReport)
{
    char text[200];
    coulomb_parameters_text(text, sizeof text);
    EXPECT_STREQ(text, "A = 0.010000, kappa = 0.320000, nu = -0.260000");
    struct Case {
        const char* walk;
        const char* report;
    };
    // In the square only the two diagonal pairs count, which gives 0.005273. The second walk is a
    // 1 by 3 rectangle whose two middle rungs are neighbours without a bond: each adds nu,
    // together -0.52, and the repulsion of 0.049936 brings the sum to -0.470064.
    const Case cases[] = {
        {"NESW", "A = 0.010000, kappa = 0.320000, nu = -0.260000, E = 0.005273\n"},
        {"NNNESSSW", "A = 0.010000, kappa = 0.320000, nu = -0.260000, E = -0.470064\n"},
    };
    for (const Case& c : cases) {
        clk = knot_from_walk(c.walk);
        ASSERT_TRUE(clk);
        coulomb_energy_report(clk, text, sizeof text);
        EXPECT_STREQ(text, c.report) << c.walk;
        std::vector<IntVector> points = walk_points(c.walk);
        EXPECT_NEAR(clk_coulomb_energy(clk), screened_coulomb_energy(points.data(), (int)points.size()), 1e-12);
        clk_free_knot(clk);
        clk = nullptr;
    }
    // The square's two diagonals.
    std::vector<IntVector> square = walk_points("NESW");
    // The two diagonals give equal shares, 0.01 * e^(-0.64) / 2 each, where 0.64 is kappa times 2,
    // the number of lattice steps between opposite corners.
    EXPECT_NEAR(screened_coulomb_energy(square.data(), 4), 0.01 * std::exp(-0.64), 1e-15);
    EXPECT_EQ(screened_coulomb_energy(square.data(), 1), 0);
    // With no knot the report must clear the buffer, so old text is put there first to show that
    // it goes.
    strcpy(text, "left over");
    coulomb_energy_report(nullptr, text, sizeof text);
    EXPECT_STREQ(text, "");
}

// Each move's local terms, asked as the moves ask them, against the change
// of the whole knot's energy when the move is made.
TEST_F(Coulomb, LocalTermsAreTheExactChange)
{
    set_coulomb_A(0.7);
    set_coulomb_kappa(0.45);
    set_coulomb_nu(-0.3);
    set_lattice_size(64, 64, 64);
    clk = knot_from_walks({"EDDWWUSUEEENDNWWSSSUUNND", "NNEESSWW"});
    ASSERT_TRUE(clk);
    use_z_quietly(clk, 0.23);
    set_rand_state(77);
    int checked[3] = {0, 0, 0};
    for (int round = 0; round < 3000; ++round) {
        // Twenty steps between checks let the shape change, so that the moves are tried on many
        // different surroundings.
        for (int a = 0; a < 20; ++a)
            bfacf_step(clk);
        // rand_integer leaves out its upper bound, so the index stays below nedges; the edges in
        // use fill the front of the pool.
        LatticeEdge* e = clk->pool[rand_integer(0, clk->nedges)];
        LatticeComponent* comp = e->component;
        double before = clk_coulomb_energy(clk);
        double predicted = 0;
        bool made = false;
        int kind = rand_integer(0, 3);
        if (kind == 0) {
            int d = perpendicular_directions[e->direction][rand_integer(0, 4)];
            IntVector step = unit_step[d];
            IntVector A, B;
            add_int_vector(A, e->start, step);
            add_int_vector(B, e->next->start, step);
            // The two new vertices A and B go between the ends of e, and the site terms leave
            // those ends out. The pair term has to make up what is then missing for the sum to be
            // exact: the two diagonals from A and B to the far ends, and the contact the ends of e
            // become once their bond is gone.
            predicted = coulomb_site_energy(clk, A, e, e->next) + coulomb_site_energy(clk, B, e, e->next) +
                        coulomb_u_pair_energy(A, B);
            made = clk_move_plus2(clk, comp, e, step, d);
        } else if (kind == 1) {
            LatticeEdge* n = e->next;
            IntVector C;
            // C is the corner opposite n->start. For e going east from (0,0,0) and n going north,
            // the vertex (1,0,0) would move to (0,1,0). Both places have the same two bonded
            // neighbours, so the change is the energy at the new place less that at the old one.
            add_int_vector(C, e->start, n->increment);
            predicted = coulomb_site_energy(clk, C, e, n->next) - coulomb_site_energy(clk, n->start, e, n->next);
            made = clk_move_zero(clk, e);
        } else if (clk_edge_shape(e) == EdgeShape::U) {
            LatticeEdge* p = e->prev;
            LatticeEdge* n = e->next;
            // The reverse of the first kind: the vertices e->start and n->start go, so the same
            // three terms count with a minus sign. They are worked out before the move, because it
            // takes these edges out of the knot.
            predicted = -(coulomb_site_energy(clk, e->start, p, n->next) +
                          coulomb_site_energy(clk, n->start, p, n->next) + coulomb_u_pair_energy(e->start, n->start));
            made = clk_move_minus2(clk, comp, e);
        }
        // A refused move, or an edge that isn't the middle of a U, predicts nothing, so the round
        // is dropped.
        if (!made)
            continue;
        ++checked[kind];
        EXPECT_NEAR(clk_coulomb_energy(clk) - before, predicted, 1e-9) << "kind " << kind << " round " << round;
    }
    // Without a floor for each kind, the test could pass with one kind of move hardly ever made.
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_GT(checked[kind], 100) << kind;
    expect_sound_knot(clk);
}

// With A = nu = 0 every term is 0: the run is the plain run, draw for draw,
// and its mean length the one of weight n z^n.
TEST_F(Coulomb, WithoutChargesTheLengthLawIsThePlainOne)
{
    set_coulomb_A(0);
    set_coulomb_nu(0);
    set_lattice_size(32, 32, 32);
    const double z = 0.2134;
    set_default_nedge_limits(0, 8);  // up to 10 edges
    double sum = 0, weighted = 0;
    // A closed lattice walk has an even number of edges, so the lengths are 4, 6, 8 and 10. The
    // mean is the sum of n times the weight over the sum of the weights.
    for (int i = 0; i < 4; ++i) {
        int n = 4 + 2 * i;
        double w = polygons_of_length[i] * n * std::pow(z, n);
        sum += w;
        weighted += n * w;
    }
    double exact = weighted / sum;
    EXPECT_NEAR(exact, 5.662, 0.0005);
    Sampled runs[2];
    for (int energy = 0; energy < 2; ++energy) {
        LatticeKnot* knot = knot_from_walk("NESW");
        ASSERT_TRUE(knot);
        use_z_quietly(knot, z);
        knot->energy = (uint8_t)energy;
        // Both runs start from the same seed, which is what lets them be compared draw for draw.
        set_rand_state(20261);
        runs[energy] = sample_mean_length(knot, bfacf_step, 200, 20000);
        expect_sound_knot(knot);
        clk_free_knot(knot);
    }
    // Exact equality is meant: if the energy test used up even one extra random number, the two
    // runs would drift apart.
    EXPECT_EQ(runs[1].mean, runs[0].mean);
    EXPECT_NEAR(runs[1].mean, exact, 4 * runs[1].error) << "error " << runs[1].error;
    // Caps the error itself, since a very noisy run would make the margin of four errors wide
    // enough to accept anything.
    EXPECT_LT(runs[1].error, 0.02);
}

// The rooted polygons of n edges from the origin, each weighed e^(-E).
double rooted_weight(std::vector<IntVector>& walk, int n)
{
    // This has to be a copy, as push_back may move the vector's storage and leave a reference
    // dangling.
    const IntVector at = walk.back();  // the walk grows below
    int left = n - (int)walk.size() + 1;  // steps still to take
    // Gives up when the origin is further away than the steps left. With no steps left, this lets
    // only walks that ended at the origin through to the next test.
    if (std::abs(at.x) + std::abs(at.y) + std::abs(at.z) > left)
        return 0;
    if (left == 0) {
        // The closing point repeats the first and would count as a second vertex in the same
        // place, so it is taken off for the energy and put back for the caller to pop.
        walk.pop_back();  // back at the origin
        double w = std::exp(-screened_coulomb_energy(walk.data(), (int)walk.size()));
        walk.push_back(IntVector{0, 0, 0});
        return w;
    }
    double total = 0;
    for (int d = 0; d < 6; ++d) {
        IntVector next;
        add_int_vector(next, at, unit_step[d]);
        bool origin = next.x == 0 && next.y == 0 && next.z == 0;
        bool taken = false;
        // For a step onto the origin the search starts at 1, so the walk's own first point doesn't
        // block it. The test below then allows that step only as the last one.
        for (size_t k = origin ? 1 : 0; k < walk.size() && !taken; ++k)
            taken = equal_int_vector(walk[k], next);
        if (taken || (origin && left != 1))
            continue;
        walk.push_back(next);
        total += rooted_weight(walk, n);
        walk.pop_back();
    }
    return total;
}

// With charges the lengths follow n z^n e^(-E) summed over the polygons of
// each length: a polygon of n edges has 2n rooted forms.
TEST_F(Coulomb, WithChargesTheLengthLawWeighsEachPolygon)
{
    set_coulomb_A(1.5);
    set_coulomb_kappa(0.32);
    set_coulomb_nu(-0.6);
    set_lattice_size(32, 32, 32);
    const double z = 0.3;
    set_default_nedge_limits(0, 6);  // up to 8 edges
    double sum = 0, weighted = 0, plain_sum = 0, plain_weighted = 0;
    for (int n = 4; n <= 8; n += 2) {
        std::vector<IntVector> walk{IntVector{0, 0, 0}};
        // The rooted sum counts each polygon 2n times while the law weighs it n times, hence the
        // half: for n = 4 without charges, 24 / 2 = 12 = 3 squares times 4.
        double w = std::pow(z, n) * rooted_weight(walk, n) / 2;
        sum += w;
        weighted += n * w;
        double plain = polygons_of_length[(n - 4) / 2] * n * std::pow(z, n);
        plain_sum += plain;
        plain_weighted += n * plain;
    }
    double exact = weighted / sum;
    // The charges move the law well away from the plain one.
    EXPECT_GT(std::fabs(exact - plain_weighted / plain_sum), 0.2);
    LatticeKnot* knot = knot_from_walk("NESW");
    ASSERT_TRUE(knot);
    use_z_quietly(knot, z);
    knot->energy = 1;
    set_rand_state(4242);
    Sampled s = sample_mean_length(knot, bfacf_step, 200, 20000);
    EXPECT_NEAR(s.mean, exact, 4 * s.error) << "exact " << exact << " error " << s.error;
    // Keeps the margin above narrower than 4 * 0.03 = 0.12, which is less than the 0.2 that
    // separates this law from the plain one, so a run that ignored the charges would fail.
    EXPECT_LT(s.error, 0.03);
    expect_sound_knot(knot);
    clk_free_knot(knot);
}

}  // namespace
