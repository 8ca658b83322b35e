// The braids section's objects as rows of a page table, for the pages that
// hold it, and what the tests that press and drag them share.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/ui/panel_page_rows.h"
#include "ui/braids_panel.h"

// The section with its label at height y, in creation order.
inline std::vector<PageRow> braids_panel_rows(double y)
{
    constexpr double W = 23.56, H = 6.494975372680712;
    std::vector<PageRow> rows = {{'L', "Braids", 4, y, 60, 10}};
    auto button = [&](const char* text, double x, double row, double w, int code,
                      ButtonCallback f, int enabled = 1) {
        rows.push_back({.kind = 'B', .text = text, .x = x, .y = row, .w = w, .h = H,
                        .code = code, .button = f, .enabled = enabled});
    };
    button("reset", 23.7, y, W, 0, braid_panel_reset, 0);
    button("cheapo", 50.96, y, W, 0, braid_panel_quality);
    button("luxo", 78.22, y, W, 1, braid_panel_quality);
    button("close", 105.48, y, W, 0, braid_panel_close);
    button("delete", 132.74, y, W, -1, braid_panel_letter);
    static const char* const letters[2][11] = {
        {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
        {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"},
    };
    const double lower = y - 9.793970447216854, upper_case = lower - (3 + H);
    for (int j = 0; j < 11; ++j)
        button(letters[0][j], 3.7 + 14.209090909090907 * j, lower, 10.509090909090908,
               letters[0][j][0], braid_panel_letter);
    for (int j = 0; j < 11; ++j)
        button(letters[1][j], 3.7 + 14.209090909090907 * j, upper_case, 10.509090909090908,
               letters[1][j][0], braid_panel_letter);
    const double sliders = upper_case - 22.989950745361426;
    const int flags = SLIDER_LINEAR | SLIDER_HORIZONTAL;
    rows.push_back({.kind = 'S', .text = " ngens", .x = 5, .y = sliders, .w = 150, .h = 10,
                    .bound = &ngens, .slider = braid_panel_sliders, .flags = flags, .min = 1,
                    .max = 22});
    rows.push_back({.kind = 'S', .text = " nstrings", .x = 5, .y = sliders - 12, .w = 150,
                    .h = 10, .bound = &nstrings, .slider = braid_panel_sliders, .flags = flags,
                    .min = 2, .max = 12});
    return rows;
}

// The section's object of this label (a button's or a slider's) on the mask's pages.
inline PanelObject* section_object(uint32_t mask, const char* text)
{
    for (PanelObject* o : page_objects(mask)) {
        const char* label =
            o->kind == PANEL_SLIDER ? o->widget.slider->label : o->widget.button->on_label;
        if (std::strcmp(label, text) == 0)
            return o;
    }
    ADD_FAILURE() << "no object " << text;
    return nullptr;
}

// Standard output while f runs.
template <typename F>
std::string printed_while(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A drag of the slider's thumb to where the value lies: from the thumb's
// middle (x, y) to (to, y), in panel units.
struct ThumbDrag {
    double x, y, to;
};
inline ThumbDrag thumb_drag(const Slider& s, int value)
{
    double x = s.thumb_x + s.thumb_width / 2, y = s.thumb_y + s.thumb_height / 2;
    double t = (value - s.min) / (s.max - s.min);
    return {x, y, x + (t - s.position) * (s.thumb_end_x - s.thumb_start_x)};
}
