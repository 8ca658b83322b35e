// Key frames, tweens between them and parameter sweeps: every frame is set
// and drawn inside the `animate` command.
#include "render/animation.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "knot/kernels.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/render_local.h"
#include "render/trackball.h"
#include "runtime/command_words.h"
#include "runtime/demo.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Two kinds of animation run to completion inside one command. A tween blends two stored views:
// each pass sets the view from the fraction of time gone, draws it, runs the optional command text
// and services interrupts. A sweep instead sets one named parameter per frame, its fraction taken
// from the step number or the clock. Both draw through `draw_animation_frame` and end early
// through `stop_parameter_animation`, which sweeps notice in `animation_running` and tweens in
// `animation_stops`.
double animation_tmax = 60;
int animation_running = 0;
unsigned char tween_real_time = 1;
double tween_time_increment = 0;

static std::unique_ptr<KeyFrame[]> key_frames;  // allocated by the first store
static std::string animation_command;            // empty: none
// Counts the mild interrupts' stops, so a loop sees one that came during a
// nested animation too.
static int animation_stops = 0;

const KeyFrame* key_frame(int n)
{
    // Once a store has allocated the array, a slot not yet stored comes back non-null with `set`
    // at 0, so callers must look at that field too.
    if (!key_frames || n < 0 || n >= KEY_FRAME_COUNT)
        return nullptr;
    return &key_frames[n];
}

void stop_parameter_animation()
{
    // The flag ends a sweep at its next loop test; the counter serves tweens. The flag alone could
    // not tell a tween of a stop, because a sweep nested in its per-frame command also clears it
    // on normal completion.
    animation_running = 0;
    ++animation_stops;
}

static void draw_animation_frame()
{
    params.dirty = 1;
    if (!graphics_up() || !windows[VIEW_WINDOW].open || !display_function)
        return;
    // The display function is called directly, because a posted redisplay would wait for GLUT's
    // event loop, to which the command has not yet returned.
    make_view_window_current();
    display_function();
}

static bool key_frame_number_in_range(int n)
{
    if (n >= 0 && n < KEY_FRAME_COUNT)
        return true;
    print_error("!value outside permitted range");
    return false;
}

// ---- key frames and tweens ----

static Vector view_row(int r)
{
    return Vector{view_matrix[r], view_matrix[r + 4], view_matrix[r + 8]};
}

void store_key_frame(int n)
{
    if (!key_frame_number_in_range(n))
        return;
    // The range is checked first, so a refused number allocates nothing. The zeroing matters:
    // `set` reads 0 in a slot until it is stored.
    if (!key_frames) {
        key_frames = std::make_unique<KeyFrame[]>(KEY_FRAME_COUNT);  // zeroed
        print_message("space for up to %d key frames allocated\n", KEY_FRAME_COUNT);
    }
    KeyFrame& k = key_frames[n];
    k.x_axis = view_row(0);
    k.y_axis = view_row(1);
    k.translation = Vector{params.trx, params.try_, params.trz};
    k.scale = params.scale;
    k.cylinder_radius = params.cyl_rad;
    k.set = 1;
}

// Equal ends give exactly that end, whatever f.
static double tween_value(double a, double b, double f)
{
    // Without the shortcut, rounding could make an unchanged value flicker between frames. For a =
    // 2, b = 6 and f = 0.25 the blend is 1.5 + 1.5 = 3.
    return a == b ? a : (1 - f) * a + f * b;
}

// The view at fraction f; returns the angle of the whole relative rotation
// (0 where the blend of nearly equal frames served).
static double set_tween_view(const KeyFrame& a, const KeyFrame& b, double f)
{
    double angle = 0;
    if (equal_vector(a.x_axis, b.x_axis) && equal_vector(a.y_axis, b.y_axis)) {
        set_view_matrix_rows(a.x_axis, a.y_axis);  // re-orthonormalising would move it
    } else {
        Matrix4 ma, mb, m;
        from_axes_matrix4(ma, a.x_axis, a.y_axis);
        from_axes_matrix4(mb, b.x_axis, b.y_axis);
        // The rotation is interpolated as a matrix and not through `tween_value`, since axes
        // blended number by number would lose their unit length and right angle.
        angle = interpolate_matrix4(m, ma, mb, f);
        set_view_matrix_rows(Vector{m[0], m[1], m[2]}, Vector{m[4], m[5], m[6]});
    }
    params.trx = tween_value(a.translation.x, b.translation.x, f);
    params.try_ = tween_value(a.translation.y, b.translation.y, f);
    params.trz = tween_value(a.translation.z, b.translation.z, f);
    params.scale = tween_value(a.scale, b.scale, f);
    params.cyl_rad = tween_value(a.cylinder_radius, b.cylinder_radius, f);
    return angle;
}

static bool key_frame_usable(int n)
{
    if (!key_frame_number_in_range(n))
        return false;
    // There is no null check here: the caller must first make sure that the array is allocated, as
    // `tween_key_frames` does.
    if (key_frames[n].set)
        return true;
    print_error("!key frame #%d not set", n);
    return false;
}

void tween_key_frames(int first, int second, double duration)
{
    if (!key_frames) {
        print_error("!no key frames set");
        return;
    }
    if (!key_frame_usable(first) || !key_frame_usable(second))
        return;
    // The first pass has t equal to t0, so a zero duration would make its fraction 0/0. A negative
    // duration puts the end before t0, and no frame is drawn.
    if (duration == 0)
        duration = 0.000001;
    // Copies: the per-frame command may store over the slots.
    const KeyFrame a = key_frames[first], b = key_frames[second];
    // Read once, because the per-frame command can issue `tincr`. A switch halfway would mix clock
    // readings with a time that counts from 0.
    const bool real_time = tween_real_time;
    const double increment = tween_time_increment;
    const double t0 = real_time ? get_time() : 0, end = t0 + duration;
    const int stops = animation_stops;

    double angle = 0;
    int frames = 0;
    // With a duration of 1 and an increment of 0.25 the times are 0, 0.25, 0.5, 0.75 and 1: five
    // frames, both ends included. By the clock, the number of frames depends on how long each one
    // takes.
    for (double t = t0; t <= end && animation_stops == stops;) {
        angle = set_tween_view(a, b, (t - t0) / duration);
        draw_animation_frame();
        ++frames;
        t = real_time ? get_time() : t + increment;
        if (!animation_command.empty())
            execute_command_text(animation_command.c_str());
        service_mild_interrupt();
    }
    if (params.verbose >= 2 && frames > 0)
        print_message("angle of rotation is %f degrees\n", angle * 180 / std::numbers::pi);
}

// "A/B" with both numbers read in single precision, as the fraction form
// has always been read; the rest of the word is not looked at.
static bool read_fraction(const char* word, float& a, float& b)
{
    char* end;
    a = std::strtof(word, &end);
    // `end` stays at the start of the word when no number was read, which tells a missing number
    // from a zero. `1/30` passes; `0.04` fails at the slash, and the caller uses the plain number.
    if (end == word || *end != '/')
        return false;
    const char* second = end + 1;
    b = std::strtof(second, &end);
    return end != second;
}

bool set_tween_time_increment(const char* word, double number)
{
    float a, b;
    double increment = number;
    if (read_fraction(word, a, b)) {
        // The negated form refuses a NaN too, and it keeps b = 0 out of the division.
        if (!(a > 0 && b > 0)) {
            print_error("!bad value for tincr");
            return false;
        }
        increment = (double)(a / b);
    }
    if (!(increment > 0)) {  // a tween would never reach its end
        print_error("!bad value for tincr");
        return false;
    }
    tween_real_time = 0;
    tween_time_increment = increment;
    if (params.verbose)
        print_message("tincr set to %.3f seconds\n", tween_time_increment);
    return true;
}

void set_animation_command(const char* text)
{
    // Null leaves the stored text alone, while an empty string clears it.
    if (text)
        animation_command = text;
    if (animation_command.empty())
        print_message_text("no animation command set\n");
    else
        print_message("will execute `%s' each animation frame\n", animation_command.c_str());
}

// ---- parameter sweeps ----

namespace {

struct Sweep {
    const char* name;
    bool logarithmic;
    double start, stop;
    double sign;  // a logarithmic sweep of negative values runs on their negations
};

}  // namespace

static double sweep_value(const Sweep& s, double f)
{
    if (!s.logarithmic)
        return s.start + (s.stop - s.start) * f;
    // The sign makes both ends positive for the logarithm and is put back in the result. From -1
    // to -100 at f = 0.5: a = 1, b = 100, exp(0.5 * ln 100) = 10, giving -10.
    double a = s.sign * s.start, b = s.sign * s.stop;
    return s.sign * a * std::exp(f * std::log(b / a));
}

static void set_sweep_frame(const Sweep& s, int step, double f)
{
    double value = sweep_value(s, f);
    set_parameter(s.name, round_to_int(value), value);
    draw_animation_frame();
    if (params.verbose >= 3)
        print_message("Step #%d (%.2f):  %s = %f\n", step, f, s.name, value);
    service_mild_interrupt();
}

static void print_time_limit_exceeded()
{
    print_error("!Maximum time for animation exceeded (use `anim Tmax <<max time>>' to increase).");
}

static void sweep_in_steps(const Sweep& s, int steps)
{
    const double began = get_time();
    for (int step = 1; step <= steps && animation_running; ++step) {
        if (get_time() > began + animation_tmax) {
            print_time_limit_exceeded();
            return;
        }
        // The first step has fraction 0 and the last has 1: 5 steps give 0, 0.25, 0.5, 0.75 and 1.
        // `animate_parameter` refuses fewer than 2 steps, which would divide by zero here.
        set_sweep_frame(s, step, (double)(step - 1) / (steps - 1));
    }
}

static void sweep_over_seconds(const Sweep& s, double seconds)
{
    const double began = get_time();
    for (int step = 1; animation_running; ++step) {
        double now = get_time();
        // Leaving before the frame is set keeps the fraction from passing 1. `animation_tmax`
        // needs no test here, since a longer duration is refused before the sweep starts.
        if (now > began + seconds)
            return;
        set_sweep_frame(s, step, (now - began) / seconds);
    }
}

// Order picks abbreviations.
static constexpr const char* sweep_modes[] = {"log", "linear"};

void animate_parameter(const char* name, int steps, int fourth_kind, const char* mode,
                       int count, double start, double stop, double fourth)
{
    const bool tmax = is_abbrev(name, "Tmax");
    const int drawing = tmax ? 1 : parameter_changes_drawing(name);
    if (drawing < 0) {
        print_error("!Unknown parameter: %s", name);
        return;
    }
    if (!graphics_up())
        return;
    if (tmax) {
        if (count >= 2)
            animation_tmax = start;
        print_message("Current Tmax is %.1f seconds.\n", animation_tmax);
        return;
    }
    // A knot file's commands may only change what is drawn.
    if (comm_section && drawing == 0) {
        print_error("!not allowed when running securely: %s", name);
        return;
    }
    if (count < 4) {
        print_error("!Too few parameters.");
        return;
    }
    Sweep s{name, false, start, stop, 1};
    if (count >= 5) {
        int k = find_keyword(mode ? mode : "", sweep_modes);
        if (k < 0) {
            print_error("!Unknown option, choose from: log linear");
            return;
        }
        s.logarithmic = k == 0;
    }
    // The way the fourth word is written decides its meaning: `10` is ten steps, `10.0` is ten
    // seconds.
    const bool in_steps = fourth_kind == WORD_INTEGER;
    if (in_steps) {
        if (steps <= 1) {
            print_error("!Number of steps should be greater than 1.");
            return;
        }
    } else if (fourth_kind == WORD_REAL) {
        if (!(fourth > 0)) {
            print_error("!Number of seconds should be positive.");
            return;
        }
        if (fourth > animation_tmax) {
            print_time_limit_exceeded();
            return;
        }
    } else {
        print_error("!Bad data type for parameter.");
        return;
    }
    if (s.logarithmic) {
        // Zero has no logarithm either.
        if (!(start * stop > 0)) {
            print_error("start and stop should be same sign for log.");
            return;
        }
        s.sign = start < 0 ? -1 : 1;
    }
    if (params.verbose >= 3) {
        print_message("Animating %s ", name);
        print_message_text(s.logarithmic ? "logarithmically from " : "linearly from ");
        print_message("%.3g to %.3g in ", start, stop);
        if (in_steps)
            print_message("%d steps.\n", steps);
        else
            print_message("%.3f seconds.\n", fourth);
    }
    // Must be raised before either loop starts, as both test it ahead of their first frame.
    animation_running = 1;
    if (in_steps)
        sweep_in_steps(s, steps);
    else
        sweep_over_seconds(s, fourth);
    animation_running = 0;
}

// ---- the command ----

// Order picks abbreviations: any other word names a parameter.
static constexpr const char* animate_words[] = {"keyframe", "tween", "tincr", "command"};

static bool animate_needs(const CommandWords& w, int count)
{
    if (w.count >= count)
        return true;
    print_error("!Too few parameters.");
    return false;
}

// animate keyframe N | tween A B T | tincr DT | command ["LINE"]
//       | NAME FROM TO N [log|linear] | Tmax [S]
void cmd_animate(CommandWords& w)
{
    if (!animate_needs(w, 1))
        return;
    // The case numbers are positions in `animate_words`, so the list and the cases must change
    // together.
    switch (find_keyword(w.words[1], animate_words)) {
    case 0:
        // `ints` and `doubles` count from 0 where the arguments in `words` count from 1, so the
        // number in `words[2]` is `ints[1]`.
        if (animate_needs(w, 2))
            store_key_frame(w.ints[1]);
        return;
    case 1:
        if (animate_needs(w, 4))
            tween_key_frames(w.ints[1], w.ints[2], w.doubles[3]);
        return;
    case 2:
        if (animate_needs(w, 2))
            set_tween_time_increment(w.words[2], w.doubles[1]);
        return;
    case 3:
        // The text runs later, after every tween frame.
        if (secure_mode) {
            print_error("!not allowed when running securely: %s", "animate command");
            return;
        }
        set_animation_command(w.count >= 2 ? w.words[2] : nullptr);
        return;
    default: {
        // Copies: every drawn frame may tokenise lines again.
        std::string name = w.words[1], mode = w.count >= 5 ? w.words[5] : "";
        animate_parameter(name.c_str(), w.ints[3], w.kinds[3],
                          w.count >= 5 ? mode.c_str() : nullptr, w.count, w.doubles[1],
                          w.doubles[2], w.doubles[3]);
        return;
    }
    }
}
