// The tangle calculator's view: the whole stack, one tangle per cell, while
// its control-panel page is shown; the page's keypad and sliders.
#include "tangle/calc_page.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdio>
#include <functional>

#include "render/component_colours.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/materials.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "tangle/calculator.h"
#include "tangle/conway.h"
#include "tangle/tangles.h"
#include "ui/fonts.h"
#include "ui/modes.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"

// Draws the tangle stack as a grid in the view window and builds the control-panel page that works
// on it. Keys pass their letter through tangle_calc_button to tangle_calc_apply, while sliders are
// bound straight to the parameters and to tangle_page_integer. Entering and leaving the page
// switch the interaction mode and calc_display_active together. The page is built once, and the
// display function walks the stack afresh for every frame.
int tangle_page_integer = 1;

// ---- the view ----

TangleCell tangle_grid_cell(int i, int n, int window_width, int window_height)
{
    // The smallest square grid that holds n cells, filled from the bottom right leftwards and then
    // up. For n = 5 in 900 x 600, k is 3 and cells are 300 x 200: cell 0 is at (600, 0), cell 4 at
    // (300, 200). The floor of 1 avoids dividing by zero on an empty stack.
    int k = (int)std::lround(std::ceil(std::sqrt((double)n)));
    if (k < 1)
        k = 1;
    int w = window_width / k, h = window_height / k;
    return {w * (k - 1 - i % k), h * (i / k), w, h};
}

void tangle_draw(Tangle* tangle, const char* label)
{
    // The scale is worked out again only when the bounding box is stale, so code that moves beads
    // must clear bbox_valid.
    if (!tangle->bbox_valid)
        tangle_display_scale(tangle);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    double s = 3.0 * tangle->display_scale;
    glScaled(s, s, s);
    use_material(7);
    // A bond listed by both of its beads is drawn once, from the bead with the lower address.
    // std::less orders unrelated pointers reliably, which a bare < does not promise.
    std::less<const TangleBead*> before;
    for (TangleBead* b = tangle->head; b; b = b->next)
        for (TangleBead* n : {b->neighbour1, b->neighbour2})
            if (n && before(b, n))
                draw_cylinder(b->position, n->position, params.cyl_rad);
    use_material(1);
    for (TangleBead* b = tangle->head; b; b = b->next)
        draw_sphere(b->position, params.bead_radius);
    // Popped before the label is drawn, so the label's place and size do not depend on the
    // tangle's scale.
    glPopMatrix();
    glDisable(GL_LIGHTING);
    draw_markup_text(label, 1, Vector{3, -3, 1.02});
    glEnable(GL_LIGHTING);
}

void tangle_calc_display_function()
{
    if (!graphics_up())
        return;
    make_view_window_current();
    view_redisplay_pending = 0;
    // glClear ignores the viewport, so one clear before the loop covers every cell; clearing
    // inside it would wipe the cells already drawn.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int width = windows[VIEW_WINDOW].width, height = windows[VIEW_WINDOW].height;
    Tangle* t = tangle_stack_top;
    // ntangles sets the grid size and the number of steps, so it must match the list's length. A
    // list that ends early breaks out before t->next is read.
    for (int i = 0; i < ntangles; ++i, t = t->next) {
        if (!t) {
            fprintf(stderr, "\n\n\n **** This can't happen in tangle_calc_display_function()!\n");
            break;
        }
        TangleCell cell = tangle_grid_cell(i, ntangles, width, height);
        glViewport(cell.x, cell.y, cell.width, cell.height);
        char label[32];
        snprintf(label, sizeof label, "`H%d", i);
        tangle_draw(t, label);
    }
    end_view_frame();
    // The viewport is still that of the last cell; later drawing expects the whole window.
    set_full_viewport(width, height);
}

InteractionModeRecord tangle_calc_mode_record()
{
    InteractionModeRecord record;
    record.slots = SLOT_DISPLAY;
    record.callbacks.display = tangle_calc_display_function;
    // Pictures and `display` draw what the window shows; the next mode
    // switch installs the display function again.
    record.enter = [] { display_function = tangle_calc_display_function; };
    return record;
}

// ---- the page's callbacks ----

void tangle_calc_panel_enter()
{
    // Stops a second entry from running cmd_parsave and the button action again while the mode is
    // already active.
    if (interaction_mode == MODE_TANGLE_CALCULATOR || !graphics_up())
        return;
    set_idle_function(MODE_TANGLE_CALCULATOR);
    cmd_parsave(0);
    panel_button_action(101);  // cylinders with beads
    calc_display_active = 1;
}

void tangle_calc_panel_leave()
{
    set_idle_function(MODE_NORMAL);
    calc_display_active = 0;
}

// Selects the mode before applying the letter, so a key also works after the mode was changed
// while the page stayed up.
void tangle_calc_button(int letter)
{
    set_idle_function(MODE_TANGLE_CALCULATOR);
    calc_display_active = 1;
    tangle_calc_apply(letter);
}

// ---- the page ----

namespace {

constexpr uint32_t TC_MASK = 1u << CP_TC;
constexpr uint32_t WELKARN_MASK = 1u << CP_WELKARN;
// The step is the key width plus a gap of 4: the third key of a row starting at x 4 stands at 4 +
// 2 * 17.333 = 38.666.
constexpr double KEY_WIDTH = 13.333, KEY_HEIGHT = 8.240, KEY_STEP = 17.333;

struct KeyRow {
    const char* label;  // made at x 4, 50 x 15; null for none
    double label_y;
    // One key per character; the character is both the key's face and the argument of its
    // callback.
    const char* keys;
    double key_y;
};

// Top to bottom, as the page shows them.
const KeyRow key_rows[] = {
    {"Primitive tangles", 265.111, "123456789", 260.111},
    {nullptr, 0, "0i?", 247.871},
    {"Algebraic tangles", 235.631, "$|", 230.631},
    {"Unary operators", 218.390, "r+-xyzZ@", 213.390},
    {"Binary operators", 201.150, "#*&", 196.150},
    {"N-ary operators (N >= 2)", 183.909, "o", 178.909},
    {"Stack operators", 166.669, "!~<>e", 161.669},
    {"Embed in polyhedron and copy to arena", 149.428, "NDcS", 144.428},
};

void make_key(int letter, double x, double y)
{
    char text[8];
    snprintf(text, sizeof text, " %c ", letter);
    PackedColour colour = panel_colours.button;
    make_button(nullptr, tangle_calc_button, letter, text, nullptr, colour, x, y, KEY_WIDTH,
                KEY_HEIGHT, colour, TC_MASK);
}

void make_keys(const char* letters, double x, double y)
{
    for (const char* c = letters; *c; ++c, x += KEY_STEP)
        make_key((unsigned char)*c, x, y);
}

// Each row sets just one of value and int_value and leaves the other null; the slider works on
// that variable directly.
struct SliderRow {
    const char* label;
    double* value;
    int* int_value;
    int scale;
    double min, max;
    double x, y, width, height;
};

struct TabRow {
    const char* label;
    int code;
    double x;
};
const TabRow welkarn_tabs[] = {
    {"--> Welkarn-X", 3, 4},
    {"--> Welkarn-R", 2, 56},
    {"--> Welkarn-Dyna", 1, 108},
};

}  // namespace

// The integer comes from tangle_page_integer, which the N slider keeps within -2 to 2. The
// redisplay is posted last, once the new tangle exists.
void tangle_create_integer(int)
{
    tangle_calc_load_parameters();
    tangle_make_integer(tangle_page_integer);
    post_window_redisplay(VIEW_WINDOW);
}

// Code 0 leads back to the calculator page; other codes become a subpanel bit, so 3 gives 1 << 3 =
// 8.
void welkarn_panel_tab_action(int code)
{
    if (code == 0)
        select_panel_subpanel(TC_MASK, 1);
    else
        select_panel_subpanel(WELKARN_MASK, 1 << code);
}

void build_tangle_calculator_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    tangle_calc_load_parameters();
    make_label("Tangle Calculator", TC_MASK, 4, 275, 60, 15);
    for (const KeyRow& row : key_rows) {
        if (row.label)
            make_label(row.label, TC_MASK, 4, row.label_y, 50, 15);
        make_keys(row.keys, 4, row.key_y);
    }
    make_label("Misc", TC_MASK, 73.333, 183.909, 50, 15);
    // Placed by hand in the fifth key column, 4 + 4 * 17.333, on the same line as the N-ary key.
    make_key('`', 73.333, 178.909);
    // Must come before the loop, which makes its keys from this table.
    init_polyhedra_table();
    double x = 4;
    for (const BasicPolyhedron& p : basic_polyhedra) {
        // These two letters already have keys in the last row of key_rows. Since x moves on only
        // after a key is made, skipping them leaves no gap.
        if (p.letter == 'S' || p.letter == 'c')
            continue;
        make_key((unsigned char)p.letter, x, 132.188);
        x += KEY_STEP;
    }

    constexpr int LINEAR = SLIDER_HORIZONTAL | SLIDER_LINEAR | SLIDER_WHEEL;
    constexpr int LOG = SLIDER_HORIZONTAL | SLIDER_LOG | SLIDER_WHEEL;
    const SliderRow sliders[] = {
        {" N", nullptr, &tangle_page_integer, LINEAR | SLIDER_NARROW_LABEL, -2, 2, 56, 247.871,
         65.333, 8.240},
        {" tgvas", &params.tgvas, nullptr, LINEAR, 1, 5, 4, 18, 74, 10},
        {" tgfuzz ", &params.tgfuzz, nullptr, LINEAR, -0.01, 0.2, 82, 18, 74, 10},
        {" tgspace", &params.tgspace, nullptr, LOG, 0.2, 3, 4, 30, 74, 10},
        {" tg1off", &params.tg1offset, nullptr, LINEAR, -0.5, 6, 82, 30, 74, 10},
    };
    for (const SliderRow& s : sliders)
        make_subpanel_slider(s.scale, s.value, s.int_value, s.label, nullptr, TC_MASK, s.x, s.y,
                             s.height, s.width, s.min, s.max, 1);
    PackedColour colour = panel_colours.button;
    make_subpanel_button(nullptr, tangle_create_integer, 0, "<-- create", nullptr, colour, 125.333,
                         247.871, 30.667, KEY_HEIGHT, colour, TC_MASK, 1);
    make_subpanel_radio_button(0, &tangle_sense, " math| bio", nullptr, TC_MASK, 1, 4, 42, 6.857,
                               13.714);
    make_subpanel_label("Tangle sense", TC_MASK, 1, 24, 42, 50, 15);

    for (const TabRow& tab : welkarn_tabs)
        make_button(nullptr, welkarn_panel_tab_action, tab.code, tab.label, nullptr, colour, tab.x,
                    4, 48, 10, colour, WELKARN_MASK);
}
