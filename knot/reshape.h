// Whole-component reshaping shared with the loaders and the morph.
#pragma once

// Rotates closed component c so that the bead at offset i moves to
// offset (i + d) mod n; open components are left alone.
void shift_component(int d, int c);
// The bead with the smallest ("mi..") or largest coordinate on the axis
// named by the word's fourth letter, in component c (argument_count 2) or
// the whole link; -1 after a bad word.
int extreme_bead(const char* word, int c, int argument_count);
// Appends a copy of component c, moved by (dofx, dofy, dofz).
void duplicate_component(int c);
// Resamples a one-component link to n beads, closed.
void resample_knot(int n);

// Redraws the view after each frame of a morph; start-up sets it.
extern void (*deform_redraw_hook)();
