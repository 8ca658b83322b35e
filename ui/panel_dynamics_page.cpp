// The Dynamics page: a check box and sliders per force law, and the
// relaxation block (go, presets, step controls), which also sits at the
// foot of the Main page.
#include "ui/panel_dynamics_page.h"

#include "analysis/relax.h"
#include "analysis/relax_drivers.h"
#include "render/display.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"

namespace {

// Makes the widgets for the force laws and the relaxation, and watches two step limits. A table
// drives the force rows, while one block of relaxation controls is built twice, under the bits of
// two pages, with both copies editing the same variables. Widgets write straight into those
// variables, and callbacks ask for a redraw, start work or run max_dr_close_check. That check
// keeps a flag, so it reports a change of state and not each slider step.
constexpr uint32_t MAIN_MASK = 1u << CP_MAIN;
constexpr uint32_t DYNA_MASK = 1u << CP_DYNA;
constexpr int SLIDER_STYLE = SLIDER_HORIZONTAL;
constexpr int GO_STEPS = 2000000000;  // as good as for ever

// One row of the force laws: a check box (none when its label is null) and
// a slider (none when its label is null).
struct ForceRow {
    double y;
    const char* check_label;
    // The address also identifies the row: build_force_rows compares it to find the anchor row.
    int* check;
    const char* slider_label;
    double* slider;
    // The slider's range, left at zero and not read in a row without a slider.
    double min, max;
    int scale;
};

// In the order the rows are made, top down.
const ForceRow force_rows[] = {
    {263, " elec ", &params.elecforce, " charge", &params.charge, 0.13, 30, SLIDER_LOG},
    {251, nullptr, nullptr, " power", &params.power, 1, 6, SLIDER_LINEAR},
    {239, " mech ", &params.mechforce, " hooke", &params.hooke, 0.066, 30, SLIDER_LOG},
    {227, " amech", &params.amechforce, " spring", &params.spring_length, 0, 4, SLIDER_LINEAR},
    {215, nullptr, nullptr, " amfpower", &params.amfpower, 0.4, 5, SLIDER_LINEAR},
    {203, " symm ", &params.symmforce, " syfmag", &params.syfmag, 0.05, 10, SLIDER_LOG},
    {191, " velfo ", &params.velforce, " velmag", &params.velmag, 0, 0.8, SLIDER_LINEAR},
    {179, " grav ", &params.gravity, " grastr", &params.grastrength, 0.005, 1, SLIDER_LOG},
    {167, " anch ", &params.anchor, nullptr, nullptr, 0, 0, 0},
    {155, nullptr, nullptr, " ancmag", &params.ancmag, 0.01, 3, SLIDER_LOG},
    {143, " therm", &params.thermalforce, " thfstr", &params.thfstrength, 0.005, 1, SLIDER_LOG},
    {131, " tanf", &params.tanforce, " tanmag", &params.tanmag, 0.005, 9, SLIDER_LOG},
    {119, " drag", &params.drag, " dragmag", &params.dragmag, 0.2, 15, SLIDER_LOG},
};

int anchor_button_state = 0;  // set by the page's pre-draw callback
PanelObject* anchor_button = nullptr;
// Set from the warning until max-dr is found far enough below close again.
int max_dr_warned = 0;

// Fits dbeads_button, which takes no argument, to the button callback's signature.
void dbeads_pressed(int)
{
    dbeads_button();
}

// The anchoring widgets beside the anch check box.
void build_anchor_row(double y)
{
    PackedColour colour = panel_colours.button;
    make_radio_button(1, &params.ancauto, " ancauto", DYNA_MASK, 129, y, 12, 8);
    // The anchor row has no slider in the table, so its buttons can take the space from x 40 on.
    make_button(nullptr, panel_button_action, 22, "anch", nullptr, colour, 40, y, 16.180, 10,
                colour, DYNA_MASK);
    make_label("set anchors", DYNA_MASK, 65, y, 50, 10);
    anchor_button = make_button(&anchor_button_state, panel_button_action, 23, "Hide", "Show",
                                colour, 104, y, 16.180, 10, colour, DYNA_MASK);
}

void build_force_rows()
{
    make_label("Dynamics", DYNA_MASK, 4, 275, 40, 10);
    for (const ForceRow& row : force_rows) {
        // Either part can stand alone: power has no check box and anch has no slider.
        if (row.check_label)
            make_radio_button(1, row.check, row.check_label, DYNA_MASK, 4, row.y, 8, 8);
        if (row.slider_label)
            make_slider(SLIDER_STYLE | row.scale, row.slider, nullptr, row.slider_label,
                        post_redisplay_if_dirty, DYNA_MASK, 29, row.y, 10, 127, row.min, row.max);
        // Matched by address and not by position, so the anchoring widgets follow their row if the
        // table is reordered.
        if (row.check == &params.anchor)
            build_anchor_row(row.y);
    }
}

// Go, the force and collision presets and the step controls, raised by dy.
void build_relaxation_block(uint32_t mask, double dy)
{
    // With dy 0 the block spans y 22 to 83. With dy 31 it spans 53 to 114, which fits between the
    // drag row at 119 and the step sliders, whose tops are at 51. A taller block would run into
    // them.
    PackedColour colour = panel_colours.button;
    // The button's code is the step count handed to go_button.
    make_button(&relaxing, go_button, GO_STEPS, "go 0", "go", panel_rgba(0x00, 0xbb, 0x33), 4,
                64 + dy, 22.652, 14, colour, mask);
    make_button(nullptr, panel_button_action, 115, "A", nullptr, colour, 117.8, 73 + dy, 16.180,
                10, colour, mask);
    make_button(nullptr, panel_button_action, 116, "B", nullptr, colour, 117.8, 58 + dy, 16.180,
                10, colour, mask);
    make_button(nullptr, panel_button_action, 100, "Init", nullptr, colour, 140.8, 73 + dy,
                16.180, 10, colour, mask);
    make_button(nullptr, panel_button_action, 120, "zero", nullptr, colour, 140.8, 58 + dy,
                16.180, 10, colour, mask);
    make_radio_button(0, &force_type, " Undamped| Damped | ??", mask, 34, 61 + dy, 30, 20);
    make_radio_button(0, &collision_mode, " Collide| ?? | No Collide", mask, 74, 61 + dy, 30, 20);
    // make_slider has no argument for the exponent, so it goes into this global before the
    // power-scale slider is made.
    slider_power = 2;
    make_slider(SLIDER_STYLE | SLIDER_POWER, nullptr, &params.dstep, " dstep",
                post_redisplay_if_dirty, mask, 4, 46 + dy, 10, 152, 1, 102);
    make_button(nullptr, dbeads_pressed, 0, "dbeads", nullptr, colour, 4, 34 + dy, 16.180, 10,
                colour, mask);
    // This slider and the two below have no callback: a drag only stores the number.
    make_slider(SLIDER_STYLE | SLIDER_LINEAR, nullptr, &params.stusplit, " stusplit", nullptr,
                mask, 29, 34 + dy, 10, 127, 0, 60);
    make_slider(SLIDER_STYLE | SLIDER_LINEAR, nullptr, &params.dbmin, " dbmin", nullptr, mask, 4,
                22 + dy, 10, 74, 3, 8);
    make_slider(SLIDER_STYLE | SLIDER_LINEAR, nullptr, &params.dbfail, " dbfail", nullptr, mask,
                82, 22 + dy, 10, 74, 10, 102);
}

// The step limits, on the Dynamics page only.
void build_step_sliders()
{
    constexpr int wheel = SLIDER_STYLE | SLIDER_LOG | SLIDER_WHEEL;
    // Both sliders call the check, since moving either one can break or restore the relation.
    make_slider(wheel, &params.max_dr, nullptr, " max-dr", max_dr_close_check, DYNA_MASK, 4, 41,
                10, 74, 0.01, 2);
    make_slider(wheel, &params.close, nullptr, " close", max_dr_close_check, DYNA_MASK, 82, 41, 10,
                74, 0.01, 2);
    make_slider(SLIDER_STYLE | SLIDER_LOG, &params.tinc, nullptr, " tinc",
                post_redisplay_if_dirty, DYNA_MASK, 4, 29, 10, 152, 0.13, 30);
}

}  // namespace

void build_dynamics_page()
{
    static bool built = false;
    if (built)
        return;
    built = true;
    build_force_rows();
    make_label("Dynamics", MAIN_MASK, 4, 88, 40, 10);
    // The Main page gets its copy here, so it lacks these controls until this builder has run.
    build_relaxation_block(MAIN_MASK, 0);
    build_relaxation_block(DYNA_MASK, 31);
    build_step_sliders();
}

void max_dr_close_check()
{
    // The flag is left alone here, so a warning given earlier can still be answered after
    // collisions are ruled out and a slider moves.
    if (collision_mode == 1)  // collisions allowed: the knot type may change anyway
        return;
    // The factor keeps a margin of half a percent: with close at 1, a max-dr of 0.996 warns and
    // 0.99 does not.
    if (params.max_dr > 0.995 * params.close) {
        if (!max_dr_warned) {
            print_error_text("!Quorvane cannot maintain knot type during relaxation if max-dr >= close");
            max_dr_warned = 1;
        }
    } else if (max_dr_warned) {
        // Printed only after a warning, so ordinary slider moves stay quiet.
        print_message_text("\n *** relationship between max-dr and close is now satisfactory\n");
        max_dr_warned = 0;
    }
}

PanelObject* dynamics_anchor_button()
{
    return anchor_button;
}
