// Short animations that run inside the `animate` command: views tweened
// between stored key frames, and sweeps of one named parameter in steps or
// over seconds. Every frame is drawn before the command returns.
#pragma once
#include <cstdint>

#include "knot/vector.h"

constexpr int KEY_FRAME_COUNT = 108;  // slots 0 .. 107

// One stored view.
struct KeyFrame {
    Vector x_axis;       // row 0 of view_matrix
    Vector y_axis;       // row 1 of view_matrix
    Vector translation;  // trx, try, trz
    double scale;
    double cylinder_radius;  // cyl-rad
    int32_t set;             // 1 when stored
};

extern double animation_tmax;          // longest parameter animation, seconds
extern int animation_running;          // 1 while a sweep runs; the interrupts clear it
extern unsigned char tween_real_time;  // tween time follows the clock until `tincr`
extern double tween_time_increment;    // seconds per tween frame otherwise

// Slot n, or null before the first store or outside 0 .. 107.
const KeyFrame* key_frame(int n);
// The current view into slot n; refused outside 0 .. 107.
void store_key_frame(int n);
// Draws the frames from key frame first to second over duration seconds.
void tween_key_frames(int first, int second, double duration);
// The `tincr` forms: "A/B" (both above 0) or a number above 0. Returns
// false, after the complaint, when refused; nothing changes then.
bool set_tween_time_increment(const char* word, double number);
// text null: only reports the command run after every tween frame.
void set_animation_command(const char* text);
// Sweeps parameter name from start to stop. fourth_kind is the word kind of
// the fourth argument: an integer is a step count, a real a duration.
// mode is the fifth word, or null for linear.
void animate_parameter(const char* name, int steps, int fourth_kind, const char* mode,
                       int count, double start, double stop, double fourth);
// The mild interrupts' stop.
void stop_parameter_animation();
