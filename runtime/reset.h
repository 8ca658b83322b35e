// `reset`: the program back to its start-up state, one ordered table of
// steps. The steps of this folder are filled here; those of the floors above
// are slots that start-up fills (set_reset_step), and a slot left empty, its
// owner not being in this build, is passed over without a word.
#pragma once

// Set by `reset keepview` and never cleared: later resets then leave the
// viewport, the stereo eyes, the perspective and the look-at alone.
extern unsigned char keep_view;
// Set by GLinfo when the accumulation buffer has more than 7 green bits.
extern unsigned char accum_hardware_ok;

// When a step runs, beside the option's own stops.
enum ResetWhen : unsigned char {
    RESET_ALWAYS,
    RESET_WITH_GRAPHICS,
    RESET_WITHOUT_GRAPHICS,
    RESET_WITH_GRAPHICS_UNLESS_KEEP_VIEW,
    RESET_OPTION_KEEPVIEW,  // only for keepview, and the reset ends after it
    RESET_OPTION_SLIDERS,   // only for sliders, and the reset ends after it
    RESET_OPTION_ALL,       // for all and dclean
    RESET_OPTION_CLEAN,     // for clean and dclean
};

struct ResetStep {
    unsigned char step;  // 1 .. 18, the order the steps are taken in
    const char* name;    // what start-up fills the slot by
    ResetWhen when;
    void (*run)();       // none: the owner is not in this build
};

// The option words, compared in this order.
enum ResetOption : int {
    RESET_PLAIN = -1,
    RESET_KEEPVIEW = 0,
    RESET_SLIDERS = 1,
    RESET_ALL = 2,
    RESET_DCLEAN = 3,
    RESET_CLEAN = 4,
};
int reset_option(const char* word);  // RESET_PLAIN for none or any other word

// False when no step has that name (a slip of start-up's).
bool set_reset_step(const char* name, void (*run)());
int reset_step_count();
const ResetStep& reset_step(int index);

// The whole reset for the option word (none or empty: plain).
void reset_program(const char* option);

// The background start-up settled on, which reset brings back.
extern int startup_background;
// Reset forgets the start-up background when one of these is on.
extern int (*reset_background_black_hook)();
