// The control panel window under a display, driven through its own
// callbacks: slider drags and double clicks, the typing field and its keys,
// radio choices, button presses and tracking, the panel switched off, and a
// picture of a drawn page checked at known places (panel_window.png, in
// QV_PICTURE_FOLDER, else the working folder). Each test builds its objects
// on a page of its own.
#include "ui/panel_window.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/window_table.h"
#include "ui/panel_objects.h"
#include "ui/windows.h"
#include "view_context.h"

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        usleep(5000);
    }
}

int window_after_opening = 0;

bool open_panel()
{
    if (!start_view())
        return false;
    if (!windows[PANEL_WINDOW].open) {
        create_control_panel("", "", 0, panel_window_x);
        window_after_opening = glutGetWindow();
        if (!windows[PANEL_WINDOW].open)
            return false;
        glutSetWindow(windows[PANEL_WINDOW].id);
        glutCloseFunc(nullptr);  // GLUT closes it at exit; that is no request to end
        make_view_window_current();
        settle();
    }
    return true;
}

#define REQUIRE_PANEL()                                    \
    do {                                                   \
        if (!open_panel())                                 \
            GTEST_SKIP() << "no display for the panel";    \
    } while (0)

constexpr uint32_t page(int n)
{
    return 1u << n;
}

// GLUT's pixel (y from the top) of a panel point.
void pixel_of(double x, double y, int* px, int* py)
{
    const WindowRecord& r = windows[PANEL_WINDOW];
    *px = (int)std::lround(x / r.x_scale);
    *py = (int)std::lround(r.height - y / r.y_scale);
}

void press(double x, double y)
{
    int px, py;
    pixel_of(x, y, &px, &py);
    control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, px, py);
}

void release(double x, double y)
{
    int px, py;
    pixel_of(x, y, &px, &py);
    control_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, px, py);
}

void move(double x, double y)
{
    int px, py;
    pixel_of(x, y, &px, &py);
    control_panel_motion(px, py);
}

void click(double x, double y)
{
    press(x, y);
    release(x, y);
}

// Past the double-click time of the last slider press.
void wait_out_double_click()
{
    usleep((useconds_t)(PANEL_DOUBLE_CLICK_SECONDS * 1e6) + 50000);
}

double centre_x(const PanelBox& b)
{
    return b.x + b.width / 2;
}

double centre_y(const PanelBox& b)
{
    return b.y + b.height / 2;
}

void keys(const std::string& typed)
{
    for (char c : typed)
        panel_keyboard((unsigned char)c, 0, 0);
}

// A horizontal linear slider 140 wide from x 10, alone on page n, shown.
PanelObject* slider_alone(double* value, const char* label, SliderCallback callback, int n,
                          double y, double height)
{
    PanelObject* o = make_slider(SLIDER_LINEAR | SLIDER_HORIZONTAL, value, nullptr, label,
                                 callback, page(n), 10, y, height, 140, 0, 1);
    if (o)
        select_panel_subpanel(page(n), 1);
    return o;
}

int slider_calls = 0;
void count_slider_call()
{
    ++slider_calls;
}

TEST(PanelWindow, OpensWithBoundsFromThePlacementAndScalesFromTheWindow)
{
    REQUIRE_PANEL();
    const WindowRecord& r = windows[PANEL_WINDOW];
    EXPECT_EQ(panel_exists, 1);
    EXPECT_STREQ(r.name, "cpanel");
    EXPECT_EQ(r.width, 428);
    EXPECT_EQ(r.height, 825);
    EXPECT_DOUBLE_EQ(r.ortho_max_x, 160);
    EXPECT_NEAR(r.ortho_max_y, 827 * 160.0 / 429, 1e-9);
    EXPECT_DOUBLE_EQ(r.x_scale, 160.0 / 428);
    EXPECT_DOUBLE_EQ(r.y_scale, 827 * 160.0 / 429 / 825);
    EXPECT_EQ(current_panel, 1u);
    EXPECT_EQ(last_subpanel[9], 8);
    EXPECT_EQ(window_after_opening, windows[VIEW_WINDOW].id);
}

TEST(PanelWindow, QuickSecondPressOnTheThumbDragsOnTheValueBoxTypes)
{
    REQUIRE_PANEL();
    static double value = 0.5;
    PanelObject* o = slider_alone(&value, "drag", count_slider_call, 24, 100, 8);
    ASSERT_NE(o, nullptr);
    Slider& s = *o->widget.slider;
    double thumb_x = s.thumb_x + s.thumb_width / 2, thumb_y = s.thumb_y + s.thumb_height / 2;

    wait_out_double_click();
    press(thumb_x, thumb_y);
    EXPECT_EQ(pw, 0);
    EXPECT_EQ(s.thumb_colour, panel_rgba(68, 187, 255));
    release(thumb_x, thumb_y);
    EXPECT_EQ(pw, -1);
    EXPECT_EQ(s.thumb_colour, panel_colours.sbutton);
    press(thumb_x, thumb_y);  // at once: the thumb lies left of the value box
    EXPECT_EQ(pw, 0);
    // the drag: a tenth of the travel to the right
    double travel = s.thumb_end_x - s.thumb_start_x;
    slider_calls = 0;
    move(thumb_x + travel / 10, thumb_y);
    EXPECT_NEAR(value, 0.6, 0.01);
    EXPECT_EQ(slider_calls, 1);
    release(thumb_x + travel / 10, thumb_y);
    EXPECT_EQ(pw, -1);

    // one press on the value box only refreshes; a quick second one types
    wait_out_double_click();
    click(centre_x(s.value_box), centre_y(s.value_box));
    EXPECT_EQ(pw, -1);
    click(centre_x(s.value_box), centre_y(s.value_box));
    EXPECT_EQ(pw, 3);
    panel_keyboard(27, 0, 0);  // Escape: nothing changes
    EXPECT_EQ(pw, -1);
    EXPECT_NEAR(value, 0.6, 0.01);

    // a quick second press on the label box restores the default
    wait_out_double_click();
    click(centre_x(s.label_box), centre_y(s.label_box));
    click(centre_x(s.label_box), centre_y(s.label_box));
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(pw, -1);
}

// Starts typing into the slider with a double click on its value box.
void start_typing_into(const Slider& s)
{
    wait_out_double_click();
    click(centre_x(s.value_box), centre_y(s.value_box));
    click(centre_x(s.value_box), centre_y(s.value_box));
}

TEST(PanelWindow, TypingIntoSliders)
{
    REQUIRE_PANEL();
    static int count = 7;
    static double real = 0.5;
    PanelObject* int_object = make_slider(SLIDER_LINEAR | SLIDER_HORIZONTAL, nullptr, &count,
                                          "int", nullptr, page(25), 10, 100, 8, 140, 0, 10);
    PanelObject* real_object = make_slider(SLIDER_LINEAR | SLIDER_HORIZONTAL, &real, nullptr,
                                           "real", nullptr, page(25), 10, 120, 8, 140, 0, 1);
    ASSERT_TRUE(int_object && real_object);
    select_panel_subpanel(page(25), 1);

    // an emptied field of an int slider: 1, 2, point, 5 is 125 (the point is
    // refused), and the range does not limit it
    start_typing_into(*int_object->widget.slider);
    ASSERT_EQ(pw, 3);
    panel_keyboard(8, 0, 0);  // "7" gone
    keys("12.5");
    panel_keyboard(13, 0, 0);
    EXPECT_EQ(pw, -1);
    EXPECT_EQ(count, 125);
    EXPECT_DOUBLE_EQ(*int_object->widget.slider->value, 125);

    struct Case {
        const char* what;
        std::vector<int> keys;  // negative: a special key
        double expected;
    };
    const Case cases[] = {
        // "0.5" with the cursor at its end: a "-" there is refused
        {"minus at the end", {'-', 13}, 0.5},
        {"minus in front", {-GLUT_KEY_LEFT, -GLUT_KEY_LEFT, -GLUT_KEY_LEFT, '-', 13}, -0.5},
        // a second one in front of the first is refused too ("--0.5" would not read)
        {"two minus signs", {-GLUT_KEY_HOME, -GLUT_KEY_HOME, -GLUT_KEY_HOME, '-', -GLUT_KEY_LEFT,
                             '-', 13}, -0.5},
        {"a second point", {'.', '2', 13}, 0.52},
        {"delete at the cursor", {203, 203, 127, 13}, 5},  // "0.5" without its point: "05"
        {"escape", {8, 8, 8, '9', 27}, 0.5},
    };
    for (const Case& c : cases) {
        real = 0.5;
        refresh_sliders();
        start_typing_into(*real_object->widget.slider);
        ASSERT_EQ(pw, 3) << c.what;
        for (int key : c.keys)
            if (key < 0)
                panel_special_key(-key, 0, 0);
            else
                panel_keyboard((unsigned char)key, 0, 0);
        EXPECT_EQ(pw, -1) << c.what;
        EXPECT_DOUBLE_EQ(real, c.expected) << c.what;
    }
}

int radio_calls = 0;
void count_radio_call(int, int*)
{
    ++radio_calls;
}

TEST(PanelWindow, StyleZeroRadioChangesWhenPressAndReleaseShareAMarker)
{
    REQUIRE_PANEL();
    static int choice = 1;
    PanelObject* o = make_subpanel_radio_button(0, &choice, " one| two| three", count_radio_call,
                                                page(26), 1, 20, 100, 60, 30);
    ASSERT_NE(o, nullptr);
    select_panel_subpanel(page(26), 1);
    const RadioButton& r = *o->widget.radio;
    double x[3], y[3];
    for (int item = 0; item < 3; ++item)
        radio_marker_centre(r, item, &x[item], &y[item]);
    struct Case {
        const char* what;
        double press_x, press_y, release_x, release_y;
        int value, calls;
    };
    const Case cases[] = {
        {"same marker", x[2], y[2], x[2], y[2], 4, 1},
        {"released on another marker", x[1], y[1], x[0], y[0], 4, 0},
        {"pressed outside the marker", x[0] + 0.9 * r.marker_size, y[0] + 0.9 * r.marker_size,
         x[0], y[0], 4, 0},
        {"right of the marker column", r.box.x + r.marker_column + 1, y[0], x[0], y[0], 4, 0},
        {"the top item", x[0], y[0] + 0.1, x[0] - 0.1, y[0], 1, 1},
    };
    for (const Case& c : cases) {
        radio_calls = 0;
        press(c.press_x, c.press_y);
        release(c.release_x, c.release_y);
        EXPECT_EQ(choice, c.value) << c.what;
        EXPECT_EQ(radio_calls, c.calls) << c.what;
        EXPECT_EQ(pw, -1) << c.what;
    }
}

int button_codes = 0;
void add_button_code(int code)
{
    button_codes += code;
}

TEST(PanelWindow, ButtonsActOnReleaseInsideAndNotWhileOff)
{
    REQUIRE_PANEL();
    static int state = 0;
    PanelObject* o = make_button(&state, add_button_code, 5, "On", "Off", panel_rgba(0, 200, 0),
                                 40, 100, 40, 20, panel_rgba(200, 0, 0), page(27));
    ASSERT_NE(o, nullptr);
    select_panel_subpanel(page(27), 1);
    Button& b = *o->widget.button;

    press(60, 110);
    EXPECT_EQ(pw, 1);
    EXPECT_EQ(b.off_colour, b.press_colour);
    release(60, 110);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(button_codes, 5);
    EXPECT_EQ(b.off_colour, panel_rgba(200, 0, 0));

    // dragged off before the release: nothing
    press(60, 110);
    move(10, 10);
    EXPECT_EQ(b.pressed, 0);
    EXPECT_EQ(b.on_colour, panel_rgba(0, 200, 0));
    release(10, 10);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(button_codes, 5);

    // off: presses are ignored
    panel_mouse_enabled = 0;
    click(60, 110);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(button_codes, 5);
    EXPECT_EQ(pw, -1);
    panel_mouse_enabled = 1;
}

TEST(PanelWindow, InViewEntryPointsTakePanelUnits)
{
    REQUIRE_PANEL();
    static int state = 0;
    static double value = 0.5;
    PanelObject* button = make_button(&state, add_button_code, 3, "On", "Off",
                                      panel_rgba(0, 200, 0), 40, 100, 40, 20,
                                      panel_rgba(200, 0, 0), page(23));
    PanelObject* slider = make_slider(SLIDER_LINEAR | SLIDER_HORIZONTAL, &value, nullptr, "in",
                                      nullptr, page(23), 10, 200, 8, 140, 0, 1);
    PanelObject* disabled = make_button(&state, add_button_code, 3, "D", "D",
                                        panel_rgba(0, 200, 0), 40, 150, 40, 20,
                                        panel_rgba(200, 0, 0), page(23));
    ASSERT_TRUE(button && slider && disabled);
    disabled->enabled = 0;
    select_panel_subpanel(page(23), 1);
    button_codes = 0;
    EXPECT_FALSE(embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 5)) << "empty space";
    EXPECT_FALSE(embedded_panel_mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 60, 110)) << "right button";
    EXPECT_TRUE(embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 60, 110));
    EXPECT_EQ(pw, 1);
    embedded_panel_motion(60, 5);  // off the button and back
    EXPECT_EQ(button->widget.button->pressed, 0);
    embedded_panel_motion(61, 111);
    embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 61, 111);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(button_codes, 3);
    EXPECT_EQ(pw, -1);
    // a disabled button is a hit that does nothing
    EXPECT_TRUE(embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 60, 160));
    EXPECT_EQ(pw, -1);
    embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 60, 160);
    EXPECT_EQ(state, 1);
    // a drag of a fifth of the travel
    const Slider& s = *slider->widget.slider;
    double x = s.thumb_x + 1, y = s.thumb_y + 1, travel = s.thumb_end_x - s.thumb_start_x;
    wait_out_double_click();
    EXPECT_TRUE(embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y));
    EXPECT_EQ(pw, 0);
    embedded_panel_motion(x + travel / 5, y);
    embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x + travel / 5, y);
    EXPECT_NEAR(value, 0.7, 1e-9);
    EXPECT_EQ(pw, -1);
}

TEST(PanelWindow, APressOnEmptySpaceSnapsABadlyShapedWindow)
{
    REQUIRE_PANEL();
    select_panel_subpanel(page(22), 1);  // nothing on it
    glutSetWindow(windows[PANEL_WINDOW].id);
    glutReshapeWindow(600, 600);
    make_view_window_current();
    settle();
    ASSERT_EQ(windows[PANEL_WINDOW].width, 600);
    click(80, 100);
    settle();
    EXPECT_EQ(windows[PANEL_WINDOW].width, 311);
    EXPECT_EQ(windows[PANEL_WINDOW].height, 600);
    // the pixel scales follow the window; the bounds stay
    EXPECT_DOUBLE_EQ(windows[PANEL_WINDOW].x_scale, 160.0 / 311);
    EXPECT_DOUBLE_EQ(windows[PANEL_WINDOW].ortho_max_x, 160);
    // a press that hits nothing on a well shaped window changes nothing
    click(80, 100);
    settle();
    EXPECT_EQ(windows[PANEL_WINDOW].width, 311);
}

// The panel window's last frame, read from the buffer it was drawn into.
struct PanelFrame {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    void read()
    {
        glutSetWindow(windows[PANEL_WINDOW].id);
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
        std::vector<unsigned char> rgba((size_t)width * height * 4);
        glFinish();
        glReadBuffer(GL_BACK);  // a swap leaves Mesa's back buffer as drawn
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        make_view_window_current();
        pixels.clear();
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    }
    // At a panel point.
    Rgb at(double x, double y) const
    {
        const WindowRecord& r = windows[PANEL_WINDOW];
        int px = (int)(x / r.x_scale), py = (int)(y / r.y_scale);
        return pixels[(size_t)py * width + px];
    }
    // A line of one pixel lands on a row or column next to the exact one:
    // true when a pixel within 2 of the point has the colour.
    bool near(double x, double y, const Rgb& colour) const
    {
        const WindowRecord& r = windows[PANEL_WINDOW];
        int px = (int)(x / r.x_scale), py = (int)(y / r.y_scale);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int qx = px + dx, qy = py + dy;
                if (qx >= 0 && qx < width && qy >= 0 && qy < height &&
                    pixels[(size_t)qy * width + qx] == colour)
                    return true;
            }
        return false;
    }
    // How many pixels of the box have the colour.
    int count(const PanelBox& b, const Rgb& colour) const
    {
        const WindowRecord& r = windows[PANEL_WINDOW];
        int n = 0;
        for (int py = (int)(b.y / r.y_scale); py < (int)((b.y + b.height) / r.y_scale); ++py)
            for (int px = (int)(b.x / r.x_scale); px < (int)((b.x + b.width) / r.x_scale); ++px)
                n += pixels[(size_t)py * width + px] == colour;
        return n;
    }
    void write_png(const char* name) const { write_pixels_picture(name, pixels, width, height); }
};

Rgb rgb_of(PackedColour c)
{
    return unpacked((int)(c & 0xffffff));
}

Rgb halved(PackedColour c)
{
    Rgb full = rgb_of(c);
    return {full.r >> 1, full.g >> 1, full.b >> 1};
}

TEST(PanelWindow, DrawnPageShowsItsColoursAndDimsWhenOff)
{
    REQUIRE_PANEL();
    static double value = 0.25;
    static int on = 1, off = 0;
    const PackedColour green = panel_rgba(0, 200, 0), red = panel_rgba(200, 0, 0);
    PanelObject* slider = make_slider(SLIDER_LINEAR | SLIDER_HORIZONTAL, &value, nullptr, "size",
                                      nullptr, page(28), 10, 200, 12, 140, 0, 1);
    PanelObject* button_on = make_button(&on, nullptr, 0, "On", "Off", green, 10, 150, 60, 25,
                                         red, page(28));
    PanelObject* button_off = make_button(&off, nullptr, 0, "On", "Off", green, 90, 150, 60, 25,
                                          red, page(28));
    PanelObject* tab = make_tab_button(nullptr, nullptr, (int)page(28), "Here", "Here",
                                       panel_rgba(255, 255, 0), 10, 100, 50, 25, page(28));
    PanelObject* other_tab = make_tab_button(nullptr, nullptr, (int)page(5), "View", "View",
                                             panel_rgba(255, 255, 0), 90, 100, 50, 25, page(28));
    static double turn = 0.5;
    PanelObject* wheel = make_slider(SLIDER_LINEAR | SLIDER_HORIZONTAL | SLIDER_WHEEL, &turn,
                                     nullptr, "turn", nullptr, page(28), 10, 240, 14, 140, 0, 1);
    static int chosen = 2;
    PanelObject* radio = make_radio_button(0, &chosen, " a| b", page(28), 10, 40, 40, 30);
    ASSERT_TRUE(slider && button_on && button_off && tab && other_tab && wheel && radio);
    select_panel_subpanel(page(28), 1);
    draw_control_panel();
    PanelFrame frame;
    frame.read();
    frame.write_png("panel_window.png");

    const Slider& s = *slider->widget.slider;
    const Rgb background = rgb_of(panel_colours.bgcolour), yellow{255, 255, 0};
    struct Spot {
        const char* what;
        double x, y;
        Rgb colour;
    };
    const Spot spots[] = {
        {"background", 80, 80, background},
        {"thumb", s.thumb_x + s.thumb_width / 2, s.thumb_y + s.thumb_height / 2,
         rgb_of(panel_colours.sbutton)},
        // the track right of the thumb is empty
        {"track", s.thumb_x + s.thumb_width + 5, s.thumb_y + s.thumb_height / 2, background},
        {"button on", 14, 153, rgb_of(green)},
        {"button off", 94, 153, rgb_of(red)},
        // a tab draws no fill
        {"inside the tab", 35, 110, background},
        {"the tab's bottom, open", 35, 100, background},
        {"the chosen item's marker", 10 + 7.5, 40 + 7.5, rgb_of(panel_colours.rbfill)},
        {"the other item's marker", 10 + 7.5, 40 + 22.5, background},
    };
    struct Line {
        const char* what;
        double x, y;
        Rgb colour;
    };
    const Line lines[] = {
        {"slider outline", s.outer_box.x + 20, s.outer_box.y + s.outer_box.height,
         rgb_of(panel_colours.sbox)},
        {"the tab's top", 35, 100 + 0.9 * 25, yellow},
        {"the other tab's bottom, closed", 115, 100, yellow},
        {"the other item's outline", 10 + 7.5, 40 + 22.5 + 0.45 * 15, rgb_of(panel_colours.rbborder)},
    };
    for (const Line& line : lines)
        EXPECT_TRUE(frame.near(line.x, line.y, line.colour)) << line.what;
    EXPECT_FALSE(frame.near(35, 100, yellow)) << "the shown page's tab is open at the bottom";
    // the wheel's ribs: some of the track in the thumb colour, not all of it
    const PanelBox& track = wheel->widget.slider->track_box;
    int ribs = frame.count(track, rgb_of(panel_colours.sbutton));
    int track_pixels = (int)(track.width / windows[PANEL_WINDOW].x_scale) *
                       (int)(track.height / windows[PANEL_WINDOW].y_scale);
    EXPECT_GT(ribs, track_pixels / 5);
    EXPECT_LT(ribs, track_pixels * 4 / 5);
    for (const Spot& spot : spots)
        EXPECT_EQ(frame.at(spot.x, spot.y), spot.colour) << spot.what;

    panel_mouse_enabled = 0;
    draw_control_panel();
    frame.read();
    frame.write_png("panel_window_off.png");
    panel_mouse_enabled = 1;
    EXPECT_EQ(frame.at(14, 153), halved(green)) << "button on, off";
    EXPECT_EQ(frame.at(94, 153), halved(red)) << "button off, off";
    EXPECT_EQ(frame.at(80, 80), halved(panel_colours.bgcolour)) << "background, off";
    EXPECT_EQ(frame.at(s.thumb_x + s.thumb_width / 2, s.thumb_y + s.thumb_height / 2),
              halved(panel_colours.sbutton))
        << "thumb, off";
}

}  // namespace

// ---- real pointer events, for tests/checks/panel_xdotool.sh ----
// Skipped unless QV_PANEL_LIVE_FILE names a file: the thumb's window pixel
// and the track's length in pixels are written there, then real events are
// served until a drag has moved the value and been released (or 20 s).
TEST(PanelWindowLive, ARealDragMovesTheThumb)
{
    const char* file_name = getenv("QV_PANEL_LIVE_FILE");
    if (!file_name || !*file_name)
        GTEST_SKIP() << "driven by the xdotool check";
    REQUIRE_PANEL();
    static double value = 0.2;
    PanelObject* o = slider_alone(&value, "live", nullptr, 29, 150, 12);
    ASSERT_NE(o, nullptr);
    draw_control_panel();
    const Slider& s = *o->widget.slider;
    int px, py;
    pixel_of(s.thumb_x + s.thumb_width / 2, s.thumb_y + s.thumb_height / 2, &px, &py);
    int travel = (int)std::lround((s.thumb_end_x - s.thumb_start_x) / windows[PANEL_WINDOW].x_scale);
    std::string temporary = std::string(file_name) + ".part";
    FILE* file = fopen(temporary.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fprintf(file, "%d %d %d\n", px, py, travel);
    fclose(file);
    rename(temporary.c_str(), file_name);  // whole when it appears
    bool dragged = false;
    for (int i = 0; i < 2000 && !(dragged && pw == -1); ++i) {
        glutMainLoopEvent();
        dragged = dragged || pw == 0;
        usleep(10000);
    }
    EXPECT_TRUE(dragged) << "no press took the thumb";
    EXPECT_EQ(pw, -1) << "no release";
    // a drag of half the travel from 0.2
    EXPECT_NEAR(value, 0.7, 0.05);
    EXPECT_EQ(s.thumb_colour, panel_colours.sbutton);
    printf("value after the drag: %.3f\n", value);
}
