// Rotors: the guide point along closed and open paths, the phase advance,
// what a step does to the bead or component it drags, and a rotor carrying
// its bead around its path while the link relaxes.
#include "analysis/rotors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"
#include "tests/support/test_vectors.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// Drives rotors directly and through command lines, then checks the guide point, the phase, and
// the beads and accelerations left behind. A rotor takes its path from a component of the current
// link; many tests then replace that link and attach the rotor to a bead or component of the new
// one. Rotors, link and parameters are shared program state, so the fixture clears the rotors
// before a test and all three after it. A step acts with the guide point already stored and then
// advances it, which is why tests copy r.position before stepping.
class RotorTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        program_running = 1;
        rotors_reset();
    }

    void TearDown() override
    {
        rotors_reset();
        // One test leaves relaxing at 1 and tests leave their last link in place; neither may
        // reach the next test.
        relaxing = 0;
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }
};

double distance(const Vector& a, const Vector& b)
{
    Vector d = minus(a, b);
    return std::sqrt(dot(d, d));
}

// The do-while makes the three checks one statement. Arguments are expanded three times, so they
// must have no side effects, and a braced Vector needs its own parentheses or the preprocessor
// splits it at the commas.
#define EXPECT_NEAR_VECTOR(actual, expected, tolerance)     \
    do {                                                    \
        EXPECT_NEAR((actual).x, (expected).x, tolerance);   \
        EXPECT_NEAR((actual).y, (expected).y, tolerance);   \
        EXPECT_NEAR((actual).z, (expected).z, tolerance);   \
    } while (0)

// The one rotor made from a link of one component.
Rotor& rotor_from(const std::vector<Vector>& path, int closed)
{
    make_link({{path, closed}});
    // With a single component the rotor gets the bare name; with several, an index is added, as in
    // G0, G1, G2.
    EXPECT_TRUE(add_rotors("R"));
    EXPECT_NE(find_rotor("R"), nullptr);
    return *find_rotor("R");
}

// Only one stdout capture can be active at a time, so the action must not start its own.
std::string printed_by(void (*action)(Rotor&), Rotor& r)
{
    testing::internal::CaptureStdout();
    action(r);
    return testing::internal::GetCapturedStdout();
}

// The phase is scaled by the number of edges, which is 4 for the closed square and 3 for the open
// one. Closed, 0.3 * 4 = 1.2 lies a fifth of the way from point 1 to point 2, at (2, 0.4, 0);
// open, 0.5 * 3 = 1.5 gives (2, 1, 0).
TEST_F(RotorTest, TheGuidePointLiesAtThePhaseAlongThePath)
{
    // (0,0,0) (2,0,0) (2,2,0) (0,2,0)
    struct Case {
        int closed;
        double phase;
        Vector expected;
    };
    const Case cases[] = {
        {1, 0, {0, 0, 0}},     {1, 0.5, {2, 2, 0}},  // point 2
        {1, 0.875, {0, 1, 0}},                      // half-way from point 3 back to 0
        {1, 0.3, {2, 0.4, 0}}, {0, 0, {0, 0, 0}},
        {0, 0.5, {2, 1, 0}},                        // x = 1.5: half-way between 1 and 2
        {0, 0.999999, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "closed " << c.closed << " phase " << c.phase);
        rotors_reset();
        Rotor& r = rotor_from(square_beads(2), c.closed);
        EXPECT_EQ(r.npoints, 4);
        // The lowest flag bit marks a closed path; the other bits of a new rotor are the same for
        // both kinds, hence 15 and 14.
        EXPECT_EQ(r.flags, c.closed ? 15u : 14u);
        r.phase = c.phase;
        rotor_update_position(r);
        // Phase 0.999999 on the open path stops about 6e-6 short of the last point, which the
        // tolerance has to allow.
        EXPECT_NEAR_VECTOR(r.position, c.expected, 1e-4);
    }
}

// The two numbers printed are the scaled phase, cut to an integer, and the point count: 1.5 * 4 =
// 6, and 1.5 * 3 = 4.5 shown as 4. Phase 1 is already off an open path, because point 3 has no
// next point to interpolate towards.
TEST_F(RotorTest, APhaseOffThePathIsReported)
{
    struct Case {
        int closed;
        double phase;
        const char* message;
    };
    const Case cases[] = {
        {1, 1.5, " *** rotor closed error: 6 4\n\n"},
        {0, 1.5, " *** rotor open error: 4 4\n\n"},
        {0, 1, " *** rotor open error: 3 4\n\n"},
        {1, -0.25, " *** rotor error: K less than 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        rotors_reset();
        Rotor& r = rotor_from(square_beads(2), c.closed);
        // A point away from the path, so that any write to the position by a refused update would
        // show.
        r.position = Vector{7, 7, 7};
        r.phase = c.phase;
        EXPECT_EQ(printed_by(rotor_update_position, r), c.message);
        EXPECT_NEAR_VECTOR(r.position, (Vector{7, 7, 7}), 0);
    }
}

// Has exactly the signature that printed_by takes.
void step(Rotor& r)
{
    rotor_step(r);
}

TEST_F(RotorTest, APeriodOfStepsBringsTheGuideBackToItsStart)
{
    Rotor& r = rotor_from(square_beads(2), 1);
    EXPECT_DOUBLE_EQ(r.phase_step, 0.01);
    for (int i = 0; i < 50; ++i)
        rotor_step(r);
    EXPECT_NEAR(r.phase, 0.5, 1e-9);
    EXPECT_NEAR_VECTOR(r.position, (Vector{2, 2, 0}), 1e-7);
    // These steps reach the wrap at 1, where a phase left at 1 or above would print the
    // closed-path error.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(printed_by(step, r), "");
    EXPECT_GE(r.phase, 0);
    EXPECT_LT(r.phase, 1);
    // A hundred rounded additions of 0.01 need not give exactly 1, so the phase may end just below
    // 1 or, once wrapped, just above 0. Either counts as the start.
    EXPECT_NEAR(std::fmin(r.phase, 1 - r.phase), 0, 1e-9);
    EXPECT_NEAR_VECTOR(r.position, (Vector{0, 0, 0}), 1e-7);

    // Backwards a quarter turn from the start ends at point 3.
    r.flags |= ROTOR_REVERSE;
    // Going back from 0 has to wrap as well: 25 steps of 0.01 end at 0.75, and 0.75 * 4 = 3.
    r.phase = 0;
    for (int i = 0; i < 25; ++i)
        rotor_step(r);
    EXPECT_NEAR(r.phase, 0.75, 1e-9);
    EXPECT_NEAR_VECTOR(r.position, (Vector{0, 2, 0}), 1e-7);
}

// Both bits are needed: clearing either one from 15 keeps the phase at 0, while the full set
// advances it by one phase_step.
TEST_F(RotorTest, OnlyAnEnabledRotorThatIsOnTurns)
{
    struct Case {
        unsigned flags;
        double phase_after;
    };
    const Case cases[] = {{15, 0.01}, {15 & ~ROTOR_ON, 0}, {15 & ~ROTOR_ENABLED, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        rotors_reset();
        Rotor& r = rotor_from(square_beads(2), 1);
        r.flags = c.flags;
        rotor_step(r);
        EXPECT_DOUBLE_EQ(r.phase, c.phase_after);
    }
}

// A rotor of the path, dragging something of the link made after it.
Rotor& rotor_over(const std::vector<Vector>& path, const std::vector<Piece>& link,
                  const char* method, const char* kind, int index)
{
    make_link({{path, 1}});
    add_rotors("R");
    // The rotor keeps its own path points, so replacing the link does not disturb the guide. The
    // attachment comes last because kinds such as "open" are resolved against the beads present at
    // that moment.
    make_link(link);
    Rotor& r = *find_rotor("R");
    set_rotor_attachment(r, method, kind, index);
    return r;
}

TEST_F(RotorTest, APullIsTheAnchorSpringTowardTheGuide)
{
    spring_constant = 0.05;
    // Guide at (0, 0, 0); the bead at distance 2 along x, a second one inside
    // the dead zone.
    Rotor& r = rotor_over(square_beads(2), {{{{2, 0, 0}, {0.05, 0, 0}}, 0}}, "pull", "bead", 0);
    EXPECT_EQ(r.flags & (ROTOR_PULL | ROTOR_MOVE), (unsigned)ROTOR_PULL);
    rotor_step(r);
    EXPECT_EQ(r.attached_bead, 0);
    // The pull is 2 * 0.05 * 4 = 0.4 along -x, from the bead back to the guide. It goes into the
    // acceleration only; the bead itself does not move during the step.
    EXPECT_NEAR_VECTOR(accelerations[0], (Vector{-2 * 0.05 * 4, 0, 0}), 1e-12);
    EXPECT_NEAR_VECTOR(beads[0], (Vector{2, 0, 0}), 0);

    set_rotor_attachment(r, "p", "l", 0);  // the last bead of component 0
    // The first step moved the guide to phase 0.01, which is 0.04 of an edge of length 2, or
    // (0.08, 0, 0). Putting it back leaves bead 1 at distance 0.05, where no force is expected.
    r.position = Vector{0, 0, 0};
    rotor_step(r);
    EXPECT_EQ(r.attached_bead, 1);
    EXPECT_NEAR_VECTOR(accelerations[1], (Vector{0, 0, 0}), 0);
}

TEST_F(RotorTest, AMoveSetsTheBeadOrCentresTheComponentOnTheGuide)
{
    // Guide at (0, 0, 0) of the path, phase 0.
    std::vector<Piece> link = {{line_beads(3, 5), 0}, {square_beads(1), 1}};
    // Moves the square far from the guide, so that the checks cannot pass without a real move.
    for (int i = 0; i < 4; ++i)
        link[1].beads[i] = plus(link[1].beads[i], Vector{10, 10, 10});

    Rotor& r = rotor_over(square_beads(2), link, "move", "fbead", 1);
    rotor_step(r);
    // Component 0 holds beads 0 to 2, so the first bead of component 1 is bead 3.
    EXPECT_EQ(r.attached_bead, 3);
    EXPECT_NEAR_VECTOR(beads[3], (Vector{0, 0, 0}), 0);

    rotors_reset();
    Rotor& whole = rotor_over(square_beads(2), link, "m", "comp", 1);
    Vector guide = whole.position;
    rotor_step(whole);
    Vector centre{0, 0, 0};
    for (int b = 3; b < 7; ++b)
        centre = plus(centre, times(0.25, beads[b]));
    EXPECT_NEAR_VECTOR(centre, guide, 1e-12);
    EXPECT_NEAR(distance(beads[3], beads[4]), 1, 1e-12) << "translated, not deformed";
    EXPECT_NEAR_VECTOR(beads[0], (Vector{0, 5, 0}), 0);  // the other component stays
}

// The link has beads 0 to 7 and component 0 alone, so each index misses. Such an attachment is
// accepted silently: attached_bead becomes -1, the phase still advances and no bead is touched.
TEST_F(RotorTest, AnAttachmentBeyondTheLinkOnlyTurns)
{
    struct Case {
        const char* kind;
        int index;
    };
    const Case cases[] = {{"bead", 10}, {"fbead", 2}, {"lbead", 2}, {"comp", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        rotors_reset();
        Rotor& r = rotor_over(square_beads(2), {{line_beads(8), 1}}, "pull", c.kind, c.index);
        // Cleared first, so that a pull on any bead would show below.
        for (int b = 0; b < 8; ++b)
            accelerations[b] = Vector{0, 0, 0};
        EXPECT_EQ(printed_by(step, r), "");
        EXPECT_DOUBLE_EQ(r.phase, 0.01);
        EXPECT_EQ(r.attached_bead, -1);
        for (int b = 0; b < 8; ++b) {
            EXPECT_NEAR_VECTOR(accelerations[b], (Vector{0, 0, 0}), 0);
            EXPECT_NEAR_VECTOR(beads[b], (Vector{(double)b, 0, 0}), 0);
        }
    }
}

// In the first case the ends of component 0 are 5 and about 5.39 away, while the first bead of
// component 1 is about 1.12 away and wins. The search overwrites the kind and the index, so the -3
// passed in is neither used nor refused.
TEST_F(RotorTest, OpenAttachesTheNearestEndOfAnyComponent)
{
    // Guide at (0, 0, 0).
    struct Case {
        std::vector<Piece> link;
        int kind, index;
    };
    const Case cases[] = {
        {{{line_beads(3, 5), 0}, {{{-1, 0.5, 0}, {4, 4, 4}}, 0}}, ROTOR_ATTACH_FIRST_BEAD, 1},
        {{{line_beads(3, 5), 0}, {{{4, 4, 4}, {0.5, 1, 0}}, 0}}, ROTOR_ATTACH_LAST_BEAD, 1},
        // (0, 5, 0) and (0, -5, 0) tie: the earlier stays.
        {{{line_beads(3, 5), 0}, {line_beads(3, -5), 0}}, ROTOR_ATTACH_FIRST_BEAD, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.index);
        rotors_reset();
        Rotor& r = rotor_over(square_beads(2), c.link, "pull", "open", -3);
        EXPECT_EQ(r.attach_kind, c.kind);
        EXPECT_EQ(r.attach_index, c.index);
    }
}

// Each case has one bad argument and starts from a pull on bead 3. In the last two "move" itself
// is valid, yet the pull bit must survive, so nothing may be stored before all arguments are
// accepted.
TEST_F(RotorTest, ARefusedAttachmentLeavesTheRotorAsItWas)
{
    struct Case {
        const char* method;
        const char* kind;
        int index;
        const char* message;
    };
    const Case cases[] = {
        {"shove", "bead", 1, " *** Unknown method `shove'\n\n"},
        {"move", "beads", 1, " *** Unknown attachment `beads'\n\n"},
        {"move", "comp", -1, " *** Index cannot be negative\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        rotors_reset();
        Rotor& r = rotor_over(square_beads(2), {{line_beads(8), 1}}, "pull", "bead", 3);
        testing::internal::CaptureStdout();
        set_rotor_attachment(r, c.method, c.kind, c.index);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(r.flags & (ROTOR_PULL | ROTOR_MOVE), (unsigned)ROTOR_PULL);
        EXPECT_EQ(r.attach_kind, ROTOR_ATTACH_BEAD);
        EXPECT_EQ(r.attach_index, 3);
    }
}

TEST_F(RotorTest, AnImpossibleAttachmentResetsTheProgram)
{
    make_link({{square_beads(2), 1}});
    add_rotors("R");
    add_rotors("S");
    find_rotor("R")->attach_kind = 9;
    // Differs from the default of 1, so that the reset can be seen.
    params.hooke = 3;
    testing::internal::CaptureStdout();
    // The reset empties the list while rotors_step is still working on it, with a second rotor
    // present, so neither entry may be used afterwards.
    rotors_step();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(" *** Impossible situation has occurred!\n"), std::string::npos)
        << printed;
    EXPECT_EQ(rotor_list, nullptr);
    EXPECT_EQ(rotors_active, 0);
    EXPECT_EQ(params.hooke, 1) << "the parameters went back to their defaults";
}

TEST_F(RotorTest, AddMakesOneRotorPerComponentAndDeleteUnlinks)
{
    make_link({{square_beads(2), 1}, {line_beads(3), 0}, {line_beads(2, 4), 0}});
    ASSERT_TRUE(add_rotors("G"));
    // Acts as a flag and not as a count: three rotors still give 1.
    EXPECT_EQ(rotors_active, 1);
    std::vector<std::string> names;
    for (Rotor* r = rotor_list; r; r = r->next)
        names.push_back(r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"G0", "G1", "G2"}));
    EXPECT_EQ(find_rotor("G1")->npoints, 3);
    EXPECT_EQ(find_rotor("G1")->flags, 14u);
    EXPECT_NEAR_VECTOR(find_rotor("G2")->points[1], (Vector{1, 4, 0}), 0);

    // Deletes the middle entry, then the tail, then the only one left. These need different
    // repairs: joining both neighbours, moving the tail back, and clearing both ends of the list.
    delete_rotor(find_rotor("G1"));
    EXPECT_EQ(rotor_list->next, find_rotor("G2"));
    EXPECT_EQ(find_rotor("G2")->prev, rotor_list);
    delete_rotor(find_rotor("G2"));
    EXPECT_EQ(rotor_list_tail, rotor_list);
    delete_rotor(rotor_list);
    EXPECT_EQ(rotor_list, nullptr);
    EXPECT_EQ(rotor_list_tail, nullptr);

    nbeads = ncomps = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(add_rotors("G"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Nothing to use!\n");
}

// A ring of radius 1 whose bead 0 sits on the start of a guide circle of
// radius 5; the rotor moves bead 0 round the circle while the link relaxes.
TEST_F(RotorTest, ARotorCarriesItsBeadAlongItsPath)
{
    constexpr int period = 400;
    // The circle has 40 edges, so 400 steps a turn make ten steps per edge.
    rotor_from(circle_beads(40, 5), 1).phase_step = 1.0 / period;
    std::vector<Vector> ring = circle_beads(12, 1);
    for (Vector& v : ring)
        v = plus(v, Vector{4, 0, 0});
    make_link({{ring, 1}});
    Rotor& r = *rotor_list;
    set_rotor_attachment(r, "move", "bead", 0);

    relaxing = 1;
    double swept = 0, previous_angle = 0;
    Vector half_way_centre{0, 0, 0};
    for (int i = 0; i < period; ++i) {
        Vector guide = r.position;
        relaxation_step();
        // Set on the guide, then moved by its own forces at most max-dr.
        ASSERT_LE(distance(beads[0], guide), params.max_dr + 1e-9) << "step " << i;
        double angle = std::atan2(beads[0].y, beads[0].x);
        // Brings the difference into -pi to pi, so that the jump of atan2 from pi to -pi counts as
        // the small turn it is and the sum can reach 2 pi.
        double turn = std::remainder(angle - previous_angle, 2 * M_PI);
        swept += turn;
        previous_angle = angle;
        // Step 200 uses the guide at phase 0.5, the point (-5, 0, 0).
        if (i == period / 2)
            for (int b = 0; b < nbeads; ++b)
                half_way_centre = plus(half_way_centre, times(1.0 / nbeads, beads[b]));
    }
    EXPECT_NEAR(swept, 2 * M_PI, 0.05) << "bead 0 went once round the circle";
    // Half-way round, the ring has come along to the far side of the circle
    // instead of staying about (4, 0, 0).
    EXPECT_LT(half_way_centre.x, -1);
    // The last step still used phase 399/400, about 0.08 short of the start, and the forces may
    // move the bead a little further.
    EXPECT_LT(distance(beads[0], Vector{5, 0, 0}), 0.2);
}

// The reverse bit is not listed: the lines' effect on it, read directly.
TEST_F(RotorTest, ReverseIsDecidedByTheFirstTwoLetters)
{
    struct Case {
        const char* line;
        bool reverse;
    };
    const Case cases[] = {
        {"rotor reverse X", true},          {"rotor rev X", true},
        {"rotor r X", false},               // replace, not reverse
        {"rotor forward X", false},         {"rotor f X", false},
        {"rotor reverse X forward X", false}, {"rotor forward X rev X", false},
        {"rotor rev X rev X", true},        {"rotor rev all", true},
    };
    make_link({{square_beads(2), 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        rotors_reset();
        add_rotors("X");
        // Verbs on one line act in order, so "reverse X forward X" ends with the bit clear.
        // Reversing sets the bit and does not toggle it, as "rev X rev X" shows.
        printed_by_line(c.line);
        EXPECT_EQ((find_rotor("X")->flags & ROTOR_REVERSE) != 0, c.reverse);
    }
}

TEST_F(RotorTest, LetMoveCompMakesTheComponentFollowTheGuide)
{
    make_link({{square_beads(2), 1}});
    printed_by_line("rotor add X");
    make_link({{line_beads(3, 5), 0}, {square_beads(1), 1}});
    EXPECT_EQ(printed_by_line("rotor let X move comp 1"), "");
    Rotor& r = *find_rotor("X");
    for (int i = 0; i < 30; ++i) {
        Vector guide = r.position;
        rotors_step();
        Vector centre{0, 0, 0};
        for (int b = 3; b < 7; ++b)
            centre = plus(centre, times(0.25, beads[b]));
        ASSERT_NEAR(distance(centre, guide), 0, 1e-12) << "step " << i;
    }
    // Thirty steps of 0.01 give phase 0.3, and 0.3 * 4 = 1.2 is a fifth of the way up the edge
    // from (2, 0, 0).
    EXPECT_NEAR_VECTOR(r.position, (Vector{2, 0.4, 0}), 1e-9);
}

}  // namespace
