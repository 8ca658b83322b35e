// Gradient noise and the tiling 3-D noise texture the shaders sample.
#pragma once
#include <cstdint>

#include "knot/vector.h"

constexpr int NOISE_TEXTURE_SIZE = 64;  // texels along each axis
constexpr int NOISE_MAX_TABLE = 256;    // largest frequency the tables hold

// A private generator with the C library's random() sequence, so the noise
// is the same on every run without touching the program's generator.
struct NoiseRandom {
    int32_t table[31];
    int front, rear;
};
void noise_random_seed(NoiseRandom& r, uint32_t seed);
int32_t noise_random_next(NoiseRandom& r);  // 0 .. 2^31 - 1

// The noise repeats every F units along each axis; F is a power of two
// from 2 to NOISE_MAX_TABLE. The tables are rebuilt on the next noise3.
void set_noise_frequency(int frequency);
void noise_init();
double noise3(const Vector& point);  // 0 at lattice points, within [-1, 1]

// The texture's RGBA bytes, z fastest, then y, then x: one octave per
// channel, frequencies 4, 8, 16 and 32. The caller frees it with free().
unsigned char* make_3d_noise_texture();
// A new GL 3-D texture, bound and filled; 0 when the pixels could not be made.
unsigned int make_noise_texture();
