// The force laws and terms of the relaxation step, anchors, walls, the
// velocity command, and the pair repulsion against a plain pair-order sum.
#include "analysis/forces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "relax_fixture.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_links.h"
#include "tests/support/test_vectors.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"

namespace {

// Runs the force terms one at a time on small links whose forces can be worked out by hand. Terms
// add into the shared accelerations array, so a test clears it with zero_forces, calls the term
// and reads the result. Strengths come from params, but the spring and charge constants are
// derived from it, so update_force_constants must follow a change of charge or power. The later
// tests cover walls, anchors, commands, the optimised pair sum against a plain one, and whole
// relaxation steps that settle to a known shape.
constexpr double k_default = 0.05;  // hooke 1
// Expected forces below are written with these two, so they must match what update_force_constants
// derives from the default settings.
constexpr double q_default = 1.5;   // charge 15

// The relaxation set-up, with the force constants and the force laws' own
// settings at their defaults.
class ForcesTest : public RelaxationTest {
protected:
    // The base class goes first, so that the constants are derived from the params it leaves. The
    // anchor and grab state is cleared here as well, since several tests change it.
    void SetUp() override
    {
        RelaxationTest::SetUp();
        update_force_constants();
        reset_force_laws();
        anchors_set = 0;
        grabbed_bead = -1;
        push_pull_active = 0;
    }

    void TearDown() override
    {
        RelaxationTest::TearDown();
        // Derived again after the base class has finished, so the constants of a test with its own
        // charge or power do not outlive it.
        update_force_constants();
    }
};

// Needed before a term is measured, because terms add to what is already in the array.
void zero_forces()
{
    for (int b = 0; b < nbeads; ++b)
        accelerations[b] = Vector{0, 0, 0};
}

// Compares component by component; a tolerance of 0 asks for exact values.
void expect_vector(const Vector& got, const Vector& want, double tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// Exact, though a negative zero also passes.
void expect_zero(const Vector& v, const std::string& what)
{
    EXPECT_EQ(v.x, 0) << what;
    EXPECT_EQ(v.y, 0) << what;
    EXPECT_EQ(v.z, 0) << what;
}

// ---- pair laws ----

TEST_F(ForcesTest, SpringDeadZoneAndRepulsionFloor)
{
    struct Case {
        const char* what;
        double distance;
        double spring_x;    // mechanical force on bead 0 of an open pair
        double electric_x;  // electric force on bead 0 from bead 1
    };
    // The spring is k d^3, and the exact 0.1 case shows that the dead zone ends just below 0.1.
    // The repulsion is Q d / max(0.01, d^2)^3: at 0.05 the floor holds and the divisor is 0.01^3 =
    // 1e-6, while at 2 it is 64, which gives Q / 32.
    const Case cases[] = {
        {"coincident: no spring, no push", 0, 0, 0},
        {"0.05 apart: inside the dead zone", 0.05, 0, -0.05 * q_default / 1e-6},
        {"exactly 0.1 apart: pulled by 0.1 x 0.01 x k", 0.1, 0.1 * 0.01 * k_default,
         -0.1 * q_default / std::pow(0.1 * 0.1, 3)},
        {"2 apart: k d^3 and Q / d^5", 2, k_default * 8, -q_default / 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_link({{{{0, 0, 0}, {c.distance, 0, 0}}, 0}});
        zero_forces();
        mechanical_force();
        EXPECT_NEAR(accelerations[0].x, c.spring_x, 1e-15);
        EXPECT_NEAR(accelerations[1].x, -c.spring_x, 1e-15);
        EXPECT_EQ(accelerations[0].y, 0);
        Vector f;
        electric_force(0, 1, f);
        // The tolerance is relative, so for coincident beads it is 0 and the force must be exactly
        // 0. The floor is what keeps that case from dividing by zero.
        EXPECT_NEAR(f.x, c.electric_x, 1e-9 * std::fabs(c.electric_x));
        EXPECT_TRUE(std::isfinite(f.x));
        EXPECT_DOUBLE_EQ(electric_potential(beads[0], beads[1]),
                         q_default / std::sqrt(std::max(0.01, c.distance * c.distance)));
    }
}

TEST_F(ForcesTest, FieldAtAPointSumsEveryBead)
{
    // Beads 2 and 1 away along +x and -y, one on the point itself.
    make_link({{{{2, 0, 0}, {0, -1, 0}, {0, 0, 0}}, 0}});
    Vector f;
    electric_force_at_point(f, Vector{0, 0, 0});
    // Here d runs from the point to the bead, so the sum points toward the beads, the opposite
    // sense to electric_force. The bead at distance 2 gives 2 Q / 2^6 and the one at distance 1
    // gives Q.
    expect_vector(f, {2 * q_default / 64, -q_default, 0}, 1e-15, "Q d / |d|^6, the point's bead adds 0");
}

TEST_F(ForcesTest, RestLengthSpringPushesOrPullsTowardItsLength)
{
    struct Case {
        double distance, power;
        double force_x;  // on bead 0, bead 1 lying along +x
    };
    // The figures follow from a rest length of 1.4: distances 2, 1 and 0.05 differ from it by 0.6,
    // -0.4 and -1.35. The force is k times the distance times that difference, whose size is
    // raised to power - 1, so 0.6 becomes 0.36 for power 3.
    const Case cases[] = {
        {2, 2, 2 * k_default * 0.6},        // stretched: pulled together, linear
        {1, 2, -1 * k_default * 0.4},       // squeezed: pushed apart
        {2, 3, 2 * k_default * 0.36},       // |f|^(p-1)
        {0.05, 2, -0.05 * k_default * 1.35},  // no dead zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        params.amfpower = c.power;
        make_link({{{{0, 0, 0}, {c.distance, 0, 0}}, 0}});
        zero_forces();
        rest_length_force();
        EXPECT_NEAR(accelerations[0].x, c.force_x, 1e-15);
        EXPECT_NEAR(accelerations[1].x, -c.force_x, 1e-15);
    }
}

// ---- segment-pair force ----

TEST_F(ForcesTest, SegmentPairForceOnHandComputedPairs)
{
    // Segment a-b along x of length 2; segment c-d of length 2 along z whose
    // midpoint lies at r = (0, 2, 1) from the first one's: cos alpha = 0,
    // cos beta = +-1/sqrt 5, K = 2 x 1 x 2 x syfmag / 5.
    const double s5 = std::sqrt(5.0);
    struct Case {
        const char* what;
        double syf, syt, syr;
        Vector c, d;
        Vector out_c, out_d;
        double energy;
    };
    // Builds an expected force, which carries a factor of 0.01. ty and tz are the push along r,
    // shared by both ends; ry is the turning part, opposite on c and d.
    auto at = [](double ty, double tz, double ry) {
        return Vector{0, 0.01 * (ty + ry), 0.01 * tz};
    };
    const double K1 = 0.8, K2 = 1.6;
    // The magnitudes 2, 3 and 5 differ so that a mix-up shows: the first scales K, the second the
    // shared push, the third the couple. Swapping c and d swaps the couple too, so the force at a
    // given place stays the same. The energy is K sin alpha sin beta, with sin alpha = 1 and sin
    // beta = sqrt 0.8.
    const Case cases[] = {
        {"unit magnitudes", 1, 1, 1, {1, 2, 0}, {1, 2, 2},
         at(2 * K1 / 5, K1 / 5, -K1 / s5), at(2 * K1 / 5, K1 / 5, K1 / s5), K1 * std::sqrt(0.8)},
        {"each magnitude apart", 2, 3, 5, {1, 2, 0}, {1, 2, 2},
         at(2 * 3 * K2 / 5, 3 * K2 / 5, -5 * K2 / s5), at(2 * 3 * K2 / 5, 3 * K2 / 5, 5 * K2 / s5),
         K2 * std::sqrt(0.8)},
        {"reversed segment: cos beta < 0 turns the couple", 1, 1, 1, {1, 2, 2}, {1, 2, 0},
         at(2 * K1 / 5, K1 / 5, K1 / s5), at(2 * K1 / 5, K1 / 5, -K1 / s5), K1 * std::sqrt(0.8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        params.syfmag = c.syf;
        params.sytmag = c.syt;
        params.syrmag = c.syr;
        Vector out_c, out_d;
        double e = segment_pair_force({0, 0, 0}, {2, 0, 0}, c.c, c.d, out_c, out_d, true);
        expect_vector(out_c, c.out_c, 1e-12, "on c");
        expect_vector(out_d, c.out_d, 1e-12, "on d");
        EXPECT_NEAR(e, c.energy, 1e-12);
        // The last argument asks for the energy; without it the return value is 0.
        EXPECT_EQ(segment_pair_force({0, 0, 0}, {2, 0, 0}, c.c, c.d, out_c, out_d, false), 0);
    }
}

TEST_F(ForcesTest, SegmentPairForceGivesNothingForDegeneratePairs)
{
    struct Case {
        const char* what;
        Vector a, b, c, d;
    };
    // An edge of length 0, or midpoints that coincide, leave no direction to work with; a midpoint
    // on the line of the first edge has no part across it. These must end in zeros and not in a
    // division by zero.
    const Case cases[] = {
        {"collinear: the midpoint lies along the first edge", {0, 0, 0}, {1, 0, 0}, {3, -1, 0},
         {3, 1, 0}},
        {"an edge of length 0", {0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {1, 2, 0}},
        {"a second edge of length 0", {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 2, 0}},
        {"the same midpoint", {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with nines so that outputs left unwritten would fail the checks for zero.
        Vector out_c{9, 9, 9}, out_d{9, 9, 9};
        EXPECT_EQ(segment_pair_force(c.a, c.b, c.c, c.d, out_c, out_d, true), 0);
        expect_zero(out_c, "c");
        expect_zero(out_d, "d");
    }
}

TEST_F(ForcesTest, SegmentPairTermSumsEveryOrderedEdgePair)
{
    make_link({{{{0, 0, 0}, {2, 0, 0}, {2, 2, 1}}, 1}});
    zero_forces();
    segment_pair_term();
    Vector want[3] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // An edge does not act on itself, but edges that share a bead do act on each other. A
            // call gives the force on the second edge alone, so both orders are needed: six calls
            // for three edges.
            if (i == j)
                continue;
            Vector fc, fd;
            segment_pair_force(beads[i], beads[(i + 1) % 3], beads[j], beads[(j + 1) % 3], fc, fd, false);
            want[j] = plus(want[j], fc);
            want[(j + 1) % 3] = plus(want[(j + 1) % 3], fd);
        }
    for (int b = 0; b < 3; ++b)
        expect_vector(accelerations[b], want[b], 1e-15, "bead " + std::to_string(b));
    // Guards against a term and a reference that agree merely because both are zero.
    EXPECT_GT(std::fabs(accelerations[0].x) + std::fabs(accelerations[0].y) + std::fabs(accelerations[0].z), 0);
}

// ---- terms over the link ----

TEST_F(ForcesTest, BendPushesFromTheNeighboursMidpoint)
{
    params.bencon = 2;
    make_link({{{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, 1}});
    zero_forces();
    bend_force();
    // The neighbours' midpoint is (0.5, 0.5, 0) and the corner is at the origin, so the push runs
    // along (-0.5, -0.5, 0). With k = 0.05 and bencon = 2 it is (-0.025, -0.025, 0).
    expect_vector(accelerations[1], times(0.5 * k_default * 2, {-0.5, -0.5, 0}), 1e-15, "corner");

    // A straight chain: its inner beads feel nothing.
    make_link({{line_beads(6), 0}});
    zero_forces();
    bend_force();
    // The end beads 0 and 5 are left out: they have one neighbour and so no midpoint.
    for (int b = 1; b < 5; ++b)
        expect_zero(accelerations[b], "inner bead " + std::to_string(b));
}

TEST_F(ForcesTest, EndForceJoinsOnlyOpenEnds)
{
    params.par0 = 0.5;
    make_link({{line_beads(10), 0}, {circle_beads(8, 2, 5), 1}});
    zero_forces();
    end_force();
    // The electric part for ends 9 apart, 9 Q / (9^2)^3 = Q / 9^5. It has the same sign as the
    // pull of par0 and adds to it.
    double push = 9 * q_default / std::pow(81.0, 3);
    EXPECT_NEAR(accelerations[9].x, -0.5 - push, 1e-15) << "last end pulled toward the first";
    EXPECT_NEAR(accelerations[0].x, 0.5 + push, 1e-15);
    for (int b = 1; b < 9; ++b)
        expect_zero(accelerations[b], "inner bead " + std::to_string(b));
    for (int b = 10; b < 18; ++b)
        expect_zero(accelerations[b], "closed bead " + std::to_string(b));
}

TEST_F(ForcesTest, EndForcePairsEveryDistinctOpenEnd)
{
    params.par0 = 1;
    params.charge = 0;
    // A charge of 0 removes the electric part, but only once the derived constants are updated;
    // what remains is the unit pull.
    update_force_constants();
    // Two open pieces and a lone bead: five distinct ends, ten pairs, each
    // pulling with strength 1 along its line.
    make_link({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0}, {{{0, 5, 0}, {2, 5, 0}}, 0}, {{{9, 9, 9}}, 0}});
    zero_forces();
    end_force();
    // Bead 1 is inside its piece. Bead 5 is both the first and the last of its own piece but
    // counts as one end.
    int ends[] = {0, 2, 3, 4, 5};
    for (int e : ends) {
        Vector want{0, 0, 0};
        for (int o : ends)
            if (o != e)
                want = plus(want, unit(minus(beads[o], beads[e])));
        expect_vector(accelerations[e], want, 1e-12, "end " + std::to_string(e));
    }
    expect_zero(accelerations[1], "inner bead");
}

TEST_F(ForcesTest, TangentPushAlongOutgoingEdges)
{
    params.tanmag = 0.25;
    make_link({{{{0, 0, 0}, {2, 0, 0}, {2, 3, 0}}, 0}, {square_beads(1), 1}});
    zero_forces();
    tangent_force();
    // The pushes have length tanmag whatever the edge: edges of length 2 and 3 both give 0.25.
    expect_vector(accelerations[0], {0.25, 0, 0}, 1e-15, "first");
    expect_vector(accelerations[1], {0, 0.25, 0}, 1e-15, "middle");
    expect_zero(accelerations[2], "the last bead of an open piece");
    expect_vector(accelerations[3], {0.25, 0, 0}, 1e-15, "closed piece");
    expect_vector(accelerations[6], {0, -0.25, 0}, 1e-15, "closed: its last bead toward its first");
}

TEST_F(ForcesTest, GravityDampingAndDrag)
{
    make_link({{{{0, 0, 0}, {1, 0, 0}}, 0}});
    params.grastrength = 0.5;
    zero_forces();
    gravity_force();
    expect_vector(accelerations[1], {0, -0.5, 0}, 0, "gravity along -y");

    params.velmag = 0.5;
    velocities[0] = Vector{2, 4, 6};
    zero_forces();
    velocity_damping();
    expect_vector(accelerations[0], {-1, -2, -3}, 0, "damping");

    // Static, so that the lambda can set it without a capture.
    static int edit_mode = -1;
    set_edit_mode_hook = [](int on) { edit_mode = on; };
    params.dragmag = 3;
    grab_anchor_point() = Vector{4, 0, 0};
    grabbed_bead = -1;
    zero_forces();
    drag_force();
    EXPECT_EQ(edit_mode, 1) << "dragging switches edit mode on";
    expect_zero(accelerations[1], "nothing grabbed");
    grabbed_bead = 1;
    // Read before the call that starts the drag clock, so the time measured later is at least what
    // drag_force sees, and the bound below holds on a slow machine too.
    double before = get_time();
    drag_force();
    // The bead at x = 1 is 3 from the anchor at x = 4: 3 x 0.33333 x dragmag 3 = 2.99997.
    expect_vector(accelerations[1], {3 * 0.33333 * 3, 0, 0}, 1e-12, "pulled toward the grab anchor");

    // Pushing or pulling moves the anchor along the grab ray by the time
    // since the last call, and places its window point anew.
    static int projected = 0;
    project_to_window_hook = [](const Vector&, Vector&) { ++projected; };
    push_pull_active = 1;
    push_pull_sign = -1;
    grab_ray = Vector{0, 1, 0};
    wait_seconds(0.002);  // the clock counts microseconds: let it move
    drag_force();
    double waited = get_time() - before;
    // The ray points along +y and the sign is -1, so the anchor must move toward negative y; its x
    // stays at 4.
    EXPECT_LT(grab_anchor_point().y, 0) << "pulled back along the ray";
    EXPECT_GE(grab_anchor_point().y, -10 * waited) << "by ten units a second";
    EXPECT_EQ(grab_anchor_point().x, 4);
    EXPECT_EQ(projected, 1);
    // The hooks and the sign are globals that this fixture's SetUp does not itself reset, so they
    // are put back here.
    project_to_window_hook = nullptr;
    push_pull_sign = 1;
    set_edit_mode_hook = nullptr;
}

TEST_F(ForcesTest, ThermalNoiseDrawsDirectionThenLengthPerBead)
{
    // Makes the random directions draw from the seeded generator, so that one seed fixes the whole
    // sequence.
    vector_uniform_hook = rand_uniform;
    params.thfstrength = 0.25;
    make_link({{circle_beads(7, 3), 1}});
    set_rand_state(12345);
    zero_forces();
    thermal_force();
    std::vector<Vector> first(accelerations, accelerations + nbeads);

    // Replays the draws from the same seed. The order is part of the check: drawing the length
    // before the direction would shift all the numbers after it.
    set_rand_state(12345);
    for (int b = 0; b < nbeads; ++b) {
        Vector u;
        random_unit_vector(u);
        double r = rand_uniform();
        expect_vector(first[(size_t)b], times(r * 0.25, u), 1e-15, "bead " + std::to_string(b));
        // The length is a uniform number times the strength, so the strength is its upper limit.
        EXPECT_LE(std::sqrt(dot(first[(size_t)b], first[(size_t)b])), 0.25);
    }
    set_rand_state(12345);
    zero_forces();
    thermal_force();
    for (int b = 0; b < nbeads; ++b)
        EXPECT_EQ(accelerations[b].x, first[(size_t)b].x) << "the same seed, the same noise";
    // No new seed this time, so the draws go on from where the last run stopped.
    zero_forces();
    thermal_force();
    EXPECT_NE(accelerations[0].x, first[0].x) << "the generator moved on";
}

// ---- walls ----

TEST_F(ForcesTest, WallsReflectKeepAndBounce)
{
    struct Case {
        const char* what;
        int index;
        double mass;
        Vector position, velocity;
        Vector want_position, want_velocity;
    };
    // Reflection mirrors the position about the plane at -10 and turns that velocity component: y
    // = -12 becomes 2 x (-10) + 12 = -8. Index 101 sets a bead just inside radius 6 at 5.99, and
    // 102 just outside at 6.01; at the centre 102 has no direction to push along. Both leave the
    // velocity as it was.
    const Case cases[] = {
        {"floor y = -10 reflects", 1, 0, {1, -12, 3}, {1, -2, 3}, {1, -8, 3}, {1, 2, 3}},
        {"floor leaves a bead above it", 1, 0, {1, -9, 3}, {1, -2, 3}, {1, -9, 3}, {1, -2, 3}},
        {"plane x", 0, 0, {-10.5, 0, 0}, {-1, 0, 0}, {-9.5, 0, 0}, {1, 0, 0}},
        {"101 keeps a bead with mass inside", 101, 1, {0, 0, 8}, {0, 0, 0}, {0, 0, 5.99}, {0, 0, 0}},
        {"101 leaves a bead of mass 0 outside", 101, 0, {0, 0, 8}, {0, 0, 0}, {0, 0, 8}, {0, 0, 0}},
        {"102 keeps a bead with mass outside", 102, 1, {3, 0, 0}, {0, 0, 0}, {6.01, 0, 0}, {0, 0, 0}},
        {"102 leaves a bead at the centre", 102, 1, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
        {"103 bounces a bead outside", 103, 0, {7, 0, 0}, {1, 2, 3}, {7, 0, 0}, {-1, -2, -3}},
        {"103 leaves a bead inside", 103, 0, {5, 0, 0}, {1, 2, 3}, {5, 0, 0}, {1, 2, 3}},
        {"104 sends a bead outside toward the origin", 104, 0, {0, 8, 0}, {1, 2, 3}, {0, 8, 0},
         {0, -0.5, 0}},
        {"other indices bounce, then reflect on z", 7, 0, {7, 0, -11}, {1, 2, 3}, {7, 0, -9},
         {-1, -2, 3}},
        {"200 does nothing", 200, 1, {9, 9, -20}, {1, 2, 3}, {9, 9, -20}, {1, 2, 3}},
    };
    // Wall 104 takes its speed from par0: a bead at (0, 8, 0) leaves with velocity (0, -0.5, 0),
    // whatever it had before.
    params.par0 = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        params.walindex = c.index;
        make_link({{{c.position}, 0}});
        // Mass and velocity belong to the bead, so they are set after the link is made.
        bead_masses[0] = c.mass;
        velocities[0] = c.velocity;
        apply_wall();
        expect_vector(beads[0], c.want_position, 1e-12, "position");
        expect_vector(velocities[0], c.want_velocity, 1e-12, "velocity");
    }
}

// ---- anchors ----

TEST_F(ForcesTest, AnchorBeadsTakesEveryKthBeadBelowJ)
{
    struct Case {
        const char* line;
        std::vector<int> anchored;
    };
    const Case cases[] = {
        {"anchor beads 0 10 2", {0, 2, 4, 6, 8}},
        {"anchor beads 1 40 5", {1, 6, 11}},
        {"anchor beads 0 3", {0, 1, 2}},       // K missing: step 1
        {"anchor beads 2 5 -3", {2, 3, 4}},    // K below 1: step 1
        {"anchor beads -3 4 2", {1, 3}},       // no bead below 0
        {"anchor beads 4", {}},                // J missing selects nothing
        {"anchor b", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"anchor", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"anchor other 0 10 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        make_link({{line_beads(12, 1, 1), 1}});
        init_anchors();
        // A marker that no bead's position matches: bead b lies at x = b, so an anchor that was
        // taken reads b and one left alone still reads -1.
        for (int b = 0; b < 12; ++b)
            anchors[b] = Vector{-1, -1, -1};
        anchors_set = 0;
        execute_command_text(c.line);
        // The flag is set even when no bead was selected, as in the last case.
        EXPECT_EQ(anchors_set, 1);
        std::vector<int> got;
        for (int b = 0; b < 12; ++b)
            if (anchors[b].x == b)
                got.push_back(b);
            else
                EXPECT_EQ(anchors[b].x, -1) << b;
        EXPECT_EQ(got, c.anchored);
    }
}

TEST_F(ForcesTest, AnchorTermPullsBeadsBack)
{
    params.ancmag = 2;
    make_link({{line_beads(4), 0}});
    zero_forces();
    anchor_force();  // ancauto: the first step anchors every bead where it is
    EXPECT_EQ(anchors_set, 1);
    for (int b = 0; b < 4; ++b)
        expect_zero(accelerations[b], "at its anchor");
    beads[2].y += 2;
    beads[3].y += 0.05;  // inside the dead zone
    // No clearing is needed in between, as the first call added nothing. Bead 2 is off by 2, so it
    // is pulled back by 2^3 k ancmag = 8 x 0.05 x 2 = 0.8.
    anchor_force();
    expect_vector(accelerations[2], {0, -2 * 4 * k_default * 2, 0}, 1e-15, "displaced");
    expect_zero(accelerations[3], "dead zone");
}

TEST_F(ForcesTest, GrowingTheAnchorsKeepsThemInPlace)
{
    // The link grows without a change notification, as a split of stuck
    // edges does while it relaxes.
    make_link({{circle_beads(anchor_capacity + 10, 50), 1}});
    int grown = nbeads;
    // Pretends for a moment that the link has three beads, so that anchors are taken for those
    // alone.
    nbeads = 3;
    anchor_all_beads();
    // A place where the bead is not, so an anchor that was kept can be told from one taken anew.
    anchors[1] = Vector{5, 5, 5};
    nbeads = grown;
    init_anchors();
    // The array grows to exactly the number of beads; old entries are carried over and the new
    // ones filled from the beads.
    EXPECT_EQ(anchor_capacity, nbeads);
    expect_vector(anchors[1], {5, 5, 5}, 0, "an anchor taken before");
    expect_vector(anchors[nbeads - 1], beads[nbeads - 1], 0, "a new bead, anchored where it is");
}

// ---- the mouse-ray push ----

TEST_F(ForcesTest, MouseRayPicksTheBeadNearestTheRay)
{
    make_link({{{{0, 0, 0}, {3, 1, 0}, {6, 0, 0}}, 0}});
    // Screen x becomes the ray's x and the ray runs down z. The direction has length 2 on purpose:
    // a force of exactly pmag shows that it is normalised.
    screen_point_to_ray_hook = [](int x, int, Vector& origin, Vector& direction) {
        origin = Vector{(double)x, 0, 10};
        direction = Vector{0, 0, -2};
        return true;
    };
    params.pmag = 100;
    push_active = 0;
    push_bead = -1;
    mouse_ray_force(3, 0);
    // The ray at x = 3 passes bead 1 at distance 1 and the other two at distance 3.
    EXPECT_EQ(push_bead, 1);
    expect_vector(push_force, {0, 0, 100}, 0, "negated while the push is not active");
    params.pupmode = 1;
    mouse_ray_force(6, 0);
    EXPECT_EQ(push_bead, 1) << "pupmode 1 keeps the bead picked";
    // Mode 2 picks again, and the ray at x = 6 goes straight through bead 2.
    params.pupmode = 2;
    push_active = 1;
    mouse_ray_force(6, 0);
    EXPECT_EQ(push_bead, 2);
    expect_vector(push_force, {0, 0, -100}, 0, "along the ray");
    screen_point_to_ray_hook = nullptr;
    push_active = 0;
}

// ---- velocities ----

TEST_F(ForcesTest, VelocityCommandSetsTheSelectedBeads)
{
    struct Case {
        const char* line;
        int from, to;   // the beads that change
        bool radial;    // speed 2 from the origin, else (1, 2, 3)
    };
    // The link has beads 0 to 3, 4 to 7 and 8 to 13 as components 0, 1 and 2. Ranges may be given
    // in either order, so 9 3 means 3 to 9. A line with a missing value, an unknown word or a
    // number out of range, such as bead 14, changes no velocity at all.
    const Case cases[] = {
        {"velocity 1 2 3", 0, 13, false},
        {"velocity radial 2 comp last", 8, 13, true},
        {"velocity radial 2 comp 1", 4, 7, true},
        {"velocity 1 2 3 comp 2 1", 4, 13, false},
        {"velocity 1 2 3 bead 9 3", 3, 9, false},
        {"velocity 1 2 3 comp 0 bead 5", 5, 5, false},  // the later option wins
        {"velocity 1 2 3 comp 9", -1, -1, false},
        {"velocity 1 2 3 bead 0 14", -1, -1, false},
        {"velocity 1 2 3 comp", -1, -1, false},
        {"velocity 1 2 3 speed 4", -1, -1, false},
        {"velocity 1 2", -1, -1, false},
        {"velocity radial", -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        make_link({{square_beads(2), 1}, {circle_beads(4, 3, 1), 1}, {circle_beads(6, 5, -2), 0}});
        beads[8] = Vector{0, 0, 0};  // a bead at the origin gets no direction
        // Marks the velocities, so a bead that the command should not touch can be checked as
        // well.
        for (int b = 0; b < nbeads; ++b)
            velocities[b] = Vector{7, 7, 7};
        printed_by_line(c.line);
        for (int b = 0; b < nbeads; ++b) {
            Vector want{7, 7, 7};
            if (b >= c.from && b <= c.to) {
                if (!c.radial)
                    want = Vector{1, 2, 3};
                else if (b == 8)
                    want = Vector{0, 0, 0};
                else
                    want = times(2, unit(beads[b]));
            }
            expect_vector(velocities[b], want, 1e-12, "bead " + std::to_string(b));
        }
    }
}

// ---- the pair repulsion ----

// Every pair i < j in order, each force added as it is found.
void plain_repulsion(double limit2, std::vector<Vector>& acc, std::vector<double>& scale)
{
    for (int i = 0; i < nbeads; ++i)
        for (int j = i + 1; j < nbeads; ++j) {
            // Neighbours along a piece do not repel each other.
            if (i == next_bead[j] || i == prev_bead[j])
                continue;
            Vector d = minus(beads[i], beads[j]);
            double d2 = dot(d, d);
            // A pair exactly at the limit still counts, and an infinite limit drops nothing.
            if (d2 > limit2)
                continue;
            // The floor of 0.01 on the squared distance keeps coincident beads finite; since d is
            // then 0, their force is 0.
            Vector f = times(charge_constant / std::pow(std::max(0.01, d2), charge_exponent), d);
            acc[(size_t)i] = plus(acc[(size_t)i], f);
            acc[(size_t)j] = minus(acc[(size_t)j], f);
            // Adds up the sizes of the forces and not their vector sum. Rounding error grows with
            // the sizes even where the forces cancel, so this is the measure for the tolerance.
            double size = std::sqrt(dot(f, f));
            scale[(size_t)i] += size;
            scale[(size_t)j] += size;
        }
}

TEST_F(ForcesTest, PairRepulsionAgreesWithThePairOrderSum)
{
    struct Case {
        double power;
        int beads;
        double cutoff;  // aelmag, or 0 for the electric term
    };
    // Whole, zero, negative and broken powers, with bead counts down to 2. Most counts are not
    // multiples of a usual vector width, so leftover beads are covered too.
    const Case cases[] = {
        {5, 203, 0},  {5, 3, 0},   {5, 2, 0},  {4, 61, 0},   {2, 58, 0},    {1, 57, 0},
        {0, 33, 0},   {-2, 34, 0}, {-1, 9, 0}, {3.3, 45, 0}, {12, 40, 0},   {5, 120, 2.5},
        {4, 77, 1.2}, {2.7, 50, 3},
    };
    // One fixed seed serves the whole table, so the links repeat from run to run; a case put in
    // the middle changes the links of those after it.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> coordinate(-4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "power " << c.power << ", " << c.beads << " beads, cutoff "
                                        << c.cutoff);
        params.power = c.power;
        params.aelmag = c.cutoff;
        update_force_constants();
        // Closed and open pieces, one or two beads among them, two beads on
        // top of each other.
        std::vector<Piece> pieces;
        int left = c.beads;
        // Odd sizes are closed and the size of 2 is open. A case with few beads stops early: 3
        // beads give one piece of 1 and leave 2 for the last piece.
        for (int size : {1, 2, 7, 5}) {
            if (left <= size)
                break;
            std::vector<Vector> p;
            for (int i = 0; i < size; ++i)
                p.push_back({coordinate(random), coordinate(random), coordinate(random)});
            pieces.push_back({p, size % 2});
            left -= size;
        }
        std::vector<Vector> rest;
        for (int i = 0; i < left; ++i)
            rest.push_back({coordinate(random), coordinate(random), coordinate(random)});
        if (left > 2)
            rest[1] = rest[left - 1];
        pieces.push_back({rest, 1});
        make_link(pieces);

        std::vector<Vector> start(nbeads);
        // Starts from values that are not zero, to show that the repulsion adds to the
        // accelerations and does not replace them.
        for (int b = 0; b < nbeads; ++b)
            accelerations[b] = start[(size_t)b] = {coordinate(random), 0, 1};
        std::vector<Vector> want = start;
        // Starting at 1 leaves room for rounding in the start values, even for a bead that no
        // force reaches.
        std::vector<double> scale(nbeads, 1.0);
        plain_repulsion(c.cutoff > 0 ? c.cutoff * c.cutoff : HUGE_VAL, want, scale);
        if (c.cutoff > 0)
            short_range_repulsion();
        else
            electric_repulsion();
        std::vector<Vector> first(accelerations, accelerations + nbeads);
        for (int b = 0; b < nbeads; ++b)
            expect_vector(accelerations[b], want[(size_t)b], 1e-12 * scale[(size_t)b],
                          "bead " + std::to_string(b));

        // The same start values again, since the first run has added to them. Comparing bytes is
        // stricter than the tolerance above: a sum whose order changed between runs would show.
        for (int b = 0; b < nbeads; ++b)
            accelerations[b] = start[(size_t)b];
        if (c.cutoff > 0)
            short_range_repulsion();
        else
            electric_repulsion();
        for (int b = 0; b < nbeads; ++b)
            ASSERT_EQ(std::memcmp(&accelerations[b], &first[(size_t)b], sizeof(Vector)), 0)
                << "a second run gives the same bits, bead " << b;
    }
}

// Bead coordinates that every machine builds to the same bits: multiples of
// 2^-12 from an integer generator.
std::vector<Vector> exact_beads(int n, uint32_t seed)
{
    std::vector<Vector> v;
    // Works on the function's own copy of the seed, so a call with the same seed builds the same
    // beads.
    auto next = [&seed]() {
        // Unsigned overflow wraps by definition, so the sequence is the same everywhere.
        seed = seed * 1664525u + 1013904223u;
        // The shift keeps 20 bits, and dividing by powers of two is exact in a double, so no
        // rounding enters.
        return (double)(seed >> 12) / 4096.0 / 64.0;  // 0 .. 16
    };
    for (int i = 0; i < n; ++i) {
        // Separate declarations fix the order of the three draws; as arguments of a function call
        // their order would be left open.
        double x = next(), y = next(), z = next();
        v.push_back({x, y, z});
    }
    return v;
}

// Mixes in the bytes of the forces one by one, so a change in the last bit of one component
// changes the result, and so does a negative zero in place of a zero.
uint64_t hash_of_forces()
{
    uint64_t h = 1469598103934665603ull;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(accelerations);
    for (size_t k = 0; k < (size_t)nbeads * sizeof(Vector); ++k)
        h = (h ^ bytes[k]) * 1099511628211ull;
    return h;
}

TEST_F(ForcesTest, PairRepulsionGivesTheSameBitsOnEveryMachine)
{
    // The sums of these fixed links, whichever vector width runs them; the
    // laws use only arithmetic and square roots, which round alike everywhere.
    struct Case {
        double power;
        uint64_t hash;
    };
    // Recorded sums. Adding the pairs in another order or grouping may stay within rounding error
    // and still change these values.
    const Case cases[] = {{5, 8310299060870109614ull}, {4, 4671677224038411224ull}, {-2, 11331008367088556983ull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        params.power = c.power;
        update_force_constants();
        make_link({{exact_beads(301, 7), 1}, {exact_beads(42, 8), 0}});
        zero_forces();
        electric_repulsion();
        EXPECT_EQ(hash_of_forces(), c.hash);
    }
}

// ---- physics ----

TEST_F(ForcesTest, SquareSettlesWhereSpringsBalanceRepulsion)
{
    // Each corner: two springs k s^3 at right angles pull it inward by
    // sqrt 2 k s^3; the opposite corner at s sqrt 2 pushes it out by
    // Q / (s sqrt 2)^5. Balance: s^8 = Q / 8k.
    const double side = std::pow(q_default / (8 * k_default), 1.0 / 8);
    EXPECT_NEAR(side, 1.179652, 1e-6);
    struct Case {
        double start;
    };
    // One start is larger than the balance and one smaller, so the square has to shrink in one
    // case and grow in the other to the same side.
    for (Case c : {Case{2}, Case{0.9}}) {
        SCOPED_TRACE(c.start);
        make_square_link(c.start);
        relaxing = 1;
        for (int i = 0; i < 3000; ++i)
            relaxation_step();
        for (int b = 0; b < 4; ++b) {
            Vector e = minus(beads[(b + 1) % 4], beads[b]);
            EXPECT_NEAR(std::sqrt(dot(e, e)), side, 1e-6) << "edge " << b;
        }
        // Equal edges would also fit a squashed rhombus; the diagonal rules that out.
        Vector diagonal = minus(beads[2], beads[0]);
        EXPECT_NEAR(std::sqrt(dot(diagonal, diagonal)), side * std::sqrt(2.0), 1e-6);
    }
}

}  // namespace
