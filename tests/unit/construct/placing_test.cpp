// The natural size search: the scale it picks against steps measured here
// at every scale it tries, the scales themselves, the ".natsize" slot, the
// undo level, and what it gives back on every path (Drawing, the relaxing
// state, the beads' motion).
#include "construct/placing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "analysis/relax.h"
#include "analysis/relax_drivers.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// What the relaxation step saw each time it ran: Drawing and the scale of
// the positions it started from (bead 1 over the trefoil's bead 1).
struct SeenStep {
    int drawing;
    // A ratio of x coordinates, so bead 1 of the unscaled trefoil must not have x equal to 0.
    double scale;
};
// Gets one entry for each relaxation step, including the steps that step_move_at runs itself, so a
// test clears it just before the call it wants to watch.
std::vector<SeenStep> seen;
Vector reference_bead;

constexpr int BEADS = 60;

// Scales about the origin, in place, so each coordinate of a bead grows by the same factor and one
// coordinate is enough to read the scale back.
std::vector<Vector> trefoil_at(double scale)
{
    std::vector<Vector> points = trefoil_beads(BEADS);
    for (Vector& p : points)
        mult_vector(p, scale, p);
    return points;
}

class NaturalSizeTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        start_command_lines();
        params.verbose = 0;
        program_running = 1;
        reset_forces();
        masses_on = 0;
        relaxing = 0;
        memory_clear();
        // The link at scale 1 has to stand before reference_bead is read, since all scales seen
        // later are measured against it.
        make_link({{trefoil_at(1), 1}});
        reference_bead = beads[1];
        seen.clear();
        // The step's last hooks: scratch_beads still hold where it started.
        proximity_map_open_hook = [] { return 1; };
        // A step that starts from trefoil_at(0.5) is recorded as 0.5. The lambda captures nothing
        // and works on globals, so it can serve as a plain function hook.
        compute_proximity_map_hook = [] {
            seen.push_back({params.Drawing, scratch_beads[1].x / reference_bead.x});
        };
    }

    void TearDown() override
    {
        // The hooks are global: left in place, they would go on filling seen during the tests of
        // other fixtures.
        proximity_map_open_hook = nullptr;
        compute_proximity_map_hook = nullptr;
        relaxing = 0;
        reset_forces();
        memory_clear();
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }

    // The move of one step from the trefoil at that scale, measured here.
    static double step_move_at(double scale)
    {
        // The link is built afresh for each measurement, because the step moves the beads and the
        // next scale must not start from a moved link.
        make_link({{trefoil_at(scale), 1}});
        std::vector<Vector> before(beads, beads + nbeads);
        relaxing = 1;
        relaxation_step();
        relaxing = 0;
        // The length of the whole move, taken as one long vector: two beads moving by 3 and 4 give
        // 5.
        double sum = 0;
        for (int b = 0; b < nbeads; ++b)
            sum += distance_squared_vector(beads[b], before[b]);
        return std::sqrt(sum);
    }
};

TEST_F(NaturalSizeTest, TheLinkEndsAtTheTriedScaleWhoseStepMovesLeast)
{
    struct Case {
        const char* name;
        int mechforce, elecforce;
        double s1, s2;
        int n;
        double expected;  // the scale the dynamics should pick; 0: somewhere inside
    };
    // Springs alone move the link less the smaller it is, and repulsion alone the larger it is, so
    // the winner sits at one end of the range. With both forces the least move lies between the
    // ends. The last row runs downwards, so there the winner is the first of the range and not the
    // last.
    const Case cases[] = {
        {"springs and repulsion", 1, 1, 0.5, 4, 12, 0},
        {"springs alone", 1, 0, 0.5, 2, 5, 0.5},
        {"repulsion alone", 0, 1, 0.5, 2, 5, 2},
        {"repulsion alone, largest first", 0, 1, 2, 0.5, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        params.mechforce = c.mechforce;
        params.elecforce = c.elecforce;
        // The scale whose step moves least, by steps measured here: 1 first,
        // then the tried scales, the first of equal moves winning.
        double best_scale = 1, best = step_move_at(1);
        for (int i = 0; i < c.n; ++i) {
            // Equal ratios, not equal differences: from 0.5 to 2 in 5 steps the scales are 0.5,
            // 0.707, 1, 1.414 and 2. The cast keeps i / (n - 1) from being an integer division,
            // which would give 0 until the last step. It needs n of at least 2.
            double s = c.s1 * std::pow(c.s2 / c.s1, (double)i / (c.n - 1));
            double r = step_move_at(s);
            // The margin stops rounding from letting a later, equal move win. This matters with 5
            // steps from 0.5 to 2, where the third scale is 1 again, the same as the starting one.
            if (r < best - 1e-12) {
                best = r;
                best_scale = s;
            }
        }
        if (c.expected)
            EXPECT_NEAR(best_scale, c.expected, 1e-12);
        else
            EXPECT_TRUE(best_scale > c.s1 && best_scale < c.s2) << best_scale;

        // The measurements above have moved the link and filled seen, so both are put back before
        // the search itself runs.
        make_link({{trefoil_at(1), 1}});
        seen.clear();
        natural_size("natsize", c.n, 3, c.s1, c.s2);
        ASSERT_EQ(nbeads, BEADS);
        std::vector<Vector> expected = trefoil_at(best_scale);
        // Comparing with the scaled trefoil also shows that the moves of the trial steps are gone:
        // the link ends scaled, not relaxed.
        for (int b = 0; b < BEADS; ++b) {
            EXPECT_NEAR(beads[b].x, expected[b].x, 1e-9) << b;
            EXPECT_NEAR(beads[b].y, expected[b].y, 1e-9) << b;
            EXPECT_NEAR(beads[b].z, expected[b].z, 1e-9) << b;
        }
        EXPECT_EQ((int)seen.size(), c.n + 1);
    }
}

TEST_F(NaturalSizeTest, ItStepsOnceAtScaleOneThenAtEachScaleFromTheFirstToTheLast)
{
    struct Case {
        // Says how many of s1, s2 and n count, in that order; the fields beyond it are 0 in the
        // rows below and must be ignored.
        int count;  // words after natsize
        double s1, s2;
        int n;
        std::vector<double> scales;
    };
    // Without words the search makes 10 steps from 0.5 to 2, hence the ratio 4^(1/9); one word
    // replaces just the 0.5. Three steps from 3 down to 0.3 pass through 3 * sqrt(0.1), which is
    // sqrt(0.9). Equal ends are still tried twice.
    const Case cases[] = {
        {0, 0, 0, 0, {1, 0.5, 0.5 * std::pow(4, 1.0 / 9), 0.5 * std::pow(4, 2.0 / 9),
                      0.5 * std::pow(4, 3.0 / 9), 0.5 * std::pow(4, 4.0 / 9), 0.5 * std::pow(4, 5.0 / 9),
                      0.5 * std::pow(4, 6.0 / 9), 0.5 * std::pow(4, 7.0 / 9), 0.5 * std::pow(4, 8.0 / 9), 2}},
        {1, 0.3, 0, 0, {1, 0.3, 0.3 * std::pow(2 / 0.3, 1.0 / 9), 0.3 * std::pow(2 / 0.3, 2.0 / 9),
                        0.3 * std::pow(2 / 0.3, 3.0 / 9), 0.3 * std::pow(2 / 0.3, 4.0 / 9),
                        0.3 * std::pow(2 / 0.3, 5.0 / 9), 0.3 * std::pow(2 / 0.3, 6.0 / 9),
                        0.3 * std::pow(2 / 0.3, 7.0 / 9), 0.3 * std::pow(2 / 0.3, 8.0 / 9), 2}},
        {3, 0.3, 3, 2, {1, 0.3, 3}},
        {3, 3, 0.3, 3, {1, 3, std::sqrt(0.9), 0.3}},
        {3, 0.7, 0.7, 2, {1, 0.7, 0.7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " words, " << c.s1 << " to " << c.s2);
        make_link({{trefoil_at(1), 1}});
        seen.clear();
        natural_size("natsize", c.n, c.count, c.s1, c.s2);
        // Fatal on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(seen.size(), c.scales.size());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NEAR(seen[i].scale, c.scales[i], 1e-12) << i;
    }
    // Two steps try exactly the scales given.
    make_link({{trefoil_at(1), 1}});
    seen.clear();
    natural_size("natsize", 2, 3, 0.3, 3);
    ASSERT_EQ(seen.size(), 3u);
    // The scratch beads still hold the start of the last trial. The comparison is exact, without
    // the tolerance used above, so the last scale must be s2 itself.
    EXPECT_EQ(scratch_beads[1].x, 3 * reference_bead.x);
}

TEST_F(NaturalSizeTest, DrawingIsOffDuringTheSearchAndBackOnEveryPath)
{
    struct Case {
        const char* name;
        int count;
        double s1, s2;
        int n;
        bool empty;
        int steps;  // relaxation steps run
    };
    // A search that runs makes n + 1 steps, so 6 gives 7, even when both scales are 1 and there is
    // nothing to change. A refused one must stop before its first step.
    const Case cases[] = {
        {"scaled", 3, 0.5, 4, 6, false, 7},
        {"close to natural size", 3, 1, 1, 2, false, 3},
        {"a scale not positive", 2, 0, 1, 2, false, 0},
        {"the other scale not positive", 2, 1, -2, 2, false, 0},
        {"too few steps", 3, 1, 2, 1, false, 0},
        {"too many steps", 3, 1, 2, 109, false, 0},
        {"nothing to store", 0, 0, 0, 0, true, 0},
    };
    // Both values of Drawing are needed: a search that ended by simply setting it to 1 would pass
    // with 1 and fail with 0.
    for (int verbose : {0, 1})
        for (int drawing : {1, 0})
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", verbose " << verbose << ", Drawing " << drawing);
                if (c.empty)
                    nbeads = ncomps = 0;
                else
                    make_link({{trefoil_at(1), 1}});
                params.verbose = verbose;
                params.Drawing = drawing;
                seen.clear();
                // The text is caught and dropped, since only the state left behind matters here.
                testing::internal::CaptureStdout();
                natural_size("natsize", c.n, c.count, c.s1, c.s2);
                testing::internal::GetCapturedStdout();
                EXPECT_EQ(params.Drawing, drawing);
                // For the refused cases this is the real check, as the loop below then has nothing
                // to look at.
                ASSERT_EQ((int)seen.size(), c.steps);
                for (const SeenStep& step : seen)
                    EXPECT_EQ(step.drawing, 0);
            }
}

TEST_F(NaturalSizeTest, TheLinkBeforeIsInTheNatsizeSlotAndOneUndoLevelBack)
{
    memory_save(".natsize");  // an older search's link is replaced
    // Differs from the link just saved in the slot, so an old slot left untouched would show in
    // the comparison below.
    make_link({{trefoil_at(1.5), 1}});
    std::vector<Vector> before(beads, beads + nbeads);
    undo_armed = 1;
    natural_size("natsize", 0, 0, 0, 0);
    // If the search left the link as it was, the undo check at the end would pass without undoing
    // anything.
    ASSERT_NE(beads[1].x, before[1].x);

    const KnotMemorySlot* slot = find_memory_slot(".natsize");
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->internal);  // not listed among the user's slots
    ASSERT_EQ(slot->nbeads, BEADS);
    ASSERT_EQ(slot->ncomps, 1);
    // The distance must be exactly 0: the slot has to hold a copy taken before scaling, not
    // positions scaled back with rounding.
    for (int b = 0; b < BEADS; ++b)
        EXPECT_EQ(distance_vector(slot->positions[b], before[b]), 0) << b;

    // Going back a single level must reach the old link, so the trials may not leave undo levels
    // of their own.
    ASSERT_TRUE(undo_levels_back(1));
    for (int b = 0; b < BEADS; ++b)
        EXPECT_EQ(distance_vector(beads[b], before[b]), 0) << b;
}

TEST_F(NaturalSizeTest, TheRelaxingStateAndTheBeadsMotionComeBack)
{
    force_type = 1;  // inertial: each trial's move depends on the velocities
    std::vector<Vector> motion(BEADS);
    for (int b = 0; b < BEADS; ++b) {
        // The values vary from bead to bead, so velocities restored to the wrong beads would be
        // noticed.
        motion[b] = Vector{0.01 * b, -0.02, 0.005 * (b % 7)};
        velocities[b] = motion[b];
    }
    // With both starting values, a search that always left relaxing on, or always off, fails one
    // round.
    for (int was_relaxing : {1, 0}) {
        SCOPED_TRACE(was_relaxing);
        make_link({{trefoil_at(1), 1}});
        for (int b = 0; b < BEADS; ++b)
            velocities[b] = motion[b];
        relaxing = was_relaxing;
        natural_size("natsize", 6, 3, 0.5, 4);
        EXPECT_EQ(relaxing, was_relaxing);
        for (int b = 0; b < BEADS; ++b)
            EXPECT_EQ(distance_vector(velocities[b], motion[b]), 0) << b;
    }
}

TEST_F(NaturalSizeTest, SnatsizeScalesTheTubeWithTheLink)
{
    params.elecforce = 0;  // springs alone: the smallest scale wins
    params.cyl_rad = 0.9;
    params.scale = 0.35;
    natural_size("snatsize", 2, 3, 0.3, 3);
    double s = beads[1].x / reference_bead.x;
    // The tube radius follows the link, 0.9 * 0.3 = 0.27, while params.scale goes the other way,
    // 0.35 / 0.3 = 1.167, so its product with the link's size stays the same.
    EXPECT_NEAR(s, 0.3, 1e-12);
    EXPECT_NEAR(params.cyl_rad, 0.9 * s, 1e-12);
    EXPECT_NEAR(params.scale, 0.35 / s, 1e-12);

    // Not when the link stays as it is.
    make_link({{trefoil_at(1), 1}});
    params.cyl_rad = 0.9;
    natural_size("snatsize", 2, 3, 1, 1);
    EXPECT_EQ(params.cyl_rad, 0.9);
}


// What the loader, the graph code and the lattice code call, with the
// arguments the commands never give.
class PlacingServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        start_command_lines();
        params.verbose = 0;
        memory_clear();
        // One closed and one open component, so the translation of a single component can be told
        // from that of the whole link.
        make_link({{square_beads(2), 1}, {line_beads(3, 1, 4), 0}});
    }

    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }

    // Half the side of the smallest cube around the origin that holds all beads; 0 for an empty
    // link.
    static double largest_coordinate()
    {
        double m = 0;
        for (int b = 0; b < nbeads; ++b)
            m = std::max({m, std::fabs(beads[b].x), std::fabs(beads[b].y), std::fabs(beads[b].z)});
        return m;
    }
};

TEST_F(PlacingServicesTest, FitAndSphereDefaultsWhenTheFlagIsZero)
{
    // With the flag at 0 the 9 is ignored and 1.5 is used; with 1 the given size counts. The
    // sphere below likewise ignores its 7 and takes radius 3.
    fit_link_to_size(0, 9);
    EXPECT_NEAR(largest_coordinate(), 1.5, 1e-12);
    fit_link_to_size(1, 4);
    EXPECT_NEAR(largest_coordinate(), 4, 1e-12);
    project_onto_sphere(0, 7);
    for (int b = 0; b < nbeads; ++b)
        EXPECT_NEAR(length_vector(beads[b]), 3, 1e-12) << b;
}

TEST_F(PlacingServicesTest, TranslateBeadsSavesNoUndoLevel)
{
    undo_armed = 1;
    int levels = undo_levels;
    params.locdirty = params.dirty = 0;
    translate_beads(1, -2, 0.5);
    EXPECT_EQ(undo_levels, levels);
    // Bead 0 starts at the origin, so it lands exactly on the offset.
    EXPECT_EQ(beads[0].x, 1);
    EXPECT_EQ(beads[0].y, -2);
    EXPECT_EQ(beads[0].z, 0.5);
    EXPECT_EQ(params.locdirty, 1);
    EXPECT_EQ(params.dirty, 1);
    // The general translation does save one.
    translate_link("to", 0, "", 1, "last", 5, 0, 0, 0, 0);
    EXPECT_EQ(undo_levels, levels + 1);
    // Only the last component moved: its first bead is now at the origin, while bead 0 keeps the x
    // of the first translation.
    EXPECT_EQ(length_vector(beads[comps[1].first]), 0);
    EXPECT_EQ(beads[0].x, 1);
}

}  // namespace
