// Input devices: the Vextrin simulator maps eight channels linearly onto the
// tube radius, the twist and the colour start of every frame; `leap` lines
// from a hand tracker move the utility sphere and place beads. No device is
// attached in this build, so the cursor reads (0, 0) and channels C to H 0.
#include "ui/devices.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "analysis/forces.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "ui/commands.h"
#include "ui/keys.h"
#include "ui/panel_pages.h"

// Turns a cursor position and fixed zeros into eight raw channel values, applies a gain and offset
// to each, and writes the mapped ones into the parameters on every frame while the simulator is
// on. cmd_VXcom switches it and binds slider slots to channels; cmd_VXmap picks the channel that
// feeds a target and measures the screen for channels A and B. cmd_leap stands apart: its first
// call only sets up the calibration and the sphere, and later calls move the sphere, switch
// gravity or write bead positions.
int vextrin_enabled = 0;
// Set when `enable' gets a nonzero second argument; vextrin_reset then turns the simulator off.
// Otherwise it takes `disable'.
int vextrin_reset_disables = 0;
// Minus one until cmd_VXmap stores the screen width and height less one; a nonzero start keeps
// earlier reads from dividing by zero.
double channel_divisor_a = -1.0, channel_divisor_b = -1.0;
double channel_gain[VEXTRIN_CHANNELS] = {1, 1, 1, 1, 1, 1, 1, 1};
double channel_offset[VEXTRIN_CHANNELS] = {};
double channel_values[VEXTRIN_CHANNELS] = {};
// The channel index feeding each target, or UNMAPPED. One channel may feed several targets, which
// then share its gain and offset.
int cyl_channel = UNMAPPED, twist_channel = UNMAPPED, hstart_channel = UNMAPPED;
double cylmin = 0.1, cylmax = 2.0, hstamin = 0, hstamax = 360;

static VextrinSlot slots[VEXTRIN_SLOTS];

static bool leap_calibrated = false;
static int leap_bead = 0;
static Vector leap_scale, leap_offset;

// ---- the device stubs ----

int interrupt_requested()
{
    return 0;
}

void read_device_cursor(int& x, int& y)
{
    x = 0;
    y = 0;
}

void print_device_cursor()
{
    int x, y;
    read_device_cursor(x, y);
    print_message("%d %d\n", x, y);
}

void cmd_abcd(CommandWords&)
{
    print_device_cursor();
}

// ---- channels ----

// 0 / -1 is a negative zero; a channel at rest prints as 0.000000.
static double without_negative_zero(double v)
{
    return v == 0 ? 0.0 : v;
}

// Runs from 0 at x = 0 to 1 at the last pixel: a screen 1920 wide has divisor 1919, so x = 1919
// reads 1.
double read_channel_a()
{
    int x, y;
    read_device_cursor(x, y);
    return without_negative_zero(x / channel_divisor_a);
}

// Runs opposite to y: y = 0 reads 1 and the last row reads 0, so the resting cursor gives 1 here,
// not 0.
double read_channel_b()
{
    int x, y;
    read_device_cursor(x, y);
    return without_negative_zero(1 - y / channel_divisor_b);
}

double read_channel_c() { return 0; }
double read_channel_d() { return 0; }
double read_channel_e() { return 0; }
double read_channel_f() { return 0; }
double read_channel_g() { return 0; }
double read_channel_h() { return 0; }

static double (*const channel_readers[VEXTRIN_CHANNELS])() = {
    read_channel_a, read_channel_b, read_channel_c, read_channel_d,
    read_channel_e, read_channel_f, read_channel_g, read_channel_h,
};

// The index is not checked, so callers must pass 0 to 7.
double read_channel(int channel)
{
    return channel_readers[channel]();
}

void vextrin_update()
{
    for (int i = 0; i < VEXTRIN_CHANNELS; ++i)
        channel_values[i] =
            without_negative_zero(channel_gain[i] * read_channel(i) + channel_offset[i]);
    // Twist takes the channel value as it is, while the next two use it as a fraction of their
    // range. Nothing is clamped: with the starting limits, a value of 1 gives a cyl_rad of 1.9 * 1
    // + 0.1 = 2.0, and 1.5 gives 2.95.
    if (twist_channel != UNMAPPED)
        params.twist = channel_values[twist_channel];
    if (cyl_channel != UNMAPPED)
        params.cyl_rad = (cylmax - cylmin) * channel_values[cyl_channel] + cylmin;
    if (hstart_channel != UNMAPPED)
        params.hstart = (hstamax - hstamin) * channel_values[hstart_channel] + hstamin;
}

void vextrin_frame_hook()
{
    if (vextrin_enabled)
        vextrin_update();
}

void vextrin_reset()
{
    if (vextrin_reset_disables)
        vextrin_enabled = 0;
}

static void refresh_sliders()
{
    if (refresh_sliders_hook)
        refresh_sliders_hook();
}

// ---- the simulator's page ----

const VextrinSlot& vextrin_slot(int slot)
{
    return slots[slot];
}

// The channel must be 0 to 7 for the labels to read A to H. Each label exactly fills its four
// bytes: a space, m or b, the letter and the terminator. The page is bound last, when the slot
// already holds its new channel and labels.
void bind_vextrin_slot(int slot, int channel)
{
    VextrinSlot& s = slots[slot];
    s.channel = channel;
    snprintf(s.gain_label, sizeof s.gain_label, " m%c", 'A' + channel);
    snprintf(s.offset_label, sizeof s.offset_label, " b%c", 'A' + channel);
    bind_vextrin_page_slot(slot);
}

void assign_vextrin_channel(char letter, int slot)
{
    // The cast matters because tolower is undefined for negative char values other than EOF.
    int c = tolower((unsigned char)letter);
    if (c < 'a' || c > 'h') {
        print_error("!Bad value of `%c' for channel (use A-G or a-g).", letter);
        return;
    }
    bind_vextrin_slot(slot, c - 'a');
    fprintf(stdout, "%s %s\n", slots[slot].gain_label, slots[slot].offset_label);
    fflush(stdout);
}

// A bad letter is reported and leaves its own slot as it was; the remaining slots are still
// assigned.
void assign_vextrin_channels(const char* const letters[VEXTRIN_SLOTS])
{
    for (int slot = 0; slot < VEXTRIN_SLOTS; ++slot)
        assign_vextrin_channel(letters[slot][0], slot);
}

void report_vextrin_status()
{
    print_message("Vextrin simulator is %s%s", vextrin_enabled ? "enabled." : "disabled.",
                  vextrin_reset_disables ? "  Use command `reset' to disable.\n"
                                         : "  Use command `Vextrin disable' to disable.\n");
}

// Shows readings before gain and offset, so they can differ from channel_values.
static void print_channels()
{
    double raw[VEXTRIN_CHANNELS];
    for (int i = 0; i < VEXTRIN_CHANNELS; ++i)
        raw[i] = read_channel(i);
    print_message("A = %f, B = %f, C = %f, D = %f, ", raw[0], raw[1], raw[2], raw[3]);
    print_message("E = %f, F = %f, G = %f, H = %f\n", raw[4], raw[5], raw[6], raw[7]);
}

void cmd_VXcom(CommandWords& w)
{
    if (w.count > 0) {
        // Arguments count from 1 in words but from 0 in ints and doubles: in `enable 1' the option
        // is words[1] and the number ints[1].
        const char* option = w.words[1];
        if (is_abbrev(option, "enable")) {
            vextrin_enabled = 1;
            vextrin_reset_disables = w.count == 2 ? w.ints[1] : 0;
        } else if (is_abbrev(option, "disable")) {
            vextrin_enabled = 0;
        } else if (is_abbrev(option, "channels")) {
            // Five arguments in all: the option word and one letter for each of the four slots.
            if (w.count != 5) {
                print_error("!Needs four arguments.");
                return;
            }
            const char* const letters[VEXTRIN_SLOTS] = {w.words[2], w.words[3], w.words[4],
                                                        w.words[5]};
            // The page has to exist before the slots are bound, or their sliders would not follow
            // the new channels.
            build_vextrin_panel();
            assign_vextrin_channels(letters);
            refresh_sliders();
        } else {
            print_error(
                "!Unknown option, choose one of (enable, disable, channels), or no arguments.");
            return;
        }
    }
    print_channels();
    report_vextrin_status();
}

// ---- mappings ----

static void print_mappings()
{
    if (cyl_channel != UNMAPPED)
        print_message("cyl <-- (%f * channel%c + (%f)) * (%f - %f) + (%f)\n",
                      channel_gain[cyl_channel], 'A' + cyl_channel, channel_offset[cyl_channel],
                      cylmax, cylmin, cylmin);
    if (twist_channel != UNMAPPED)
        print_message("twist <-- %f * channel%c + (%f)\n", channel_gain[twist_channel],
                      'A' + twist_channel, channel_offset[twist_channel]);
    if (hstart_channel != UNMAPPED)
        print_message("hstart <-- (%f * channel%c + (%f)) * (%f - %f) + (%f)\n",
                      channel_gain[hstart_channel], 'A' + hstart_channel,
                      channel_offset[hstart_channel], hstamax, hstamin, hstamin);
}

void cmd_VXmap(CommandWords& w)
{
    // Measured on every call, even a plain query, so channels A and B use the screen size found
    // here from now on.
    channel_divisor_a = screen_width(0) - 1;
    channel_divisor_b = screen_height(0) - 1;
    if (w.count == 0) {
        print_mappings();
        report_vextrin_status();
        return;
    }
    char first = w.words[1][0];
    // A letter or a number names the channel: both `c' and `2' give 2. A letter past h gives 8 or
    // more and is refused below.
    int channel = isalpha((unsigned char)first) ? tolower((unsigned char)first) - 'a' : w.ints[0];
    if (channel < 0 || channel >= VEXTRIN_CHANNELS) {
        print_error("!Bad value of %c (%d) for channel number (use A-H, a-h, or 0-7).", first,
                    channel);
        return;
    }
    // Four arguments make a mapping: `c twist 2 1' sets twist to 2 * C + 1. With one to three,
    // control falls through to the unmapping at the end.
    if (w.count > 3) {
        const char* target = w.words[2];
        if (is_abbrev(target, "twist"))
            twist_channel = channel;
        else if (is_abbrev(target, "cyl"))
            cyl_channel = channel;
        else if (is_abbrev(target, "hstart"))
            hstart_channel = channel;
        else {
            print_error("!Unrecognized option: `%s' (choose one of `cyl', `twist', `hstart').",
                        target);
            return;
        }
        // Stored per channel, so this also changes the formula of any other target already fed by
        // the same channel.
        channel_gain[channel] = w.doubles[2];
        channel_offset[channel] = w.doubles[3];
        refresh_sliders();
        return;
    }
    print_message("Channel%c unmapped.\n", 'A' + channel);
    // Releases every target fed by the channel. Its gain and offset stay stored, and the parameter
    // keeps the last value written to it.
    for (int* target : {&cyl_channel, &twist_channel, &hstart_channel})
        if (*target == channel)
            *target = UNMAPPED;
}

// ---- the hand tracker ----

struct LeapRange {
    double in_min, in_max, out_min, out_max;
};
static const LeapRange leap_ranges[3] = {
    {-200, 200, -10, 10},
    {100, 500, -10, 10},
    {-100, 100, -10, 10},
};

// Finds the line through (in_min, out_min) and (in_max, out_max) for each axis. For y the scale is
// 20 / 400 = 0.05 and the offset -10 - 100 * 0.05 = -15, so a raw 3000, which is 300 mm, lands on
// 0.
static void calibrate_leap()
{
    double scale[3], offset[3];
    for (int axis = 0; axis < 3; ++axis) {
        const LeapRange& r = leap_ranges[axis];
        scale[axis] = (r.out_max - r.out_min) / (r.in_max - r.in_min);
        offset[axis] = r.out_min - r.in_min * scale[axis];
    }
    leap_scale = Vector{scale[0], scale[1], scale[2]};
    leap_offset = Vector{offset[0], offset[1], offset[2]};
}

// Tracker millimetres (arguments 2 to 4, tenths) into model coordinates.
static Vector leap_point(const CommandWords& w)
{
    return Vector{(w.doubles[1] * 0.1) * leap_scale.x + leap_offset.x,
                  (w.doubles[2] * 0.1) * leap_scale.y + leap_offset.y,
                  (w.doubles[3] * 0.1) * leap_scale.z + leap_offset.z};
}

void cmd_leap(CommandWords& w)
{
    // The first line received is spent on setup: its option is not looked at.
    if (!leap_calibrated) {
        leap_calibrated = true;
        calibrate_leap();
        execute_command_line_stub("sphere on");
        utility_sphere_radius = 0.7;
        return;
    }
    const char* option = w.words[1];
    if (is_abbrev(option, "bframe")) {
        leap_bead = 0;
    } else if (is_abbrev(option, "eframe")) {
        params.dirty = 1;
    } else if (is_abbrev(option, "right_pry")) {
        // The tracker sends it; nothing follows the hand's pry.
    } else if (is_abbrev(option, "right_pinch")) {
        // The radius runs from 0.25 at v = 0 to 0.75 at v = 1, and gravity is on only while v is
        // above 0.96.
        double v = w.doubles[1];
        utility_sphere_radius = (v + 0.5) * 0.5;
        params.gravity = v > 0.96 ? 1 : 0;
    } else if (is_abbrev(option, "right_spos")) {
        // The same point becomes both the sphere's centre and gravity_direction, so the two move
        // together.
        Vector p = leap_point(w);
        utility_sphere_centre = p;
        gravity_direction = p;
        fprintf(stdout, "pos %f %f %f\n", p.x, p.y, p.z);
        fflush(stdout);
    } else if (is_abbrev(option, "pos")) {
        Vector p = leap_point(w);
        // After `bframe', successive positions go to beads 0, 10, 20 and so on, leaving the beads
        // between untouched. Positions past the last bead are dropped.
        if (leap_bead >= 0 && leap_bead < nbeads)
            beads[leap_bead] = p;
        leap_bead += 10;
    } else {
        print_error("!unknown option `%s'", option);
    }
}
