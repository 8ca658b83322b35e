// Dowker-Thistlethwaite and extended Gauss codes of the current projection,
// the code files, and the average bridge number.
#pragma once
#include <cstddef>

// 1 DT codes, 0 extended Gauss codes; reset sets 1.
extern unsigned char dt_mode;
// Crossing labels show the twist / writhe split; reset clears it.
extern unsigned char lk_tw_wr_mode;
// Bridge count of the last pass.
extern int dt_bridges;
// The entangling game's password, which "dowker -pinfo" writes under its
// counts line; start-up points it at the game's setting.
extern const char* (*entangling_password_hook)();

// The whole code text (cut at the capacity) and a one-line caption, computed
// without a message; either may be null. The view's live code text calls it
// before each frame.
void dowker_code_to_string(char* text, size_t text_capacity, char* caption,
                           size_t caption_capacity);
// The code into text, printing as usual.
void dowker_code_into(char* text, size_t text_capacity);
// A pass that records nothing.
void dowker_code_no_record();
// The mean bridge count over views random projections; views above
// quiet_limit run silently.
double average_bridge_number(int views, int quiet_limit);
