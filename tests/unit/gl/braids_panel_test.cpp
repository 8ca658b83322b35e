// The braids section shown on a page of its own in the panel window, pressed
// and dragged with real X events: the disabled reset drawn in the ghost
// colour and deaf to clicks, the first press setting braiding up, letters
// typing the word, the strands raised with the slider's thumb following, a
// thumb dragged, and the braid in the view. The pictures are
// braids_panel.png and braids_panel_view.png (in QV_PICTURE_FOLDER, else
// the working folder, build/tests under ctest).
#include "ui/braids_panel.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <X11/X.h>

#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "knot/arena.h"
#include "render/display.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "panel_pointer.h"
#include "sent_pointer.h"
#include "tests/unit/ui/braids_panel_rows.h"
#include "ui/panel_objects.h"
#include "ui/panel_window.h"
#include "ui/windows.h"
#include "view_context.h"

namespace {

constexpr uint32_t PAGE = 1u << 29;  // no page of the program's uses it

PanelObject* object(const char* text)
{
    return section_object(PAGE, text);
}

struct PanelPointer {
    SentPointer pointer;

    bool attach()
    {
        return attach_panel_pointer(pointer);
    }
    void click(const char* text)
    {
        PanelObject* o = object(text);
        int px, py;
        panel_pixel_of((o->x0 + o->x1) / 2, (o->y0 + o->y1) / 2, &px, &py);
        pointer.button(1, true, px, py, 0);
        pointer.button(1, false, px, py, Button1Mask);
    }
    std::string clicked(const char* text)
    {
        return printed_while([&] { click(text); });
    }
    void drag(const char* text, int value)
    {
        ThumbDrag d = thumb_drag(*object(text)->widget.slider, value);
        int px, py, qx, qy;
        panel_pixel_of(d.x, d.y, &px, &py);
        panel_pixel_of(d.to, d.y, &qx, &qy);
        pointer.drag(1, 0, px, py, qx, py);
    }
};

// The panel window's last frame at a panel point.
Rgb panel_pixel(const std::vector<unsigned char>& rgba, int width, double x, double y)
{
    const WindowRecord& r = windows[PANEL_WINDOW];
    size_t i = ((size_t)(y / r.y_scale) * width + (size_t)(x / r.x_scale)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

Rgb rgb_of(PackedColour c)
{
    return unpacked((int)(c & 0xffffff));
}

TEST(BraidsPanelWindow, RealPressesTypeTheBraid)
{
    if (!open_counted_panel())
        GTEST_SKIP() << "no display for the panel";
    PanelPointer pointer;
    if (!pointer.attach())
        GTEST_SKIP() << "Xlib is not reachable";
    braids_panel(PAGE, 200);
    select_panel(PAGE);
    params.verbose = 0;

    // Drawn: the disabled reset in the ghost colour, its neighbour in the
    // buttons' own.
    int width = 0, height = 0;
    std::vector<unsigned char> rgba = panel_frame_rgba(&width, &height);
    std::vector<Rgb> pixels;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    write_pixels_picture("braids_panel.png", pixels, width, height);
    const Button& reset = *object("reset")->widget.button;
    const Button& cheapo = *object("cheapo")->widget.button;
    // Near the left edge of the box, clear of the label's text.
    EXPECT_EQ(panel_pixel(rgba, width, reset.box.x + 1, reset.box.y + 1),
              rgb_of(panel_colours.ghost));
    EXPECT_EQ(panel_pixel(rgba, width, cheapo.box.x + 1, cheapo.box.y + 1),
              rgb_of(panel_colours.button));

    EXPECT_EQ(pointer.clicked("reset"), "") << "a disabled button does nothing, not even set up";
    EXPECT_EQ(pointer.clicked("a"), "\nBraiding initialized.\n\n");
    EXPECT_EQ(pointer.clicked("b"), "");
    pointer.click("A");
    EXPECT_STREQ(braid_panel_word(), "abA0000000");
    EXPECT_EQ(nstrings, 3);
    EXPECT_EQ(ncomps, 3);
    const Slider& strands = *object(" nstrings")->widget.slider;
    EXPECT_DOUBLE_EQ(strands.position, 0.1);
    pointer.click("c");
    EXPECT_STREQ(braid_panel_word(), "abAc000000");
    EXPECT_EQ(nstrings, 4);
    EXPECT_EQ(ncomps, 4);
    EXPECT_DOUBLE_EQ(strands.position, 0.2) << "the thumb follows the raised strands";

    pointer.drag(" nstrings", 2);
    EXPECT_EQ(nstrings, 2);
    EXPECT_STREQ(braid_panel_word(), "a0A0000000");
    EXPECT_EQ(ncomps, 2);
    pointer.drag(" ngens", 5);
    EXPECT_STREQ(braid_panel_word(), "a0A00");
    EXPECT_EQ(ngens, 5);

    pointer.click("a");
    EXPECT_STREQ(braid_panel_word(), "a0A0a");
    EXPECT_EQ(ngens, 5);
    pointer.click("A");
    EXPECT_STREQ(braid_panel_word(), "a0A0aA") << "the steps follow the longer word";
    EXPECT_EQ(ngens, 6);
    EXPECT_DOUBLE_EQ(object(" ngens")->widget.slider->position, 5.0 / 21);

    show_in_view(0.3, 0.5);
    display_scene();
    int drawn = 0;
    for (const Rgb& c : frame_pixels())
        drawn += !(c == unpacked(params.background));
    EXPECT_GT(drawn, 2000) << "the braid in the view";
    write_picture("braids_panel_view.png");
}

}  // namespace
