// Checks a run of a control-panel page's objects against a table, in
// creation order: kind, text, both masks, box, bound variable, slider range
// and style, callback and code. Unlike the rows of panel_page_rows.h the
// table takes toggles, other subpanels and objects that share their panel
// with other pages' objects.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/ui/panel_page_rows.h"
#include "ui/panel_objects.h"

enum class Kind { slider, push, toggle, label, radio };

// A callback the table does not name (a file-local adapter): any non-null
// one passes, and the test calls it to see what it does.
inline const void* const SOME_CALLBACK = reinterpret_cast<const void*>(1);

template <class F>
const void* callback_address(F f)
{
    return reinterpret_cast<const void*>(f);
}

struct ExpectedObject {
    Kind kind;
    const char* text;   // a toggle's "on|off", a radio's items as given
    uint32_t panels;
    int32_t subpanels;
    double x, y, width, height;
    const void* bound;  // slider variable (the int one for int sliders), toggle state, radio value
    const void* callback;
    int code;           // a button's code, a radio's style
    double min = 0, max = 0;  // sliders
    int flags = 0;            // sliders
};

inline std::string object_text(const PanelObject* o)
{
    switch (o->kind) {
    case PANEL_SLIDER: return o->widget.slider->label;
    case PANEL_BUTTON: {
        const Button& b = *o->widget.button;
        if (b.on_label == b.off_label)
            return b.on_label;
        return std::string(b.on_label) + "|" + b.off_label;
    }
    case PANEL_RADIO: return radio_text(*o->widget.radio);
    }
    return "?";
}

// The first object of the list with this text and these panels, or null.
inline PanelObject* find_panel_object(const char* text, uint32_t panels)
{
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->panel_mask == panels && object_text(o) == text)
            return o;
    return nullptr;
}

// The objects from the one matching the table's first row on, as many as
// the table has rows.
inline std::vector<PanelObject*> object_run(const ExpectedObject* table, size_t rows)
{
    std::vector<PanelObject*> out;
    for (PanelObject* o = find_panel_object(table[0].text, table[0].panels); o && out.size() < rows;
         o = o->next)
        out.push_back(o);
    return out;
}

inline void expect_panel_box(const PanelBox& box, const ExpectedObject& e, const std::string& what)
{
    EXPECT_NEAR(box.x, e.x, 1e-9) << what;
    EXPECT_NEAR(box.y, e.y, 1e-9) << what;
    EXPECT_NEAR(box.width, e.width, 1e-9) << what;
    EXPECT_NEAR(box.height, e.height, 1e-9) << what;
}

inline void expect_panel_object(const PanelObject* o, const ExpectedObject& e)
{
    std::string what = std::string("\"") + e.text + "\" at y " + std::to_string(e.y);
    EXPECT_EQ(object_text(o), e.text) << what;
    EXPECT_EQ(o->panel_mask, e.panels) << what;
    EXPECT_EQ(o->subpanel_mask, e.subpanels) << what;
    EXPECT_EQ(o->enabled, 1) << what;
    EXPECT_EQ(o->hidden, 0) << what;
    const void* callback = nullptr;
    switch (e.kind) {
    case Kind::slider: {
        ASSERT_EQ(o->kind, PANEL_SLIDER) << what;
        const Slider& s = *o->widget.slider;
        expect_panel_box(s.outer_box, e, what);
        const void* bound = s.is_int ? (const void*)s.int_value : (const void*)s.value;
        EXPECT_EQ(bound, e.bound) << what;
        EXPECT_DOUBLE_EQ(s.min, e.min) << what;
        EXPECT_DOUBLE_EQ(s.max, e.max) << what;
        EXPECT_EQ(s.flags, e.flags) << what;
        callback = callback_address(s.callback);
        break;
    }
    case Kind::push:
    case Kind::toggle:
    case Kind::label: {
        ASSERT_EQ(o->kind, PANEL_BUTTON) << what;
        const Button& b = *o->widget.button;
        expect_panel_box(b.box, e, what);
        EXPECT_EQ(b.is_label, e.kind == Kind::label) << what;
        EXPECT_EQ(b.is_tab, 0) << what;
        if (e.kind == Kind::toggle) {
            EXPECT_EQ((const void*)b.state, e.bound) << what;
        } else {  // push buttons and labels: one label, the shared state word
            EXPECT_EQ(b.on_label, b.off_label) << what;
        }
        if (e.kind != Kind::label) {
            EXPECT_EQ(b.code, e.code) << what;
            EXPECT_EQ(b.off_colour, panel_colours.button) << what;
        }
        if (e.kind == Kind::push) {
            EXPECT_EQ(b.on_colour, panel_colours.button) << what;
        }
        callback = callback_address(b.callback);
        break;
    }
    case Kind::radio: {
        ASSERT_EQ(o->kind, PANEL_RADIO) << what;
        const RadioButton& r = *o->widget.radio;
        expect_panel_box(r.box, e, what);
        EXPECT_EQ((const void*)r.value, e.bound) << what;
        EXPECT_EQ(r.style, e.code) << what << " (style)";
        callback = callback_address(r.callback);
        break;
    }
    }
    if (e.callback == SOME_CALLBACK)
        EXPECT_NE(callback, nullptr) << what;
    else
        EXPECT_EQ(callback, e.callback) << what;
}

inline void expect_object_run(const ExpectedObject* table, size_t rows)
{
    std::vector<PanelObject*> made = object_run(table, rows);
    ASSERT_EQ(made.size(), rows) << "objects from \"" << table[0].text << "\" on";
    for (size_t i = 0; i < rows; ++i)
        expect_panel_object(made[i], table[i]);
}
