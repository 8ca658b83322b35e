// Diffusion-limited aggregation: walkers take random steps and stick to an
// aggregate of line segments grown from seeds. The aggregate is drawn over
// the view; it is no part of the link.
#pragma once
#include <vector>

#include "knot/vector.h"

struct DlaSegment {
    Vector a, b;
    Vector middle;       // (a + b) / 2
    double half_length;  // |b - a| / 2: how far from the middle the segment reaches
    int parent;          // index of the segment it grew from, -1 for none
    int depth;           // parent's depth + 1; 0 without a parent
};

constexpr double DLA_DEFAULT_THRESHOLD = 0.1;
constexpr double DLA_DEFAULT_STEPSIZE = 0.05;
constexpr double DLA_RESTART_FACTOR = 1.08;  // walkers restart just outside the aggregate
constexpr int DLA_DEFAULT_PASSES = 1000;

// The aggregate in the order it grew, and the walkers.
const std::vector<DlaSegment>& dla_segments();
const std::vector<Vector>& dla_walkers();
// The largest distance of a segment's middle from the origin; 0 when empty.
double dla_radius();
double dla_threshold();
double dla_stepsize();
bool dla_2d();
// Segments as tubes instead of lines.
bool dla_luxo();
// Set once seeds or walkers were taken from the link: the scene drawers
// then draw the aggregate.
bool dla_shown();

// Frees segments and walkers and restores threshold, step size and 2D mode
// (the luxo and display flags stay); announce prints threshold and step size.
void dla_reset(bool announce);
void dla_add_segment(const Vector& a, const Vector& b, int parent);
void dla_set_threshold(double threshold, bool announce);
void dla_set_stepsize(double stepsize, bool announce);
// Each pass moves every walker one random step and lets it stick.
void dla_run(int passes);
// Walker j sticks when it lies within the threshold of a segment: a new
// segment from the nearest point to the walker, then the walker restarts.
void dla_check_walker(int j);
// 0 after "!nothing to use for seed" (the link is empty).
int dla_seed_from_knot();
int dla_points_from_knot();
// Walkers farther from the origin than the aggregate's radius restart.
void dla_compact();
