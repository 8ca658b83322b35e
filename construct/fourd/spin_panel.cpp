// What the 4D page's sliders and buttons do: new angles, a respin with the
// new colours or eye, the visible latitude band and the rotation movie.
#include "construct/fourd/spin_panel.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "construct/fourd/fourd.h"
#include "construct/fourd/spin_values.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// Turns changes on the 4D page into the state the spun surface is built from: slider degrees
// become radians, and a latitude band becomes visible flags on the quads. Values are stored first,
// and the shared rebuild and redraw follows only while updates are on. The movie toggle works
// differently, by handing a command line to the idle hook.
void (*four_d_idle_command_hook)(const char* line) = nullptr;

static void rebuild_and_redraw()
{
    // Any other kind has nothing to rebuild and is only redrawn.
    if (four_d_kind == 2)
        spin_knot();
    else if (four_d_kind == 1)
        suspend_knot();
    if (four_d_redisplay_hook)
        four_d_redisplay_hook();
}

static bool updating()
{
    return spin_update != 1;
}

void apply_spin_angles()
{
    for (int k = 0; k < 3; ++k)
        spin_angles[k] = spin_angle_degrees[k] * std::numbers::pi / 180.0;
    if (updating())
        rebuild_and_redraw();
}

void respin_and_redraw()
{
    if (updating())
        rebuild_and_redraw();
}

// Quad index of a latitude: -90 the arc's start, 90 its end.
static int latitude_index(double latitude, int n)
{
    // With n = 360, latitude 0 gives 180, and latitude 100 would give 380 and is clamped to 360.
    double index = std::trunc((latitude + 90) / 180 * n);
    return index < 0 ? 0 : index > n ? n : (int)index;
}

void set_spin_latitude_band(double centre, double range)
{
    int n = nspin_segments;
    int from = latitude_index(centre - range, n);
    int to = latitude_index(centre + range, n);
    // The end index is excluded, so centre 0 with range 90 gives 0 to n and shows every quad.
    for (int k = 0; k < n; ++k)
        spin_segments[k].visible = k >= from && k < to ? 1 : 0;
}

void spin_latitude_changed()
{
    set_spin_latitude_band(spin_latitude_centre, spin_latitude_range);
    params.dirty = 1;
    if (updating())
        rebuild_and_redraw();
}

void toggle_spin_run()
{
    if (!four_d_idle_command_hook)
        return;
    if (!spin_run) {
        four_d_idle_command_hook(nullptr);
        return;
    }
    const double* d = spin_increments;
    if (d[0] == 0 && d[1] == 0 && d[2] == 0)
        print_message_text("\n\n *** Adjust the three `inc' sliders to non-zero values.\n\n");
    execute_command_text("spin tincr 0 0 0");
    char line[160];
    snprintf(line, sizeof line, "spin tincr %f %f %f", d[0], d[1], d[2]);
    // The line is a local buffer, so the hook has to copy the text if it runs it after this call.
    four_d_idle_command_hook(line);
}

void reset_spin(int increments)
{
    if (increments) {
        for (double& d : spin_increments)
            d = 0;
        return;
    }
    for (int k = 0; k < 3; ++k)
        spin_angle_degrees[k] = 0;
    apply_spin_angles();
}
