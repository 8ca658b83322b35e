// The control panel's objects without a window: slider geometry and the
// mappings between value and thumb on every scale, buttons, labels, tabs and
// their relabelling, radio parsing and markers, the colour scheme and the
// page switch with its visible list. Objects are never destroyed, so each
// test works on panel numbers of its own.
#include "ui/panel_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "knot/history.h"
#include "ui/fonts.h"
#include "ui/keys.h"
#include "ui/panel_names.h"

namespace {

// The mask bit of a page number; n must stay within 0 to 31, the width of the type.
constexpr uint32_t page(int n)
{
    return 1u << n;
}

// Follows the next_visible links into a vector, so that a test can compare both the members and
// their order.
std::vector<PanelObject*> visible()
{
    std::vector<PanelObject*> out;
    for (PanelObject* o = visible_objects; o; o = o->next_visible)
        out.push_back(o);
    return out;
}

void expect_box(const PanelBox& box, double x, double y, double width, double height,
                const char* what)
{
    EXPECT_DOUBLE_EQ(box.x, x) << what;
    EXPECT_DOUBLE_EQ(box.y, y) << what;
    EXPECT_DOUBLE_EQ(box.width, width) << what;
    EXPECT_DOUBLE_EQ(box.height, height) << what;
}

// ---- sliders ----

TEST(PanelSlider, Geometry)
{
    struct Case {
        int flags;
        double third, fourth;  // geometry arguments as the flags read them
        double label_width;
    };
    // The 0x80 bit decides how the two sizes are read: with it the height comes first, without it
    // the width. Each row describes the same 100 by 6 slider, so one set of expected boxes serves
    // for the three.
    const Case cases[] = {
        {0x82, 6, 100, 23},           // horizontal: height then width
        {0x882, 6, 100, 10.2},        // narrow label
        {0x02, 100, 6, 23},           // without 0x80: width then height
    };
    double v = 0.5;
    for (const Case& c : cases) {
        PanelObject* o = make_slider(c.flags, &v, nullptr, "speed", nullptr, page(20), 10, 20,
                                     c.third, c.fourth, 0, 1);
        ASSERT_NE(o, nullptr);
        const Slider& s = *o->widget.slider;
        // Four gaps of 1 and the 20 for the value come off the width along with the label. With a
        // label of 23 the track is 53, the value starts at 65 and the label runs from 86 to 109,
        // one short of the outer edge.
        double track = 100 - 4 - 20 - c.label_width;
        expect_box(s.outer_box, 10, 20, 100, 6, "outer");
        expect_box(s.track_box, 11, 21, track, 4, "track");
        expect_box(s.value_box, 12 + track, 21, 20, 4, "value");
        expect_box(s.label_box, 33 + track, 21, c.label_width, 4, "label");
        EXPECT_DOUBLE_EQ(s.thumb_width, 4);
        EXPECT_DOUBLE_EQ(s.thumb_height, 4);
        EXPECT_DOUBLE_EQ(s.thumb_start_x, 11);
        // The thumb is placed by its left side, so it stops its own width, 4, before the track's
        // end. Its travel is 49 for a track of 53, and all conversions between position and pixels
        // use the travel.
        EXPECT_DOUBLE_EQ(s.thumb_end_x, 11 + track - 4);
        EXPECT_DOUBLE_EQ(s.thumb_start_y, 21);
        EXPECT_DOUBLE_EQ(s.thumb_end_y, 21);
        EXPECT_DOUBLE_EQ(o->x0, 10);
        EXPECT_DOUBLE_EQ(o->x1, 110);
        EXPECT_DOUBLE_EQ(o->y0, 20);
        EXPECT_DOUBLE_EQ(o->y1, 26);
        EXPECT_EQ(o->subpanel_mask, 1);
        EXPECT_STREQ(s.label, "speed");
        EXPECT_EQ(s.thumb_colour, panel_colours.sbutton);
        // The slider points at the flag in its owning object and keeps no copy, so switching the
        // object switches the slider.
        EXPECT_EQ(s.enabled, &o->enabled);
        // the value at 0.5 on a linear 0..1 scale puts the thumb half way
        EXPECT_DOUBLE_EQ(s.thumb_x, 11 + (track - 4) / 2);
    }
}

TEST(PanelSlider, ValueToPosition)
{
    struct Case {
        const char* what;
        int flags;
        double power, min, max, value;
        double position;
    };
    // A log scale compares logarithms, so 10 is half way from 1 to 100. Power n compares nth
    // roots: 8 on 1 to 64 with power 3 gives (2 - 1) / (4 - 1). Values outside the range give
    // positions outside 0 to 1, but where the formula has no finite answer the position is 0.
    const Case cases[] = {
        {"log", SLIDER_LOG, 2, 1, 100, 10, 0.5},
        {"log at min", SLIDER_LOG, 2, 0.01, 1, 0.01, 0},
        {"linear", SLIDER_LINEAR, 2, 0, 10, 2.5, 0.25},
        {"linear negative range", SLIDER_LINEAR, 2, -10, 10, -5, 0.25},
        {"power 2", SLIDER_POWER, 2, 0, 100, 25, 0.5},
        {"power 3", SLIDER_POWER, 3, 1, 64, 8, 1.0 / 3},
        {"linear above max: beyond the track", SLIDER_LINEAR, 2, 0, 10, 20, 2},
        {"linear below min", SLIDER_LINEAR, 2, 0, 10, -5, -0.5},
        {"log of zero: the track's start", SLIDER_LOG, 2, 1, 100, 0, 0},
        {"log of a negative", SLIDER_LOG, 2, 1, 100, -3, 0},
        {"root of a negative", SLIDER_POWER, 2, 0, 100, -4, 0},
        {"empty range", SLIDER_LINEAR, 2, 5, 5, 5, 0},
    };
    for (const Case& c : cases) {
        // The power is a global read when a position is worked out, and make_slider already does
        // that, so it has to be set first.
        slider_power = c.power;
        double v = c.value;
        PanelObject* o = make_slider(SLIDER_HORIZONTAL | c.flags, &v, nullptr, c.what, nullptr,
                                     page(20), 0, 0, 6, 100, c.min, c.max);
        ASSERT_NE(o, nullptr) << c.what;
        const Slider& s = *o->widget.slider;
        EXPECT_NEAR(s.position, c.position, 1e-12) << c.what;
        EXPECT_NEAR(s.thumb_x, s.thumb_start_x + c.position * (s.thumb_end_x - s.thumb_start_x),
                    1e-12)
            << c.what;
        EXPECT_EQ(v, c.value) << c.what << ": the value is kept";
    }
    // Back to 2, which the power case of the drag test below relies on.
    slider_power = 2.0;
}

TEST(PanelSlider, NoScaleKeepsThePosition)
{
    double v = 3;
    // No scale flag is given, just the direction.
    PanelObject* o = make_slider(SLIDER_HORIZONTAL, &v, nullptr, "free", nullptr, page(20), 0, 0,
                                 6, 100, 0, 10);
    Slider& s = *o->widget.slider;
    s.position = 0.75;
    v = 9;
    // Without a scale the new value 9 has no say in the position, but the thumb is still placed
    // anew from the 0.75 set by hand.
    update_slider(s);
    EXPECT_DOUBLE_EQ(s.position, 0.75);
    EXPECT_DOUBLE_EQ(s.thumb_x, s.thumb_start_x + 0.75 * (s.thumb_end_x - s.thumb_start_x));
}

int slider_calls = 0;
void count_slider_call()
{
    ++slider_calls;
}

TEST(PanelSlider, DragToValue)
{
    struct Case {
        const char* what;
        int flags;
        double min, max, start;  // the value the drag starts from
        double travels;          // drag length in track travels
        double value, position, wheel_angle;
    };
    // A drag adds its length in travels to the position and turns the result into a value.
    // Starting at 30 on 0 to 10 the position is 3, and 3.01 is cut to 1, giving 10. A wheel slider
    // is not cut: two travels on a log scale from 1 to 10 reach 100, and each travel adds 102.2 to
    // the angle.
    const Case cases[] = {
        {"linear", SLIDER_LINEAR, 0, 10, 0, 0.5, 5, 0.5, 0},
        {"log", SLIDER_LOG, 1, 100, 1, 0.5, 10, 0.5, 0},
        {"power", SLIDER_POWER, 0, 100, 0, 0.5, 25, 0.5, 0},
        {"past the end stops at max", SLIDER_LINEAR, 0, 10, 5, 3, 10, 1, 0},
        {"past the start stops at min", SLIDER_LINEAR, 0, 10, 5, -3, 0, 0, 0},
        {"log past the end", SLIDER_LOG, 1, 100, 10, 2, 100, 1, 0},
        {"from outside the range snaps back in", SLIDER_LINEAR, 0, 10, 30, 0.01, 10, 1, 0},
        {"wheel past max", SLIDER_WHEEL | SLIDER_LINEAR, 0, 10, 0, 2, 20, 2, 204.4},
        {"wheel past min", SLIDER_WHEEL | SLIDER_LINEAR, 0, 10, 0, -1, -10, -1, -102.2},
        {"wheel on a log scale", SLIDER_WHEEL | SLIDER_LOG, 1, 10, 1, 2, 100, 2, 204.4},
    };
    for (const Case& c : cases) {
        double v = c.start;
        PanelObject* o = make_slider(SLIDER_HORIZONTAL | c.flags, &v, nullptr, c.what,
                                     count_slider_call, page(20), 0, 0, 6, 100, c.min, c.max);
        Slider& s = *o->widget.slider;
        double travel = s.thumb_end_x - s.thumb_start_x;
        // The starting point is arbitrary, since the drag uses just the distance from the last
        // point. It then stores the new point there, ready for the next motion.
        double last_x = 50, last_y = 3;
        // One drag must run the callback exactly once, even when the thumb is stopped at an end.
        slider_calls = 0;
        drag_slider(s, 50 + c.travels * travel, 4, &last_x, &last_y);
        EXPECT_NEAR(v, c.value, 1e-9) << c.what;
        EXPECT_NEAR(s.position, c.position, 1e-12) << c.what;
        EXPECT_NEAR(s.thumb_x, s.thumb_start_x + c.position * travel, 1e-9) << c.what;
        EXPECT_NEAR(s.wheel_angle, c.wheel_angle, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(last_x, 50 + c.travels * travel) << c.what;
        EXPECT_DOUBLE_EQ(last_y, 4) << c.what;
        EXPECT_EQ(slider_calls, 1) << c.what;
    }
}

TEST(PanelSlider, WheelTurnsOnAcrossDrags)
{
    double v = 0;
    PanelObject* o = make_slider(SLIDER_HORIZONTAL | SLIDER_WHEEL | SLIDER_LINEAR, &v, nullptr,
                                 "wheel", nullptr, page(20), 0, 0, 6, 100, 0, 1);
    Slider& s = *o->widget.slider;
    double travel = s.thumb_end_x - s.thumb_start_x;
    double last_x = 0, last_y = 0;
    // Each call goes one travel past the last, as last_x is carried along: four travels bring the
    // value to 4 on a range of 0 to 1.
    for (int step = 1; step <= 4; ++step)
        drag_slider(s, step * travel, 0, &last_x, &last_y);
    EXPECT_NEAR(v, 4, 1e-9);
    EXPECT_NEAR(s.wheel_angle, 4 * 102.2, 1e-9);
    // Six travels back from 4 end at -2, so the value follows the net distance and nothing is lost
    // on the way through the range.
    for (int step = 3; step >= -2; --step)
        drag_slider(s, step * travel, 0, &last_x, &last_y);
    EXPECT_NEAR(v, -2, 1e-9);
}

TEST(PanelSlider, IntSliderRoundsHalvesAwayFromZero)
{
    struct Case {
        double t;  // where the thumb is dragged to, 0..1 of -16..16
        int value;
    };
    // A place t stands for -16 + 32 * t before rounding: 37 / 64 gives 2.5 and becomes 3, 27 / 64
    // gives -2.5 and becomes -3. Rounding halves upwards would turn the second into -2.
    const Case cases[] = {
        {37 / 64.0, 3},   // 2.5
        {27 / 64.0, -3},  // -2.5
        {0.575, 2},       // 2.4
        {0.58125, 3},     // 2.6
        {0.4875, 0},      // -0.4
        {31 / 64.0, -1},  // -0.5
        {1, 16},
        {0, -16},
    };
    int n = 4;
    // With an int alone the slider still works through a double of its own: s.value is not null,
    // and it starts at 4, which is (4 + 16) / 32 = 0.625 of the way.
    PanelObject* o = make_slider(SLIDER_HORIZONTAL | SLIDER_LINEAR, nullptr, &n, "count", nullptr,
                                 page(20), 0, 0, 6, 100, -16, 16);
    Slider& s = *o->widget.slider;
    EXPECT_EQ(s.is_int, 1);
    EXPECT_EQ(s.int_value, &n);
    EXPECT_EQ(s.default_int, 4);
    EXPECT_DOUBLE_EQ(*s.value, 4);
    EXPECT_DOUBLE_EQ(s.position, 0.625);
    double travel = s.thumb_end_x - s.thumb_start_x;
    for (const Case& c : cases) {
        // Starting at the present thumb makes the drag end at the place t names, wherever the case
        // before left it.
        double last_x = s.thumb_x;
        double last_y = 0;
        drag_slider(s, s.thumb_start_x + c.t * travel, 0, &last_x, &last_y);
        EXPECT_EQ(n, c.value) << c.t;
        // The double is rounded along with the int, so the two agree after each drag.
        EXPECT_DOUBLE_EQ(*s.value, c.value) << c.t;
    }
    // (7 + 16) / 32 = 0.71875.
    n = 7;  // a value set elsewhere reaches the thumb at the next update
    update_slider(s);
    EXPECT_DOUBLE_EQ(*s.value, 7);
    EXPECT_DOUBLE_EQ(s.position, 0.71875);
}

TEST(PanelSlider, BoundVariables)
{
    // The tail of the object list, to show that a refused slider leaves no object behind.
    PanelObject* before = panel_objects.tail;
    EXPECT_EQ(make_slider(0x82, nullptr, nullptr, "none", nullptr, page(20), 0, 0, 6, 100, 0, 1),
              nullptr);
    EXPECT_EQ(panel_objects.tail, before) << "nothing appended";

    double d = 0.25;
    int i = 3;
    // Given both variables, the int fills the double once as the slider is made, and the double is
    // what the slider then works on: is_int stays 0. The default is therefore 3 and not the 0.25
    // that d held before.
    const Slider& both = *make_slider(0x82, &d, &i, "both", nullptr, page(20), 0, 0, 6, 100, 0, 10)
                              ->widget.slider;
    EXPECT_DOUBLE_EQ(d, 3) << "the double is set from the int";
    EXPECT_EQ(both.value, &d);
    EXPECT_EQ(both.is_int, 0);
    EXPECT_DOUBLE_EQ(both.default_value, 3);

    double e = 0.5;
    const Slider& plain =
        *make_slider(0x82, &e, nullptr, "a label longer than thirty-one characters", nullptr,
                     page(20), 0, 0, 6, 100, 0, 1)
             ->widget.slider;
    EXPECT_DOUBLE_EQ(plain.default_value, 0.5);
    EXPECT_EQ(plain.int_value, nullptr);
    // Longer labels are cut to 31 characters.
    EXPECT_EQ(strlen(plain.label), 31u);
}

TEST(PanelSlider, RefreshOnlyWithThePanel)
{
    double v = 0;
    PanelObject* o = make_slider(0x82, &v, nullptr, "r", nullptr, page(20), 0, 0, 6, 100, 0, 10);
    Slider& s = *o->widget.slider;
    v = 5;
    // Without a panel the refresh returns with the thumb still at 0, though the value is already
    // 5. With the panel the same call moves it to 5 / 10.
    panel_exists = 0;
    refresh_sliders();
    EXPECT_DOUBLE_EQ(s.position, 0);
    panel_exists = 1;
    refresh_sliders();
    // Reset ahead of the check, so that the tests that follow start without a panel.
    panel_exists = 0;
    EXPECT_DOUBLE_EQ(s.position, 0.5);
}

// ---- buttons, labels and tabs ----

int pressed_code = -1;
// Keeps the code a button hands to its callback, which shows which button was pressed.
void remember_code(int code)
{
    pressed_code = code;
}

TEST(PanelButton, Kinds)
{
    int state = 0;
    PackedColour on = panel_rgba(1, 2, 3), off = panel_rgba(4, 5, 6);
    // Both colours and both labels matter for this one, since it has a state variable of its own
    // to switch between them.
    PanelObject* toggle = make_button(&state, remember_code, 17, "On", "Off", on, 10, 20, 30, 8,
                                      off, page(21));
    // A null state makes a push button: the off label and off colour are dropped and the on ones
    // serve for both.
    PanelObject* push1 = make_button(nullptr, remember_code, 18, "Go", "ignored", on, 0, 0, 30, 8,
                                     off, page(21));
    // A null label is stored as an empty string, so it can be read like any other.
    PanelObject* push2 = make_button(nullptr, nullptr, 0, nullptr, nullptr, on, 0, 0, 30, 8, off,
                                     page(21));
    PanelObject* label = make_label("Title", page(21), 5, 50, 40, 10);
    PanelObject* tab = make_tab_button(nullptr, remember_code, 64, "Tab", "Tab",
                                       panel_rgba(9, 9, 9), 0, 100, 20, 10, page(21));
    PanelObject* subtab = make_subpanel_tab_button(nullptr, nullptr, 0, "S", "S", 0, 0, 100, 20,
                                                   10, page(21), 6);

    const Button& t = *toggle->widget.button;
    EXPECT_EQ(t.state, &state);
    EXPECT_STREQ(t.on_label, "On");
    EXPECT_STREQ(t.off_label, "Off");
    EXPECT_EQ(t.on_colour, on);
    EXPECT_EQ(t.off_colour, off);
    EXPECT_EQ(t.press_colour, panel_colours.press);
    EXPECT_EQ(t.on_label_colour, panel_colours.lowlab);
    EXPECT_EQ(t.off_label_colour, panel_colours.lowlab);
    expect_box(t.box, 10, 20, 30, 8, "box");
    // The inner box leaves out a tenth of the width on each side and a fifth of the height above
    // and below: 30 by 8 becomes 24 by 4.8, starting at (13, 21.6).
    expect_box(t.inner_box, 13, 21.6, 24, 4.8, "inner box");
    EXPECT_DOUBLE_EQ(toggle->x0, 10);
    EXPECT_DOUBLE_EQ(toggle->x1, 40);
    EXPECT_DOUBLE_EQ(toggle->y0, 20);
    EXPECT_DOUBLE_EQ(toggle->y1, 28);
    EXPECT_EQ(toggle->subpanel_mask, 1);
    EXPECT_EQ(toggle->needs_redraw, 1);
    // The button points at its object's flags, so marking the object for redraw and marking the
    // button are the same thing.
    EXPECT_EQ(t.needs_redraw, &toggle->needs_redraw);
    EXPECT_EQ(t.enabled, &toggle->enabled);

    const Button& p = *push1->widget.button;
    EXPECT_EQ(p.off_label, p.on_label) << "one copy";
    EXPECT_STREQ(p.off_label, "Go");
    EXPECT_EQ(p.on_colour, on);
    EXPECT_EQ(p.off_colour, on);
    EXPECT_EQ(push2->widget.button->state, p.state) << "push buttons share one state word";
    EXPECT_STREQ(push2->widget.button->on_label, "");

    const Button& l = *label->widget.button;
    EXPECT_EQ(l.is_label, 1);
    EXPECT_EQ(l.callback, nullptr);
    EXPECT_EQ(l.on_colour, panel_colours.bgcolour);
    EXPECT_EQ(l.press_colour, panel_colours.bgcolour);
    EXPECT_EQ(l.on_label_colour, panel_colours.label);
    EXPECT_LT(label->x1, label->x0) << "a label is never hit";
    EXPECT_LT(label->y1, label->y0);

    const Button& b = *tab->widget.button;
    EXPECT_EQ(b.is_tab, 1);
    EXPECT_EQ(b.code, 64);
    // A tab is drawn in the background colour on and off; the colour passed in goes to its label
    // instead.
    EXPECT_EQ(b.on_colour, panel_colours.bgcolour);
    EXPECT_EQ(b.off_colour, panel_colours.bgcolour);
    EXPECT_EQ(b.on_label_colour, panel_rgba(9, 9, 9));
    // All bits set: the tab shows with any nonzero subpanel. The one with mask 6 shows with
    // subpanels 2 and 4 but not with 1.
    EXPECT_EQ(tab->subpanel_mask, -1);
    EXPECT_EQ(subtab->subpanel_mask, 6);

    // A toggle flips its state on each press, 0 to 1 and back to 0, and passes its code on. The
    // push button below passes its code too.
    activate_button(toggle);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(pressed_code, 17);
    activate_button(toggle);
    EXPECT_EQ(state, 0);
    activate_button(push1);
    EXPECT_EQ(pressed_code, 18);
}

TEST(PanelButton, Relabelling)
{
    struct Case {
        const char* start_on;
        const char* start_off;  // null: a push button
        std::vector<const char*> labels;
    };
    // The labels change length in both directions. In the first row they go from 2 to 5, 8 and 11
    // characters, so an allowance that was right for one step must be checked again at the next.
    const Case cases[] = {
        {"ab", nullptr, {"abcde", "abcdefgh", "abcdefghijk"}},  // 3 longer, again and again
        {"Cons", "Cons", {"DNA", "Cons", "DNA"}},
        {"On", "Off", {"a much longer label than before", ""}},
        {"", nullptr, {"x", "xyzw", "q"}},
    };
    for (const Case& c : cases) {
        int state = 0;
        // Toggles start with two labels of their own and push buttons with one; after relabelling
        // both kinds point at a single buffer.
        PanelObject* o = make_button(c.start_off ? &state : nullptr, nullptr, 0, c.start_on,
                                     c.start_off, 0, 0, 0, 10, 10, 0, page(21));
        for (const char* text : c.labels) {
            // A new button is already marked for redraw, so the mark is cleared to show that
            // relabelling sets it.
            o->needs_redraw = 0;
            set_button_label(o, text);
            const Button& b = *o->widget.button;
            EXPECT_STREQ(b.off_label, text);
            EXPECT_EQ(b.on_label, b.off_label);
            // The capacity counts the closing zero: abcdefghijk needs 12.
            EXPECT_GE((size_t)b.off_label_capacity, strlen(text) + 1) << text;
            EXPECT_EQ(o->needs_redraw, 1);
        }
    }
    // A null object is allowed and ignored.
    set_button_label(nullptr, "nothing");  // no object: nothing happens
}

TEST(PanelButton, ShorterLabelsKeepTheirBuffer)
{
    PanelObject* o = make_button(nullptr, nullptr, 0, "Welkarn", nullptr, 0, 0, 0, 10, 10, 0,
                                 page(21));
    const Button& b = *o->widget.button;
    char* buffer = b.off_label;
    int32_t capacity = b.off_label_capacity;
    // The last label is three characters longer than the first and still fits, so a buffer is made
    // with some room to spare. The pointer has to stay the same throughout, for shorter labels as
    // well as for this longer one.
    for (const char* text : {"W", "Welk", "Welkarn", "Welkarn123"}) {
        set_button_label(o, text);
        EXPECT_EQ(b.off_label, buffer) << text;
        EXPECT_EQ(b.off_label_capacity, capacity) << text;
    }
}

TEST(PanelButton, MarkForRedraw)
{
    double v = 0;
    PanelObject* button = make_button(nullptr, nullptr, 0, "b", nullptr, 0, 0, 0, 10, 10, 0, page(22));
    PanelObject* slider = make_slider(0x82, &v, nullptr, "s", nullptr, page(22), 0, 0, 6, 100, 0, 1);
    // Cleared first, or a mark left from creation would look like the work of the call below. The
    // slider has to stay unmarked.
    button->needs_redraw = slider->needs_redraw = 0;
    mark_buttons_for_redraw();
    EXPECT_EQ(button->needs_redraw, 1);
    EXPECT_EQ(slider->needs_redraw, 0);
}

// ---- radio buttons ----

TEST(PanelRadio, Parsing)
{
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Each bar ends an item, so n bars give n + 1 items, empty ones included. Blanks are part of
    // the label and are not trimmed.
    const Case cases[] = {
        {" mat| auto| fancy", {" mat", " auto", " fancy"}},
        {"one", {"one"}},
        {"", {""}},
        {"a||b", {"a", "", "b"}},
        {"|", {"", ""}},
        {"  x y |z ", {"  x y ", "z "}},
    };
    for (const Case& c : cases) {
        // With no variable given the object brings a value of its own, starting at 0.
        PanelObject* o = make_radio_button(0, nullptr, c.text, page(23), 0, 0, 40, 12);
        const RadioButton& r = *o->widget.radio;
        ASSERT_EQ(r.count, (int)c.items.size()) << c.text;
        for (int i = 0; i < r.count; ++i)
            EXPECT_EQ(r.labels[i], c.items[i]) << c.text << " item " << i;
        ASSERT_NE(r.value, nullptr);
        EXPECT_EQ(*r.value, 0) << "a private value starts empty";
    }
}

TEST(PanelRadio, GeometryAndMarkers)
{
    int value = 2;
    PanelObject* o = make_subpanel_radio_button(1, &value, " mat| auto| fancy", nullptr, page(23),
                                                4, 10, 20, 40, 12);
    const RadioButton& r = *o->widget.radio;
    EXPECT_EQ(r.value, &value);
    EXPECT_EQ(r.style, 1);
    EXPECT_EQ(o->subpanel_mask, 4);
    // Three items share the height 12, so each is 4 high. The marker column is as wide as an item
    // is high, which leaves 36 for the label, and the two marker sizes are 0.4 and 0.45 of the
    // item's height.
    EXPECT_DOUBLE_EQ(r.item_height, 4);
    EXPECT_DOUBLE_EQ(r.text_height, 4);
    EXPECT_DOUBLE_EQ(r.marker_column, 4);
    EXPECT_DOUBLE_EQ(r.label_width, 36);
    EXPECT_DOUBLE_EQ(r.fill_size, 1.6);
    EXPECT_DOUBLE_EQ(r.marker_size, 1.8);
    EXPECT_DOUBLE_EQ(o->x1, 50);
    EXPECT_DOUBLE_EQ(o->y1, 32);

    struct Centre {
        int item;
        double x, y;
    };
    // Items count from the top while y grows upwards: item 0 is centred at 32 - 2 = 30 and item 2
    // at 22.
    for (const Centre& c : {Centre{0, 12, 30}, Centre{1, 12, 26}, Centre{2, 12, 22}}) {
        double x, y;
        radio_marker_centre(r, c.item, &x, &y);
        EXPECT_DOUBLE_EQ(x, c.x) << c.item;
        EXPECT_DOUBLE_EQ(y, c.y) << c.item;
    }

    struct Row {
        double y;
        int item;
    };
    // The item is the distance from the top divided by 4: 27.9 is 4.1 down and falls in item 1. At
    // 19 the division would give 3, one past the last, so the result is held to the items that
    // exist.
    const Row rows[] = {
        {31.9, 0}, {28.1, 0}, {27.9, 1}, {20.1, 2},
        {32.5, 0},   // above the box: the top item, never item -1
        {40, 0},
        {19, 2},     // below the box: the bottom item
    };
    for (const Row& row : rows)
        EXPECT_EQ(radio_item_at(r, row.y), row.item) << row.y;
}

TEST(PanelRadio, MarkerHits)
{
    struct Case {
        int style;
        double dx, dy;  // from item 1's centre, in marker sizes
        bool hit;
    };
    // The marker size is a radius for style 0 and half a side for style 1, and the limit itself
    // still hits. At (0.75, 0.75) the distance is 1.06, outside the circle, whereas the square
    // takes (1, -1). Styles 2 and 3 do not look at the distance.
    const Case cases[] = {
        {0, 0, 0, true},      {0, 0.75, 0.75, false},  // circle: the corner is outside
        {0, 1, 0, true},      {0, 0, -1.01, false},
        {1, 0.7, 0.7, true},  {1, 1, -1, true},      // square
        {1, 1.01, 0, false},  {2, 5, 5, true},       // no markers: anywhere
        {3, -9, 2, true},
    };
    for (const Case& c : cases) {
        // Three items of height 10 with the middle one tested, so there is an item on either side
        // of it.
        PanelObject* o = make_radio_button(c.style, nullptr, "a|b|c", page(23), 0, 0, 40, 30);
        const RadioButton& r = *o->widget.radio;
        double cx, cy;
        radio_marker_centre(r, 1, &cx, &cy);
        double m = r.marker_size;
        EXPECT_EQ(radio_marker_hit(r, 1, cx + c.dx * m, cy + c.dy * m), c.hit)
            << "style " << c.style << " at " << c.dx << ", " << c.dy;
    }
}

// ---- the colour scheme ----

TEST(PanelColours, DefaultsAndInversion)
{
    PanelColours start = default_panel_colours();
    EXPECT_EQ(start.svalue, 0xff0088eeu);
    EXPECT_EQ(start.ghost, 0x88777777u);
    EXPECT_EQ(start.high, 0u);
    EXPECT_EQ(start.bgcolour, 0xff330000u);
    EXPECT_EQ(start.button, 0xff778899u);
    EXPECT_STREQ(panel_scheme_colours[0].name, "svalue");
    EXPECT_STREQ(panel_scheme_colours[PANEL_SCHEME_SIZE - 1].name, "bgcolour");

    // The scheme is global, so it is kept and put back at the end. The test itself starts from the
    // defaults, whatever scheme was in force.
    PanelColours saved = panel_colours;
    panel_colours = start;
    invert_panel_colours();
    // The low 24 bits are flipped and the top byte stays: 0088ee becomes ff7711 under the same ff.
    EXPECT_EQ(panel_colours.svalue, 0xffff7711u);  // alpha kept
    EXPECT_EQ(panel_colours.ghost, 0x88888888u);
    EXPECT_EQ(panel_colours.high, 0x00ffffffu);
    EXPECT_EQ(panel_colours.button, start.button) << "not one of the thirteen";
    // Flipping twice gives every scheme colour back, so no second copy is needed to undo an
    // inversion.
    invert_panel_colours();
    for (const PanelColourName& row : panel_scheme_colours)
        EXPECT_EQ(panel_colours.*row.colour, start.*row.colour) << row.name;
    panel_colours = saved;
}

TEST(PanelColours, Recolour)
{
    PanelColours saved = panel_colours;
    double v = 0;
    // The colour 7 passed here is replaced by the recolouring, which takes its colours from the
    // scheme and not from what each object was made with.
    PanelObject* slider = make_slider(0x82, &v, nullptr, "s", nullptr, page(24), 0, 0, 6, 100, 0, 1);
    PanelObject* button = make_button(nullptr, nullptr, 0, "b", nullptr, 7, 0, 0, 10, 10, 7, page(24));
    PanelObject* label = make_label("l", page(24), 0, 0, 10, 10);
    PanelObject* tab = make_tab_button(nullptr, nullptr, 0, "t", "t", 7, 0, 0, 10, 10, page(24));
    // Seven different numbers, so that a colour taken from the wrong field shows up.
    panel_colours.sbutton = 11, panel_colours.high = 12, panel_colours.low = 13;
    panel_colours.press = 14, panel_colours.label = 15, panel_colours.highlab = 16;
    panel_colours.lowlab = 17;
    recolour_panel_objects();
    EXPECT_EQ(slider->widget.slider->thumb_colour, 11u);
    for (PanelObject* o : {button, label, tab}) {
        const Button& b = *o->widget.button;
        EXPECT_EQ(b.on_colour, 12u);
        EXPECT_EQ(b.off_colour, 13u);
        EXPECT_EQ(b.press_colour, 14u);
    }
    // Plain buttons have separate label colours for on and off, while labels and tabs use the one
    // label colour. The loop above shows that the surface colours are treated alike for all three.
    EXPECT_EQ(button->widget.button->on_label_colour, 16u);
    EXPECT_EQ(button->widget.button->off_label_colour, 17u);
    EXPECT_EQ(label->widget.button->off_label_colour, 15u);
    EXPECT_EQ(tab->widget.button->on_label_colour, 15u);
    panel_colours = saved;
    // The objects stay in the list after the test and were painted with the numbers above, so they
    // are recoloured once the scheme is back.
    recolour_panel_objects();
}

// ---- pages ----

TEST(PanelMasks, BitIndex)
{
    struct Case {
        uint32_t mask;
        int index;
    };
    // A single bit from 0 to 30 gives its own index. Zero and masks with several bits have no
    // index of their own and share 31 with the top bit, so the result can always index a table of
    // 32.
    const Case cases[] = {
        {1, 0},        {2, 1},         {4, 2},          {1u << 19, 19}, {1u << 30, 30},
        {0, 31},       {6, 31},        {3, 31},         {1u << 31, 31}, {0xffffffffu, 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bit_index(c.mask), c.index) << c.mask;
}

std::vector<std::string> page_calls;
// The recorders write the callback's kind, the page mask and the subpanel into one list, so the
// order across the three callbacks can be checked.
void record_enter(uint32_t p, int32_t s)
{
    page_calls.push_back("enter " + std::to_string(p) + "/" + std::to_string(s));
}
void record_leave(uint32_t p, int32_t s)
{
    page_calls.push_back("leave " + std::to_string(p) + "/" + std::to_string(s));
}
void record_subpanel(uint32_t p, int32_t s)
{
    page_calls.push_back("sub " + std::to_string(p) + "/" + std::to_string(s));
}

// A page whose enter callback builds it, as the page builders do.
PanelObject* built_on_entry = nullptr;
// Builds at the first visit and not again, since objects are never destroyed and a second visit
// would add a duplicate.
void build_on_entry(uint32_t p, int32_t s)
{
    record_enter(p, s);
    if (p == page(26) && !built_on_entry)
        built_on_entry = make_label("built", page(26), 0, 0, 10, 10);
}

// Starts each test with no current page, so the first selection has nothing to leave. The
// callbacks, current page and visible list are cleared again afterwards, as the selection code
// keeps them in globals.
struct PanelPages : testing::Test {
    void SetUp() override
    {
        init_last_subpanel();
        current_panel = 0;
        current_subpanel = 0;
        page_calls.clear();
        set_panel_enter_callback(build_on_entry);
        set_panel_leave_callback(record_leave);
        set_subpanel_callback(record_subpanel);
    }
    void TearDown() override
    {
        set_panel_enter_callback(nullptr);
        set_panel_leave_callback(nullptr);
        set_subpanel_callback(nullptr);
        current_panel = 0;
        current_subpanel = 0;
        visible_objects = nullptr;
    }
};

TEST_F(PanelPages, VisibleListInCreationOrder)
{
    double v = 0;
    // Six objects, made in the order a to f, with different page and subpanel masks. An object is
    // shown when both of its masks share a bit with the selection.
    PanelObject* a = make_button(nullptr, nullptr, 0, "a", nullptr, 0, 0, 0, 1, 1, 0, page(25));
    PanelObject* b = make_subpanel_slider(0x82, &v, nullptr, "b", nullptr, page(25) | page(27), 0,
                                          0, 6, 100, 0, 1, 2);
    PanelObject* c = make_subpanel_label("c", page(27), 3, 0, 0, 1, 1);
    PanelObject* d = make_tab_button(nullptr, nullptr, 0, "d", "d", 0, 0, 0, 1, 1, page(25) | page(27));
    PanelObject* e = make_subpanel_radio_button(0, nullptr, "e", nullptr, page(25), 4, 0, 0, 1, 1);
    PanelObject* f = make_subpanel_button(nullptr, nullptr, 0, "f", nullptr, 0, 0, 0, 1, 1, 0,
                                          page(25), -1);

    struct Case {
        uint32_t panel;
        int32_t sub;
        std::vector<PanelObject*> shown;
    };
    // Subpanel 6 holds bits 2 and 4, so b and e show together, but a, with mask 1, does not. With
    // both pages selected a comes from the one and c from the other, still in creation order. Page
    // 28 has no objects and gives an empty list.
    const Case cases[] = {
        {page(25), 1, {a, d, f}},
        {page(25), 2, {b, d, f}},
        {page(25), 4, {d, e, f}},
        {page(25), 6, {b, d, e, f}},
        {page(27), 1, {c, d}},
        {page(27), 2, {b, c, d}},
        {page(27) | page(25), 1, {a, c, d, f}},
        {page(28), 1, {}},
    };
    for (const Case& k : cases) {
        select_panel_subpanel(k.panel, k.sub);
        EXPECT_EQ(visible(), k.shown) << k.panel << "/" << k.sub;
        EXPECT_EQ(current_panel, k.panel);
        EXPECT_EQ(current_subpanel, k.sub);
        // A selection of two pages is remembered in slot 31, where bit_index sends masks with
        // several bits.
        EXPECT_EQ(last_subpanel[bit_index(k.panel)], k.sub);
    }
}

TEST_F(PanelPages, CallbacksAndTheLastSubpanel)
{
    // The object is made inside the enter callback, so the visible list has to be put together
    // after that callback has run.
    select_panel_subpanel(page(26), 1);
    ASSERT_NE(built_on_entry, nullptr);
    EXPECT_EQ(visible(), std::vector<PanelObject*>{built_on_entry})
        << "objects built on entry show at once";
    select_panel_subpanel(page(26), 1);  // the same pair: no callbacks
    // Changing just the subpanel still leaves and enters the page, and the leave call gets the old
    // subpanel: leave 1, enter 4, sub 4.
    select_panel_subpanel(page(26), 4);
    select_panel_subpanel(page(29), 2);
    select_panel(page(26));              // back on subpanel 4
    select_panel(page(30));              // never shown: subpanel 1
    select_panel_subpanel(page(29) | page(30), 8);  // several bits: slot 31
    // 67108864 is the mask of page 26, 536870912 of page 29 and 1073741824 of page 30; 1610612736
    // is the last two together. The repeated selection adds no entry.
    const std::vector<std::string> expected = {
        "enter 67108864/1",   "sub 67108864/1",
        "leave 67108864/1",   "enter 67108864/4",   "sub 67108864/4",
        "leave 67108864/4",   "enter 536870912/2",  "sub 536870912/2",
        "leave 536870912/2",  "enter 67108864/4",   "sub 67108864/4",
        "leave 67108864/4",   "enter 1073741824/1", "sub 1073741824/1",
        "leave 1073741824/1", "enter 1610612736/8", "sub 1610612736/8",
    };
    EXPECT_EQ(page_calls, expected);
    EXPECT_EQ(last_subpanel[26], 4);
    EXPECT_EQ(last_subpanel[29], 2);
    EXPECT_EQ(last_subpanel[31], 8);
    // 8 was stored just for the two-page selection, so CP_TSOLVE reads the slot that such masks
    // share.
    EXPECT_EQ(last_subpanel[CP_TSOLVE], 8);

    // a switch to no panel leaves the current one and enters nothing
    page_calls.clear();
    select_panel_subpanel(0, 1);
    EXPECT_EQ(page_calls, std::vector<std::string>{"leave 1610612736/8"});
    EXPECT_TRUE(visible().empty());
}

TEST(PanelHooks, TypedLinesAndFontsReachThePanel)
{
    // The hooks are filled in by this call, so it comes before the comparison.
    install_hooks();
    EXPECT_EQ(refresh_sliders_hook, refresh_sliders);
    EXPECT_EQ(mark_buttons_for_redraw_hook, mark_buttons_for_redraw);
}

TEST(PanelHooks, HistoryKeepsThePage)
{
    install_hooks();
    // Set directly and not through a selection, so that the hook is seen to read the globals as
    // they stand.
    current_panel = page(5);
    current_subpanel = 2;
    uint32_t panel = 0, subpanel = 0;
    history_panel_state_hook(&panel, &subpanel);
    EXPECT_EQ(panel, page(5));
    EXPECT_EQ(subpanel, 2u);

    panel_exists = 0;  // no window: no page is built or shown
    history_select_panel_hook(page(6), 4);
    EXPECT_EQ(current_panel, page(5));
    panel_exists = 1;
    // The same call that was ignored a moment ago now switches the page, so panel_exists alone
    // makes the difference.
    history_select_panel_hook(page(6), 4);
    panel_exists = 0;
    EXPECT_EQ(current_panel, page(6));
    EXPECT_EQ(current_subpanel, 4);
    // Leaves no page selected and no visible list behind for other tests.
    current_panel = 0;
    current_subpanel = 0;
    visible_objects = nullptr;
}

}  // namespace
