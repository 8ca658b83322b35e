// The camera without GL: the composition of the modelview, the look-at, the
// world-window cache and its round trips, the coupled sliders, the flying
// camera's forms and steps, and the `project` turn with its refusals.
#include "render/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_links.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"

#include "knot/arena.h"
#include "render/draw.h"
#include "knot/view_matrix.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"
#include "ui/windows.h"
#include "runtime/window_table.h"

namespace {

// Applies a matrix stored by column: m[4] is row 0 of column 1, and m[12] to m[14] are the
// translation. The bottom row is ignored and nothing is divided by w, so this suits the modelview
// and look-at matrices but not a projection.
Vector apply(const Matrix4& m, const Vector& p)
{
    return Vector{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                  m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                  m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The tolerance is absolute and per component; 0 asks for exactly equal values, which the tests
// use where nothing may have moved.
void expect_near(const Vector& actual, const Vector& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The camera lives in globals: parameters, view rotation, look-at, projection, window size and
// flying state. SetUp gives every test the same start, and TearDown restores the parameter
// defaults because the tests write to params directly.
class ViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        set_view_rotation_identity();
        set_nonprop_factors(1, 1, 1);
        // The projection tests count on this leaving the eye 8 from the origin on the z axis.
        set_look_at(0, Vector{0, 0, 0}, Vector{0, 0, 0});
        windows[VIEW_WINDOW].width = windows[VIEW_WINDOW].reshape_width = 800;
        windows[VIEW_WINDOW].height = windows[VIEW_WINDOW].reshape_height = 400;
        Matrix4 start;
        // The aspect is 1 although the window is 800 x 400, so one unit across covers twice as
        // many pixels as one unit up.
        perspective_matrix4(start, 60, 1, 1, 28);
        load_projection_matrix(start);
        fly_on = 0;
        fly_source = 1;
        fly_look_method = 1;
        // The value 2 couples field of view and distance; with 1 each slider moves alone.
        fov_distance_coupled = 2;
    }

    void TearDown() override
    {
        nbeads = ncomps = 0;
        fly_on = 0;
        set_view_rotation_identity();
        set_parameter_defaults();
        windows[VIEW_WINDOW].width = windows[VIEW_WINDOW].reshape_width = 0;
        windows[VIEW_WINDOW].height = windows[VIEW_WINDOW].reshape_height = 0;
    }

    // Runs one command line and returns what it printed, so a test can check effect and message
    // together.
    static std::string run(const char* line) { return printed_by_line(line); }
};

// ---- the camera composition ----

struct CompositionCase {
    const char* what;
    Vector eye;  // of the look-at, centre the origin
    double trx, tr_y, trz;
    // The third row is not listed: the test takes it as row0 x row1, so the two rows must be
    // perpendicular unit vectors for the matrix to be a rotation.
    Vector row0, row1;  // of view_matrix
    double scale;
    // Factors per model axis, applied together with the scale and before the rotation.
    double nonprop[3];
    Vector point, expected;  // in eye coordinates
};

TEST_F(ViewTest, ModelviewIsLookAtThenTranslationThenRotationThenScaling)
{
    // The "all parts" row fixes the order of the steps. (1, 2, 3) scaled by 2 and by (1, 0.5, 2)
    // is (2, 2, 12), turned it is (2, -2, 12), moved by 0.5 in x it is (2.5, -2, 12), and the eye
    // at z = 8 makes it (2.5, -2, 4). Any other order of turning and moving gives a different
    // point.
    const CompositionCase cases[] = {
        {"defaults", {0, 0, 8}, 0, 0, 0, {1, 0, 0}, {0, 1, 0}, 0.35, {1, 1, 1},
         {1, 2, 3}, {0.35, 0.7, 1.05 - 8}},
        {"translation", {0, 0, 8}, 1, -2, 0.5, {1, 0, 0}, {0, 1, 0}, 1, {1, 1, 1},
         {1, 2, 3}, {2, 0, -4.5}},
        // Scaled first, then turned, then moved along the screen axes.
        {"all parts", {0, 0, 8}, 0.5, 0, 0, {0, 1, 0}, {-1, 0, 0}, 2, {1, 0.5, 2},
         {1, 2, 3}, {2.5, -2, 4}},
        {"eye on the x axis", {8, 0, 0}, 0, 0, 0, {1, 0, 0}, {0, 1, 0}, 1, {1, 1, 1},
         {1, 2, 3}, {-3, 2, -7}},
        {"far eye", {0, 0, 10}, 0, 0, 1, {1, 0, 0}, {0, 1, 0}, 1, {1, 1, 1},
         {0, 0, 0}, {0, 0, -9}},
    };
    for (const CompositionCase& c : cases) {
        set_look_at(1, c.eye, Vector{0, 0, 0});
        params.trx = c.trx;
        params.try_ = c.tr_y;
        params.trz = c.trz;
        Vector row2;
        cross_vector(row2, c.row0, c.row1);
        // The initializer goes column by column, so the x parts of the three rows come first.
        view_matrix = Matrix4{{c.row0.x, c.row1.x, row2.x, 0, c.row0.y, c.row1.y, row2.y, 0,
                               c.row0.z, c.row1.z, row2.z, 0, 0, 0, 0, 1}};
        params.scale = c.scale;
        set_nonprop_factors(c.nonprop[0], c.nonprop[1], c.nonprop[2]);
        Matrix4 modelview;
        compose_view_modelview(modelview);
        expect_near(apply(modelview, c.point), c.expected, 1e-12, c.what);
        // It is the z coordinate and not the distance: the eye at (8, 0, 0) leaves v-dist at 0.
        EXPECT_EQ(params.v_dist, c.eye.z) << c.what;  // the eye's z becomes v-dist
    }
}

TEST_F(ViewTest, LookAtRefusesAnEyeOnTheCentreAndChangesNothing)
{
    // A valid look-at first, so the refused call has a known matrix and a distance of 5 to leave
    // alone.
    set_look_at(1, Vector{0, 0, 5}, Vector{0, 0, 0});
    Matrix4 before = look_at_matrix;
    // Cleared so that a refused call which still marked the cache stale would show.
    view_matrices_state = 0;
    testing::internal::CaptureStdout();
    set_look_at(1, Vector{1, 2, 3}, Vector{1, 2, 3});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " *** View point and eye point can't coincide.\n");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(look_at_matrix[i], before[i]) << i;
    EXPECT_EQ(params.v_dist, 5);
    EXPECT_EQ(view_matrices_state, 0);
}

TEST_F(ViewTest, LookatCommandTakesAnyPointsAndKeepsTheDistance)
{
    // The nine numbers are eye, centre and up vector. In the last row the eye is above the origin
    // at y = 5 with -z as up, so (1, 2, 3) is 3 ahead of the eye (z = -3) and 3 below its axis (y
    // = -3).
    struct Case {
        const char* line;
        Vector point, expected;
    } cases[] = {
        {"lookat 0 0 5 0 0 0 0 1 0", {1, 2, 3}, {1, 2, -2}},
        {"lookat 0 0 5 0 0 0 1 0 0", {1, 2, 3}, {-2, 1, -2}},  // x is up: the picture turns
        {"lookat 0 5 0 0 0 0 0 0 -1", {1, 2, 3}, {1, -3, -3}},
    };
    for (const Case& c : cases) {
        // Deliberately not the 5 that separates eye and centre in these lines. Unlike
        // set_look_at(1, ...), the command must leave v-dist as it is.
        params.v_dist = 8;
        run(c.line);
        expect_near(apply(look_at_matrix, c.point), c.expected, 1e-12, c.line);
        EXPECT_EQ(params.v_dist, 8) << c.line;
        // The cached window matrices depend on the look-at, so the command has to mark them stale.
        EXPECT_EQ(view_matrices_state, 1) << c.line;
    }
}

// ---- the world-window cache ----

TEST_F(ViewTest, ProjectionOfKnownPointsUsesTheStartupPerspective)
{
    // 60 degrees, planes 1 and 28, eye 8 away, in the 800 x 400 window.
    params.scale = 1;
    // The perspective factor 1 / tan(60 / 2). At distance 8, a step of 1 in x is 400 * 1.732 / 8,
    // about 86.6 pixels. The depth there is 29/27 - 56 / (27 * 8) = 22/27 between -1 and 1, which
    // is 49/54 on the 0 to 1 window scale.
    double cot30 = std::sqrt(3.0);
    struct Case {
        Vector world, window;
    } cases[] = {
        {{0, 0, 0}, {400, 200, 49.0 / 54}},
        {{1, 0, 0}, {400 + 400 * cot30 / 8, 200, 49.0 / 54}},
        {{0, 1, 0}, {400, 200 + 200 * cot30 / 8, 49.0 / 54}},
        {{0, 0, 7}, {400, 200, 0}},   // on the near plane
        {{0, 0, -20}, {400, 200, 1}},  // on the far plane
    };
    // The scale was written directly, so the cache must be marked by hand before the first
    // projection.
    view_matrices_state = 1;
    for (const Case& c : cases) {
        Vector window;
        project_to_window(window, c.world);
        expect_near(window, c.window, 1e-9, "known point");
    }
}

TEST_F(ViewTest, WindowPointsAndWorldPointsRoundTrip)
{
    struct State {
        double scale, trx, tr_y;
        Vector row0, row1;
    } states[] = {
        {0.35, 0, 0, {1, 0, 0}, {0, 1, 0}},
        {1.7, 0.4, -1.2, {0, 0, 1}, {1, 0, 0}},
        {0.2, -3, 2, {0.6, 0.8, 0}, {0, 0, 1}},
    };
    // Under all three states these points stay in front of the eye. The second state turns y into
    // depth, and y = 2 times 1.7 gives 3.4, still short of the eye at 8. A point level with the
    // eye has no window position.
    const Vector worlds[] = {{0, 0, 0}, {1, 2, 3}, {-4, 0.5, 2.25}, {3, -3, -6}};
    // The third number is a depth between 0 (near plane) and 1 (far plane).
    const Vector windows_points[] = {{0, 0, 0.5}, {400, 200, 0.9}, {799, 1, 0.1}, {13, 377, 0.99}};
    for (const State& s : states) {
        params.scale = s.scale;
        params.trx = s.trx;
        params.try_ = s.tr_y;
        Vector row2;
        cross_vector(row2, s.row0, s.row1);
        view_matrix = Matrix4{{s.row0.x, s.row1.x, row2.x, 0, s.row0.y, s.row1.y, row2.y, 0,
                               s.row0.z, s.row1.z, row2.z, 0, 0, 0, 0, 1}};
        // Without this every state after the first would be tested with the matrices of the one
        // before.
        view_matrices_state = 1;
        for (const Vector& p : worlds) {
            Vector window, back;
            project_to_window(window, p);
            unproject_from_window(back, window);
            expect_near(back, p, 1e-9, "world to window and back");
        }
        // The other direction starts from pixels, so it also covers depths close to both planes.
        // The tolerance is wider here.
        for (const Vector& q : windows_points) {
            Vector world, back;
            unproject_from_window(world, q);
            project_to_window(back, world);
            expect_near(back, q, 1e-7, "window to world and back");
        }
    }
}

TEST_F(ViewTest, CacheIsRebuiltOnlyWhenMarkedStale)
{
    params.scale = 1;
    // The next projection rebuilds the cache and clears this mark, which sets up the unmarked
    // change below.
    view_matrices_state = 1;
    Vector before, after, marked;
    project_to_window(before, Vector{1, 0, 0});
    params.trx = 2;  // not marked: the cache still holds the old view
    project_to_window(after, Vector{1, 0, 0});
    expect_near(after, before, 0, "unmarked change");
    view_matrices_state = 1;
    project_to_window(marked, Vector{1, 0, 0});
    // A shift of 2 in x is about 173 pixels at this distance, so a margin of 1 is plenty to tell a
    // rebuilt cache from an old one.
    EXPECT_GT(marked.x, before.x + 1);
    EXPECT_EQ(view_matrices_state, 0);
}

TEST_F(ViewTest, OverlayPointsIgnoreTheModelsTranslationRotationAndScale)
{
    // Only the eye's distance and the perspective are undone. The near plane is 1 in front of the
    // eye at 8, so depth 0 gives z = 7 whatever the model's scale.
    struct Case {
        Vector window, camera;
    } cases[] = {
        {{400, 200, 49.0 / 54}, {0, 0, 0}},  // the centre at the depth of the origin
        {{400, 200, 0}, {0, 0, 7}},
    };
    // Scale, shift and a quarter turn about z are all set away from their defaults, so any of them
    // leaking into the result would move the expected points.
    params.scale = 3;
    params.trx = 1.5;
    view_matrix = Matrix4{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    view_matrices_state = 1;
    for (const Case& c : cases) {
        Vector camera;
        unproject_overlay_point(camera, c.window);
        expect_near(camera, c.camera, 1e-9, "overlay point");
    }
}

// ---- the coupled sliders ----

TEST_F(ViewTest, CoupledSlidersKeepFieldOfViewTimesDistanceWithinTheLimits)
{
    // The product stays at the reference 60 * 8 = 480, and the slider that was not moved takes the
    // quotient: distance 16 gives 480 / 16 = 30. That follower is held to its limits: 480 / 102.2
    // is about 4.7 and becomes 5, 480 / 4.5 is about 106.7 and becomes 102.2, and 480 / 75 = 6.4
    // becomes 7. The moved slider keeps its value.
    struct Case {
        const char* what;
        int coupled;
        bool distance_moved;
        double fov, v_dist;                  // after the slider moved
        double expected_fov, expected_dist;  // after the callback
    } cases[] = {
        {"distance 8 to 16 at 60", 2, true, 60, 16, 30, 16},
        {"distance too far", 2, true, 60, 102.2, 5, 102.2},
        {"distance 8 to 7", 2, true, 60, 7, 60 * 8 / 7.0, 7},
        {"fov 60 to 30", 2, false, 30, 8, 30, 16},
        {"fov too narrow", 2, false, 4.5, 8, 4.5, 102.2},
        {"fov too wide", 2, false, 75, 8, 75, 7},
        {"uncoupled distance", 1, true, 60, 16, 60, 16},
        {"uncoupled fov", 1, false, 30, 8, 30, 8},
    };
    for (const Case& c : cases) {
        fov_distance_coupled = c.coupled;
        // The reference pair is set again for every row, because each callback replaces it.
        coupling_fov = 60;
        coupling_distance = 8;
        params.fov = c.fov;
        params.v_dist = c.v_dist;
        if (c.distance_moved)
            distance_slider_changed();
        else
            fov_slider_changed();
        EXPECT_NEAR(params.fov, c.expected_fov, 1e-12) << c.what;
        EXPECT_NEAR(params.v_dist, c.expected_dist, 1e-12) << c.what;
        // The pair after the move is the next reference.
        EXPECT_EQ(coupling_fov, params.fov) << c.what;
        // This holds after a clamp as well: with 5 and 102.2 the next move keeps the product 511,
        // not 480.
        EXPECT_EQ(coupling_distance, params.v_dist) << c.what;
        // The callback must also rebuild the look-at, putting the origin v-dist straight ahead of
        // the eye, coupled or not.
        expect_near(apply(look_at_matrix, Vector{0, 0, 0}), Vector{0, 0, -params.v_dist}, 1e-12,
                    c.what);
    }
}

// ---- the flying camera ----

TEST_F(ViewTest, FlyFormsSetTheSourceAndSwitchFlying)
{
    const std::vector<Vector> ring{{2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}};
    // The rows show the sources: 1 is the warp, 2 a followed component, 3 the paths. A component
    // number too high is cut to the last one (99 becomes 2 of 0 to 2), and -1 ends up with flying
    // off and source 1. Only a successful follow switches flying on here; `paths` and `warp` just
    // choose the source.
    struct Case {
        const char* line;
        int components;
        const char* printed;
        int on, source, component, method;
    } cases[] = {
        {"fly follow 99", 3, "Flying following component #2\n", 1, 2, 2, 1},
        {"fly follow 1", 3, "Flying following component #1\n", 1, 2, 1, 1},
        {"fly follow -1", 3, "", 0, 1, 0, 1},
        {"fly follow 1", 0, " *** no components in current link\n", 0, 1, 0, 1},
        {"fly paths", 2, " *** must have 3 components in current link\n", 0, 1, 0, 1},
        {"fly paths", 3, "", 0, 3, 0, 1},
        {"fly warp", 3, "", 0, 1, 0, 1},
        {"fly lmethod 2", 3, "", 0, 1, 0, 2},
        {"fly 5", 3, "", 0, 1, 0, 1},  // without graphics flying stays off
    };
    for (const Case& c : cases) {
        // As many copies of the ring as the row asks for; 0 gives an empty link, which the follow
        // form refuses.
        make_closed_link(std::vector<std::vector<Vector>>(c.components, ring));
        // Set back for each row, so the expected values hold for that line alone and the rows can
        // be reordered.
        fly_on = 0;
        fly_source = 1;
        fly_component = 0;
        fly_look_method = 1;
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        EXPECT_EQ(fly_on, c.on) << c.line;
        EXPECT_EQ(fly_source, c.source) << c.line;
        EXPECT_EQ(fly_component, c.component) << c.line;
        EXPECT_EQ(fly_look_method, c.method) << c.line;
    }
}

TEST_F(ViewTest, FollowingStepLooksBackFromBeyondTheComponent)
{
    // The single bead makes the followed component number 1, so following component 0 by mistake
    // would give another centroid.
    make_closed_link({{{0, 0, 0}}, {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {2, 2, 0}}});
    run("fly follow 1");
    // Not 1, so that the step's own setting of the scale to 1 can be seen below.
    params.scale = 0.35;
    fly_camera_step();
    // Centroid (3, 1, 0), box diagonal (2, 2, 0): the eye 1.5 |d| further out.
    Vector c{3, 1, 0}, out;
    normalize_vector(out, c);
    // The box diagonal is sqrt(8), about 2.83, so the eye is 4.24 beyond the centroid. The
    // centroid is sqrt(10), about 3.16, from the origin, which puts the eye about 7.4 away on the
    // same ray.
    double reach = 1.5 * std::sqrt(8.0);
    Vector eye{c.x + out.x * reach, c.y + out.y * reach, 0};
    expect_near(apply(look_at_matrix, eye), Vector{0, 0, 0}, 1e-12, "eye at the camera");
    double far = std::sqrt(eye.x * eye.x + eye.y * eye.y);
    // The camera looks back through the component at the origin, so the origin lies on the
    // negative z axis of the eye.
    expect_near(apply(look_at_matrix, Vector{0, 0, 0}), Vector{0, 0, -far}, 1e-12,
                "origin straight ahead");
    EXPECT_EQ(params.scale, 1);
    EXPECT_EQ(view_matrices_state, 1);
    EXPECT_EQ(fly_on, 1);
}

TEST_F(ViewTest, FollowingStepStopsWhenTheComponentIsGone)
{
    make_closed_link({{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {4, 0, 0}, {4, 2, 0}}});
    run("fly follow 1");
    // Taken after the command, so a difference later could only come from the step.
    Matrix4 before = look_at_matrix;
    // The followed component vanishes between the command and the step. The step has to check the
    // number again, report it, stop flying and leave the camera where it was.
    make_closed_link({{{0, 0, 0}, {1, 0, 0}}});
    testing::internal::CaptureStdout();
    fly_camera_step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** no component with that number (1)\n");
    EXPECT_EQ(fly_on, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(look_at_matrix[i], before[i]) << i;
}

TEST_F(ViewTest, PathsStepPutsTheEyeOnTheFirstPathLookingAtTheSecond)
{
    // The three components are the paths of the eye, the target and the up point, in that order.
    // At the start each path is at its first bead.
    make_closed_link({{{0, 0, 10}, {10, 0, 0}, {0, 0, -10}},
           {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
           {{0, 5, 0}, {1, 5, 0}, {0, 5, 1}}});
    run("fly paths");
    // Set by hand, since `fly paths` chooses the source without switching flying on when there are
    // no graphics.
    fly_on = 1;
    fly_period = 1e6;  // t stays within 1e-6 of 0 during the test
    fly_start = get_time();
    fly_camera_step();
    // At t = 0: eye (0, 0, 10), target the origin, up (0, 5, 0) - target.
    expect_near(apply(look_at_matrix, Vector{0, 0, 10}), Vector{0, 0, 0}, 1e-3, "eye");
    expect_near(apply(look_at_matrix, Vector{0, 0, 0}), Vector{0, 0, -10}, 1e-3, "target");
    // One unit from the eye along the up direction must appear at y = 1, which pins the roll that
    // the two checks above leave open.
    expect_near(apply(look_at_matrix, Vector{0, 1, 10}), Vector{0, 1, 0}, 1e-3, "up");
}

TEST_F(ViewTest, WarpStepFliesAlongTheMiddleOfTheRailsLookingAlongTheFirst)
{
    // Rails of radius 4 and 6, so the middle between them runs at radius 5.
    make_closed_link({circle_beads(8, 4), circle_beads(8, 6)});
    run("warp install");
    run("fly warp");
    fly_on = 1;
    // As in the paths test, a huge period and a start of now keep the position at the first
    // points; the 1e-3 tolerance covers the little time that passes.
    fly_period = 1e6;
    fly_start = get_time();
    fly_camera_step();
    // At t = 0: eye (5, 0, 0) between the rails' first points, looking
    // along rail a's first edge.
    Vector edge;
    sub_vector(edge, beads[1], beads[0]);
    Vector target;
    // The eye moved by the first edge of rail a is a point straight ahead, at a distance equal to
    // that edge's length.
    add_vector(target, Vector{5, 0, 0}, edge);
    expect_near(apply(look_at_matrix, Vector{5, 0, 0}), Vector{0, 0, 0}, 1e-3, "eye");
    expect_near(apply(look_at_matrix, target), Vector{0, 0, -length_vector(edge)}, 1e-3, "target");
}

// ---- project ----

struct ProjectCase {
    const char* line;
    // The whole output, compared exactly; an empty string means the command has to be silent.
    const char* printed;
    std::vector<Vector> expected;  // every bead afterwards
};

TEST_F(ViewTest, ProjectTurnsTheChosenComponentsIntoTheNewFrame)
{
    // Three components of one bead each: (1, 2, 3), (4, 5, 6), (-1, 0, 2).
    const ProjectCase cases[] = {
        // x: u = (0, -1, 0), v = (0, 0, -1), p -> (-y, -z, x)
        {"project x", "", {{-2, -3, 1}, {-5, -6, 4}, {0, -2, -1}}},
        // y: u = (1, 0, 0), v = (0, 0, -1), p -> (x, -z, y)
        {"project y", "", {{1, -3, 2}, {4, -6, 5}, {-1, -2, 0}}},
        // z: u = (0, 1, 0), v = (-1, 0, 0), p -> (y, -x, z)
        {"project 0 0 1", "", {{2, -1, 3}, {5, -4, 6}, {0, 1, 2}}},
        {"project 0 0 5", "", {{2, -1, 3}, {5, -4, 6}, {0, 1, 2}}},
        {"project x 1 2", "", {{1, 2, 3}, {-5, -6, 4}, {0, -2, -1}}},
        {"project x 2 1", "", {{1, 2, 3}, {-5, -6, 4}, {0, -2, -1}}},
        {"project x 1", "", {{1, 2, 3}, {-5, -6, 4}, {-1, 0, 2}}},
        {"project y last", "", {{1, 2, 3}, {4, 5, 6}, {-1, -2, 0}}},
        {"project b 0 0", " *** must be different beads\n", {{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}},
        {"project b 0", " *** invalid or missing parameters\n", {{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}},
        {"project b 0 3", " *** invalid or missing parameters\n", {{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}},
        {"project b -2 0", " *** invalid or missing parameters\n", {{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}},
        {"project b 0 1 2", " *** invalid or missing parameters\n", {{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}},
    };
    const char* usage = " *** usage: project X Y Z   project x   project y   project r\n";
    // These get the usage line: `z` has no short form, two numbers are no direction, components
    // outside 0 to 2 or a third component number are refused, and the zero vector has no
    // direction.
    const char* refused[] = {"project z", "project 1 2", "project", "project x 3", "project x -1 1",
                             "project x 0 1 2", "project 0 0 0"};
    for (const ProjectCase& c : cases) {
        // The command moves the beads themselves, so each line needs a fresh link.
        make_closed_link({{{1, 2, 3}}, {{4, 5, 6}}, {{-1, 0, 2}}});
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        for (int b = 0; b < nbeads; ++b)
            expect_near(beads[b], c.expected[b], 1e-12, c.line);
    }
    for (const char* line : refused) {
        make_closed_link({{{1, 2, 3}}, {{4, 5, 6}}, {{-1, 0, 2}}});
        EXPECT_EQ(run(line), usage) << line;
        // Tolerance 0: a refused line must not touch the beads at all.
        expect_near(beads[0], Vector{1, 2, 3}, 0, line);
        expect_near(beads[2], Vector{-1, 0, 2}, 0, line);
    }
}

TEST_F(ViewTest, ProjectAlongTwoBeadsPutsTheirDifferenceOnTheNewZAxis)
{
    // A -1 asks for a bead drawn at random, alone or for both ends.
    const char* lines[] = {"project b 0 1", "project b 2 0", "project b -1 1", "project b -1 -1"};
    for (const char* line : lines) {
        // Repeated because the random forms choose differently each time; every draw has to
        // satisfy the same checks.
        for (int round = 0; round < 5; ++round) {
            make_closed_link({{{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}, {0, 7, -2}}});
            Vector before[4];
            for (int b = 0; b < 4; ++b)
                before[b] = beads[b];
            // The verbose output is the only way to learn which beads were drawn.
            params.verbose = 1;
            std::string out = run(line);
            params.verbose = 0;
            int i = -1, j = -1;
            // Reads the numbers as asked for; a -1 is replaced below by the bead the command
            // names.
            sscanf(line, "project b %d %d", &i, &j);
            size_t at = out.find("selecting bead #");
            if (i == -1) {
                ASSERT_NE(at, std::string::npos) << line;
                // The text "selecting bead #" is 16 characters long, so the number starts right
                // after it.
                i = (int)strtol(out.c_str() + at + 16, nullptr, 10);
                // Moves on to the next such line, since with -1 -1 the first names bead i and the
                // second bead j.
                at = out.find("selecting bead #", at + 1);
            }
            if (j == -1) {
                ASSERT_NE(at, std::string::npos) << line;
                j = (int)strtol(out.c_str() + at + 16, nullptr, 10);
            }
            // Two equal beads would give no direction, so a double draw must never be used.
            ASSERT_NE(i, j) << line;
            EXPECT_NEAR(beads[i].x, beads[j].x, 1e-12) << line;
            EXPECT_NEAR(beads[i].y, beads[j].y, 1e-12) << line;
            // The sign matters: bead i ends up above bead j. For beads 0 and 1 the difference (-3,
            // -3, -3) has length about 5.196, and that is how much higher bead 0 lies afterwards.
            EXPECT_NEAR(beads[i].z - beads[j].z, distance_vector(before[i], before[j]), 1e-12)
                << line;
            EXPECT_NE(out.find("projecting components #0 to #0 in direction ("), std::string::npos)
                << out;
        }
    }
}

TEST_F(ViewTest, ProjectRefusesRandomBeadsOfALinkWithFewerThanTwo)
{
    // With a single bead no two different ones can be drawn, so a -1 in either place must be
    // refused.
    make_closed_link({{{1, 2, 3}}});
    EXPECT_EQ(run("project b -1 0"), " *** invalid or missing parameters\n");
    EXPECT_EQ(run("project b 0 -1"), " *** invalid or missing parameters\n");
    expect_near(beads[0], Vector{1, 2, 3}, 0, "untouched");
}

TEST_F(ViewTest, RandomProjectionKeepsDistancesBetweenBeads)
{
    // The direction is new each time, so the test checks only what a turn about the origin leaves
    // unchanged. Distances between beads must stay, and so must the distance of bead 0 from the
    // origin, which would change if the link were also shifted.
    for (int round = 0; round < 10; ++round) {
        make_closed_link({{{1, 2, 3}, {4, 5, 6}, {-1, 0, 2}}});
        double d01 = distance_vector(beads[0], beads[1]), d12 = distance_vector(beads[1], beads[2]);
        double r0 = length_vector(beads[0]);
        EXPECT_EQ(run("project r"), "");
        EXPECT_NEAR(distance_vector(beads[0], beads[1]), d01, 1e-9);
        EXPECT_NEAR(distance_vector(beads[1], beads[2]), d12, 1e-9);
        EXPECT_NEAR(length_vector(beads[0]), r0, 1e-9);
    }
}

TEST_F(ViewTest, FewestCrossingsTurnsTheLinkThroughAProjCommand)
{
    // Bead 0 lies on the x axis, so the turn p -> (y, -x, z) shows plainly: (1, 0, 0) goes to (0,
    // -1, 0).
    make_closed_link({{{1, 0, 0}, {0, 1, 0.5}, {-1, 0, 0}, {0, -1, -0.5}}});
    params.verbose = 1;
    std::string out = run("project minxings 0");
    // Exactly the 33 characters of the expected start of the line; what follows them is not fixed
    // here.
    params.verbose = 0;
    // No direction drawn: the line carries the z axis.
    EXPECT_EQ(out.substr(0, 33), "projecting in 0 random directions");
    EXPECT_NE(out.find("in direction (0.000000, 0.000000, 1.000000)"), std::string::npos) << out;
    // The same result as `project 0 0 1`, so with nothing drawn the link is still turned into the
    // frame of the z axis and not left as it was.
    expect_near(beads[0], Vector{0, -1, 0}, 1e-12, "p -> (y, -x, z)");
}

}  // namespace
