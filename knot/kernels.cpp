// Geometric kernels shared by the measurements and the editing tools.
#include "knot/kernels.h"

#include <algorithm>
#include <cmath>

bool segments_overlap_2d(const Vector& p1, const Vector& p2, const Vector& q1, const Vector& q2)
{
    if (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x))
        return false;
    if (std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y))
        return false;
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    double ex = q2.x - q1.x, ey = q2.y - q1.y;
    double sx = (q1.x + q2.x) - (p1.x + p2.x), sy = (q1.y + q2.y) - (p1.y + p2.y);
    double ed = std::fabs(cross(ex, ey, dx, dy));
    return std::fabs(cross(ex, ey, sx, sy)) <= ed && std::fabs(cross(dx, dy, sx, sy)) <= ed;
}
