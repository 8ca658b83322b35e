#include "link_measures.h"

#include <cmath>

#include <gtest/gtest.h>

#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tests/support/test_commands.h"

std::vector<Vector> component_points(int c)
{
    std::vector<Vector> points;
    for (int b = comps[c].first; b <= comps[c].last; ++b)
        points.push_back(beads[b]);
    return points;
}

// A fixed, generic turn, so that no built edge projects to a point and no
// two crossings coincide by the symmetry of a construction.
static Vector tilted(const Vector& p)
{
    const double a = 0.3717, b = 0.5231, c = 0.1173;
    double x = p.x, y = p.y, z = p.z;
    double y1 = cos(a) * y - sin(a) * z, z1 = sin(a) * y + cos(a) * z;
    double x2 = cos(b) * x + sin(b) * z1, z2 = -sin(b) * x + cos(b) * z1;
    double x3 = cos(c) * x2 - sin(c) * y1, y3 = sin(c) * x2 + cos(c) * y1;
    return Vector{x3, y3, z2};
}

// The sign of the crossing of segments p0 p1 and q0 q1 (already turned into
// the projection), seen from +z; 0 when they do not cross. Crossings at an
// end of either segment do not count, so neighbouring edges never cross at
// their common bead (the directions used are generic for every link tested).
static int crossing_sign(const Vector& p0, const Vector& p1, const Vector& q0, const Vector& q1)
{
    double ux = p1.x - p0.x, uy = p1.y - p0.y, vx = q1.x - q0.x, vy = q1.y - q0.y;
    double den = ux * vy - uy * vx;
    if (den == 0)
        return 0;
    double wx = q0.x - p0.x, wy = q0.y - p0.y;
    double s = (wx * vy - wy * vx) / den, t = (wx * uy - wy * ux) / den;
    if (s <= 0 || s >= 1 || t <= 0 || t >= 1)
        return 0;
    double zp = p0.z + s * (p1.z - p0.z), zq = q0.z + t * (q1.z - q0.z);
    // Right-handed crossings count +1 whichever strand is over.
    int sign = den > 0 ? 1 : -1;
    return zp > zq ? sign : -sign;
}

int linking_number(const std::vector<Vector>& a, const std::vector<Vector>& b)
{
    std::vector<Vector> p, q;
    for (const Vector& v : a)
        p.push_back(tilted(v));
    for (const Vector& v : b)
        q.push_back(tilted(v));
    int sum = 0;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = 0; j < q.size(); ++j)
            sum += crossing_sign(p[i], p[(i + 1) % p.size()], q[j], q[(j + 1) % q.size()]);
    return sum / 2;
}

int projection_crossings(const Vector& direction)
{
    // Coordinates in a frame (u, v, d) with d towards the viewer.
    Vector d, u, v;
    normalize_vector(d, direction);
    cross_vector(u, std::abs(d.x) < 0.9 ? Vector{1, 0, 0} : Vector{0, 1, 0}, d);
    normalize_vector(u, u);
    cross_vector(v, d, u);
    auto seen = [&](const Vector& p) {
        return Vector{dot_vector(p, u), dot_vector(p, v), dot_vector(p, d)};
    };
    struct Edge {
        Vector a, b;
    };
    std::vector<Edge> edges;
    for (int c = 0; c < ncomps; ++c) {
        std::vector<Vector> p = component_points(c);
        size_t n = p.size(), count = comps[c].closed ? n : n - 1;
        for (size_t i = 0; i < count; ++i)
            edges.push_back({seen(p[i]), seen(p[(i + 1) % n])});
    }
    int crossings = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j)
            crossings += crossing_sign(edges[i].a, edges[i].b, edges[j].a, edges[j].b) != 0;
    return crossings;
}

int component_linking_number(int a, int b)
{
    return linking_number(component_points(a), component_points(b));
}

void run_lines(const std::vector<const char*>& lines)
{
    start_command_lines();
    vector_uniform_hook = rand_uniform;  // as start-up sets it: one generator for all
    init_knot_arena();
    params.verbose = 0;
    nbeads = ncomps = 0;
    for (const char* line : lines)
        execute_command_text(line);
}

std::vector<Vector> link_positions()
{
    return std::vector<Vector>(beads, beads + nbeads);
}

bool same_positions(const std::vector<Vector>& a)
{
    if ((int)a.size() != nbeads)
        return false;
    for (int b = 0; b < nbeads; ++b)
        if (!equal_vector(a[b], beads[b]))
            return false;
    return true;
}

int levels_stored_by(const char* line)
{
    int levels = undo_levels;
    undo_armed = 1;
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
    return undo_levels - levels;
}
