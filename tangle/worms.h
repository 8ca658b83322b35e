// Worms: chains of straight segments given by their lengths and the turns
// from each segment's frame to the next, embedded as the link's components,
// drawn as frames and kept in knot files.
#pragma once
#include <cstdio>
#include <vector>

#include "knot/vector.h"

struct WormSegment {
    Vector start;   // its first bead, as embedded
    double edge;    // length
    Triad frame;    // as embedded; w is the segment's direction
    double theta, phi, tau;  // radians: about x, then y, then z of the frame before
    int bead;       // link index of its first bead, as embedded: the segment's ID
};

// The segments are allocated with the worm and never move, so that the
// edit tool may hold on to one.
struct Worm {
    Vector origin;
    std::vector<WormSegment> segments;
    int number;  // shown when embedding fails
};

// A normal distribution; angles in degrees.
struct WormDistribution {
    double mean, sd;
};
extern WormDistribution worm_number_distribution, worm_edge_distribution,
    worm_theta_distribution, worm_phi_distribution, worm_tau_distribution;

constexpr int WORM_SEGMENT_MAX = 2000000000;

int worm_count();
Worm* worm_at(int k);  // in list order; null past the end
bool worms_present();

// A worm appended to the list with count segments (count <= 0 draws it)
// whose values are drawn; with rebuild the link is rebuilt from every worm.
// Null, after a message, when its chain could not be embedded or stored.
Worm* worm_new(const Vector& origin, bool rebuild, int count);
// Appends the worm's chain to the link as one open component.
void worm_embed(Worm& worm);
// Empties the link, embeds every worm in list order, redisplays the view.
void worm_rebuild_all();
WormSegment* worm_find_segment(int bead);
// The "set" form: ID; ID θ φ τ; FROM TO θ φ τ; "all" θ φ τ (degrees).
// count is the number of argument words after "worm".
void worm_set_angles(const char* word2, int id, int id2, int count, bool numbers,
                     double d2, double d3, double d4, double d5);
// A worm per component of the link, its angles measured from the edges;
// the link is rebuilt from them.
void worm_from_knot();
// The angles of every segment from the frames, so that embedding gives the
// frames back: the turn G = F_k F_(k-1)^T of each segment.
void worm_angles_from_frames(Worm& worm);
void worm_draw_all();
void worm_free_all();

// The knot file's side: the WORM sections a load kept become worms (not
// embedded: the file brings its beads); a save writes one per worm.
void worm_take_kept_sections();
void worm_write_sections(FILE* file);

// What edit mode lends: the display switch, and a segment's angles.
int worm_display_on();
double worm_segment_angle(void* segment, int index);
void worm_set_segment_angle(void* segment, int index, double value, int following);
