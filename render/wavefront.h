// Expanding circles emitted from the beads in turn (wave fronts), and the
// blinking of several knots in turn through a repeating timed command.
#pragma once
#include "knot/vector.h"

struct Wave {
    Vector centre;
    double birth;  // seconds, on the get_time clock
    int active;
};

// Emits one wave and draws every active one; the wave-front style of the
// per-frame drawing calls it. Nothing without graphics.
void draw_wavefronts();
// The next slot becomes a wave at the emitting bead, born at time now.
// Nothing without beads or slots.
void emit_wave(double now);
// The unit circle's display list, after checking the segment count.
void make_wave_circle();
// The slots, for the view and tests; count gets their number.
const Wave* wave_slots(int* count);

// ---- blinking ----

constexpr int BLINKERS_INITIAL = 10;
constexpr int BLINKERS_MIN = 10, BLINKERS_MAX = 16008;
enum : int { BLINK_UP = 0, BLINK_DOWN = 1, BLINK_UPDOWN = 2 };

// The blinker after index among count in mode; direction is +1 or -1 and
// turns at the ends in BLINK_UPDOWN.
int blink_next_index(int index, int count, int mode, int* direction);
// Stores the text, as "load TEXT" unless it holds a blank or ";"; false
// (nothing stored) when the list is full.
bool add_blinker(const char* text);
// As "blink init" when there are blinkers (`reset`).
void blink_reset();
