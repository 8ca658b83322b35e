// The objects of one control-panel page, read back as rows to compare with
// the page's table.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/window_table.h"
#include "ui/panel_objects.h"

// One object: 'L' label, 'B' button, 'S' slider, 'R' radio; text is the
// label (a radio's items joined by "|"); bound is the variable it writes.
struct PageRow {
    char kind;
    const char* text;
    double x, y, w, h;
    int code = 0;
    const void* bound = nullptr;
    ButtonCallback button = nullptr;
    SliderCallback slider = nullptr;
    RadioCallback radio = nullptr;
    int flags = 0;           // slider style bits, radio style
    double min = 0, max = 0;  // slider range
    int enabled = 1;
};

// The panel window's bounds as opening it sets them: 160 units wide, the
// height from the standard 429 x 827 window.
inline void set_standard_panel_bounds()
{
    WindowRecord& panel = windows[PANEL_WINDOW];
    panel.ortho_min_x = 0;
    panel.ortho_min_y = 0;
    panel.ortho_max_x = 160;
    panel.ortho_max_y = 160.0 * 827 / 429;
}

inline std::vector<PanelObject*> page_objects(uint32_t mask)
{
    std::vector<PanelObject*> out;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->panel_mask & mask)
            out.push_back(o);
    return out;
}

inline std::string radio_text(const RadioButton& r)
{
    std::string text;
    for (int i = 0; i < r.count; ++i)
        text += (i ? "|" : "") + std::string(r.labels[i]);
    return text;
}

// Every object of the page in creation order against the rows, all on
// exactly this mask and subpanel 1.
inline void expect_page(uint32_t mask, const std::vector<PageRow>& rows)
{
    std::vector<PanelObject*> objects = page_objects(mask);
    ASSERT_EQ(objects.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const PageRow& row = rows[i];
        const PanelObject& o = *objects[i];
        SCOPED_TRACE(testing::Message() << "row " << i << " " << row.text);
        EXPECT_EQ(o.panel_mask, mask);
        EXPECT_EQ(o.subpanel_mask, 1);
        EXPECT_EQ(o.enabled, row.enabled);
        EXPECT_EQ(o.hidden, 0);
        const PanelBox* box = nullptr;
        switch (row.kind) {
        case 'L':
        case 'B': {
            ASSERT_EQ(o.kind, PANEL_BUTTON);
            const Button& b = *o.widget.button;
            EXPECT_EQ(b.is_label, row.kind == 'L');
            EXPECT_STREQ(b.on_label, row.text);
            EXPECT_EQ(b.is_tab, 0);
            if (row.kind == 'B') {
                EXPECT_EQ(b.callback, row.button);
                EXPECT_EQ(b.code, row.code);
                EXPECT_EQ(b.on_colour, panel_colours.button);
                EXPECT_EQ(b.off_label, b.on_label);  // a push button
            }
            box = &b.box;
            break;
        }
        case 'S': {
            ASSERT_EQ(o.kind, PANEL_SLIDER);
            const Slider& s = *o.widget.slider;
            EXPECT_STREQ(s.label, row.text);
            EXPECT_EQ(s.flags, row.flags);
            EXPECT_EQ(s.callback, row.slider);
            EXPECT_DOUBLE_EQ(s.min, row.min);
            EXPECT_DOUBLE_EQ(s.max, row.max);
            EXPECT_EQ(s.is_int ? (const void*)s.int_value : (const void*)s.value, row.bound);
            box = &s.outer_box;
            break;
        }
        case 'R': {
            ASSERT_EQ(o.kind, PANEL_RADIO);
            const RadioButton& r = *o.widget.radio;
            EXPECT_EQ(radio_text(r), row.text);
            EXPECT_EQ(r.style, row.flags);
            EXPECT_EQ(r.callback, row.radio);
            EXPECT_EQ((const void*)r.value, row.bound);
            box = &r.box;
            break;
        }
        default: FAIL() << "kind " << row.kind;
        }
        EXPECT_DOUBLE_EQ(box->x, row.x);
        EXPECT_DOUBLE_EQ(box->y, row.y);
        EXPECT_DOUBLE_EQ(box->width, row.w);
        EXPECT_DOUBLE_EQ(box->height, row.h);
    }
}

// Standard output while f runs, with commands echoed as "-echo" does.
template <typename F>
std::string echoed_output(F f)
{
    int saved = echo_commands;
    echo_commands = 1;
    testing::internal::CaptureStdout();
    f();
    std::string out = testing::internal::GetCapturedStdout();
    echo_commands = saved;
    return out;
}
