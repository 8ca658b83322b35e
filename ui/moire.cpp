// Random settings for moire-like pictures of broken tubes, optionally written
// out as a script that sets them again.
#include <cstdio>

#include "knot/catalogue.h"
#include "knot/colour.h"
#include "knot/drawing_styles.h"
#include "knot/load_save.h"
#include "render/display.h"
#include "render/gl_state.h"
#include "render/surface.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "ui/commands.h"
#include "ui/demo_routines.h"

// The script goes to standard output whatever the messages' destination, so
// that it can be cut out of a run and replayed.
static void script(bool write, const char* text)
{
    if (write)
        fputs(text, stdout);
}

static void choose_draw_function(bool write, const char* name)
{
    // Sets the style and writes the matching script line together, so that a replay makes the same
    // choices in the same order.
    set_draw_function(name);
    if (write)
        printf("draw %s\n", name);
}

static void maybe_random_mapping()
{
    // Half of the calls leave the mapping as it was, which is hsv_to_rgb on the first call from
    // moire_settings.
    if (rand_uniform() < 0.5) {
        hue_colour_mapping = sinusoidal_hue_colour;
        randomise_sinusoidal_settings();
    }
}

// The words' defaults by how many were given: knot, x, script, single
// buffering, rotation.
static void moire_settings(int a, double x, int b, int c, int d, int count)
{
    if (count < 1)
        a = 1;
    if (count < 2)
        x = 1;
    if (count < 3)
        b = 0;
    if (count < 4)
        c = 0;
    if (count < 5)
        d = 1;
    // Tested after the defaults are filled in, because a bare moire also loads a knot, and before
    // any setting is touched, so a refusal changes nothing.
    if (a && secure_mode) {  // a knot file is read
        print_error("!not allowed when running securely: %s", "moire");
        return;
    }
    bool write = b != 0;
    // Drawing is switched off for the replay and back on by the closing lines, so the settings are
    // not drawn one by one.
    script(write, "\n\n\nreset all\nsilent = t\nDraw = f\n");

    params.auto_colour = 0;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    if (c)
        set_double_buffering(0);
    // As its script line sets it (a colour word, opaque), so that the
    // script gives the same colour.
    const int black = 0;
    PackedColour packed = 0;
    parse_colour("0", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 &packed);
    params.background = (int)packed;
    // Source and destination factors of one make the blending additive: overlapping pieces
    // brighten each other over the black background.
    cmd_blendfunction("one", "one", 2);
    if (write)
        printf("background = %d\nblendfunction one one\n", black);
    if (rand_uniform() < 0.5)
        params.value = rand_real(0.25, 0.75);
    cmd_backface(0);
    script(write, "backface f\n");
    // Without the depth test, hidden pieces add their light too. In the remaining 3% of runs the
    // z-buffer setting stays as it was and the script has no line for it.
    if (rand_uniform() < 0.97) {
        cmd_zbuffer(0);
        script(write, "zbuffer f\n");
    }
    // The two ranges leave out everything between -0.5 and 1.02.
    params.broff = rand_uniform() < 0.5 ? rand_real(1.02, 2) : rand_real(-2, -0.5);
    params.cyl_rad = 1.02;

    hue_colour_mapping = hsv_to_rgb;
    demo_random_hues();
    demo_flash_emission();
    if (rand_uniform() < 0.4) {
        choose_draw_function(write, "sbroken");
        maybe_random_mapping();
    } else {
        choose_draw_function(write, "broken");
    }
    // This overrides the choice above, and the script then holds two draw lines of which the last
    // counts. Overall, newbroken comes up in 7% of runs, sbroken in about 37% (0.4 x 0.93) and
    // broken in about 56%.
    if (rand_uniform() < 0.07) {
        choose_draw_function(write, "newbroken");
        maybe_random_mapping();
    }

    if (a) {
        char name[CATALOG_NAME_SIZE];
        // If no name is found, the current knot stays and the script gets no load line.
        if (catalog_index_to_name(catalog_random_entry(0), nullptr, nullptr, nullptr, name,
                                  sizeof name)) {
            load_link(name, "", 1);
            if (write)
                printf("load %s\n", name);
        }
    }
    demo_random_orientation(d);

    params.twist = rand_real(-444, 444);
    // X scales both resolutions, and the limits below catch small, zero or negative factors. X = 1
    // gives 20 to 40 segments and 80 to 160 curve steps; X = 0.05 gives at most 2 and 8, with a
    // segment count of 1 raised to 2.
    int nseg = (int)(rand_real(20, 40) * x), ncur = (int)(rand_real(80, 160) * x);
    params.nsegments = nseg < 2 ? 2 : nseg;
    params.ncurve = ncur < 1 ? 1 : ncur;
    params.vcn = rand_integer_inclusive(6, 15);
    params.vcA = rand_real(-2, 2);
    if (write) {
        printf("twist = %f\nnseg = %d\nncur = %d\nvcn = %d\nvcA = %f\n", params.twist,
               params.nsegments, params.ncurve, params.vcn, params.vcA);
        // Written this late so that the values are those left by the helpers and the load above;
        // hstart, hincr and scale are not assigned in this function itself.
        printf("broff = %f\nhstart = %f\nhincr = %f\n", params.broff, params.hstart,
               params.hincr);
        printf("value = %f\nsaturation = %f\nscale = %f\ncyl = %f\nDraw = t\n\n", params.value,
               params.saturation, params.scale, params.cyl_rad);
        script(write, "silent = f\n");
        fflush(stdout);
    }

    // One of the two flags that run_idle_command tests before it asks for a redisplay.
    params.dirty = 1;
    print_message("nseg = %d, ncur = %d, vcyl-n = %d, vcyl-A = %.3f, ", params.nsegments,
                  params.ncurve, params.vcn, params.vcA);
    print_message("twist = %.1f, broff = %.3f\nscale = %.2f, ", params.twist, params.broff,
                  params.scale);
    print_message("hstart = %.1f, hincr = %.1f, value = %.2f, saturation = %.2f\n", params.hstart,
                  params.hincr, params.value, params.saturation);
}

// moire [KNOT [X [SCRIPT [SINGLE [ROTATE]]]]]
void cmd_moire(CommandWords& w)
{
    moire_settings(w.ints[0], w.doubles[1], w.ints[2], w.ints[3], w.ints[4], w.count);
}
