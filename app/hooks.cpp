// The one place that points every lower floor's hooks at the floors above.
#include "app/hooks.h"

#include "analysis/crossings.h"
#include "analysis/knot_changed.h"
#include "app/command_table.h"
#include "app/dispatcher.h"
#include "construct/placing.h"
#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/colour.h"
#include "knot/knot_file.h"
#include "knot/load_save.h"
#include "lattice/walk_strings.h"
#include "render/component_colours.h"
#include "render/trackball.h"
#include "render/tubes.h"
#include "runtime/demo.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/script_flow.h"
#include "runtime/timed.h"
#include "ui/console.h"
#include "ui/exhibit.h"
#include "ui/windows.h"

static int bead_count()
{
    return nbeads;
}

static int component_count()
{
    return ncomps;
}

static bool colour_word(const char* word, int* packed)
{
    PackedColour colour;
    if (!parse_colour(word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &colour))
        return false;
    *packed = (int)colour;
    return true;
}

static void knot_extent(double high[3], double low[3])
{
    Vector top, bottom;
    knot_bounding_box(top, bottom);
    high[0] = top.x, high[1] = top.y, high[2] = top.z;
    low[0] = bottom.x, low[1] = bottom.y, low[2] = bottom.z;
}

// The crossing code's own projection is along z.
static int projection_crossings()
{
    return count_projection_crossings(Vector{0, 0, 1});
}

void install_hooks()
{
    // runtime: the dispatcher, the link's counts, colour words, the console
    execute_words_hook = execute_command_words;
    bead_count_hook = bead_count;
    component_count_hook = component_count;
    colour_word_hook = colour_word;
    message_output_hook = console_append;
    messages_on_stdout_hook = [] { return !console_enabled; };

    // runtime: the exhibit's part in timed commands and demos
    tfunc_exhibit_clear_activity = exhibit_clear_activity;
    tfunc_exhibit_step = exhibit_step_hook;
    close_control_windows_hook = close_control_windows;

    // runtime: what `if' and `until' measure
    knot_diameter_hook = knot_diameter;
    knot_max_radius_hook = knot_max_radius;
    knot_extent_hook = knot_extent;
    projection_crossings_hook = projection_crossings;
    stop_reading_hook = request_stop_reading;
    until_trial_hook = service_mild_interrupt;  // a signal's action comes between trials

    // knot: the change notification, placing, lattice sections, colours, tubes
    knot_changed_hook = knot_changed;
    centre_link_default_hook = centre_link_default;
    fit_link_to_size_hook = fit_link_to_size;
    snap_to_lattice_hook = snap_to_lattice;
    handle_CUBE_section_hook = handle_CUBE_section;
    write_CUBE_section_hook = write_CUBE_section;
    colour_components_hook = colour_components;
    twfix_hook = cmd_twfix;
    find_command_hook = find_command;

    // render: the pointer shape
    cursor_hook = cmd_cursor;
}
