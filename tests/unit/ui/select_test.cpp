// The selection callbacks on the view's cached camera, without a window:
// hovering a component's cylinder, a click that runs its action once on the
// release, a drag off it or a release over another component that runs
// nothing, off and back on that runs it as a button does; the records'
// growth and `reset`'s clearing.
#include "ui/select.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knot/arena.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"
#include "ui/picking.h"

namespace {

// GLUT mouse coordinates of a world point under the cached camera.
void mouse_at(const Vector& world, int& x, int& y)
{
    PickView view;
    current_pick_view(view);
    Vector window;
    project_to_window(window, world);
    x = (int)window.x;
    // GLUT counts y down from the top edge and the projection counts it up from the bottom, so the
    // value is taken from the height of the same cached view that projected the point.
    y = view.height - (int)window.y;
}

// The link, the action records and the pick state are globals, so SetUp builds them anew for each
// test and TearDown runs `select init` and sets the pick kinds, to keep one test's selection out
// of the next.
class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        params.scale = 1;
        view_matrices_state = 1;
        // Three straight components along x at y = 2, 0 and -2.
        std::vector<Piece> link;
        for (double y : {2.0, 0.0, -2.0})
            link.push_back({line_beads(7, y), 0});
        // Moving the beads by 3 puts one at x = 1 and leaves x = 1.5 between two of them, which
        // the lattice cases rely on.
        for (Piece& p : link)
            for (Vector& b : p.beads)
                b.x -= 3;
        make_link(link);
        // Component 2 is left without a record on purpose. The two actions differ in kind: the top
        // one sets 100, while the middle one adds 1, so running it twice would show as 2.
        std::string lines[] = {
            "select init",
            "select action 0 \"top\" \"iteration = 100\"",
            "select action 1 \"middle\" \"iteration+=1\"",
            "select on",
            "iteration = 0",
        };
        // A failed command ends the set-up, and the test body is then skipped, as its expectations
        // need these records.
        for (std::string& line : lines)
            ASSERT_TRUE(execute_command_line(line.data()));
    }
    void TearDown() override
    {
        std::string off = "select init";
        execute_command_line(off.data());
        set_pick_kinds("bc");
    }
    // Moves, presses, drags through the points and releases at the last.
    void gesture(const std::vector<Vector>& points)
    {
        int x, y;
        // The path must hold at least one point. The pointer moves there before the press, as it
        // would with a real mouse.
        mouse_at(points[0], x, y);
        mouseMoveSelect(x, y);
        selection_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
        // With a single point this loop does nothing and the release falls on the pixel of the
        // press, which makes a plain click.
        for (size_t i = 1; i < points.size(); ++i) {
            mouse_at(points[i], x, y);
            selection_motion(x, y);
        }
        selection_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
    }
};

TEST_F(Selection, HoverShowsTheComponentAndItsLabel)
{
    struct Case {
        const char* name;
        Vector at;
        int hover;
        const char* label;
    };
    // The background point at y = 1 lies halfway between the components at y = 2 and y = 0, so it
    // touches neither.
    const Case cases[] = {
        {"the middle component", {1, 0, 0}, 1, "middle"},
        {"the top component", {1, 2, 0}, 0, "top"},
        {"the bottom one has no record text", {1, -2, 0}, 2, nullptr},
        {"the background", {1, 1, 0}, -1, nullptr},
    };
    for (const Case& c : cases) {
        int x, y;
        mouse_at(c.at, x, y);
        mouseMoveSelect(x, y);
        EXPECT_EQ(hover_component, c.hover) << c.name;
        EXPECT_EQ(pointer_outside, c.hover < 0 ? 1 : 0) << c.name;
        int lx, ly;
        const char* label = pointer_label(lx, ly);
        if (c.label) {
            ASSERT_NE(label, nullptr) << c.name;
            EXPECT_STREQ(label, c.label) << c.name;
            // The label is placed at the pointer position last given to mouseMoveSelect.
            EXPECT_EQ(lx, x) << c.name;
            EXPECT_EQ(ly, y) << c.name;
        } else {
            EXPECT_EQ(label, nullptr) << c.name;
        }
    }
}

TEST_F(Selection, ClicksRunTheActionOnceAndDragsCancelIt)
{
    struct Case {
        const char* name;
        std::vector<Vector> path;
        // The value expected after the gesture, starting from 0: 1 or 100 tells which action ran,
        // and 0 that none did.
        int iteration;
    };
    const Case cases[] = {
        {"a click on the middle component", {{1, 0, 0}}, 1},
        {"a drag along the middle component", {{1, 0, 0}, {1.5, 0, 0}}, 1},
        {"a drag off to the background", {{1, 0, 0}, {1, 1, 0}}, 0},
        {"pressed on the middle, released on the top", {{1, 0, 0}, {1, 2, 0}}, 0},
        {"off and back on before the release, as a button", {{1, 0, 0}, {1, 1, 0}, {1, 0, 0}}, 1},
        {"a click on the top component", {{1, 2, 0}}, 100},
        {"a click on a component without a record", {{1, -2, 0}}, 0},
    };
    for (const Case& c : cases) {
        // The middle action adds to the old value, so without this the cases would depend on their
        // order.
        params.iteration = 0;
        gesture(c.path);
        EXPECT_EQ(params.iteration, c.iteration) << c.name;
        // The release forgets the hover and the press even when it lands on a component and runs
        // its action.
        EXPECT_EQ(hover_component, -1) << c.name;
        EXPECT_EQ(pressed_component, -1) << c.name;
        EXPECT_EQ(pointer_outside, 1) << c.name;
    }
}

TEST_F(Selection, LatticeSelectionPointsAtBeads)
{
    std::string line = "select bfacf";
    ASSERT_TRUE(execute_command_line(line.data()));
    EXPECT_EQ(selection_mode, SELECTION_LATTICE);
    struct Case {
        const char* name;
        Vector at;
        int kind, outside;
    };
    // In this mode only a bead counts as being on target: at x = 1.5 a cylinder is still picked,
    // yet pointer_outside is 1.
    const Case cases[] = {
        {"a bead", {1, 0, 0}, PICK_BEAD, 0},
        {"between beads: a cylinder, the view turns", {1.5, 0, 0}, PICK_CYLINDER, 1},
        {"the background", {1, 1, 0}, PICK_NOTHING, 1},
    };
    for (const Case& c : cases) {
        int x, y;
        mouse_at(c.at, x, y);
        lattice_selection_passive(x, y);
        EXPECT_EQ(pick_kind, c.kind) << c.name;
        EXPECT_EQ(pointer_outside, c.outside) << c.name;
    }
}

TEST_F(Selection, ResetClearsTheModeAndThePick)
{
    int x, y;
    mouse_at(Vector{1, 0, 0}, x, y);
    mouseMoveSelect(x, y);
    // These two assertions make sure there is a mode and a pick to clear, or the checks after the
    // reset would prove nothing.
    ASSERT_EQ(selection_mode, SELECTION_ON);
    ASSERT_EQ(pick_kind, PICK_CYLINDER);
    reset_edit_pick_state();
    EXPECT_EQ(selection_mode, SELECTION_OFF);
    EXPECT_EQ(hover_component, -1);
    EXPECT_EQ(pick_kind, PICK_NOTHING);
    EXPECT_EQ(pick_index, -1);
    // The records outlive the reset of the mode.
    ASSERT_NE(selection_action, nullptr);
    EXPECT_STREQ(selection_action[1].text, "middle");
}

TEST_F(Selection, RecordsGrowWithTheComponentCapacityAndEmpty)
{
    ASSERT_GE(nselection_actions, maxcomps);
    // The argument uses the old maxcomps; the comparison below reads the raised one.
    allocate_components(maxcomps + 100, 1);
    allocation_selection_action();
    EXPECT_EQ(nselection_actions, maxcomps);
    // SetUp gave record 1 the text "middle", so the null pointers show that growing drops the old
    // contents.
    EXPECT_EQ(selection_action[1].text, nullptr);
    EXPECT_EQ(selection_action[1].action, nullptr);
}

}  // namespace
