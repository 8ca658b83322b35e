// Trails of fading frames: every frame is added into an accumulation buffer
// (GL's own, or one of ours in memory) and the sum is drawn back.
#pragma once
#include <cstdint>

extern int accumulating;      // the display functions run accum_end_frame
extern double accum_decay;    // each frame the sum is multiplied by this first
extern double accum_accum;    // the weight of the new frame
extern double accum_return;   // the weight of the sum drawn back
extern double accum_depth;    // window depth of the software buffer's picture

// The end-of-frame step, before the swap or flush; only while accumulating.
void accum_end_frame();
// Clear colour 0 and a cleared buffer, now.
void accum_clear();
// Factors back to 1, clear colour 0, accumulation off (`reset`).
void accum_reset();

// The software set, with the GL operation names of glAccum and glClear.
void qvAccum(int operation, float value);
void software_accum_clear(unsigned mask);
void software_accum_clear_colour(float red, float green, float blue, float alpha);
// Follows the current GLUT window's size; the sum restarts from zero when
// the pixel count changes. False, accumulation off, when memory ran out.
bool size_software_accum();

// The arithmetic of the software set over count RGBA pixels (4 floats and
// 4 bytes each), without GL: for the frame step and its benchmark.
void software_accum_add(float* sum, const uint8_t* pixels, long count, float value);
void software_accum_multiply(float* sum, long count, float value);
void software_accum_return(uint8_t* pixels, const float* sum, long count, float value);
// The frame's three operations at once, as GL_MULT by decay, GL_ACCUM by
// accum and GL_RETURN by back: pixels hold the frame read, then the result.
void software_accum_step(float* sum, uint8_t* pixels, long count, float decay, float accum,
                         float back);
