// The link as a cube of bytes: the centre-line rasteriser, the projection of
// the cube along z, and the slice-file exports `voxel` and `ovoxel`.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int VOXEL_CUBE_MIN = 5;     // below it no voxel centre lies in 2 .. N - 3
constexpr int VOXEL_CUBE_MAX = 1024;

// Byte (x, y, z) of a cube of side n is element x + n (y + n z).
inline size_t voxel_index(int64_t n, int64_t x, int64_t y, int64_t z)
{
    return (size_t)(x + n * (y + n * z));
}

// Marks every edge of the link in the cube of side n: samples points per edge
// at scale times the bead positions about the cube's centre, each filling the
// block of half-width half_width around its voxel with value.
void rasterize_knot_voxels(unsigned char* cube, int n, int samples, int half_width,
                           unsigned char value, double scale);
// Slice 0 becomes the sum along z of each column (bytes read as signed),
// times factor / n, rounded and clamped to 0 .. 255.
void project_voxels(unsigned char* cube, int n, double factor);

// The potential cube of `ovoxel`: n^3 samples over the centred link, slice
// files "1" .. "n" unless check_only; the scale that fits the largest
// potential into a byte, or 0. The link moves to its centre.
double write_potential_slices(int n, double scale, bool check_only);
