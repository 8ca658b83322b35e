// The Catalogue page shown in the panel window with the build's catalogues on
// the read path, its buttons pressed with real X events: each press leaves
// one knot of at least the button's crossings, drawn in the view as a lit
// tube. The pictures are catalogue_page.png (the page) and
// catalogue_d5.png and the like (the view after the press), in QV_PICTURE_FOLDER,
// else the working folder (build/tests under ctest).
#include "ui/panel_pages.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <X11/X.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "analysis/crossings.h"
#include "knot/arena.h"
#include "render/display.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/window_table.h"
#include "panel_pointer.h"
#include "sent_pointer.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_window.h"
#include "ui/windows.h"
#include "view_context.h"

namespace {

constexpr uint32_t CAT_PAGE = 1u << CP_CAT;
PanelObject* catalogue_object(const char* label)
{
    return page_button(CAT_PAGE, label);
}

struct Press {
    const char* button;
    int fewest_crossings;
    const char* picture;
};

TEST(CataloguePageWindow, PressedButtonsShowCatalogueKnots)
{
    if (!open_counted_panel())
        GTEST_SKIP() << "no display for the panel";
    SentPointer pointer;
    if (!attach_panel_pointer(pointer))
        GTEST_SKIP() << "Xlib is not reachable";

    // Entering the page builds it, as the program's own tab does.
    add_to_read_path(QV_BUILD_HOME "/basic");
    set_panel_enter_callback([](uint32_t panel, int32_t) {
        if (panel == CAT_PAGE)
            build_catalogue_page();
    });
    select_panel(CAT_PAGE);
    set_panel_enter_callback(nullptr);
    ASSERT_EQ(current_panel, CAT_PAGE);
    ASSERT_NE(catalogue_object("d5"), nullptr) << "the page finds d3/0.k on the read path";
    int width = 0, height = 0;
    std::vector<Rgb> page = panel_frame_pixels(&width, &height);
    write_pixels_picture("catalogue_page.png", page, width, height);
    // The button's face, clear of its label's text, in the buttons' colour.
    const Button& d5 = *catalogue_object("d5")->widget.button;
    const WindowRecord& r = windows[PANEL_WINDOW];
    size_t at = (size_t)((d5.box.y + 1) / r.y_scale) * width + (size_t)((d5.box.x + 1) / r.x_scale);
    EXPECT_EQ(page[at], unpacked((int)(panel_colours.button & 0xffffff)));

    params.verbose = 0;
    const Press presses[] = {
        {"d5", 5, "catalogue_d5.png"},
        {"c3-c8", 3, "catalogue_c3_c8.png"},
        {"d8", 8, "catalogue_d8.png"},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.button);
        PanelObject* o = catalogue_object(p.button);
        ASSERT_NE(o, nullptr);
        int px, py;
        panel_pixel_of((o->x0 + o->x1) / 2, (o->y0 + o->y1) / 2, &px, &py);
        testing::internal::CaptureStdout();
        pointer.button(1, true, px, py, 0);
        pointer.button(1, false, px, py, Button1Mask);
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find('!'), std::string::npos) << said;

        ASSERT_EQ(ncomps, 1) << "a catalogue knot is one component";
        EXPECT_GE(nbeads, p.fewest_crossings * 2);
        // Any projection of a knot has at least its crossing number of crossings.
        int crossings_z = count_projection_crossings({0, 0, 1});
        EXPECT_GE(crossings_z, p.fewest_crossings);

        make_view_window_current();
        display_scene();
        const Rgb background = unpacked(params.background);
        const Rgb colour = component_colour(0);
        std::vector<Rgb> frame = frame_pixels();
        std::vector<Rgb> tube;
        for (const Rgb& c : frame)
            if (!(c == background))
                tube.push_back(c);
        std::cout << p.button << ": " << nbeads << " beads, " << crossings_z
                  << " crossings along z, " << tube.size() << " of " << frame.size()
                  << " pixels drawn, colour " << colour << "\n";
        ASSERT_GT(tube.size(), frame.size() / 50) << "the knot fills part of the view";
        std::sort(tube.begin(), tube.end(),
                  [](const Rgb& a, const Rgb& b) { return brightness(a) > brightness(b); });
        const Rgb& brightest = tube[tube.size() / 100];  // past a stray pixel or two
        size_t lit = std::count_if(tube.begin(), tube.end(),
                                   [&](const Rgb& c) { return lit_like(c, colour); });
        std::cout << "brightest tube pixels " << brightest << ", lit " << lit << "\n";
        EXPECT_TRUE(lit_like(brightest, colour)) << brightest << " against " << colour;
        EXPECT_GT(lit, tube.size() / 3) << "most of the tube faces the light";
        write_picture(p.picture);
    }
}

}  // namespace
