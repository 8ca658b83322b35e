// The Display settings page: every object in order with its place, range and
// binding in the standard panel's bounds, the coupling of field of view and
// distance through the sliders' callbacks, and what the radio and buttons run.
#include "ui/panel_display_page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/accumulation.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/script_flow.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "ui/panel_objects.h"
#include "panel_page_rows.h"
#include "ui/panel_pages.h"
#include "ui/windows.h"

namespace {

// The mask each object of the page must carry. The table test compares panel_mask for equality, so
// an object that also showed on another page would fail.
constexpr uint32_t DISPLAY_PAGE = 16;

// The page's objects, built once for the whole test program in the bounds
// the panel window's opening gives them.
const std::vector<PanelObject*>& display_objects()
{
    // Emptiness is the sign that the page is not built yet, so whichever test asks first builds it
    // and the later ones share the same objects, along with whatever state earlier tests left in
    // them.
    static std::vector<PanelObject*> objects;
    if (objects.empty()) {
        set_standard_panel_bounds();
        // The tail from before the build marks where this page's objects begin. With a null tail
        // the list was empty and the page starts at its head.
        PanelObject* before = panel_objects.tail;
        display_settings_panel();
        for (PanelObject* o = before ? before->next : panel_objects.head; o; o = o->next)
            objects.push_back(o);
    }
    return objects;
}

// Finds the first object whose label equals the text exactly, leading space included. A button is
// matched by its off label and a radio by its first entry alone, so " Uncoupled" finds the
// coupling radio. The kind is tested before the widget is read because it tells which widget
// pointer applies. Callers dereference the result directly, so the text must name an existing
// object.
PanelObject* object_labelled(const char* text)
{
    for (PanelObject* o : display_objects()) {
        if (o->kind == PANEL_SLIDER && std::string(o->widget.slider->label) == text)
            return o;
        if (o->kind == PANEL_BUTTON && std::string(o->widget.button->off_label) == text)
            return o;
        if (o->kind == PANEL_RADIO && std::string(o->widget.radio->labels[0]) == text)
            return o;
    }
    return nullptr;
}

std::string object_text(const PanelObject* o)
{
    // A radio yields all its entries as one string, spelt in the table with '|' between them, so a
    // missing or reordered entry shows up as a text difference. The default branch takes each
    // remaining kind for a radio.
    switch (o->kind) {
    case PANEL_SLIDER: return o->widget.slider->label;
    case PANEL_BUTTON: return o->widget.button->off_label;
    default: return radio_text(*o->widget.radio);
    }
}

// Where the object is drawn; labels are never hit, so their hit box is empty.
PanelBox drawn_box(const PanelObject* o)
{
    switch (o->kind) {
    case PANEL_SLIDER: return o->widget.slider->outer_box;
    case PANEL_BUTTON: return o->widget.button->box;
    default: return o->widget.radio->box;
    }
}

TEST(DisplayPage, EveryObjectTopToBottom)
{
    // The lower tab row is 20 units below the top; the page starts under it.
    const double top = 160.0 * 827 / 429 - 20 - 12.718;
    struct Case {
        int kind;
        const char* text;
        double x, y, width, height;
        double* bound;  // sliders
        double min, max;
    };
    // Rows stand in the order the page creates its objects, which is not strictly top to bottom:
    // "reset" comes before the two pixel aspect sliders although it sits between them, at top -
    // 166 against 160 and 172. With y growing upwards, top is about 275.72, so " FOV" lies at
    // about 261.72 and the lowest row at about 103.72.
    const Case cases[] = {
        {PANEL_BUTTON, "Display settings", 2.718, top, 70, 10, nullptr, 0, 0},
        {PANEL_SLIDER, " FOV", 2.718, top - 14, 155, 10, &params.fov, 5, 75},
        {PANEL_SLIDER, " Distance", 2.718, top - 26, 155, 10, &params.v_dist, 7, 102.2},
        {PANEL_RADIO, " Uncoupled| Coupled  ", 2.718, top - 50, 60, 20, nullptr, 0, 0},
        {PANEL_RADIO, " Orthographic| Perspective", 80, top - 50, 75, 20, nullptr, 0, 0},
        {PANEL_BUTTON, "Accumulation buffer", 2.718, top - 66, 80, 10, nullptr, 0, 0},
        {PANEL_RADIO, " enable", 2.718, top - 78, 40, 10, nullptr, 0, 0},
        {PANEL_SLIDER, " decay", 2.718, top - 90, 155, 10, &accum_decay, 0, 1},
        {PANEL_SLIDER, " accum", 2.718, top - 102, 155, 10, &accum_accum, 0, 1},
        {PANEL_SLIDER, " return", 2.718, top - 114, 155, 10, &accum_return, 0, 1},
        {PANEL_SLIDER, " depth", 2.718, top - 126, 155, 10, &accum_depth, 0, 1},
        {PANEL_BUTTON, "enable anaglyph stereo", 2.718, top - 144, 90, 12, nullptr, 0, 0},
        {PANEL_BUTTON, "reset", 126, top - 166, 30, 10, nullptr, 0, 0},
        {PANEL_SLIDER, " pix asp x", 2.718, top - 160, 120, 10, &pixel_aspect_x, 0.5, 2},
        {PANEL_SLIDER, " pix asp y", 2.718, top - 172, 120, 10, &pixel_aspect_y, 0.5, 2},
    };
    const std::vector<PanelObject*>& objects = display_objects();
    // Fatal on purpose: the loop runs over the objects and indexes the table with the same i, so a
    // surplus object would read past its end.
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < objects.size(); ++i) {
        const PanelObject& o = *objects[i];
        const Case& c = cases[i];
        EXPECT_EQ(o.kind, c.kind) << c.text;
        EXPECT_EQ(object_text(&o), c.text) << "object " << i;
        EXPECT_EQ(o.panel_mask, DISPLAY_PAGE) << c.text;
        EXPECT_EQ(o.subpanel_mask, 1) << c.text;
        PanelBox box = drawn_box(&o);
        EXPECT_NEAR(box.x, c.x, 1e-9) << c.text;
        EXPECT_NEAR(box.y, c.y, 1e-9) << c.text;
        EXPECT_NEAR(box.width, c.width, 1e-9) << c.text;
        EXPECT_NEAR(box.height, c.height, 1e-9) << c.text;
        EXPECT_GE(box.y, 0) << c.text;
        // Objects 0 and 5 are the headings "Display settings" and "Accumulation buffer"; the other
        // buttons must be pressable.
        bool label = c.kind == PANEL_BUTTON && o.widget.button->is_label;
        EXPECT_EQ(label, i == 0 || i == 5) << c.text;
        // The hit box is compared with the drawn one only by its left edge and its height.
        if (!label) {
            EXPECT_NEAR(o.x0, c.x, 1e-9) << c.text;
            EXPECT_NEAR(o.y1 - o.y0, c.height, 1e-9) << c.text;
        }
        if (c.kind == PANEL_SLIDER) {
            const Slider& s = *o.widget.slider;
            // Compares addresses, not values: the slider must write into this very variable. A
            // null int_value goes with a slider bound to a double.
            EXPECT_EQ(s.value, c.bound) << c.text;
            EXPECT_EQ(s.int_value, nullptr) << c.text;
            EXPECT_DOUBLE_EQ(s.min, c.min) << c.text;
            EXPECT_DOUBLE_EQ(s.max, c.max) << c.text;
        }
    }
    // The footer's row (undo, reset, help, exit) starts at x 77 on the label's line.
    EXPECT_LE(drawn_box(objects[0]).x + drawn_box(objects[0]).width, 77);
}

TEST(DisplayPage, BindingsAndCallbacks)
{
    const Slider& fov = *object_labelled(" FOV")->widget.slider;
    const Slider& distance = *object_labelled(" Distance")->widget.slider;
    // Only the presence of these two callbacks is checked here; the coupling test calls them and
    // checks their effect.
    EXPECT_NE(fov.callback, nullptr);
    EXPECT_NE(distance.callback, nullptr);
    EXPECT_EQ(object_labelled(" pix asp x")->widget.slider->callback, pixel_aspect_changed);
    EXPECT_EQ(object_labelled(" pix asp y")->widget.slider->callback, pixel_aspect_changed);
    // These sliders have nothing to call, so a drag only changes the bound weight.
    for (const char* weight : {" decay", " accum", " return", " depth"})
        EXPECT_EQ(object_labelled(weight)->widget.slider->callback, nullptr) << weight;

    const RadioButton& coupling = *object_labelled(" Uncoupled")->widget.radio;
    EXPECT_EQ(coupling.value, &fov_distance_coupled);
    EXPECT_EQ(coupling.style, 0);
    const RadioButton& projection = *object_labelled(" Orthographic")->widget.radio;
    EXPECT_EQ(projection.value, &projection_choice);
    EXPECT_EQ(projection.style, 0);
    EXPECT_NE(projection.callback, nullptr);
    const RadioButton& accumulation = *object_labelled(" enable")->widget.radio;
    EXPECT_EQ(accumulation.value, &accumulating);
    EXPECT_EQ(accumulation.count, 1);
    EXPECT_NE(accumulation.callback, nullptr);

    const Button& reset = *object_labelled("reset")->widget.button;
    // The callback is shared with other panel buttons; the code is what identifies this one.
    EXPECT_EQ(reset.callback, panel_button_action);
    EXPECT_EQ(reset.code, 125);
    EXPECT_STREQ(reset.on_label, "reset");
    const Button& anaglyph = *object_labelled("enable anaglyph stereo")->widget.button;
    EXPECT_STREQ(anaglyph.on_label, "disable anaglyph stereo");
    EXPECT_NE(anaglyph.callback, nullptr);
    // No test in this file writes the four weights, so these are the values the program or the
    // building of the page left.
    EXPECT_DOUBLE_EQ(accum_decay, 1);
    EXPECT_DOUBLE_EQ(accum_accum, 1);
    EXPECT_DOUBLE_EQ(accum_return, 1);
    EXPECT_DOUBLE_EQ(accum_depth, 0);
}

// The sliders write fov or v-dist, then call back: while coupled the other
// follows so that their product stays, within the limits.
TEST(DisplayPage, CouplingKeepsFieldOfViewTimesDistance)
{
    start_command_lines();
    SliderCallback fov_moved = object_labelled(" FOV")->widget.slider->callback;
    SliderCallback distance_moved = object_labelled(" Distance")->widget.slider->callback;
    struct Case {
        const char* what;
        int coupled;
        bool moves_fov;
        double to;
        double fov, distance;  // from 60 and 8
    };
    // Coupled cases keep 60 * 8 = 480. Distance 16 gives 480 / 16 = 30; distance 102.2 would give
    // about 4.70, which is raised to the lower limit 5. Field of view 20 gives 24 and 5 gives 96,
    // while 4 would need 120 and is cut to 102.2. The value 1 means uncoupled and leaves the other
    // variable alone.
    const Case cases[] = {
        {"distance 8 to 16", 2, false, 16, 30, 16},
        {"distance to the far limit", 2, false, 102.2, 5, 102.2},
        {"fov 60 to 20", 2, true, 20, 20, 24},
        {"fov to 5 runs out of distance", 2, true, 5, 5, 96},
        {"fov 60 to 4 clamps the distance", 2, true, 4, 4, 102.2},
        {"uncoupled distance", 1, false, 16, 60, 16},
        {"uncoupled fov", 1, true, 30, 30, 8},
    };
    for (const Case& c : cases) {
        fov_distance_coupled = c.coupled;
        // Each move replaces the reference pair, so it is reset together with the live values;
        // otherwise a case would start from the product the previous one left.
        params.fov = coupling_fov = 60;
        params.v_dist = coupling_distance = 8;
        if (c.moves_fov) {
            params.fov = c.to;
            fov_moved();
        } else {
            params.v_dist = c.to;
            distance_moved();
        }
        EXPECT_NEAR(params.fov, c.fov, 1e-9) << c.what;
        EXPECT_NEAR(params.v_dist, c.distance, 1e-9) << c.what;
        // The pair moved becomes the reference of the next move.
        EXPECT_DOUBLE_EQ(coupling_fov, params.fov) << c.what;
        EXPECT_DOUBLE_EQ(coupling_distance, params.v_dist) << c.what;
    }
    // Two moves in a row keep the product of the first pair.
    fov_distance_coupled = 2;
    // The distance 12 turns the field of view into 480 / 12 = 40; the field of view 48 then turns
    // the distance into 480 / 48 = 10.
    params.fov = coupling_fov = 60;
    params.v_dist = coupling_distance = 8;
    params.v_dist = 12;
    distance_moved();
    params.fov = 48;
    fov_moved();
    EXPECT_NEAR(params.fov * params.v_dist, 480, 1e-9);
    // These are program-wide variables, so they are put back to a matching pair for the tests that
    // follow.
    fov_distance_coupled = 2;
    params.fov = coupling_fov = 60;
    params.v_dist = coupling_distance = 8;
}

// Takes a plain function pointer, which only a lambda without captures converts to. That is why
// the tests below keep what their lambdas use in static variables.
std::string echoed(void (*run)())
{
    forget_previous_complaint();
    return echoed_output(run);
}

TEST(DisplayPage, ProjectionRadioRunsItsCommand)
{
    start_command_lines();
    static RadioCallback chosen = object_labelled(" Orthographic")->widget.radio->callback;
    // In each call the first argument and the pointed-to value are different choices. The line
    // matches the pointed-to value: 1, the first entry, gives ortho and 2 gives persp.
    EXPECT_EQ(echoed([] { int v = 1; chosen(2, &v); }), "ortho\n");
    EXPECT_EQ(echoed([] { int v = 2; chosen(1, &v); }), "persp\n");
}

TEST(DisplayPage, AnaglyphButtonShowsTheStateTheLineLeaves)
{
    start_command_lines();
    PanelObject* object = object_labelled("enable anaglyph stereo");
    // A static pointer is initialised once, which holds here because the page and its objects are
    // built once for the whole program.
    static Button* button = object->widget.button;
    static PanelObject* pressed = object;
    // The button follows what the line left: anaglyph came on.
    std::string out = echoed([] { activate_button(pressed); });
    EXPECT_NE(out.find("anag init\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Anaglyph stereo mode"), std::string::npos) << out;
    EXPECT_EQ(*button->state, 1);
    // The second press starts from state 1 and must therefore send the opposite line.
    out = echoed([] { activate_button(pressed); });
    EXPECT_NE(out.find("anag off\n"), std::string::npos) << out;
    EXPECT_EQ(*button->state, 0);

    // A line that leaves the state unchanged leaves the button with it.
    auto saved = anaglyph_on_hook;
    // The hook now reports 1 whatever the line did, and the button must end at 1. With the hook
    // fixed at 0, the next press starts from 1, sends "anag off" and ends at 0.
    anaglyph_on_hook = [] { return 1; };
    echoed([] { activate_button(pressed); });
    EXPECT_EQ(*button->state, 1);
    anaglyph_on_hook = [] { return 0; };
    out = echoed([] { activate_button(pressed); });
    EXPECT_NE(out.find("anag off\n"), std::string::npos) << out;
    EXPECT_EQ(*button->state, 0);
    // The hook is global; left replaced, it would fix the reported state for later tests.
    anaglyph_on_hook = saved;
}

TEST(DisplayPage, LaterCallOnlyEnablesTheAccumulationRadio)
{
    // Makes sure the page exists even when this test runs alone, so that the call below really is
    // a later one.
    size_t count = display_objects().size();
    PanelObject* accumulation = object_labelled(" enable");
    // Cleared first, so that the 1 found afterwards can only come from the call.
    accumulation->enabled = 0;
    PanelObject* tail = panel_objects.tail;
    display_settings_panel();
    EXPECT_EQ(accumulation->enabled, 1);
    // New objects go after the tail, so an unmoved tail means nothing was added.
    EXPECT_EQ(panel_objects.tail, tail);
    EXPECT_EQ(display_objects().size(), count);
}

TEST(DisplayPage, OrthographicDimsTheFieldOfViewControls)
{
    // Fatal because the hook is called through below.
    ASSERT_NE(perspective_controls_hook, nullptr);
    std::vector<PanelObject*> dimmed = {object_labelled(" FOV"), object_labelled(" Distance"),
                                        object_labelled(" Uncoupled")};
    perspective_controls_hook(0);
    for (PanelObject* o : dimmed)
        EXPECT_EQ(o->enabled, 0) << object_text(o);
    // The projection radio must stay usable, or there would be no way back to perspective from
    // this page.
    EXPECT_EQ(object_labelled(" Orthographic")->enabled, 1);
    // Besides checking the way back, this leaves the shared objects enabled for other tests.
    perspective_controls_hook(1);
    for (PanelObject* o : dimmed)
        EXPECT_EQ(o->enabled, 1) << object_text(o);
}

}  // namespace
