// Sphere piercings and octant statistics: the stats command.
#include "analysis/piercings.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/commands.h"
#include "analysis/recording.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/kernels.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/strings.h"

namespace {

double pierce_radius = 1.0;
// Kept equal to the square of pierce_radius, so that ends can be compared by squared distance
// without a root. stats_pierce sets both before it walks the edges.
double pierce_radius_squared = 1.0;
int pierce_count = 0;
FILE* pierce_file = nullptr;
int octant_counts[8];

// The squared-radius difference at which a crossing point is taken as found.
constexpr double BISECTION_TOLERANCE = 0.0001;
// Halving stops here even where rounding keeps a piece undecided (a segment
// grazing the sphere), so the search always ends.
constexpr int MAX_BISECTION_DEPTH = 64;

}  // namespace

// rp and rq are squared distances from the origin. For radius 2 the limit is 4, so 3 and 5
// straddle it and 5 and 6 do not.
static bool straddles(double rp, double rq)
{
    double r2 = pierce_radius_squared;
    return (rp < r2 && r2 < rq) || (rp > r2 && r2 > rq);
}

// Two outside ends can still have a chord between them. With radius 1, the segment from (-2, 0.5,
// 0) to (2, 0.5, 0) has both ends at 4.25 but comes within 0.5 of the origin, so it crosses twice.
static bool enters_and_leaves(const Vector& p, const Vector& q, double rp, double rq)
{
    double r2 = pierce_radius_squared;
    return rp > r2 && rq > r2 && point_segment_distance(Vector{0, 0, 0}, p, q) < pierce_radius;
}

// Writes the points where p-q passes through the sphere.
static void bisect(const Vector& p, const Vector& q, double rp, double rq, int depth)
{
    Vector m;
    midpoint_vector(m, p, q);
    // A small difference alone proves nothing, since the two ends of a symmetric chord are equally
    // far out. The straddle test keeps such a piece from being written as one point at its middle.
    if (std::abs(rq - rp) < BISECTION_TOLERANCE && straddles(rp, rq)) {
        fprintf(pierce_file, "%f %f %f\n", m.x, m.y, m.z);
        return;
    }
    if (depth >= MAX_BISECTION_DEPTH)
        return;
    double rm = length_squared_vector(m);
    if (rm == pierce_radius_squared) {
        // A midpoint on the sphere is a crossing point itself; a half from it
        // to an outside end can still dip in and hold the other one.
        fprintf(pierce_file, "%f %f %f\n", m.x, m.y, m.z);
        if (rp > rm && point_segment_distance(Vector{0, 0, 0}, p, m) < pierce_radius)
            bisect(p, m, rp, rm, depth + 1);
        if (rq > rm && point_segment_distance(Vector{0, 0, 0}, m, q) < pierce_radius)
            bisect(m, q, rm, rq, depth + 1);
        return;
    }
    // Each half is judged afresh. A midpoint inside the sphere makes both halves of a chord
    // straddle; a midpoint outside leaves both crossings in one half, which only enters_and_leaves
    // detects.
    if (straddles(rp, rm) || enters_and_leaves(p, m, rp, rm))
        bisect(p, m, rp, rm, depth + 1);
    if (straddles(rm, rq) || enters_and_leaves(m, q, rm, rq))
        bisect(m, q, rm, rq, depth + 1);
}

// The count comes from the positions of the ends alone, so it is the same whether or not bisect
// writes the points.
static void count_edge_piercings(int b, int)
{
    const Vector& p = beads[b];
    const Vector& q = beads[next_bead[b]];
    double rp = length_squared_vector(p), rq = length_squared_vector(q);
    int crossings = 0;
    if (straddles(rp, rq))
        crossings = 1;
    else if (enters_and_leaves(p, q, rp, rq))
        crossings = 2;
    pierce_count += crossings;
    if (crossings && pierce_file)
        bisect(p, q, rp, rq, 0);
}

void stats_pierce(const char* name, int count, double radius)
{
    if (count < 2)
        radius = 1.0;
    pierce_file = nullptr;
    // The file is opened before the radius and count are touched, so a failed open ends the
    // command with the last values still in place.
    if (count == 3 && !open_in_path(name, "w", &pierce_file))
        return;
    pierce_radius = radius;
    pierce_radius_squared = radius * radius;
    pierce_count = 0;
    for_each_edge(count_edge_piercings);
    print_message("knot pierces a sphere of radius %f %d time", pierce_radius, pierce_count);
    print_message_text(pierce_count == 1 ? "\n" : "s\n");
    if (data_file_open)
        record_int_value('P', pierce_count);
    if (pierce_file) {
        close_file(pierce_file);
        pierce_file = nullptr;
        print_message("intersection locations written to `%s'\n", name);
    }
}

// For example (-1, 2, -3) gives 4 + 0 + 1 = 5.
int octant_of(const Vector& p)
{
    return 4 * (p.x < 0) + 2 * (p.y < 0) + (p.z < 0);
}

void stats_octant(int count, double radius)
{
    if (nbeads < 2)
        return;
    if (count < 2)
        radius = 0;
    for (int& n : octant_counts)
        n = 0;
    int outside = 0;
    for (int b = 0; b < nbeads; ++b)
        if (length_vector(beads[b]) >= radius) {
            ++octant_counts[octant_of(beads[b])];
            ++outside;
        }
    // Also keeps the percentages below from dividing by zero.
    if (outside == 0) {
        print_message("no points outside radius %f\n", radius);
        return;
    }
    print_message_text("\n");
    for (const char* line : {"txt push", "txt font 4", "txt cent", "txt group 777",
                             "txt delete group 777"})
        execute_command_text(line);
    for (int o = 0; o < 8; ++o) {
        // Each number is drawn in its own statement, which fixes the order of the draws; as
        // arguments of one call their order would be unspecified.
        double j1 = rand_real(-0.03, 0.03);
        double j2 = rand_real(-0.03, 0.03);
        double j3 = rand_real(-0.03, 0.03);
        char line[160];
        // The bits of o are read back as octant_of packs them: octant 5 is placed at negative x,
        // positive y and negative z.
        snprintf(line, sizeof line, "txt %f %f %f %d", (o & 4 ? -0.32 : 0.32) + j1,
                 (o & 2 ? -0.32 : 0.32) + j2, (o & 1 ? -0.32 : 0.32) + j3, octant_counts[o]);
        execute_command_text(line);
        // The share is of the beads that passed the radius test, not of all beads: 3 out of 12
        // print as 25.00%.
        print_message("%d: %d (%.2f%%)", o, octant_counts[o], 100.0 * octant_counts[o] / outside);
        print_message_text(o == 3 || o == 7 ? "\n" : "  ");
    }
    execute_command_text("txt pop");
    print_message("outside radius %f\n", radius);
}

// stats pierce [R [FILE]] | octant [R]
void cmd_stats(CommandWords& w)
{
    // The octant texts run command lines, which overwrite the words.
    const int count = w.count;
    const double radius = w.doubles[1];
    std::string first = w.words[1], file_name = w.words[3];
    if (is_abbrev(first.c_str(), "pierce"))
        stats_pierce(file_name.c_str(), count, radius);
    else if (is_abbrev(first.c_str(), "octant"))
        stats_octant(count, radius);
    else
        print_error("!unknown option `%s'", first.c_str());
}
