// Geometric measurements of the link and the commands length, angle,
// eqmeasure, rog, ted and sunny.
#include "analysis/geometry.h"

#include <cmath>
#include <limits>

#include "analysis/commands.h"
#include "analysis/knot_changed.h"
#include "analysis/recording.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/clearance.h"
#include "knot/kernels.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// Measures the shape of the link by walking each component's bead range and following next_bead
// from bead to bead. The walks take extents, edge lengths, centroids, gyration radii and bend
// angles, while the edge-pair measurements go through for_each_edge_pair and keep their running
// result in variables shared at file level. The equilateral measure combines both kinds, edge
// statistics first and then the smallest pair distance. The commands at the end print these
// results and pass some of them to the recorder while a data file is open. Two of the commands
// also change the beads.
static bool is_component(int c)
{
    // An index in range still fails when the component holds no beads, so callers may divide by
    // the bead count without meeting zero.
    return c >= 0 && c < ncomps && comps[c].last >= comps[c].first;
}

// The last bead that starts an edge of the component.
static int last_edge_bead(const Component& c)
{
    // A closed component has one more edge, from its last bead back to the first. Beads 0 to 4
    // give five edges when closed and four when open; a single open bead gives none, as the result
    // falls below first.
    return c.closed ? c.last : c.last - 1;
}

// Distances are taken from the z axis, since z is ignored. Either pointer may be null, and without
// beads both results are 0.
double knot_radial_extent(double* max, double* min)
{
    double high = 0, low = 0;
    for (int b = 0; b < nbeads; ++b) {
        double r = std::hypot(beads[b].x, beads[b].y);
        if (b == 0 || r > high)
            high = r;
        // The first bead must seed the minimum: starting from 0, no radius could ever be smaller.
        if (b == 0 || r < low)
            low = r;
    }
    if (max)
        *max = high;
    if (min)
        *min = low;
    return high;
}

double origin_distance_extremes(double& max, double& min)
{
    const Vector origin{0, 0, 0};
    double high = -1e8, low = 1e19;
    bool any = false;
    for (int c = 0; c < ncomps; ++c)
        for (int b = comps[c].first; b <= last_edge_bead(comps[c]); ++b) {
            const Vector& p = beads[b];
            const Vector& q = beads[next_bead[b]];
            // Along a straight edge the farthest point from the origin is an end, so the two beads
            // suffice here. The nearest point can lie inside the edge and needs the segment
            // distance.
            high = std::max({high, length_squared_vector(p), length_squared_vector(q)});
            double d = point_segment_distance(origin, p, q);
            low = std::min(low, d * d);
            any = true;
        }
    // Without edges the starting values would survive, and the root of the negative one is not a
    // number.
    max = any ? std::sqrt(high) : 0;
    min = any ? std::sqrt(low) : 0;
    return max;
}

// Leaves centroid untouched when the component is invalid, so callers should initialise it. Every
// bead weighs the same, whatever the lengths of its edges.
void component_centroid(Vector& centroid, int component)
{
    if (!is_component(component))
        return;
    const Component& c = comps[component];
    Vector sum{0, 0, 0};
    for (int b = c.first; b <= c.last; ++b)
        add_vector(sum, sum, beads[b]);
    mult_vector(centroid, 1.0 / (c.last - c.first + 1), sum);
}

// An invalid component returns 0 and leaves the three outputs unwritten. Otherwise each pointer
// may be null, and the total is also the return value.
double component_edge_stats(bool print, int component, double* ratio, double* mean,
                            double* total)
{
    if (!is_component(component))
        return 0;
    const Component& c = comps[component];
    double sum = 0, shortest = 1e13, longest = 0;
    int shortest_bead = c.first, longest_bead = c.first, edges = 0;
    for (int b = c.first; b <= last_edge_bead(c); ++b) {
        double length = distance_vector(beads[b], beads[next_bead[b]]);
        sum += length;
        ++edges;
        if (length < shortest) {
            shortest = length;
            shortest_bead = b;
        }
        if (length > longest) {
            longest = length;
            longest_bead = b;
        }
    }
    if (edges == 0)
        shortest = 0;
    // Edges of lengths 1 and 3 give 3. No edges count as perfectly even, and a zero-length edge
    // gives infinity instead of a division by zero.
    double spread = edges == 0           ? 1
                    : shortest > 0       ? longest / shortest
                                         : std::numeric_limits<double>::infinity();
    double average = edges > 0 ? sum / edges : 0;
    if (print) {
        double circumference = 2 * M_PI * params.cyl_rad;
        print_message("#%d: Nb %d  tot %f aspect %.2f      min %f (%d) max %f (%d) max/min = %f "
                      "aver %f\n",
                      component, c.last - c.first + 1, sum,
                      circumference > 0 ? sum / circumference : 0.0, shortest, shortest_bead,
                      longest, longest_bead, spread, average);
    }
    // Independent of print, so a silent call from equilateral_measure also records the length.
    if (data_file_open)
        record_real_value('l', sum);
    if (ratio)
        *ratio = spread;
    if (mean)
        *mean = average;
    if (total)
        *total = sum;
    return sum;
}

double knot_length()
{
    double sum = 0;
    for (int c = 0; c < ncomps; ++c)
        for (int b = comps[c].first; b <= last_edge_bead(comps[c]); ++b)
            sum += distance_vector(beads[b], beads[next_bead[b]]);
    return sum;
}

// Root mean square distance of the beads from their centroid; mean_square receives the value
// before the root. Two beads 2 apart each lie 1 from the centre, giving 1. An invalid component
// yields 0 in both places.
double component_gyration_radius(int component, double* mean_square)
{
    double square = 0;
    if (is_component(component)) {
        const Component& c = comps[component];
        Vector centre{0, 0, 0};
        component_centroid(centre, component);
        for (int b = c.first; b <= c.last; ++b)
            square += distance_squared_vector(beads[b], centre);
        square /= c.last - c.first + 1;
    }
    if (mean_square)
        *mean_square = square;
    return std::sqrt(square);
}

double first_component_gyration_radius()
{
    return ncomps > 0 ? component_gyration_radius(0) : 0;
}

void component_bend_stats(int component)
{
    if (!is_component(component))
        return;
    const Component& c = comps[component];
    // The end beads of an open chain have only one neighbour and so no bend: beads 0 to 4 are
    // measured from 1 to 3.
    int from = c.closed ? c.first : c.first + 1;
    int to = c.closed ? c.last : c.last - 1;
    double smallest = 1e9, largest = 0, sum = 0;
    int smallest_bead = c.first + 1, largest_bead = c.first + 1, considered = 0;
    for (int b = from; b <= to; ++b) {
        double angle = bead_bend_angle(b);
        sum += angle;
        ++considered;
        if (angle < smallest) {
            smallest = angle;
            smallest_bead = b;
        }
        if (angle > largest) {
            largest = angle;
            largest_bead = b;
        }
    }
    // A two-bead chain bends nowhere; its indices name no bead to look round.
    if (considered == 0) {
        smallest = 0;
        smallest_bead = largest_bead = c.first;
    }
    double spread = considered == 0 ? 1
                    : smallest > 0  ? largest / smallest
                                    : std::numeric_limits<double>::infinity();
    print_message("#%d: min %f (%d<--%d-->%d)   max %f (%d<--%d-->%d)  max/min %f  aver %f\n",
                  component, smallest, prev_bead[smallest_bead], smallest_bead,
                  next_bead[smallest_bead], largest, prev_bead[largest_bead], largest_bead,
                  next_bead[largest_bead], spread, considered > 0 ? sum / considered : 0.0);
}

// ---- edge pairs ----

namespace {
// The lambdas passed to for_each_edge_pair capture nothing, so their results collect here. Each
// measurement resets what it uses before its pass, and two passes of the same measurement must not
// overlap.
double pair_sum = 0;
double pair_smallest = 0;
bool pair_seen = false;
}  // namespace

// Each edge is named by the bead that starts it. The call fills e and f, which are not needed
// here.
static double edge_pair_distance(int a, int b)
{
    Vector e, f;
    return segment_distance(beads[a], beads[next_bead[a]], beads[b], beads[next_bead[b]], e, f);
}

double total_edge_distance()
{
    pair_sum = 0;
    for_each_edge_pair([](int a, int, int b, int) { pair_sum += edge_pair_distance(a, b); });
    return pair_sum;
}

// Returns none unchanged when no pair is visited.
double smallest_edge_pair_distance(double none)
{
    pair_seen = false;
    pair_smallest = none;
    for_each_edge_pair([](int a, int, int b, int) {
        double d = edge_pair_distance(a, b);
        // The flag lets the first pair replace none even when none is smaller: with none at 0, a
        // distance of 1.5 would otherwise never be taken.
        if (!pair_seen || d < pair_smallest)
            pair_smallest = d;
        pair_seen = true;
    });
    return pair_smallest;
}

// Compares the largest relative deviation of an edge from the mean length with a bound derived
// from the smallest pair distance. A ratio above 1 means the deviation is below the bound.
// Anything but one closed component prints an error and returns -1.
double equilateral_measure()
{
    if (ncomps != 1 || !comps[0].closed || !is_component(0)) {
        print_error("!Must be a proper knot.");
        return -1;
    }
    double mean = 0;
    component_edge_stats(false, 0, nullptr, &mean, nullptr);
    double thickness = smallest_edge_pair_distance(0);
    double t = mean > 0 ? thickness / mean : 0;
    // With 100 beads and t = 0.5 the terms are 0.005 and 0.0625, so the first decides. The
    // quadratic term takes over once t drops below 4 / nbeads.
    double bound = std::min(t / nbeads, t * t * 0.25);
    double deviation = 0;
    if (mean > 0)
        for (int b = comps[0].first; b <= comps[0].last; ++b)
            deviation = std::max(
                deviation, std::abs(distance_vector(beads[b], beads[next_bead[b]]) / mean - 1));
    // Exactly equal edges have no deviation to divide by, so any positive bound gives infinity; if
    // the bound is 0 too, the ratio is 0.
    double ratio = deviation > 0 ? bound / deviation
                   : bound > 0   ? std::numeric_limits<double>::infinity()
                                 : 0;
    double log_ratio = std::log10(ratio);
    print_message("%g %g  ratio is %f log(ratio) is %.2f ", deviation, bound, ratio, log_ratio);
    print_message_text(ratio > 1.1 ? "OK " : "bad ");
    print_message_text(last_file_name ? last_file_name : "");
    print_message_text("\n");
    if (data_file_open)
        record_real_value('q', log_ratio);
    return ratio;
}

// ---- commands ----

// length [C]
void cmd_length(CommandWords& w)
{
    print_message("Length in short direction = %f\n", 2 * M_PI * params.cyl_rad);
    if (w.count > 0)
        component_edge_stats(true, w.ints[0], nullptr, nullptr, nullptr);
    else
        for (int c = 0; c < ncomps; ++c)
            component_edge_stats(true, c, nullptr, nullptr, nullptr);
}

// angle [C]
void cmd_angle(CommandWords& w)
{
    if (w.count > 0)
        component_bend_stats(w.ints[0]);
    else
        for (int c = 0; c < ncomps; ++c)
            component_bend_stats(c);
}

// eqmeasure
void cmd_eqmeasure(CommandWords&)
{
    equilateral_measure();
}

// rog [anything: then centre the mass and show the rms distance]
void cmd_rog(CommandWords& w)
{
    const int count = w.count;  // the centring line overwrites the words
    double sum = 0;
    for (int c = 0; c < ncomps; ++c) {
        double radius = component_gyration_radius(c);
        print_message("%f ", radius);
        sum += radius;
    }
    // Records the sum of the component radii, not each one.
    if (data_file_open)
        record_real_value('g', sum);
    if (count > 0) {
        // Must come before the loop, which measures from the origin over all beads together,
        // unlike the radii above, each taken about its own component's centroid.
        execute_command_text("centre mass");
        double square = 0;
        for (int b = 0; b < nbeads; ++b)
            square += length_squared_vector(beads[b]);
        print_message("  rms: %f", nbeads > 0 ? std::sqrt(square / nbeads) : 0.0);
    }
    print_message_text("\n");
}

// ted
void cmd_ted(CommandWords&)
{
    double distance = total_edge_distance();
    print_message("%f\n", distance);
    if (data_file_open)
        record_real_value('=', distance);
}

// sunny [STEP]
void cmd_sunny(CommandWords& w)
{
    double step = w.count > 0 ? w.doubles[0] : 0.2;
    // Has to precede the loop, which overwrites every z.
    undo_save();
    for (int b = 0; b < nbeads; ++b)
        beads[b].z = b * step;
    knot_changed();
}
