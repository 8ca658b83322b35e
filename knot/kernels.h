// Geometric kernels shared by the relaxation, the self-avoidance tests, the
// crossing finder, the mouse tools and the key-frame animation. No state but
// the counters of segment_distance_boxed_counted; nothing allocates.
#pragma once
#include <algorithm>

#include "knot/vector.h"
#include "runtime/parameters.h"

// What segment_distance_boxed answers for segments whose boxes are apart.
constexpr double SEGMENT_DISTANCE_FAR = 1000000.0;

// The minimum distance between the segments a-b and c-d; e and f receive the
// closest points of a-b and c-d. When either segment is shorter than 1e-5
// the answer is the point-to-segment distance and e and f are not written.
// Exact for parallel and collinear pairs too.
double segment_distance(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                        Vector& e, Vector& f);
// Brute force over n by n sample points of the segments (the far ends are
// not sampled): e and f start at a and c and take every strictly closer
// sample pair.
double segment_distance_sampled(const Vector& a, const Vector& b, const Vector& c,
                                const Vector& d, Vector& e, Vector& f, int n);

// The boxes of the segments are apart by more than `close` on some axis.
// Axis by axis, x first; within an axis min and max instructions, since the
// order of a segment's ends is a coin toss the branch predictor loses.
inline bool segment_boxes_apart(const Vector& a, const Vector& b, const Vector& c,
                                const Vector& d, double close)
{
    auto apart = [close](double a1, double b1, double c2, double d2) {
        return (std::min(c2, d2) > std::max(a1, b1) + close) |
               (std::min(a1, b1) > std::max(c2, d2) + close);
    };
    return apart(a.x, b.x, c.x, d.x) || apart(a.y, b.y, c.y, d.y) || apart(a.z, b.z, c.z, d.z);
}

// SEGMENT_DISTANCE_FAR without computing when the boxes are apart by more
// than `close`, else segment_distance. Inline: most pairs of the relaxation
// end at the first axis.
inline double segment_distance_boxed(const Vector& a, const Vector& b, const Vector& c,
                                     const Vector& d, Vector& e, Vector& f)
{
    if (segment_boxes_apart(a, b, c, d, params.close))
        return SEGMENT_DISTANCE_FAR;
    return segment_distance(a, b, c, d, e, f);
}
// The same, counting which axis and side rejected and how many pairs were
// computed; every 100th call prints the seven counts.
double segment_distance_boxed_counted(const Vector& a, const Vector& b, const Vector& c,
                                      const Vector& d, Vector& e, Vector& f);
// The seven counts (x low, x high, y low, y high, z low, z high, computed).
void segment_distance_counts(int counts[7]);
void reset_segment_distance_counts();

// q = the point of a-b nearest to p; returns |p - q|.
double closest_point_on_segment(Vector& q, const Vector& p, const Vector& a, const Vector& b);
double point_segment_distance(const Vector& p, const Vector& a, const Vector& b);

// 1 when the xy projections of p1-p2 and q1-q2 cross, else 0. s and t are the
// distances along the three-dimensional segments; t is written even when the
// test then fails past it; point is p1 + s (p2 - p1) / |p2 - p1|.
int segments_cross_2d(const Vector& p1, const Vector& p2, const Vector& q1, const Vector& q2,
                      Vector* point = nullptr, double* s = nullptr, double* t = nullptr);
// Without the box test in front; segments parallel in space are refused.
int segments_cross_2d_unboxed(const Vector& p1, const Vector& p2, const Vector& q1,
                              const Vector& q2, Vector* point = nullptr, double* s = nullptr,
                              double* t = nullptr);
// True when the xy projections of the segments p1-p2 and q1-q2 meet (ends
// included; collinear overlapping segments meet).
bool segments_overlap_2d(const Vector& p1, const Vector& p2, const Vector& q1, const Vector& q2);

// The meeting point of y = a x + b and y = c x + d; callers keep a != c.
void intersect_lines_2d(double& x, double& y, double a, double b, double c, double d);

// The frame at fraction f of the rotation taking A to B, applied to A;
// returns the angle of the whole rotation (0 when the linear blend served:
// f below 1e-5 or an angle below about 0.57 degrees).
double interpolate_matrix4(Matrix4& M, const Matrix4& A, const Matrix4& B, double f);
// The first two axes blended linearly and made orthonormal again; no
// translation.
void interpolate_linear_matrix4(Matrix4& M, const Matrix4& A, const Matrix4& B, double f);
// Transposes the upper-left 3 by 3 part in place.
void transpose_rotation_matrix4(Matrix4& M);
void copy_matrix4(Matrix4& M, const Matrix4& A);

// Euclid on ints; gcd(0, 0) = 0 and the sign follows the last remainder.
int gcd(int a, int b);
