// The view rotation without GL: named rotations about model and screen
// axes, resets, `rotate fix`, the incremental and direction forms,
// `viewmatrix` in its forms, triptych's projection, `trackmouse`, and the
// mouse's zoom, pan and virtual-sphere rotation driven through its callbacks.
#include "render/trackball.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"

#include "knot/arena.h"
#include "knot/history.h"
#include "render/display.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/shm.h"
#include "ui/windows.h"
#include "runtime/window_table.h"

namespace {

// Rows of the rotation part, row-major as written on paper.
using Rows = std::array<double, 9>;

// Matrix4 stores its columns one after another, as OpenGL does, so row r, column c sits at index
// 4c + r. The first row is therefore elements 0, 4 and 8, and for a turn by 90 about z element 4
// holds the -1.
Rows rows_of(const Matrix4& m)
{
    return Rows{m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10]};
}

// Undoes rows_of: the rows go back column by column, with no translation and a last row of 0 0 0
// 1. rows_of(from_rows(r)) gives r back exactly, which the checks with tolerance 0 rely on.
Matrix4 from_rows(const Rows& r)
{
    return Matrix4{{r[0], r[3], r[6], 0, r[1], r[4], r[7], 0, r[2], r[5], r[8], 0, 0, 0, 0, 1}};
}

// Compares the global view_matrix, not an argument, so a test must run its commands first. The
// tolerance covers the nine rotation elements; a tolerance of 0 asks for exact equality.
void expect_rows(const Rows& expected, double tolerance, const std::string& what)
{
    Rows actual = rows_of(view_matrix);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
    // These are the rest of the bottom row and the translation column. They must be exactly 0,
    // because a view rotation may not pick up a shift or a perspective part.
    for (int i : {3, 7, 11, 12, 13, 14})
        EXPECT_EQ(view_matrix[i], 0) << what << " element " << i;
    EXPECT_EQ(view_matrix[15], 1) << what;
}

const Rows identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
// Takes (x, y, z) to (x, -z, y). The about-y turn below takes it to (z, y, -x), and the about-z
// turn to (-y, x, z).
const Rows turn_x90{1, 0, 0, 0, 0, -1, 0, 1, 0};
const Rows turn_y90{0, 0, 1, 0, 1, 0, -1, 0, 0};
const Rows turn_z90{0, -1, 0, 1, 0, 0, 0, 0, 1};
// The right-hand factor acts on a point first. Row 0 of R_y is (0, 0, 1), so row 0 of the product
// is row 2 of R_x, (0, 1, 0). The two products differ, which is what lets the tests tell a model
// axis from a screen axis.
const Rows turn_y90_then_x90{0, 1, 0, 0, 0, -1, -1, 0, 0};  // R_y R_x
const Rows turn_x90_then_y90{0, 0, 1, 1, 0, 0, 0, 1, 0};    // R_x R_y

// The view, the window size, the mouse switches and the parameters are globals shared by the tests
// in this process. SetUp therefore puts them in a known state and TearDown undoes it, so no test
// may lean on what another left behind.
class TrackballTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        // One unit is one degree, so that `rotate x 90` is a quarter turn. A test that changes the
        // unit must set it before the command it wants it to affect.
        angle_unit = 1;
        set_view_rotation_identity();
        enable_trackmouse();
        bind_trackmouse_targets(&params.scale, &params.trx, &params.try_);
        // The mouse tests count on this size: pixel (200, 200) is the centre, and 400 pixels span
        // one unit on the virtual sphere.
        set_window(400, 400);
        clear_trail = 0;
        clear_once = 0;
    }

    void TearDown() override
    {
        nbeads = ncomps = 0;
        angle_unit = 1;
        set_view_rotation_identity();
        enable_trackmouse();
        // Needed after a test that bound the mouse to its own local variables: those are gone once
        // the test returns, and a later drag would write through dangling pointers.
        bind_trackmouse_targets(&params.scale, &params.trx, &params.try_);
        set_window(0, 0);
        set_parameter_defaults();
    }

    // Sets the current and the reshape size together, so that code reading either pair sees the
    // same window.
    static void set_window(int width, int height)
    {
        windows[VIEW_WINDOW].width = windows[VIEW_WINDOW].reshape_width = width;
        windows[VIEW_WINDOW].height = windows[VIEW_WINDOW].reshape_height = height;
    }

    static std::string run(const char* line) { return printed_by_line(line); }

    // A notice that repeats the previous complaint's opening is not shown;
    // each case starts after a different one.
    static void forget_complaints()
    {
        // The capture only keeps the marker complaint out of the test's output; its text is thrown
        // away.
        testing::internal::CaptureStdout();
        print_error_text("!--");
        testing::internal::GetCapturedStdout();
    }

    // A whole drag in one motion event. The change is made by the motion, measured from the press,
    // and the release comes at the same point, so it adds no movement. Pixel y grows downwards, as
    // GLUT reports it.
    static void drag(int button, int x0, int y0, int x1, int y1)
    {
        trackmouse_mouse(button, GLUT_DOWN, x0, y0);
        trackmouse_motion(x1, y1);
        trackmouse_mouse(button, GLUT_UP, x1, y1);
    }
};

// ---- named rotations ----

struct RotationCase {
    // Run in order from the identity. Only what the last line prints is compared, so the earlier
    // lines are there to prepare the view.
    std::vector<const char*> lines;
    Rows expected;
    const char* printed;
};

TEST_F(TrackballTest, NamedRotationsTurnAboutModelOrScreenAxes)
{
    // The cosine and sine of 45 degrees, about 0.7071.
    const double h = std::sqrt(0.5);
    const RotationCase cases[] = {
        {{"rotate x 90"}, turn_x90, ""},
        {{"rotate y 90"}, turn_y90, ""},
        {{"rotate z 90"}, turn_z90, ""},
        {{"rotate i 90"}, turn_x90, ""},
        {{"rotate j 90"}, turn_y90, ""},
        {{"rotate k 90"}, turn_z90, ""},
        {{"rotate z 45"}, {h, -h, 0, h, h, 0, 0, 0, 1}, ""},
        {{"rotate x -90"}, {1, 0, 0, 0, 0, 1, 0, -1, 0}, ""},
        {{"rotate x 450"}, turn_x90, ""},
        // Model axes multiply on the right, screen axes on the left.
        {{"rotate y 90", "rotate x 90"}, turn_y90_then_x90, ""},
        {{"rotate j 90", "rotate i 90"}, turn_x90_then_y90, ""},
        {{"rotate y 90", "rotate i 90"}, turn_x90_then_y90, ""},
        {{"rotate j 90", "rotate x 90"}, turn_y90_then_x90, ""},
        {{"rotate x 90", "rotate x -90"}, identity, ""},
        // Resets, by any abbreviation but the single "i".
        {{"rotate x 30", "rotate norotate"}, identity, ""},
        {{"rotate x 30", "rotate n"}, identity, ""},
        {{"rotate x 30", "rotate home"}, identity, ""},
        {{"rotate x 30", "rotate h"}, identity, ""},
        {{"rotate x 30", "rotate id"}, identity, ""},
        {{"rotate x 30", "rotate identity"}, identity, ""},
        {{"rotate x 30", "rotate u"}, identity, ""},
        {{"rotate x 90", "untran"}, identity, ""},
        // Refusals leave the view as it was.
        {{"rotate x 90", "rotate i"}, turn_x90, " *** unknown option: i\n"},
        {{"rotate x 90", "rotate x"}, turn_x90, " *** unknown option: x\n"},
        {{"rotate x 90", "rotate xx 10"}, turn_x90, " *** unknown option: xx\n"},
        {{"rotate x 90", "rotate inc 1 2 3 4 5"}, turn_x90, " *** unknown option: inc\n"},
        {{"rotate x 90", "rotate"}, turn_x90, " *** unknown option: \n"},
    };
    for (const RotationCase& c : cases) {
        // Without this the turns of one case would carry into the next.
        set_view_rotation_identity();
        forget_complaints();
        std::string printed, what;
        for (const char* line : c.lines) {
            // Overwritten on each pass, so after the loop it holds the output of the last line
            // alone, while `what` collects the whole sequence for the failure message.
            printed = run(line);
            what += std::string(line) + "; ";
        }
        expect_rows(c.expected, 1e-15, what);
        EXPECT_EQ(printed, c.printed) << what;
    }
}

// An accepted command sets both the redraw flag and the state of the cached matrices; a refused
// one touches neither. `rotate fix` counts as a change even though the picture should look the
// same.
TEST_F(TrackballTest, RotationsMarkTheViewForRedrawAndRefusalsDoNot)
{
    const struct {
        const char* line;
        int marked;
    } cases[] = {{"rotate x 10", 1}, {"rotate home", 1}, {"rotate fix", 1}, {"rotate q 10", 0},
                 {"rotate j", 0}};
    for (const auto& c : cases) {
        // Both flags are cleared before each command, since a mark left by the previous case would
        // hide a missing one.
        params.dirty = 0;
        view_matrices_state = 0;
        run(c.line);
        EXPECT_EQ(params.dirty, c.marked) << c.line;
        EXPECT_EQ(view_matrices_state, c.marked) << c.line;
    }
}

TEST_F(TrackballTest, AnglesAreInTheAngleUnit)
{
    // `unit` is the number of degrees in one unit. Each row comes to a quarter turn: 360 x 0.25,
    // 15 x 6, and 180/pi x pi/2 are all 90.
    const struct {
        double unit;
        const char* line;
        Rows expected;
    } cases[] = {
        {360, "rotate x 0.25", turn_x90},
        {15, "rotate z 6", turn_z90},
        {180 / M_PI, "rotate y 1.5707963267948966", turn_y90},
    };
    for (const auto& c : cases) {
        set_view_rotation_identity();
        angle_unit = c.unit;
        run(c.line);
        expect_rows(c.expected, 1e-12, c.line);
    }
}

TEST_F(TrackballTest, RandomAxisRotationIsARotationByTheAngle)
{
    // The axis is not known to the test, so it checks what holds for any axis: the trace depends
    // on the angle alone, and the rows are orthonormal. Twenty rounds try a number of axes.
    for (int round = 0; round < 20; ++round) {
        set_view_rotation_identity();
        run("rotate r 90");
        Rows r = rows_of(view_matrix);
        // A rotation by an angle t has trace 1 + 2 cos t, whatever its axis, so a quarter turn
        // gives 1.
        EXPECT_NEAR(r[0] + r[4] + r[8], 1 + 2 * std::cos(M_PI / 2), 1e-12);  // the trace
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                // The dot product of rows a and b: 1 for a row with itself, 0 for two different
                // rows.
                double dot = r[3 * a] * r[3 * b] + r[3 * a + 1] * r[3 * b + 1] +
                             r[3 * a + 2] * r[3 * b + 2];
                EXPECT_NEAR(dot, a == b ? 1 : 0, 1e-12);
            }
    }
}

// ---- rotate fix ----

TEST_F(TrackballTest, FixBakesTheViewIntoTheBeadsAndResetsIt)
{
    // The beads take the view's rotation with each row scaled to unit length. For the turned long
    // rows, (0, 2, 0) becomes (0, 1, 0) and (-3, 0, 0) becomes (-1, 0, 0), so bead (1, 2, 3) goes
    // to (2, -1, 3) and the link does not grow.
    const struct {
        const char* what;
        Rows view;
        Vector bead, expected;
    } cases[] = {
        {"quarter turn about x", turn_x90, {1, 2, 3}, {1, -3, 2}},
        {"quarter turn about z", turn_z90, {1, 2, 3}, {-2, 1, 3}},
        {"identity", identity, {1, 2, 3}, {1, 2, 3}},
        // Rows as `viewmatrix` may leave them, not of unit length.
        {"long rows", {2, 0, 0, 0, 3, 0, 0, 0, 6}, {1, 2, 3}, {1, 2, 3}},
        {"turned long rows", {0, 2, 0, -3, 0, 0, 0, 0, 6}, {1, 2, 3}, {2, -1, 3}},
    };
    for (const auto& c : cases) {
        // Empties the arena, so that each case's two beads stand at indices 0 and 1 and no earlier
        // component is turned along with them.
        nbeads = ncomps = 0;
        beads[0] = c.bead;
        beads[1] = Vector{0, 0, 0};
        append_component(2, 0);
        view_matrix = from_rows(c.view);
        EXPECT_EQ(run("rotate fix"), "") << c.what;
        EXPECT_NEAR(beads[0].x, c.expected.x, 1e-15) << c.what;
        EXPECT_NEAR(beads[0].y, c.expected.y, 1e-15) << c.what;
        EXPECT_NEAR(beads[0].z, c.expected.z, 1e-15) << c.what;
        // Tolerance 0: the view must be set to the identity, not multiplied back to something near
        // it.
        expect_rows(identity, 0, c.what);
    }
}

TEST_F(TrackballTest, FixedLinkLooksUnderTheIdentityAsItDidUnderTheView)
{
    // Three points in no special position, seen under a mix of model and screen turns, so that a
    // swapped axis, a wrong sign or a transposed matrix would show.
    const Vector points[] = {{1, 2, 3}, {-4, 0.5, 2}, {0.25, -7, 1}};
    nbeads = ncomps = 0;
    for (int k = 0; k < 3; ++k)
        beads[k] = points[k];
    append_component(3, 1);
    run("rotate x 37");
    run("rotate j -52");
    run("rotate z 11");
    // Copied before `rotate fix`, which resets view_matrix; afterwards there would be nothing to
    // compare the beads with.
    Matrix4 view = view_matrix;
    run("rotate fix");
    for (int k = 0; k < 3; ++k) {
        const Vector& p = points[k];
        // The view applied by hand, column-major: the screen x is elements 0, 4 and 8 times the
        // point.
        Vector seen{view[0] * p.x + view[4] * p.y + view[8] * p.z,
                    view[1] * p.x + view[5] * p.y + view[9] * p.z,
                    view[2] * p.x + view[6] * p.y + view[10] * p.z};
        EXPECT_NEAR(beads[k].x, seen.x, 1e-12);
        EXPECT_NEAR(beads[k].y, seen.y, 1e-12);
        EXPECT_NEAR(beads[k].z, seen.z, 1e-12);
    }
}

// ---- incr and dir ----

TEST_F(TrackballTest, IncrementalFormStepsFromTheIdentityToTheFullTurn)
{
    const double h = std::sqrt(0.5);
    // The arguments are the full angles about z, y and x, then the step and the number of steps;
    // each angle is multiplied by step / steps. So 90 0 0 1 2 turns 45 about z, and 0 0 45 2 1
    // goes past the full angle to 90 about x.
    const struct {
        const char* line;
        Rows expected;
        const char* printed;
    } cases[] = {
        {"rotate incr 90 0 0 1 2", {h, -h, 0, h, h, 0, 0, 0, 1}, ""},
        {"rotate incr 90 0 0 0 2", identity, ""},
        {"rotate incr 90 0 0 2 2", turn_z90, ""},
        {"rotate incr 0 180 0 1 2", turn_y90, ""},
        {"rotate incr 0 0 45 2 1", turn_x90, ""},
        // z, then y, then x, each about the model axis.
        {"rotate incr 90 90 0 1 1", {0, -1, 0, 0, 0, 1, -1, 0, 0}, ""},
        {"rotate incr 90 0 0 1 0", turn_x90, " *** illegal value of 0\n"},
    };
    for (const auto& c : cases) {
        // Starts from a turned view to show that the form does not add to it: step 0 gives the
        // identity. Only the refusal of 0 steps leaves this quarter turn standing.
        view_matrix = from_rows(turn_x90);
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        expect_rows(c.expected, 1e-15, c.line);
    }
}

TEST_F(TrackballTest, DirFormLooksFromTheDirectionWithTheUpAxisKept)
{
    // Row 2 of each expected matrix is the unit vector of the direction: 0 3 0 gives the same view
    // as 0 1 0. The up axis may be a letter or its index 0 to 2, with y when it is left out.
    // Directions along the up axis are included because there the up axis cannot fix the turn
    // about the line of sight.
    const struct {
        const char* line;
        Rows expected;
    } cases[] = {
        {"rotate dir 0 1 0", turn_x90},                          // A = C = 0: about screen x
        {"rotate dir 0 1 0 y", turn_x90},
        {"rotate dir 0 3 0 1", turn_x90},
        {"rotate dir 0 -1 0", {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {"rotate dir 1 0 0", {0, 0, -1, 0, 1, 0, 1, 0, 0}},     // about y by -90
        {"rotate dir 0 0 1", identity},
        {"rotate dir 0 0 1 z", {-1, 0, 0, 0, -1, 0, 0, 0, 1}},  // x -90, z 180, then i 90
        {"rotate dir 0 0 2 2", {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
        {"rotate dir 1 0 0 x", {0, -1, 0, 0, 0, -1, 1, 0, 0}},  // z 90, then i 90
        {"rotate dir 1 0 0 0", {0, -1, 0, 0, 0, -1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        set_view_rotation_identity();
        EXPECT_EQ(run(c.line), "") << c.line;
        expect_rows(c.expected, 1e-15, c.line);
    }
}

TEST_F(TrackballTest, DirFormPutsTheScreenZAxisAlongTheDirection)
{
    // The screen x axis stays perpendicular to the up axis.
    const struct {
        // These directions lie along no axis, or in one coordinate plane, so the exact matrices
        // are awkward to write down; the properties are tested instead.
        const char* line;
        Vector d;
        // The index of the up axis, 0 for x to 2 for z, used below as a column number.
        int up;
    } cases[] = {
        {"rotate dir 1 1 1", {1, 1, 1}, 1},
        {"rotate dir -1 .7 1.4 x", {-1, 0.7, 1.4}, 0},
        {"rotate dir 2 -1 0.5 z", {2, -1, 0.5}, 2},
        {"rotate dir -3 0 -1", {-3, 0, -1}, 1},
    };
    for (const auto& c : cases) {
        set_view_rotation_identity();
        run(c.line);
        Rows r = rows_of(view_matrix);
        double length = std::sqrt(c.d.x * c.d.x + c.d.y * c.d.y + c.d.z * c.d.z);
        // Row 2 gives the screen z of a point, so it must equal the direction scaled to length 1.
        // For 1 1 1 each element is 1 / sqrt(3), about 0.577.
        EXPECT_NEAR(r[6], c.d.x / length, 1e-12) << c.line;
        EXPECT_NEAR(r[7], c.d.y / length, 1e-12) << c.line;
        EXPECT_NEAR(r[8], c.d.z / length, 1e-12) << c.line;
        // Row 0, column `up` is the screen x of the up axis. At 0 the axis shows upright, with no
        // lean to either side.
        EXPECT_NEAR(r[c.up], 0, 1e-12) << c.line;
    }
}

TEST_F(TrackballTest, DirFormRefusalsLeaveTheView)
{
    const char* usage =
        "Usage: rotate dir X Y Z [UP-AXIS]\n"
        "       where optional UP-AXIS is `x', `y' or `z' (default is y)\n"
        "examples:\nrotate dir 1 1 1\nrotate dir -1 .7 1.4 x\n";
    const struct {
        const char* line;
        std::string printed;
    } cases[] = {
        {"rotate dir 1 1", usage},
        {"rotate d", usage},
        {"rotate dir 0 0 0", " *** null vector specified for view direction!\n"},
        {"rotate dir 1 1 1 w", " *** unknown axis `w', use one of `x', `y' or 'z'\n"},
        {"rotate dir 1 1 1 3", " *** unknown axis `3', use one of `x', `y' or 'z'\n"},
    };
    for (const auto& c : cases) {
        // A turned view rather than the identity, so that a refusal that reset the view would be
        // caught as well as one that half-applied the direction.
        view_matrix = from_rows(turn_z90);
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        expect_rows(turn_z90, 0, c.line);
    }
}

TEST_F(TrackballTest, DirFormTellsTheDirectionWhenVerbose)
{
    // The trailing 1 in the command is the index of the y axis, and the message must name it by
    // its letter.
    params.verbose = 1;
    EXPECT_EQ(run("rotate dir 0 1 0 1"),
              "rotating view to direction (0.000000, 1.000000, 0.000000) with y-axis up\n");
}

// ---- viewmatrix ----

TEST_F(TrackballTest, ViewmatrixPrintsAndSetsTheRows)
{
    // Six numbers set the first two rows as given, without scaling, and the third row is their
    // cross product: (2, 0, 0) x (0, 3, 0) = (0, 0, 6). Any other count tried here is refused and
    // the view stays. With no numbers, the rows come out as % lines, followed by a command holding
    // the first two.
    const struct {
        std::vector<const char*> lines;
        const char* printed;  // by the last line
        Rows expected;
    } cases[] = {
        {{"viewmatrix"},
         "% 1.000000 0.000000 0.000000\n% 0.000000 1.000000 0.000000\n"
         "% 0.000000 0.000000 1.000000\n"
         "viewmatrix 1.000000 0.000000 0.000000 0.000000 1.000000 0.000000\n",
         identity},
        {{"rotate z 90", "viewmatrix"},
         "% 0.000000 -1.000000 0.000000\n% 1.000000 0.000000 0.000000\n"
         "% 0.000000 0.000000 1.000000\n"
         "viewmatrix 0.000000 -1.000000 0.000000 1.000000 0.000000 0.000000\n",
         turn_z90},
        {{"viewmatrix 0 1 0 -1 0 0"}, "", {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        {{"viewmatrix 2 0 0 0 3 0"}, "", {2, 0, 0, 0, 3, 0, 0, 0, 6}},
        {{"rotate z 90", "viewmatrix 1 2"}, " *** wrong number of arguments\n", turn_z90},
        {{"rotate z 90", "viewmatrix 1 2 3 4 5"}, " *** wrong number of arguments\n", turn_z90},
        {{"rotate z 90", "viewmatrix 1 2 3 4 5 6 7"}, " *** wrong number of arguments\n",
         turn_z90},
        {{"rotate z 30", "rotate y 20", "rotate x 10", "viewmatrix euler"},
         "rotate norotate\nrotate z 30.000000\nrotate y 20.000000\nrotate x 10.000000\n",
         identity},  // not compared
    };
    for (const auto& c : cases) {
        set_view_rotation_identity();
        std::string printed, what;
        for (const char* line : c.lines) {
            printed = run(line);
            what += std::string(line) + "; ";
        }
        EXPECT_EQ(printed, c.printed) << what;
        // For `euler` only the printed lines are checked here; its table entry holds the identity
        // merely to fill the field, while the view is a product of three turns.
        if (std::string(c.lines.back()) != "viewmatrix euler")
            expect_rows(c.expected, 1e-15, what);
    }
}

TEST_F(TrackballTest, ViewmatrixAngleWordsPrintTheEulerAngles)
{
    // The full words and their one-letter forms must behave alike.
    const char* words[] = {"viewmatrix euler", "viewmatrix e", "viewmatrix angles",
                           "viewmatrix a", "viewmatrix test", "viewmatrix t"};
    for (const char* line : words) {
        set_view_rotation_identity();
        // Turning about z, then y, then x in model axes builds R_z R_y R_x, the order in which the
        // angles are printed, so the same numbers come back. The y angle stays within 90 degrees
        // of zero; beyond that another triple would describe the same view.
        run("rotate z -40");
        run("rotate y 25");
        run("rotate x 70");
        Matrix4 before = view_matrix;
        EXPECT_EQ(run(line),
                  "rotate norotate\nrotate z -40.000000\nrotate y 25.000000\nrotate x 70.000000\n")
            << line;
        // The words only report: replaying or reading the angles must not leave the view changed.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(view_matrix[i], before[i], 1e-12) << line;
    }
}

TEST_F(TrackballTest, ViewmatrixMagnitudesWhenVerbose)
{
    params.verbose = 3;  // the dispatcher's timing line would follow a command
    testing::internal::CaptureStdout();
    // Magnitudes of the two given rows and of their cross product: 2, 3 and 2 x 3 = 6. The call
    // goes straight to the function behind the command.
    set_view_matrix_rows(Vector{2, 0, 0}, Vector{0, 3, 0});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "mag = (2.000000, 3.000000, 6.000000)\n");
}

TEST_F(TrackballTest, PrintedViewmatrixLineRestoresTheView)
{
    // Views built from model turns, screen turns and a direction, so that most matrix elements are
    // neither 0 nor 1 and rounding in the printed text matters.
    const std::vector<const char*> turns[] = {
        {"rotate x 30", "rotate j 50"},
        {"rotate z 123", "rotate i -17", "rotate y 5"},
        {"rotate dir -1 .7 1.4 x"},
    };
    for (const auto& lines : turns) {
        set_view_rotation_identity();
        for (const char* line : lines)
            run(line);
        Matrix4 before = view_matrix;
        std::string printed = run("viewmatrix");
        // The last occurrence is the command line itself, which follows the three % lines.
        std::string restore = printed.substr(printed.rfind("viewmatrix "));
        restore.pop_back();  // the newline
        // Without the reset the comparison would pass even if the restored line did nothing.
        run("rotate home");
        run(restore.c_str());
        // Six printed decimals are off by up to 5e-7. An element of the third row is a cross
        // product of such numbers, where the error can grow to about 1.4e-6, hence the 2e-6.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(view_matrix[i], before[i], 2e-6) << restore << " element " << i;
    }
}

TEST_F(TrackballTest, ViewmatrixWithOneWordTellsTheTranslation)
{
    // With no translation the output has `untran` before the matrix line. The order matters on
    // replay: `untran` also resets the rotation, so it would wipe out a matrix set before it.
    std::string plain = run("viewmatrix x");
    EXPECT_NE(plain.find("untran\nviewmatrix 1.000000 0.000000 0.000000 0.000000 1.000000 "
                         "0.000000\n"),
              std::string::npos)
        << plain;
    // With a translation, `untran` must give way to lines that name the parameter.
    params.trx = 2;
    std::string moved = run("viewmatrix x");
    EXPECT_EQ(moved.find("untran\n"), std::string::npos) << moved;
    EXPECT_NE(moved.find("trx"), std::string::npos) << moved;
}

// ---- triptych ----

TEST_F(TrackballTest, TriptychProjectsThreeWindowsWide)
{
    // A nonzero argument loads a projection for a screen three windows wide, of which the expected
    // aspect is a function: 900 / (3 x 300) = 1 and 600 / (3 x 100) = 2. Zero leaves the
    // projection as it was.
    const struct {
        const char* line;
        int width, height;
        double aspect;  // width / (3 height); 0: the projection is left alone
    } cases[] = {
        {"triptych 1", 900, 300, 1},
        {"triptych 5", 600, 100, 2},
        {"triptych 0", 600, 100, 0},
    };
    for (const auto& c : cases) {
        Matrix4 start;
        // Differs from the projection that triptych sets in its angle and far plane, so an
        // unchanged matrix cannot pass for a new one.
        perspective_matrix4(start, 60, 1, 1, 28);
        load_projection_matrix(start);
        // Must come before the command, which takes the aspect from the window's size.
        set_window(c.width, c.height);
        run(c.line);
        // Refreshes cached_projection; read earlier, it could still hold the previous case's
        // matrix.
        update_view_matrices();
        // The cotangent of half of a 45 degree field of view. With near 1 and far 44 the depth
        // terms below are -(44 + 1) / (44 - 1) and -2 x 44 / (44 - 1).
        double cot = 1 / std::tan(22.5 * M_PI / 180);
        if (c.aspect == 0) {
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(cached_projection[i], start[i]) << c.line;
            continue;
        }
        EXPECT_NEAR(cached_projection[0], cot / c.aspect, 1e-12) << c.line;
        EXPECT_NEAR(cached_projection[5], cot, 1e-12) << c.line;
        EXPECT_NEAR(cached_projection[10], -45.0 / 43, 1e-12) << c.line;
        EXPECT_NEAR(cached_projection[14], -88.0 / 43, 1e-12) << c.line;
        EXPECT_EQ(cached_projection[11], -1) << c.line;
    }
}

// ---- trackmouse ----

TEST_F(TrackballTest, TrackmouseCommandSetsAndShowsItsSwitches)
{
    // One running session, not separate cases: each line sees the switches the lines before it
    // left, so the order may not be changed. A switch named without a value is shown, not altered,
    // and `init` and `reset` turn all of them back on silently.
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"trackmouse", "trackmouse is on\nrotate is on\ntranslate is on\nscale is on\n"},
        {"trackmouse rotate off", "rotate is off\n"},
        {"trackmouse r", "rotate is off\n"},
        {"trackmouse sc 0", "scale is off\n"},
        {"trackmouse translate toggle", "translate is off\n"},
        {"trackmouse", "trackmouse is on\nrotate is off\ntranslate is off\nscale is off\n"},
        {"trackmouse off", "trackmouse is off\n"},
        {"trackmouse init", ""},
        {"trackmouse", "trackmouse is on\nrotate is on\ntranslate is on\nscale is on\n"},
        {"trackmouse scale sideways", " *** unknown option `sideways'\n"},
        {"trackmouse sideways", " *** unknown option `sideways'\n"},
        {"trackmouse up and down", " *** unknown option `down'\n"},
        {"trackmouse 0", "trackmouse is off\n"},
        {"trackmouse reset", ""},
        {"trackmouse", "trackmouse is on\nrotate is on\ntranslate is on\nscale is on\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.line), c.printed) << c.line;
}

// ---- the mouse ----

struct DragCase {
    // Names the case in a failure message.
    const char* what;
    int button;
    int x0, y0, x1, y1;
    double scale, trx, tr_y;  // afterwards, from 0.5, 1, 0.5
};

TEST_F(TrackballTest, RightDragZoomsAboutTheCentreAndMiddleDragPans)
{
    // A zoom multiplies the scale and both translations by 2^(dx / 300), so 150 pixels give
    // sqrt(2); moving the translations along keeps the window's centre in place. A pan adds dx /
    // 100 to trx and subtracts dy / 100 from try: from (10, 50) to (60, 0) adds 0.5 to each.
    const DragCase cases[] = {
        {"300 pixels right doubles", GLUT_RIGHT_BUTTON, 100, 100, 400, 100, 1, 2, 1},
        {"300 pixels left halves", GLUT_RIGHT_BUTTON, 400, 100, 100, 100, 0.25, 0.5, 0.25},
        {"vertical moves do not zoom", GLUT_RIGHT_BUTTON, 100, 100, 100, 300, 0.5, 1, 0.5},
        {"150 pixels", GLUT_RIGHT_BUTTON, 0, 0, 150, 0, 0.5 * std::sqrt(2.0), std::sqrt(2.0),
         0.5 * std::sqrt(2.0)},
        {"100 pixels down lowers try by 1", GLUT_MIDDLE_BUTTON, 200, 200, 200, 300, 0.5, 1, -0.5},
        {"100 pixels right", GLUT_MIDDLE_BUTTON, 200, 200, 300, 200, 0.5, 2, 0.5},
        {"diagonal", GLUT_MIDDLE_BUTTON, 10, 50, 60, 0, 0.5, 1.5, 1},
        {"left does neither", GLUT_LEFT_BUTTON, 200, 200, 200, 200, 0.5, 1, 0.5},
    };
    for (const DragCase& c : cases) {
        // Set afresh each time, since the expected values are worked out from 0.5, 1 and 0.5.
        params.scale = 0.5;
        params.trx = 1;
        params.try_ = 0.5;
        drag(c.button, c.x0, c.y0, c.x1, c.y1);
        EXPECT_NEAR(params.scale, c.scale, 1e-12) << c.what;
        EXPECT_NEAR(params.trx, c.trx, 1e-12) << c.what;
        EXPECT_NEAR(params.try_, c.tr_y, 1e-12) << c.what;
    }
}

TEST_F(TrackballTest, SwitchesAndReleaseStopTheMouse)
{
    const struct {
        const char* what;
        const char* command;
        int button;
        // True when the button goes up before the motion arrives, so that the motion belongs to no
        // drag.
        bool released_first;
    } cases[] = {
        {"scale off", "trackmouse scale off", GLUT_RIGHT_BUTTON, false},
        {"translate off", "trackmouse translate off", GLUT_MIDDLE_BUTTON, false},
        {"rotate off", "trackmouse rotate off", GLUT_LEFT_BUTTON, false},
        {"all off", "trackmouse off", GLUT_RIGHT_BUTTON, false},
        {"all off, pan", "trackmouse off", GLUT_MIDDLE_BUTTON, false},
        {"released", "trackmouse on", GLUT_RIGHT_BUTTON, true},
        {"released pan", "trackmouse on", GLUT_MIDDLE_BUTTON, true},
        {"released turn", "trackmouse on", GLUT_LEFT_BUTTON, true},
    };
    for (const auto& c : cases) {
        // Turns the switches back on, so that a case is held back only by its own command.
        run("trackmouse reset");
        run(c.command);
        set_view_rotation_identity();
        params.scale = 0.5;
        params.trx = 1;
        params.try_ = 0.5;
        trackmouse_mouse(c.button, GLUT_DOWN, 100, 100);
        if (c.released_first)
            trackmouse_mouse(c.button, GLUT_UP, 100, 100);
        // 150 pixels right and 70 down would count for each of the buttons: a live zoom would
        // multiply the scale by 2^(150 / 300), about 1.41. Exact equality below therefore shows
        // that nothing moved.
        trackmouse_motion(250, 170);
        EXPECT_EQ(params.scale, 0.5) << c.what;
        EXPECT_EQ(params.trx, 1) << c.what;
        EXPECT_EQ(params.try_, 0.5) << c.what;
        expect_rows(identity, 0, c.what);
    }
}

TEST_F(TrackballTest, ZoomAndPanChangeTheBoundTargets)
{
    double zoom = 2, x = -1, y = 3;
    // The mouse now writes through these pointers to locals; TearDown binds the parameters again.
    bind_trackmouse_targets(&zoom, &x, &y);
    params.scale = 0.35;
    // A factor of 2 takes (2, -1, 3) to (4, -2, 6). The pan after it adds 50 / 100 to x and takes
    // 100 / 100 from y, giving -1.5 and 5.
    drag(GLUT_RIGHT_BUTTON, 0, 0, 300, 0);
    EXPECT_EQ(zoom, 4);
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, 6);
    drag(GLUT_MIDDLE_BUTTON, 0, 0, 50, 100);
    EXPECT_NEAR(x, -1.5, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    // The parameter is no longer a target and must keep its value through both drags.
    EXPECT_EQ(params.scale, 0.35);
}

// The controlling parent of -shm hears of each zoom the child's mouse makes.
TEST_F(TrackballTest, AZoomInTheShmChildWritesTheParametersToTheBlock)
{
    // Captured and dropped, to keep whatever creating the block prints out of the test's output.
    testing::internal::CaptureStdout();
    shm_create_block();
    testing::internal::GetCapturedStdout();
    auto block_value = [](int index) {
        double value;
        // The values are 8-byte doubles packed from offset SHM_VALUES. Copying the bytes avoids
        // reading a double through a byte pointer.
        memcpy(&value, shm_block_address() + SHM_VALUES + 8 * index, sizeof value);
        return value;
    };
    params.scale = 0.5;
    params.par2 = 7;
    params.cyl_rad = 0.25;
    // This zoom still changes the parameter, from 0.5 to 1, which is why the last drag ends at 2.
    drag(GLUT_RIGHT_BUTTON, 0, 0, 300, 0);  // not the child: nothing written
    EXPECT_EQ(block_value(10), 0);
    shm_child = 1;
    drag(GLUT_MIDDLE_BUTTON, 0, 0, 50, 100);  // a pan is not a zoom
    EXPECT_EQ(block_value(10), 0);
    drag(GLUT_RIGHT_BUTTON, 0, 0, 300, 0);
    // Cleared before the checks, so that later tests do not act as the child.
    shm_child = 0;
    // Index 10 holds the scale, 0.5 doubled twice. The other two show that a zoom writes further
    // parameters too, not just the one it changed.
    EXPECT_EQ(block_value(10), 2);
    EXPECT_EQ(block_value(2), 7);
    EXPECT_EQ(block_value(11), 0.25);
}

TEST_F(TrackballTest, MouseChangesMarkTheCacheAndClearOnceWithTrails)
{
    const int buttons[] = {GLUT_RIGHT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_LEFT_BUTTON};
    // clear_once must be raised only when trails are being cleared, so the expected value is
    // `trail` itself.
    for (int trail = 0; trail < 2; ++trail)
        for (int button : buttons) {
            clear_trail = trail;
            clear_once = 0;
            view_matrices_state = 0;
            // Moves 50 pixels across and 70 down, off the centre, so that each of the three
            // buttons has something to change.
            drag(button, 180, 190, 230, 260);
            EXPECT_EQ(view_matrices_state, 1) << button;
            EXPECT_EQ(clear_once, trail) << button;
        }
}

struct TurnCase {
    const char* what;
    int x0, y0, x1, y1;  // in the 400 x 400 window
    // Goes into params.tbgain, which multiplies the angle of the turn.
    double gain;
    Vector axis;     // expected
    double degrees;  // expected
};

TEST_F(TrackballTest, LeftDragTurnsTheViewOnTheVirtualSphere)
{
    // Sphere points: ((x - 200) / 400, (200 - y) / 400, sqrt(1 - r^2)); the
    // turn is 3 tbgain asin |p x q| about p x q, on the screen side.
    const double deg = 180 / M_PI;
    // 40 pixels right of the centre is q = (0.1, 0, sqrt(0.99)) against p = (0, 0, 1): the cross
    // product is (0, 0.1, 0), and 3 asin(0.1) is about 17.2 degrees about y. The wide drag starts
    // and ends outside the window at x = -0.8 and 0.8 with z = 0.6, so |p x q| = 0.96 while the
    // dot product is -0.28, past a right angle.
    const TurnCase cases[] = {
        {"right from the centre", 200, 200, 240, 200, 1, {0, 1, 0}, 3 * std::asin(0.1) * deg},
        {"gain 2", 200, 200, 240, 200, 2, {0, 1, 0}, 6 * std::asin(0.1) * deg},
        {"up from the centre", 200, 200, 200, 160, 1, {-1, 0, 0}, 3 * std::asin(0.1) * deg},
        // Beyond a right angle: pi/2 + asin, not pi - asin.
        {"across the sphere", -120, 200, 520, 200, 1, {0, 1, 0},
         3 * (90 + std::asin(0.96) * deg)},
        {"no movement", 200, 200, 200, 200, 1, {0, 0, 1}, 0},
    };
    for (const TurnCase& c : cases) {
        set_view_rotation_identity();
        params.tbgain = c.gain;
        drag(GLUT_LEFT_BUTTON, c.x0, c.y0, c.x1, c.y1);
        Matrix4 expected;
        // For the case without movement the axis is only a stand-by: a turn by 0 degrees is the
        // identity about any axis.
        rotation_matrix4(expected, c.degrees, c.axis);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(view_matrix[i], expected[i], 2e-6) << c.what << " element " << i;
    }
}

TEST_F(TrackballTest, FreeTurnsMultiplyOnTheScreenSide)
{
    // Starts from a quarter turn about z, because from the identity a product on either side would
    // give the same result.
    view_matrix = from_rows(turn_z90);
    drag(GLUT_LEFT_BUTTON, 200, 200, 240, 200);
    Matrix4 turn, expected;
    rotation_matrix4(turn, 3 * std::asin(0.1) * 180 / M_PI, Vector{0, 1, 0});
    // The new turn is the left factor, so it acts after the old view, about axes fixed to the
    // screen.
    multiply_matrix4(expected, turn, from_rows(turn_z90));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view_matrix[i], expected[i], 2e-6) << i;
}

TEST_F(TrackballTest, MatrixDragTurnsAnotherMatrixOnly)
{
    // A matrix owned by the caller, handed over by address at the press; the drag calls after it
    // name only the pointer's position.
    Matrix4 plane = from_rows(identity);
    trackball_press_matrix(200, 200, &plane, GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
    trackball_drag_matrix(240, 200);
    Matrix4 expected;
    rotation_matrix4(expected, 3 * std::asin(0.1) * 180 / M_PI, Vector{0, 1, 0});
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(plane[i], expected[i], 2e-6) << i;
    // Exactly unchanged: while another matrix is being dragged, the view may not turn with it.
    expect_rows(identity, 0, "the view");
    trackball_press_matrix(200, 200, &plane, GLUT_LEFT_BUTTON, GLUT_UP, 240, 200);
    // Copied after the release, so the drag that follows must leave every element exactly as it
    // is.
    Matrix4 released = plane;
    trackball_drag_matrix(300, 300);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(plane[i], released[i]) << i;
}

TEST_F(TrackballTest, ReleaseKeepsTheViewInTheCurrentHistoryEntry)
{
    // Starts from an empty history, so that the entry saved below is the current one.
    history_clear();
    params.scale = 0.5;
    params.trx = 1;
    params.try_ = 0.5;
    // Saved before the drags: the entry starts without their effect, and the releases have to
    // bring it up to date.
    history_save_command("echo a");
    drag(GLUT_RIGHT_BUTTON, 100, 100, 400, 100);
    drag(GLUT_MIDDLE_BUTTON, 200, 200, 300, 200);
    // Stops the test here on null, since the lines below read through the pointer.
    ASSERT_NE(history_current(), nullptr);
    EXPECT_EQ(history_current()->scale, params.scale);
    EXPECT_EQ(history_current()->trx, params.trx);
    EXPECT_EQ(history_current()->try_, params.try_);
    // Guards the equalities above: the zoom took the scale from 0.5 to 1, so an entry that was
    // never updated could not match by chance.
    EXPECT_NE(history_current()->scale, 0.5);
    history_clear();
}

}  // namespace
