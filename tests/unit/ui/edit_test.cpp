// Edit mode on the view's cached camera, without a window: the drag
// walkers on closed and open components, the constraint masks, loop frames
// and bead normals, the join offer's order, the clamped angles, the keys
// (Ctrl-A, Ctrl-Z, DEL, SHIFT-DEL, held tools) and the gestures of the
// tools driven through edit_mouse and the motion callback it installs.
#include "ui/edit.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/forces.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "render/trackball.h"
#include "render/view.h"
#include "runtime/parameters.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"
#include "ui/modes.h"
#include "ui/picking.h"

namespace {

// Gives the mouse pixel at which a world point is drawn. Window y counts up from the bottom and
// mouse y down from the top, so in a view 600 high a window y of 450 becomes 150. Rounding to
// whole pixels loses up to half a pixel each way, which is why positions reached by a gesture are
// checked with a tolerance.
void mouse_at(const Vector& world, int& x, int& y)
{
    PickView view;
    current_pick_view(view);
    Vector window;
    project_to_window(window, world);
    x = (int)std::lround(window.x);
    y = view.height - (int)std::lround(window.y);
}

// Compares component by component. A tolerance of 0 demands exact equality, which the constraint
// tests use to check for true zeros.
void expect_near_vector(const Vector& got, const Vector& want, double tolerance,
                        const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

Vector scaled(const Vector& v, double s)
{
    return Vector{v.x * s, v.y * s, v.z * s};
}

Vector minus(const Vector& a, const Vector& b)
{
    return Vector{a.x - b.x, a.y - b.y, a.z - b.z};
}

// Copies the positions out of the global bead array, so they can be compared with the array after
// a gesture has changed it.
std::vector<Vector> bead_positions()
{
    return std::vector<Vector>(beads, beads + nbeads);
}

// Sets the globals that steer edit mode before each test and takes edit mode down afterwards.
// Tests may therefore change tools, constraints and loop settings without restoring them, as long
// as the variable is one that SetUp assigns.
class Edit : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        params.scale = 1;
        // With a region size of 0, a bead drag moves just the bead itself; tests that want
        // neighbours to follow set their own size and decay.
        params.roisize = 0;
        params.roidecay = 0.7;
        view_matrices_state = 1;
        move_mode = 2;
        movement_constraint = CONSTRAINT_NONE;
        prohibit_unsafe = 1;
        join_open_ends = 1;
        loop_bead_count = 8;
        loop_edge_length = 1;
        loop_offset = 0;
        loop_offset_mode = 2;
        default_edit_tool = edit_tool = EDIT_TOOL_MOVE;
        edit_modifiers_hook = nullptr;
        // Old picks, marks and join offers are cleared before the callbacks are installed, so that
        // the first event of a test meets a fresh state.
        reset_edit_state();
        set_edit_callbacks(1);
    }
    void TearDown() override
    {
        set_edit_callbacks(0);
        // The hook can still point to a lambda set by a test, so it is dropped along with the
        // callbacks.
        edit_modifiers_hook = nullptr;
        memory_clear();
    }
    // Runs a left-button gesture given in world coordinates. The points are all turned into pixels
    // before the first event is sent: `from` is often a reference into the bead array, and the
    // gesture may move or delete that very bead.
    void drag(const Vector& from, const std::vector<Vector>& through)
    {
        int x, y;
        mouse_at(from, x, y);
        std::vector<std::pair<int, int>> path;
        for (const Vector& p : through) {
            int px, py;
            mouse_at(p, px, py);
            path.push_back({px, py});
        }
        gesture_pixels(x, y, path);
    }
    void gesture_pixels(int x, int y, const std::vector<std::pair<int, int>>& path)
    {
        // Hovering comes first because the press acts on the object picked by the last passive
        // motion. Without this call it would use the pick left by an earlier gesture.
        edit_passive_motion(x, y);
        edit_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        int lx = x, ly = y;
        for (auto [px, py] : path) {
            // The motion callback is installed by the press and is looked up anew for each step.
            // It may be absent, in which case the pointer simply moves on to the next point.
            if (view_callbacks().motion)
                view_callbacks().motion(px, py);
            lx = px;
            ly = py;
        }
        // The button comes up at the last point of the path, or at the press point when the path
        // is empty. Tools that act on release judge by this position.
        edit_mouse(GLUT_LEFT_BUTTON, GLUT_UP, lx, ly);
    }
};

// ---- the walkers ----

TEST_F(Edit, DragWalkersMoveEachBeadOnceByTheDecayedStep)
{
    struct Case {
        const char* name;
        int closed;
        int beads;
        int start_bead;    // backward walker's first bead
        int forward_bead;  // forward walker's first bead; the same for a bead drag
        int rings;
        double factor;
        std::vector<double> want;  // multiples of d per bead
    };
    // `want` gives each bead's movement as a multiple of d. With 2 rings at 0.5 from bead 0 of a
    // ring of 10, beads 1 and 9 get 0.5, beads 2 and 8 get 0.25 and the rest stay. For a cylinder
    // the two end beads both move by the full d and the rings count outward from them: 1 ring
    // around beads 4 and 5 reaches 3 and 6.
    const Case cases[] = {
        {"bead of a closed ring, 2 rings at 0.5", 1, 10, 0, 0, 2, 0.5,
         {1, .5, .25, 0, 0, 0, 0, 0, .25, .5}},
        {"bead of a closed ring, whole", 1, 10, 3, 3, 10, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"cylinder of a closed ring, whole", 1, 10, 4, 5, 10, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"cylinder of a closed ring, 1 ring", 1, 10, 4, 5, 1, 0.5,
         {0, 0, 0, .5, 1, 1, .5, 0, 0, 0}},
        {"cylinder of an open chain, whole", 0, 6, 2, 3, 6, 1, {1, 1, 1, 1, 1, 1}},
        {"end bead of an open chain, 3 rings", 0, 6, 0, 0, 3, 0.5, {1, .5, .25, .125, 0, 0}},
        {"last bead of an open chain, whole", 0, 6, 5, 5, 6, 1, {1, 1, 1, 1, 1, 1}},
        {"odd closed ring, whole", 1, 7, 2, 2, 7, 1, {1, 1, 1, 1, 1, 1, 1}},
    };
    const Vector d{0.5, -1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_link({{c.closed ? circle_beads(c.beads, 3) : line_beads(c.beads), c.closed}});
        std::vector<Vector> before = bead_positions();
        // The budget limits how many beads the two walkers take together. On a closed ring they
        // approach each other from both sides, and without the limit a wide region would move some
        // beads twice.
        int budget = c.beads;
        // Both walkers add d to the shared first bead, so d is subtracted once beforehand: -d + d
        // + d leaves d. That bead is also counted twice, hence a budget of 11 for 10 beads. The
        // even ring then has 9 others to share, where the last one is reached by a single walker,
        // and the ring of 7 has 6, three on each side.
        if (c.start_bead == c.forward_bead) {
            // As the drag does: the bead taken once, both walkers start on it.
            beads[c.start_bead] = minus(beads[c.start_bead], d);
            budget = c.beads + 1;
        }
        walk_drag(c.start_bead, c.forward_bead, budget, c.rings, c.factor, d);
        for (int b = 0; b < c.beads; ++b)
            expect_near_vector(minus(beads[b], before[b]), scaled(d, c.want[b]), 1e-12,
                               "bead " + std::to_string(b));
    }
}

// ---- constraints ----

TEST_F(Edit, ConstraintMasksZeroTheForbiddenComponents)
{
    struct Case {
        int constraint;
        Vector want;
    };
    // The constraints are bits and can be combined: no x with no z leaves y alone, just as the zx
    // plane does. The `none` bit does not cancel another bit set beside it. Keeping the radius
    // forbids no single component, so this mask leaves the vector as it is.
    const Case cases[] = {
        {CONSTRAINT_NONE, {1, 2, 3}},     {CONSTRAINT_NO_X, {0, 2, 3}},
        {CONSTRAINT_NO_Y, {1, 0, 3}},     {CONSTRAINT_NO_Z, {1, 2, 0}},
        {CONSTRAINT_KEEP_RADIUS, {1, 2, 3}}, {CONSTRAINT_NO_XY, {0, 0, 3}},
        {CONSTRAINT_NO_YZ, {1, 0, 0}},    {CONSTRAINT_NO_ZX, {0, 2, 0}},
        {CONSTRAINT_NO_X | CONSTRAINT_NO_Z, {0, 2, 0}},
        {CONSTRAINT_NONE | CONSTRAINT_NO_X, {0, 2, 3}},
    };
    for (const Case& c : cases) {
        movement_constraint = c.constraint;
        // The vector is masked in place, so each row needs a fresh one.
        Vector v{1, 2, 3};
        apply_movement_constraint(v);
        expect_near_vector(v, c.want, 0, "constraint " + std::to_string(c.constraint));
    }
}

// ---- loop frames and normals ----

TEST_F(Edit, BeadNormalsPointAwayFromTheCentreOfCurvature)
{
    // The ring takes beads 0 to 11 and the chain beads 12 to 15, which is where the indices in the
    // table below come from.
    make_link({{circle_beads(12, 2), 1}, {line_beads(4, 5), 0}});
    for (int b = 0; b < 12; ++b) {
        // The ring has radius 2 about the origin, so half a bead's position is the outward unit
        // vector.
        Vector out = scaled(beads[b], 0.5);
        expect_near_vector(edit_normal_at_bead(b), out, 1e-12, "ring bead " + std::to_string(b));
    }
    struct Case {
        int bead;
        const char* name;
    };
    // An end bead has one neighbour and a straight bead has no curvature, so neither defines a
    // direction. The result must be an exact zero vector, not a tiny or undefined one, because
    // add_loop_frame() can then apply an offset without moving the loop.
    const Case zero[] = {{12, "first of the chain"}, {15, "last of the chain"}, {13, "straight"}};
    for (const Case& c : zero)
        expect_near_vector(edit_normal_at_bead(c.bead), {0, 0, 0}, 0, c.name);
}

TEST_F(Edit, LoopFramesSitOnTheBeadOrCylinder)
{
    make_link({{circle_beads(12, 2), 1}, {line_beads(4, 5), 0}});
    struct Case {
        const char* name;
        int kind, index;
        int count;
        double edge, offset;
        int offset_mode;
        Vector centre;
        Vector tangent;
        int want_count;
    };
    // Radius of a regular octagon with edge 1: an edge spans the angle 2 pi / 8 at the centre, so
    // the radius is 1 / (2 sin(pi / 8)), about 1.307.
    const double r8 = 1 / (2 * std::sin(M_PI / 8));
    const Vector b0 = circle_beads(12, 2)[0], b1 = circle_beads(12, 2)[1];
    const Vector mid{(b0.x + b1.x) / 2, (b0.y + b1.y) / 2, 0};
    const double mid_r = std::hypot(mid.x, mid.y);
    // In mode 2 the offset is multiplied by the loop's radius, so offset 1 puts the centre at x =
    // 2 + 1.307; in mode 1 it is a plain length, so 0.5 gives 2.5. For the cylinder the midpoint
    // is pushed outward by exactly 1. The first bead of the chain has no normal, so its offset of
    // 1 has no effect and the centre stays on the bead. A count of 2 is raised to 3, the smallest
    // polygon.
    const Case cases[] = {
        {"ring bead", PICK_BEAD, 0, 8, 1, 0, 2, b0, {0, 1, 0}, 8},
        {"ring bead offset by the radius", PICK_BEAD, 0, 8, 1, 1, 2, {2 + r8, 0, 0}, {0, 1, 0}, 8},
        {"ring bead offset absolutely", PICK_BEAD, 0, 8, 1, 0.5, 1, {2.5, 0, 0}, {0, 1, 0}, 8},
        {"ring cylinder offset", PICK_CYLINDER, 0, 8, 1, 1, 1,
         {mid.x * (1 + 1 / mid_r), mid.y * (1 + 1 / mid_r), 0},
         {b1.x - b0.x, b1.y - b0.y, 0}, 8},
        {"first bead of a chain", PICK_BEAD, 12, 8, 1, 1, 1, {0, 5, 0}, {1, 0, 0}, 8},
        {"last bead of a chain", PICK_BEAD, 15, 8, 1, 0, 2, {3, 5, 0}, {1, 0, 0}, 8},
        {"count below 3", PICK_BEAD, 13, 2, 1, 0, 2, {1, 5, 0}, {1, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loop_bead_count = c.count;
        loop_edge_length = c.edge;
        loop_offset = c.offset;
        loop_offset_mode = c.offset_mode;
        Vector a1, a2, centre;
        double radius;
        int count;
        add_loop_frame(c.kind, c.index, a1, a2, centre, radius, count);
        EXPECT_EQ(count, c.want_count);
        // Uses the returned count and not the requested one, so that the row with count 2 is
        // checked against the radius of a triangle, about 0.577.
        EXPECT_NEAR(radius, c.edge / (2 * std::sin(M_PI / count)), 1e-12);
        expect_near_vector(centre, c.centre, 1e-9, "centre");
        // The tangents in the table need not have unit length. a1 and a2 must be perpendicular
        // unit vectors that are both at right angles to the tangent, which means the loop lies in
        // a plane across the strand.
        Vector t;
        normalize_vector(t, c.tangent);
        EXPECT_NEAR(dot_vector(a1, t), 0, 1e-12);
        EXPECT_NEAR(dot_vector(a2, t), 0, 1e-12);
        EXPECT_NEAR(dot_vector(a1, a2), 0, 1e-12);
        EXPECT_NEAR(length_vector(a1), 1, 1e-12);
        EXPECT_NEAR(length_vector(a2), 1, 1e-12);
    }
    // A typed edge length of 0 still gives a loop of positive size.
    loop_bead_count = 8;
    loop_edge_length = 0;
    Vector a1, a2, centre;
    double radius;
    int count;
    add_loop_frame(PICK_BEAD, 0, a1, a2, centre, radius, count);
    EXPECT_GT(radius, 0);
}

TEST_F(Edit, AnglesAreClampedSoAStraightBeadReads180And0)
{
    struct Case {
        Vector u, v;
        double degrees;
    };
    // Slightly longer than a unit vector, as rounding can produce. The product of two such lengths
    // is about 1 + 2e-15, and acos of a value above 1 is NaN unless the value is clamped first.
    const double big = 1 + 1e-15;
    // The angle is taken between the two vectors as given, so opposite directions, as at a
    // straight bead, read 180 and equal ones read 0.
    const Case cases[] = {
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{big, 0, 0}, {-big, 0, 0}, 180},
        {{big, 0, 0}, {big, 0, 0}, 0},
        {{1, 0, 0}, {0, 1, 0}, 90},
    };
    for (const Case& c : cases) {
        double a = edge_angle_degrees(c.u, c.v);
        EXPECT_FALSE(std::isnan(a));
        EXPECT_NEAR(a, c.degrees, 1e-9);
    }
}

// ---- join offer ----

TEST_F(Edit, JoinCandidatesTakeTheNearestPairWithin4PickRadii)
{
    // Chain 0 along x at y = 0, chain 1 starts just after its end, chain 2 far off.
    struct Case {
        const char* name;
        double gap_x;  // chain 1 starts at 5 + gap_x
        int picked;
        int want_a, want_b;
    };
    // Chain 0 holds beads 0 to 5 and chain 1 beads 6 to 9. The picked bead may lie inside its
    // chain, since the offer concerns that chain's ends. join_end_b is the end on the picked
    // component and join_end_a the end on the other one, so picking bead 7 instead of bead 2 swaps
    // 5 and 6. A gap of 3 is too wide, and both stay -1.
    const Case cases[] = {
        {"last of 0 near first of 1, picked on 0", 0.3, 2, 6, 5},
        {"the same picked on 1", 0.3, 7, 5, 6},
        {"too far apart", 3, 2, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vector> second = line_beads(4);
        for (Vector& p : second)
            p.x += 5 + c.gap_x;
        make_link({{line_beads(6), 0}, {second, 0}, {circle_beads(6, 1, 0), 1}});
        for (int b = 12; b < 18; ++b)
            beads[b].y += 30;
        // The pick is set directly, so this test needs no mouse position or projection.
        pick_index = c.picked;
        find_join_candidates();
        EXPECT_EQ(join_end_a, c.want_a);
        EXPECT_EQ(join_end_b, c.want_b);
    }
    join_open_ends = 0;
    pick_index = 2;
    find_join_candidates();
    EXPECT_EQ(join_end_a, -1) << "off without join_open_ends";
}

// ---- keys ----

TEST_F(Edit, SelectionKeysMarkAndDeleteComponents)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> keys;
        int modifiers;  // for DEL
        int components_left;
    };
    // 1, 26 and 127 are the ASCII codes that Ctrl-A, Ctrl-Z and DEL deliver. Ctrl-A marks all
    // components; DEL removes the marked ones, SHIFT-DEL the unmarked ones. Shift counts only on
    // its own: with Ctrl held as well, DEL acts as if no modifier were down. The edit state is
    // reset before the first row and not between rows, so take care when reordering them.
    const Case cases[] = {
        {"Ctrl-A then DEL deletes all", {1, 127}, 0, 0},
        {"Ctrl-A then SHIFT-DEL keeps all", {1, 127}, GLUT_ACTIVE_SHIFT, 3},
        {"Ctrl-A, Ctrl-Z then DEL deletes none", {1, 26, 127}, 0, 3},
        {"Ctrl-Z then DEL deletes all", {26, 127}, 0, 0},
        {"Ctrl-Z then SHIFT-DEL keeps none", {26, 127}, GLUT_ACTIVE_SHIFT, 0},
        {"Ctrl-A then ctrl-shift DEL is a plain DEL", {1, 127}, GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL,
         0},
    };
    // A static can be used in the lambda without a capture, which lets the lambda convert to a
    // plain function pointer. The hook supplies the modifiers here because GLUT reports them only
    // inside one of its own input callbacks.
    static int modifiers;
    edit_modifiers_hook = [] { return modifiers; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_link({{circle_beads(6, 1), 1}, {circle_beads(6, 1, 3), 1}, {line_beads(4, 6), 0}});
        modifiers = c.modifiers;
        for (unsigned char k : c.keys) {
            // A key is sent as a press followed by a release, told apart by the second argument.
            edit_key(k, 1, 0, 0);
            edit_key(k, 0, 0, 0);
        }
        EXPECT_EQ(ncomps, c.components_left);
    }
}

TEST_F(Edit, ToolKeysAreMomentaryAndWaitForTheButton)
{
    struct Case {
        unsigned char key;
        int tool;
    };
    const Case cases[] = {{'a', EDIT_TOOL_LENGTH}, {'c', EDIT_TOOL_DELETE}, {'d', EDIT_TOOL_DELETE},
                          {'f', EDIT_TOOL_FLEX},   {'m', EDIT_TOOL_MOVE},   {'p', EDIT_TOOL_WORM_ANGLE},
                          {'s', EDIT_TOOL_SPLIT},  {'u', EDIT_TOOL_ADD_LOOP}};
    // The default is the tool that each release has to return to, so it is set together with the
    // current one.
    default_edit_tool = edit_tool = EDIT_TOOL_SPLIT;
    for (const Case& c : cases) {
        edit_key(c.key, 1, 0, 0);
        EXPECT_EQ(edit_tool, c.tool) << c.key;
        edit_key(c.key, 0, 0, 0);
        EXPECT_EQ(edit_tool, EDIT_TOOL_SPLIT) << c.key << " released";
    }
    // Released while the left button is held: the tool stays until the button comes up.
    make_link({{circle_beads(10, 2), 1}});
    edit_key('d', 1, 0, 0);
    int x, y;
    mouse_at(Vector{-5, 5, 0}, x, y);  // background: the press turns the view
    edit_passive_motion(x, y);
    mouse_at(beads[3], x, y);
    edit_passive_motion(x, y);
    edit_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    // The key comes up while the button is still down. If the tool changed back at once, the
    // button's release would be handled by the split tool and bead 3 would stay; instead the
    // return is noted in restore_tool_on_release and carried out after the delete.
    edit_key('d', 0, 0, 0);
    EXPECT_EQ(edit_tool, EDIT_TOOL_DELETE) << "deferred";
    EXPECT_TRUE(restore_tool_on_release);
    edit_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    EXPECT_EQ(edit_tool, EDIT_TOOL_SPLIT) << "back at the button's release";
    EXPECT_EQ(nbeads, 9) << "the held delete tool acted";
}

// ---- gestures ----

TEST_F(Edit, DeleteCutAndSplitActOnlyOnTheReleasedObject)
{
    struct Case {
        const char* name;
        int tool;
        bool on_cylinder;
        bool drag_off;
        int beads, components, closed_first;
    };
    // Each result differs in a distinct way: deleting a bead leaves 9 in a ring that is still
    // closed, cutting a cylinder keeps all 10 but opens the ring, and splitting a cylinder inserts
    // an eleventh. Releasing away from the object, or splitting on a bead, changes nothing.
    const Case cases[] = {
        {"delete a bead", EDIT_TOOL_DELETE, false, false, 9, 1, 1},
        {"delete dragged off", EDIT_TOOL_DELETE, false, true, 10, 1, 1},
        {"cut a cylinder", EDIT_TOOL_DELETE, true, false, 10, 1, 0},
        {"cut dragged off", EDIT_TOOL_DELETE, true, true, 10, 1, 1},
        {"split a cylinder", EDIT_TOOL_SPLIT, true, false, 11, 1, 1},
        {"split dragged off", EDIT_TOOL_SPLIT, true, true, 10, 1, 1},
        {"split on a bead", EDIT_TOOL_SPLIT, false, false, 10, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_link({{circle_beads(10, 2), 1}});
        default_edit_tool = edit_tool = c.tool;
        Vector at = beads[2];
        // The middle of the edge between beads 2 and 3, which keeps the pick away from both beads.
        if (c.on_cylinder)
            at = Vector{(beads[2].x + beads[3].x) / 2, (beads[2].y + beads[3].y) / 2, 0};
        std::vector<Vector> path{at};
        // A short step first, then a point well outside the ring of radius 2, so the button comes
        // up over the background.
        if (c.drag_off)
            path = {Vector{at.x + 0.2, at.y, 0}, Vector{6, 6, 0}};
        drag(at, path);
        EXPECT_EQ(nbeads, c.beads);
        EXPECT_EQ(ncomps, c.components);
        // The component count is 1 in all rows, so the closed flag is what shows whether a cut
        // took place.
        EXPECT_EQ(comps[0].closed, c.closed_first);
    }
}

TEST_F(Edit, AddLoopMakesEightBeadsOfTheEdgeLength)
{
    make_link({{circle_beads(10, 3), 1}});
    default_edit_tool = edit_tool = EDIT_TOOL_ADD_LOOP;
    // Set to a nonzero value so that the check below can tell whether adding the loop put it back.
    params.new_ = 1;
    drag(beads[0], {beads[0]});
    ASSERT_EQ(ncomps, 2);
    EXPECT_EQ(params.new_, 1) << "restored";
    const Component& loop = comps[1];
    ASSERT_EQ(loop.last - loop.first + 1, 8);
    // The fixture asks for 8 beads of edge 1 without offset, so the loop must be an octagon of
    // radius about 1.307 centred on the clicked bead at (3, 0, 0). Following next_bead in the loop
    // below includes the closing edge from the last bead to the first.
    const double r = 1 / (2 * std::sin(M_PI / 8));
    for (int b = loop.first; b <= loop.last; ++b) {
        EXPECT_NEAR(distance_vector(beads[b], Vector{3, 0, 0}), r, 1e-9);
        EXPECT_NEAR(distance_vector(beads[b], beads[next_bead[b]]), 1, 1e-9);
    }
    std::string out = printed_by([&] { drag(Vector{-8, 8, 0}, {Vector{-8, 8, 0}}); });
    EXPECT_EQ(ncomps, 2) << "nothing pressed: the view turns";
}

TEST_F(Edit, LengthToolDoublesAndQuartersAboutTheMidpoint)
{
    struct Case {
        int pixels;
        double factor;
    };
    // The factor doubles for every 200 pixels to the right: 200 gives 2, and -400 gives a quarter.
    const Case cases[] = {{200, 2}, {-400, 0.25}, {0, 1}};
    for (const Case& c : cases) {
        make_link({{circle_beads(10, 3), 1}});
        default_edit_tool = edit_tool = EDIT_TOOL_LENGTH;
        Vector a = beads[2], b = beads[3];
        Vector mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
        int x, y;
        mouse_at(mid, x, y);
        // Two motion events are sent, at half and at full distance, so the length must follow from
        // the total distance since the press. If each event scaled the current length by its own
        // total, 100 and then 200 pixels would give about 2.83 instead of 2.
        std::string out = printed_by([&] { gesture_pixels(x, y, {{x + c.pixels / 2, y}, {x + c.pixels, y}}); });
        EXPECT_NE(out.find("Move mouse to the left"), std::string::npos);
        EXPECT_NEAR(distance_vector(beads[2], beads[3]), distance_vector(a, b) * c.factor, 1e-9)
            << c.pixels;
        Vector now{(beads[2].x + beads[3].x) / 2, (beads[2].y + beads[3].y) / 2, beads[2].z};
        expect_near_vector(now, mid, 1e-9, "midpoint kept");
    }
    // The same tool used on a bead prints a refusal, so this drag starts on bead 2 instead of an
    // edge.
    make_link({{circle_beads(10, 3), 1}});
    std::string out = printed_by([&] { drag(beads[2], {Vector{4, 4, 0}}); });
    EXPECT_NE(out.find("Not implemented for beads yet"), std::string::npos);
}

TEST_F(Edit, MoveToolMovesTheRegionOfInfluence)
{
    struct Case {
        const char* name;
        int mode, roisize, constraint;
        double roidecay;
        std::vector<double> want;
    };
    // `want` gives each bead's movement as a multiple of bead 0's. Move mode 1 carries the whole
    // component and takes no account of the region, while mode 2 uses the region: size 2 at decay
    // 0.5 reaches two beads on either side.
    const Case cases[] = {
        {"d, d/2, d/4", 2, 2, CONSTRAINT_NONE, 0.5, {1, .5, .25, 0, 0, 0, 0, 0, .25, .5},},
        {"whole component", 1, 0, CONSTRAINT_NONE, 0.5, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},},
        {"xy: only z", 2, 0, CONSTRAINT_NO_XY, 0.5, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tilted ring so a screen drag has a z part under the xy constraint too.
        make_link({{circle_beads(10, 3), 1}});
        move_mode = c.mode;
        params.roisize = c.roisize;
        params.roidecay = c.roidecay;
        movement_constraint = c.constraint;
        // Turned about y so that a drag across the screen has a z part.
        set_view_rotation("identity", 1, 0);
        // In the unturned view a drag across the screen lies in the xy plane, and the constraint
        // would leave nothing of it. The turn gives the drag a z part.
        if (c.constraint == CONSTRAINT_NO_XY)
            set_view_rotation("y", 2, 40);
        view_matrices_state = 1;
        std::vector<Vector> before = bead_positions();
        int x, y;
        // Taken after the view is turned, because the same bead is then drawn at a different
        // pixel.
        mouse_at(beads[0], x, y);
        gesture_pixels(x, y, {{x + 20, y - 20}, {x + 40, y - 40}});
        // The fixture does not reset the rotation, so it is undone here for the next row and for
        // later tests.
        set_view_rotation("identity", 1, 0);
        // The reference is how far bead 0 really moved, so the loop below checks the proportions
        // between beads without depending on pixel rounding. The length check that follows is
        // needed, since a drag that moved nothing would satisfy all the proportions.
        Vector d = minus(beads[0], before[0]);
        EXPECT_GT(length_vector(d), 0.3);
        if (c.constraint == CONSTRAINT_NO_XY) {
            EXPECT_EQ(d.x, 0);
            EXPECT_EQ(d.y, 0);
        } else {
            EXPECT_NEAR(d.z, 0, 1e-9);
        }
        for (int b = 0; b < 10; ++b) {
            Vector moved = minus(beads[b], before[b]);
            expect_near_vector(moved, scaled(d, c.want[b] ? c.want[b] : 0), 1e-9,
                               "bead " + std::to_string(b));
            if (c.constraint == CONSTRAINT_NO_XY) {
                EXPECT_EQ(moved.x, 0);
                EXPECT_EQ(moved.y, 0);
            }
        }
    }
}

// World units per window pixel near the origin under the cached camera.
double units_per_pixel()
{
    Vector a, b;
    project_to_window(a, Vector{0, 0, 0});
    project_to_window(b, Vector{1, 0, 0});
    return 1 / (b.x - a.x);
}

TEST_F(Edit, OpenChainsJoinWithin48PixelsAndAnUnsafeJoinIsRefused)
{
    // Chain 1 starts 60 pixels right of chain 0's last bead: no offer until
    // that bead is dragged 30 pixels towards it; the release joins them.
    const double u = units_per_pixel();
    std::vector<Vector> second = line_beads(4);
    for (Vector& p : second)
        p.x += 3 + 60 * u;
    make_link({{line_beads(4), 0}, {second, 0}});
    int x, y;
    mouse_at(beads[3], x, y);
    edit_passive_motion(x, y);
    edit_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    // Moving the bead 5 pixels leaves a gap of 55, beyond the limit of 48, so nothing is offered.
    // At 15 pixels the gap is 45 and the pair appears.
    view_callbacks().motion(x + 5, y);
    EXPECT_EQ(join_end_a, -1) << "55 pixels apart";
    view_callbacks().motion(x + 15, y);
    EXPECT_EQ(join_end_a, 4) << "45 pixels apart: chain 1's first bead, in component order";
    EXPECT_EQ(join_end_b, 3);
    std::string out = printed_by([&] { edit_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x + 30, y); });
    EXPECT_NE(out.find("*** Joining ends"), std::string::npos) << out;
    EXPECT_EQ(ncomps, 1);
    // A join adds an edge and no bead, so the 4 and 4 beads remain 8.
    EXPECT_EQ(nbeads, 8);
    EXPECT_EQ(find_memory_slot(".join"), nullptr) << "the join's own snapshot is freed";

    // Unsafe: a short chain stands across the gap the joining edge would close.
    std::vector<Vector> wall{{3 + 45 * u, -1, 0}, {3 + 45 * u, 1, 0}};
    for (int p : {0, 1}) {
        prohibit_unsafe = p;  // without the press snapshot the join still restores the link
        SCOPED_TRACE(p ? "prohibit_unsafe" : "no press snapshot");
        make_link({{line_beads(4), 0}, {second, 0}, {wall, 0}});
        // Both passes look for the same message, so the memory of the last complaint is cleared
        // before each drag.
        forget_previous_complaint();
        out = printed_by([&] { drag(beads[3], {Vector{3 + 15 * u, 0, 0}, Vector{3 + 30 * u, 0, 0}}); });
        EXPECT_EQ(ncomps, 3) << out;
        EXPECT_EQ(nbeads, 10);
        // The refused join goes back to the state after the drag and not to the one at the press.
        // The allowance of two pixels covers the rounding of the mouse positions.
        EXPECT_NEAR(beads[3].x, 3 + 30 * u, 2 * u) << "the drag itself was safe and stays";
        EXPECT_NE(out.find("Not allowing join"), std::string::npos) << out;
    }
}

TEST_F(Edit, ReleaseUndoesOnlyWhatMadeASafeLinkUnsafe)
{
    struct Case {
        const char* name;
        bool start_unsafe;
        bool rolled_back;
    };
    const Case cases[] = {{"safe link made unsafe", false, true},
                          {"already unsafe link", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two parallel chains; the drag pushes one bead onto the other chain.
        std::vector<Vector> lower = line_beads(5, -1);
        // The drag takes bead 2 from y = -1 to y = 1, right onto the upper chain's bead at x = 2.
        // In the second row the upper chain lies at 0.01, so the dragged bead goes through it.
        std::vector<Vector> upper = line_beads(5, c.start_unsafe ? 0.01 : 1);
        make_link({{lower, 0}, {upper, 0}});
        // Bead 9 ends up 0.01 from bead 4 of the lower chain, so the link is unsafe before the
        // drag begins. The release then has no good state to return to and keeps the change.
        if (c.start_unsafe)
            beads[9].y = -0.99;  // another place already too close
        // Ends of the two chains can come close together, and a join on release would change the
        // result under test.
        join_open_ends = 0;
        std::vector<Vector> before = bead_positions();
        std::string out = printed_by([&] { drag(beads[2], {Vector{2, 0.5, 0}, Vector{2, 1, 0}}); });
        bool back = distance_vector(beads[2], before[2]) < 1e-12;
        EXPECT_EQ(back, c.rolled_back) << out;
        EXPECT_EQ(out.find("Prohibiting operation") != std::string::npos, c.rolled_back) << out;
    }
}

TEST_F(Edit, EditModeFollowsTheDragTerm)
{
    // SetUp has already installed the edit callbacks, so they are removed first; otherwise the
    // mouse check below would pass without set_edit_mode() doing anything.
    set_edit_callbacks(0);
    default_edit_tool = EDIT_TOOL_MOVE;
    grab_mode = 0;
    set_edit_mode(1);
    EXPECT_EQ(grab_mode, 1);
    EXPECT_EQ(edit_tool, EDIT_TOOL_GRAB);
    EXPECT_EQ(default_edit_tool, EDIT_TOOL_GRAB);
    EXPECT_EQ(view_callbacks().mouse, &edit_mouse);
    set_edit_mode(0);
    EXPECT_EQ(grab_mode, 0);
    EXPECT_NE(view_callbacks().mouse, &edit_mouse);
    // Leaving edit mode must not leave a bead held, and -1 stands for none.
    EXPECT_EQ(grabbed_bead, -1);
}

TEST_F(Edit, GrabHoldsTheHoveredBeadWithTheAnchorUnderTheMouse)
{
    make_link({{circle_beads(10, 3), 1}});
    default_edit_tool = edit_tool = EDIT_TOOL_GRAB;
    int x, y;
    mouse_at(beads[0], x, y);
    edit_passive_motion(x, y);
    edit_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    EXPECT_EQ(grabbed_bead, 0);
    int tx, ty;
    mouse_at(Vector{4, 1, 0}, tx, ty);
    view_callbacks().motion(tx, ty);
    // The anchor follows the mouse in the plane of the grabbed bead, and 0.05 allows for rounding
    // to whole pixels. The drag moves this anchor and not the bead, which is still at its starting
    // point in the check after it.
    EXPECT_NEAR(grab_anchor_point().x, 4, 0.05);
    EXPECT_NEAR(grab_anchor_point().y, 1, 0.05);
    expect_near_vector(beads[0], Vector{3, 0, 0}, 1e-12, "the bead waits for the relaxation");
    edit_mouse(GLUT_LEFT_BUTTON, GLUT_UP, tx, ty);
    EXPECT_EQ(grabbed_bead, -1);
}

}  // namespace
