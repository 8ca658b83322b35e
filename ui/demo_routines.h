// Random changes of the picture for unattended shows: the moire display and
// the demos vary colours, emission, blending and orientation with these.
// They draw from the program's generator, so a seed repeats them.
#pragma once

// The knot material's emission is on from the last flash.
extern bool emission_flashed;

// A lit flash goes out; then one in 20 calls lights the knot red.
void demo_flash_emission();
// Random mirrorings of the link (x and y half the time, z one time in 100),
// one time in 102 random turns (about x and y only when rotate is set, always
// about z), then the view a quarter turn about z, or one time in four the
// identity.
void demo_random_orientation(int rotate);
// Random hue start, saturation, hue increment and value of the knot colours.
void demo_random_hues();
// Additive blending without clearing the colour buffer with probability p,
// else ordinary alpha blending with it.
void demo_random_blend(double p);
// The answer of a demo step this build leaves out.
void not_implemented_stub();
