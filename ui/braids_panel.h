// The braids section of the control panel: a braid word typed with one
// button per generator, rebuilt as strands after every press.
#pragma once
#include <cstdint>

constexpr int BRAID_PANEL_LETTERS = 22;  // the longest word the section holds

// Steps shown (slider " ngens", 1 to 22) and strands (" nstrings", 2 to 12).
extern int ngens, nstrings;

// Makes the section's objects on the pages of the mask, its label at height y.
void braids_panel(uint32_t panel_mask, double y);
// The braid of the panel's word padded with '0' to `ngens' steps on
// `nstrings' strands, coloured and centred.
void braid_panel_rebuild();

// The word as the last rebuild laid it: `ngens' letters, '0' an empty step.
const char* braid_panel_word();
// Letters typed, up to 22.
int braid_panel_length();

// Button and slider callbacks. A letter's code is the letter, "delete" -1.
void braid_panel_letter(int code);
void braid_panel_sliders();
void braid_panel_quality(int code);  // 0 cheapo, 1 luxo
void braid_panel_close(int code);
void braid_panel_reset(int code);
