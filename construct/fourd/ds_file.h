// The .4ds file of spun quads: "QV4D", a big-endian count, then per quad the
// four corners p0..p3 as x, y, z, w singles (64 bytes).
#pragma once
#include <cstdio>
#include <vector>

#include "construct/fourd/fourd.h"

// False when the stream reports an error.
bool write_4ds(FILE* file, const SpinSegment4d* segments, int count);
// The count read (its 16 corner values per quad in `corners`), or -1 after
// the message: bad magic, a count below 0, above 4,000,000 or more than
// file_size holds, a short file, or a corner that is not finite.
int read_4ds(FILE* file, const char* name, long long file_size, std::vector<float>* corners);
// p0.x and p0.y within half of 12345 and a finite p0.z: a marker quad,
// whose code is the low byte of round(p0.z).
bool is_marker(const Point4d& p0);
unsigned char marker_code(const Point4d& p0);
// A quad from its 16 corner values as read: the loaded colour 0xffaa8844,
// visible 1 or the marker's code.
void segment_from_corners(const float* corners, SpinSegment4d* segment);
