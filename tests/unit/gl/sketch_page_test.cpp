// The Sketch page shown in the panel window and pressed with real X events:
// the mirror buttons negate one coordinate of every bead of the link, a
// turn keeps its axis, and the two subpanel switches, drawn at one place,
// take the page from one subpanel to the other; entered through the
// program's own page callbacks, the page starts sketch mode and its
// "Delete all" and "Finish" reach it. The picture sketch_page.png
// is written to QV_PICTURE_FOLDER, else the working folder.
#include "ui/panel_sketch_pages.h"

#include <gtest/gtest.h>

#include <X11/X.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "panel_pointer.h"
#include "sent_pointer.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"
#include "ui/sketch.h"
#include "view_context.h"

namespace {

constexpr uint32_t SKETCH_PAGE = 1u << CP_SKETCH;

PanelObject* sketch_button(const char* label)
{
    return page_button(SKETCH_PAGE, label);
}

bool visible(const PanelObject* o)
{
    for (PanelObject* v = visible_objects; v; v = v->next_visible)
        if (v == o)
            return true;
    return false;
}

void press(SentPointer& pointer, const PanelObject* o)
{
    click_panel_object(pointer, o);
}

TEST(SketchPageWindow, PressedButtonsTurnMirrorAndSwitch)
{
    if (!open_counted_panel())
        GTEST_SKIP() << "no display for the panel";
    SentPointer pointer;
    if (!attach_panel_pointer(pointer))
        GTEST_SKIP() << "Xlib is not reachable";
    set_panel_enter_callback([](uint32_t panel, int32_t) {
        if (panel == SKETCH_PAGE)
            build_sketch_page();
    });
    select_panel_subpanel(SKETCH_PAGE, 1);
    ASSERT_EQ(current_panel, SKETCH_PAGE);
    int width = 0, height = 0;
    std::vector<Rgb> page = panel_frame_pixels(&width, &height);
    write_pixels_picture("sketch_page.png", page, width, height);
    // The face of "random", clear of its text, in the buttons' colour.
    const Button& random = *sketch_button("random")->widget.button;
    const WindowRecord& r = windows[PANEL_WINDOW];
    size_t at = (size_t)((random.box.y + 1) / r.y_scale) * width +
                (size_t)((random.box.x + 1) / r.x_scale);
    EXPECT_EQ(page[at], unpacked((int)(panel_colours.button & 0xffffff)));

    execute_command_text("torus 2 3 30");
    ASSERT_EQ(nbeads, 30);
    struct Case {
        const char* button;
        int negated;  // 0 x, 1 y, 2 z
    };
    const Case mirrors[] = {{"x", 0}, {"y", 1}, {"z", 2}};
    for (const Case& c : mirrors) {
        std::vector<Vector> before(beads, beads + nbeads);
        press(pointer, sketch_button(c.button));
        for (int i = 0; i < nbeads; ++i) {
            const double* was = &before[(size_t)i].x;
            const double* now = &beads[i].x;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(now[k], k == c.negated ? -was[k] : was[k], 1e-9)
                    << c.button << " bead " << i << " coordinate " << k;
        }
    }
    std::vector<Vector> before(beads, beads + nbeads);
    press(pointer, sketch_button("z 90"));
    for (int i = 0; i < nbeads; ++i) {
        EXPECT_NEAR(beads[i].z, before[(size_t)i].z, 1e-9) << i;
        EXPECT_NEAR(std::hypot(beads[i].x, beads[i].y),
                    std::hypot(before[(size_t)i].x, before[(size_t)i].y), 1e-9)
            << i;
        EXPECT_NEAR(beads[i].x * before[(size_t)i].x + beads[i].y * before[(size_t)i].y, 0, 1e-9)
            << "a quarter turn " << i;
    }

    PanelObject* celtic = sketch_button("--> Celtic knotting");
    PanelObject* normal = sketch_button("--> Normal sketching");
    ASSERT_TRUE(celtic && normal);
    EXPECT_TRUE(visible(celtic));
    EXPECT_FALSE(visible(normal));
    press(pointer, celtic);
    EXPECT_EQ(current_subpanel, 2);
    EXPECT_TRUE(visible(normal));
    EXPECT_FALSE(visible(celtic));
    press(pointer, normal);  // the same place
    EXPECT_EQ(current_subpanel, 1);
    EXPECT_TRUE(visible(celtic));
    set_panel_enter_callback(nullptr);
}

TEST(SketchPageWindow, EnteringSketchesAndTheButtonsReachSketchMode)
{
    if (!open_counted_panel())
        GTEST_SKIP() << "no display for the panel";
    SentPointer pointer;
    if (!attach_panel_pointer(pointer))
        GTEST_SKIP() << "Xlib is not reachable";
    testing::internal::CaptureStdout();
    install_page_callbacks();
    select_panel_subpanel(1u << CP_MAIN, 1);
    execute_command_text("torus 2 3 30");
    select_panel_subpanel(SKETCH_PAGE, 1);
    ASSERT_EQ(sketching, 1) << testing::internal::GetCapturedStdout();
    press(pointer, sketch_button("Delete all"));
    EXPECT_EQ(nbeads, 0);
    EXPECT_EQ(sketching, 1);
    press(pointer, sketch_button("Finish"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sketching, 0);
    testing::internal::CaptureStdout();
    select_panel_subpanel(1u << CP_MAIN, 1);
    testing::internal::GetCapturedStdout();
}

}  // namespace
