// The proximity-map page of the control panel.
#include "ui/panel_map_page.h"

#include <cstdio>

#include "analysis/proximity.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"
#include "ui/proximity_map_window.h"

namespace {

// Lays out the proximity-map page from two tables of slider rows, three buttons and two radio
// groups, all under one page mask, and answers their changes. Sliders write straight into the map
// variables, after which the map window is refreshed; the radio groups and buttons send command
// lines through page_line_runner instead.
constexpr uint32_t MAP_MASK = 1u << CP_MAP;
constexpr int LINEAR = SLIDER_HORIZONTAL | SLIDER_LINEAR;
constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG;

// Each row sets exactly one of value and int_value; log rows need a minimum above 0.
struct MapSlider {
    const char* label;
    double* value;
    int* int_value;
    int flags;
    double x, y, width, min, max;
};

// In the order they are made.
const MapSlider map_sliders[] = {
    {" xoff", &map_xoff, nullptr, LINEAR | SLIDER_WHEEL, 4, 255, 74, -10.8, 10.8},
    {" yoff", &map_yoff, nullptr, LINEAR | SLIDER_WHEEL, 82, 255, 74, -10.8, 10.8},
    {" scale", &map_scale, nullptr, LOG, 4, 243, 152, 0.2, 10},
    {" angle", &map_angle, nullptr, LINEAR, 4, 231, 152, 0, 360},
};
const MapSlider heat_sliders[] = {
    {" hstart", &map_hstart, nullptr, LINEAR, 4, 192.6, 152, 0, 360},
    {" hrange", &map_hrange, nullptr, LINEAR, 4, 180.6, 152, 0, 360},
    {" cldist", &map_cldist, nullptr, LOG, 4, 168.6, 152, 0.5, 108},
    {" M", &map_step_size, nullptr, LOG, 4, 156.6, 152, 0.05, 108},
    {" steps", nullptr, &map_steps, LOG, 4, 144.6, 152, 2, 22},
    {" D", &map_band_centre, nullptr, LOG, 4, 132.6, 152, 0.5, 108},
    {" W", &map_band_width, nullptr, LOG, 4, 120.6, 152, 0.1, 54},
};

template <size_t N>
void make_map_sliders(const MapSlider (&rows)[N])
{
    // N is deduced from the table, so a row added there is made without further changes.
    for (const MapSlider& s : rows)
        make_slider(s.flags, s.value, s.int_value, s.label, map_slider_changed, MAP_MASK, s.x, s.y,
                    10, s.width, s.min, s.max);
}

void map_button(const char* text, int code, double x, double y)
{
    PackedColour colour = panel_colours.button;
    // With a null state the button uses on_label alone, so off_label can be null.
    make_button(nullptr, map_paint_button, code, text, nullptr, colour, x, y, 40, 10, colour,
                MAP_MASK);
}

void run_line(const char* line)
{
    page_line_runner(line);
}

}  // namespace

void build_map_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    make_map_sliders(map_sliders);
    map_button("untran", 2, 4, 216.6);
    make_map_sliders(heat_sliders);
    make_label("mode:", MAP_MASK, 4, 106.2, 102.2, 20);
    // Both radio groups have rows of 6.857: 27.428 for four labels here, 34.285 for five below.
    make_subpanel_radio_button(0, &map_mode, " edges| beads| lattice| angle", map_mode_selected,
                               MAP_MASK, 1, 4, 85.629, 6.857, 27.428);
    make_label("heatmap:", MAP_MASK, 58, 106.2, 102.2, 20);
    make_subpanel_radio_button(0, &heatmap_bits, " 0| 1| 2| 3| 4", map_heatmap_selected, MAP_MASK,
                               1, 58, 78.772, 6.857, 34.285);
    map_button("paint", 0, 4, 58.2);
    map_button("no paint", 1, 48, 58.2);
}

void map_slider_changed()
{
    refresh_map_window();
}

void map_mode_selected(int index, int* value)
{
    // A value above MAP_ANGLE sends no command and is replaced by index.
    if (*value <= MAP_ANGLE) {
        char line[32];
        std::snprintf(line, sizeof line, "map mode %d", *value);
        run_line(line);
    } else {
        *value = index;
    }
}

void map_heatmap_selected(int, int* value)
{
    char line[32];
    // heatmap_bits carries the choice as a single bit, so 4 sends "map heatmap 2". No bit, or
    // several, would send 31.
    std::snprintf(line, sizeof line, "map heatmap %d", bit_index((uint32_t)*value));
    run_line(line);
}

void map_paint_button(int code)
{
    switch (code) {
    // Both paint buttons begin with the same two lines; this one then goes on to "clrfun n", while
    // "no paint" stays at "clrfun zf".
    case 0:
        run_line("clrfun zf");
        run_line("disp t");
        run_line("clrfun n");
        break;
    case 1:
        run_line("clrfun zf");
        run_line("disp t");
        break;
    case 2:
        run_line("map untran");
        break;
    }
}
