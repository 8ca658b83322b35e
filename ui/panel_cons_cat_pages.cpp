// The Constructions page (torus knots, Lissajous knots and chains from
// sliders) and the Catalogue page (random knots of the stick-knot catalogues).
#include "ui/panel_pages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/window_table.h"
#include "ui/braids_panel.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"

// Fills two control-panel pages and turns their widgets into command lines. On the first, sliders
// write straight into the variables below or into params, their callbacks rebuild the shape when
// its auto-create box is ticked, and each create function formats a line for run_construction. On
// the second, one button callback decodes a number into a series of commands that it runs
// directly. Both builders make their widgets once and tag them with the page's bit.
constexpr uint32_t CONS_MASK = 1u << CP_CONS;
constexpr uint32_t CAT_MASK = 1u << CP_CAT;
constexpr double TWO_PI = 6.283185307179586;
constexpr int SLIDER_ROW = SLIDER_LINEAR | SLIDER_HORIZONTAL;
constexpr int SLIDER_SMALL = SLIDER_ROW | SLIDER_WHEEL | SLIDER_NARROW_LABEL;
constexpr double CONS_BRAIDS_BASE = 74;

// ---- the page's values ----

static int torus_p = 2, torus_q = 5, torus_beads = 80;
// The callbacks test only bit 0 of these flags.
static int torus_auto_create = 0, torus_auto_set = 1;
// Kept because torus_type_changed alters the bead count from code and must then refresh this
// slider. Null until the page is built.
static PanelObject* torus_beads_slider = nullptr;

static int lissajous_beads = 80;
static int lissajous_nx = 3, lissajous_ny = 5, lissajous_nz = 7, lissajous_nk = 0;
static double lissajous_phase_x = 0.1, lissajous_phase_y = 0.7, lissajous_phase_z = 0;
static int lissajous_auto_create = 0, lissajous_auto_set = 0;

static int chain_rings = 12, chain_ring_beads = 9, chain_twist = 0, chain_auto_create = 0;
static double chain_tilt = 0;

static int catalogue_set_ortho = 1, catalogue_set_cyl_rad = 1, catalogue_untran = 1;
static int catalogue_fitto = 1;

// ---- building ----

// A section's head: its label, "knots" under it (none for chains), the
// "create" button and the auto-create box.
static void make_section_head(const char* name, bool knots, double y, ButtonCallback create,
                              int* auto_create)
{
    make_label(name, CONS_MASK, 4, y, 40, 10);
    double row = y - 3;
    if (knots) {
        make_label("knots", CONS_MASK, 4, y - 5, 40, 10);
        row = y - 5 + 2;
    }
    // The box edits the caller's flag by address and needs no callback: the section's change
    // callback reads the flag at the next slider move.
    make_radio_button(1, auto_create, " auto create", CONS_MASK, 48.18, row, 8, 8);
    make_button(nullptr, create, 0, "create", nullptr, panel_colours.button, 30, row, 16.18, 10,
                panel_colours.button, CONS_MASK);
}

// Fixes the page mask and a height of 10. One of value and int_value is null; the other is the
// variable that the slider edits.
static PanelObject* cons_slider(int flags, double* value, int* int_value, const char* label,
                                SliderCallback callback, double x, double y, double width,
                                double min, double max)
{
    return make_slider(flags, value, int_value, label, callback, CONS_MASK, x, y, 10, width, min,
                       max);
}

void build_constructions_page()
{
    // A second run would add the widgets again, so later calls return at once.
    static bool built = false;
    if (built)
        return;
    built = true;

    make_section_head("Torus", true, 268, torus_create, &torus_auto_create);
    make_radio_button(1, &torus_auto_set, " auto set", CONS_MASK, 4, 253, 8, 8);
    cons_slider(SLIDER_SMALL, nullptr, &torus_p, " N", torus_type_changed, 4, 241, 74, 1, 40);
    cons_slider(SLIDER_SMALL, nullptr, &torus_q, " M", torus_type_changed, 82, 241, 74, 1, 40);
    // The linear bit is cleared before the log bit is set, so the slider keeps its wheel and
    // narrow-label bits but has one scale. The range 30 to 222 is also the clamp in
    // torus_type_changed; change both together.
    torus_beads_slider = cons_slider((SLIDER_SMALL & ~SLIDER_LINEAR) | SLIDER_LOG, nullptr,
                                     &torus_beads, " ntor", torus_beads_changed, 82, 253, 74, 30,
                                     222);
    // These four write to params and call torus_beads_changed, not torus_type_changed, so moving
    // them can rebuild the torus without working out a new bead count.
    cons_slider(SLIDER_SMALL, &params.R_torus, nullptr, " rtor", torus_beads_changed, 4, 229, 74, 0,
                12);
    cons_slider(SLIDER_SMALL, &params.d_torus, nullptr, " dtor", torus_beads_changed, 82, 229, 74,
                0, 6);
    cons_slider(SLIDER_SMALL, &params.phi_torus, nullptr, " phi", torus_beads_changed, 4, 217, 74,
                0, 22);
    cons_slider(SLIDER_SMALL, &params.rot_torus, nullptr, " rot", torus_beads_changed, 82, 217, 74,
                0, 22);

    make_section_head("Lissajous", true, 204, lissajous_create, &lissajous_auto_create);
    PanelObject* auto_set =
        make_radio_button(1, &lissajous_auto_set, " auto set", CONS_MASK, 4, 189, 8, 8);
    if (auto_set)
        auto_set->enabled = 0;  // nothing reads it yet
    cons_slider(SLIDER_LOG | SLIDER_HORIZONTAL, nullptr, &lissajous_beads, " Num bead",
                lissajous_changed, 35, 189, 121, 30, 600);
    cons_slider(SLIDER_SMALL, nullptr, &lissajous_nx, " nx", lissajous_changed, 4, 177, 74, -15, 15);
    cons_slider(SLIDER_SMALL, nullptr, &lissajous_ny, " ny", lissajous_changed, 82, 177, 74, -15,
                15);
    cons_slider(SLIDER_SMALL, nullptr, &lissajous_nz, " nz", lissajous_changed, 4, 165, 74, -15, 15);
    cons_slider(SLIDER_SMALL, nullptr, &lissajous_nk, " nk", lissajous_changed, 82, 165, 74, -15,
                15);
    cons_slider(SLIDER_ROW, &lissajous_phase_x, nullptr, " phix", lissajous_changed, 4, 153, 152, 0,
                TWO_PI);
    cons_slider(SLIDER_ROW, &lissajous_phase_y, nullptr, " phiy", lissajous_changed, 4, 141, 152, 0,
                TWO_PI);
    cons_slider(SLIDER_ROW, &lissajous_phase_z, nullptr, " phiz", lissajous_changed, 4, 129, 152, 0,
                TWO_PI);

    make_section_head("Chains", false, 116, chain_create, &chain_auto_create);
    cons_slider(SLIDER_ROW, nullptr, &chain_rings, " N", chain_changed, 4, 101, 152, 6, 102);
    cons_slider(SLIDER_ROW, nullptr, &chain_ring_beads, " K", chain_changed, 4, 89, 74, 6, 22);
    cons_slider(SLIDER_ROW, nullptr, &chain_twist, " twist", chain_changed, 82, 89, 74, -10, 10);

    braids_panel(CONS_MASK, CONS_BRAIDS_BASE);
}

// ---- creation ----

// The shortest text that reads back as the same double.
static std::string number_text(double value)
{
    // The longest shortest-form double has 24 characters, as in -2.2250738585072014e-308, so 32
    // suffice and the error code needs no test. to_chars writes no terminating null, hence the
    // string is cut at the end pointer.
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Runs a construction with `silent' set, so its messages stay out of the
// way of slider drags; under "-echo" the line itself is still shown.
static void run_construction(const std::string& line)
{
    // Printed before silent is set, which could otherwise hold it back.
    if (echo_commands)
        print_message("%s\n", line.c_str());
    // The old values are put back rather than zeroed, so a user who already runs silent stays
    // silent. Echo goes off too, or the line could show twice.
    int saved_silent = params.silent, saved_echo = echo_commands;
    params.silent = 1;
    echo_commands = 0;
    execute_command_text(line.c_str());
    params.silent = saved_silent;
    echo_commands = saved_echo;
    post_window_redisplay(VIEW_WINDOW);
}

// The starting values give "torus 2 5 80". The int is the button's code and is not used; the
// change callback passes 0.
void torus_create(int)
{
    run_construction("torus " + std::to_string(torus_p) + " " + std::to_string(torus_q) + " " +
                     std::to_string(torus_beads));
}

// Serves the bead slider and the four shape sliders, and torus_type_changed ends here too. The
// clamp comes first, so the command never asks for fewer than 5 beads.
void torus_beads_changed()
{
    torus_beads = std::clamp(torus_beads, 5, 2000000000);
    if (torus_auto_create & 1)
        torus_create(0);
}

void torus_type_changed()
{
    // With auto set off the user's bead count stands, but auto create still rebuilds with the new
    // N and M.
    if (torus_auto_set & 1) {
        long long p = std::llabs(torus_p), q = std::llabs(torus_q);
        // For 2 and 5 this is 1 * (2 + 5 + 15 + 10) = 32 beads. For 4 and 6 the gcd doubles it: 2
        // * (10 + 18 + 10) = 76. For 40 and 40 it is 8400, which the clamp cuts to 222 before the
        // cast to int.
        long long n = std::gcd(p, q) * (p + q + 3 * std::max(p, q) + 10);
        torus_beads = (int)std::clamp(n, 30LL, 222LL);
        if (torus_beads_slider)
            update_slider(*torus_beads_slider->widget.slider);
    }
    // Comes last so that the torus is created with the new bead count.
    torus_beads_changed();
}

void lissajous_create(int)
{
    std::string n = " " + std::to_string(lissajous_nx) + " " + std::to_string(lissajous_ny) + " " +
                    std::to_string(lissajous_nz);
    std::string phases = " " + number_text(lissajous_phase_x) + " " + number_text(lissajous_phase_y);
    std::string beads = " " + std::to_string(lissajous_beads);
    // A zero nk selects the shorter command, which has no place for nk or the z phase, so phiz
    // then has no effect: the starting values give "lissajous 3 5 7 0.1 0.7 80". With nk at 2 the
    // line is "2lissajous 3 5 7 2 0.1 0.7 0 80".
    if (lissajous_nk != 0)
        run_construction("2lissajous" + n + " " + std::to_string(lissajous_nk) + phases + " " +
                         number_text(lissajous_phase_z) + beads);
    else
        run_construction("lissajous" + n + phases + beads);
}

void lissajous_changed()
{
    if (lissajous_auto_create & 1)
        lissajous_create(0);
}

void chain_create(int)
{
    // The starting values give "chain 12 9 0 0".
    run_construction("chain " + std::to_string(chain_rings) + " " +
                     std::to_string(chain_ring_beads) + " " + std::to_string(chain_twist) + " " +
                     number_text(chain_tilt));
}

void chain_changed()
{
    if (chain_auto_create & 1)
        chain_create(0);
}

// ---- the Catalogue page ----

constexpr const char* CATALOGUE_PROBE = "d3/0.k";
// Step from one button column to the next: the buttons are 20.571 wide, which leaves a gap of 2.
constexpr double CATALOGUE_COLUMN = 22.571;

void build_catalogue_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;  // not tried again when the catalogues are missing
    FILE* probe = nullptr;
    // One file stands for the whole set. If it does not open, the page stays empty; if it does, it
    // is closed unread.
    if (!open_in_path_quietly(CATALOGUE_PROBE, "r", &probe))
        return;
    close_file(probe);

    const uint32_t m = CAT_MASK;
    make_label("Knot catalogues (many stick)", m, 4, 275, 40, 10);
    make_label("Decorative knots", m, 4, 204, 40, 10);
    const PackedColour colour = panel_colours.button;
    make_button(nullptr, catalogue_button, 2, "d3-d8", nullptr, colour, 2, 192, 20.571, 10, colour, m);
    make_button(nullptr, catalogue_button, 102, "c3-c8", nullptr, colour, 2, 180, 20.571, 10, colour,
                m);
    make_button(nullptr, catalogue_button, 202, "all", nullptr, colour, 2, 168, 20.571, 10, colour, m);
    for (int i = 3; i <= 8; ++i) {
        // The first column holds the whole-range buttons, so 3 starts at 24.571 and 8 at 137.426,
        // ending near 158.
        double x = 2 + CATALOGUE_COLUMN * (i - 2);
        char text[16];
        snprintf(text, sizeof text, "d%d", i);
        make_button(nullptr, catalogue_button, i, text, nullptr, colour, x, 192, 20.571, 10, colour, m);
        snprintf(text, sizeof text, "c%d", i);
        // The offsets 100 and 200 must agree with the decoding in catalogue_button.
        make_button(nullptr, catalogue_button, 100 + i, text, nullptr, colour, x, 180, 20.571, 10,
                    colour, m);
        snprintf(text, sizeof text, "c%d/d%d", i, i);
        make_button(nullptr, catalogue_button, 200 + i, text, nullptr, colour, x, 168, 20.571, 10,
                    colour, m);
    }
    make_radio_button(1, &catalogue_set_ortho, " set ortho", m, 4, 156, 6.5, 6.5);
    make_radio_button(1, &catalogue_set_cyl_rad, " set cyl-rad", m, 44, 156, 6.5, 6.5);
    make_radio_button(1, &catalogue_untran, " untran", m, 84, 156, 6.5, 6.5);
    make_radio_button(1, &catalogue_fitto, " fitto 16", m, 124, 156, 6.5, 6.5);
}

// Codes: 2..8 the d catalogue (2: crossings 3 to 8), 100 more the c
// catalogue, 200 more either at random.
void catalogue_button(int code)
{
    // Unlike the constructions, these lines run with silent and echo as they stand. Settings go
    // before the knot line, fitting and centring after it, when there is a knot to work on.
    execute_command_text("delete all");
    if (catalogue_set_ortho & 1)
        execute_command_text("ortho");
    if (catalogue_set_cyl_rad & 1)
        execute_command_text("cyl=.4");
    if (catalogue_untran & 1) {
        execute_command_text("scale=.23");
        execute_command_text("untran");
    }
    // The last two digits are the crossing number, with 2 standing for the whole range: 205 gives
    // 5 to 5, 102 gives 3 to 8.
    int c = code % 100, low = c == 2 ? 3 : c, high = c == 2 ? 8 : c;
    // The chance of a 'c': 1 from code 100, one half from 200, otherwise 0. This counts on
    // rand_uniform giving at least 0 and less than 1. A number is drawn even where the letter is
    // certain.
    double threshold = code >= 100 && code < 200 ? 1 : code >= 200 && code < 300 ? 0.5 : 0;
    char line[64];
    // Code 2 gives "knot cd \ri[3/8] d": the range goes into the line as text, and no crossing
    // number is picked here.
    snprintf(line, sizeof line, "knot cd \\ri[%d/%d] %c", low, high,
             rand_uniform() < threshold ? 'c' : 'd');
    execute_command_text(line);
    if (catalogue_fitto & 1) {
        execute_command_text("fitto 16");
        execute_command_text("centre mass");
    }
}
