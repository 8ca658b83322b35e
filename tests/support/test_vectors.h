// Vector arithmetic for the tests' own geometry, kept apart from the
// program's so that an expectation does not reuse the code it checks.
#pragma once
#include <cmath>

#include "knot/vector.h"

inline Vector plus(const Vector& a, const Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vector minus(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vector times(double s, const Vector& a)
{
    return {s * a.x, s * a.y, s * a.z};
}

inline double dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline Vector cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline Vector unit(const Vector& a)
{
    return times(1 / std::sqrt(dot(a, a)), a);
}
