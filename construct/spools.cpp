// Spools: confined closed random walks of unit steps about the z axis.
#include "construct/spools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "construct/commands.h"
#include "construct/construction.h"
#include "knot/arena.h"
#include "knot/listing.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Grows a chain of unit steps point by point in cylindrical coordinates and adds it to the link as
// one component. The command settles its arguments, reserves room, has the walk and its edge
// vectors computed into local arrays, and only then opens the construction and copies both across.
// The flag below persists between commands and decides whether the new component is joined end to
// start.
int spool_closed = 1;

// Radius and height are drawn first, then the angle that makes the chord exactly 1 is solved for,
// so randomness never alters the step length. On a 0 return p may already hold the points made so
// far.
int make_spool(int n, Vector* p, double big_r, double r, double h, Vector* edges)
{
    // Outside the excluded cylinder from the first point on.
    p[0] = Vector{std::max(1.5, r), 0, 0};
    if (big_r < 1 + r) {
        print_error("!invalid parameters");
        return 0;
    }
    double theta = 0;
    for (int k = 0; k < n - 1; ++k) {
        double z_now = p[k].z, rho_now = std::hypot(p[k].x, p[k].y);
        if (big_r < std::abs(z_now)) {
            print_error("!R less than |z_now|");
            return 0;
        }
        // Largest radius the sphere allows at this height. Within h of a wall the draw uses a
        // window of width 2h starting at that wall: with r = 1 and h = 0.1, a radius of 1.05 leads
        // to 1.0 .. 1.2.
        double l = std::sqrt(big_r * big_r - z_now * z_now);
        double rho_next;
        double u = rand_uniform();
        if (rho_now >= r + h && rho_now <= l - h)
            rho_next = rho_now - h + 2 * h * u;
        else if (rho_now < r + h)
            rho_next = r + 2 * h * u;
        else
            rho_next = l - 2 * h * u;
        // Reachable at the first step: R = 1.3 with r = 0.2 passes the opening test, but the walk
        // starts at radius 1.5. It must precede the square root for t.
        if (big_r < rho_now) {
            print_error("!R less than r_now");
            return 0;
        }
        double wall = std::max(1 + r, rho_now);
        double t = std::sqrt(big_r * big_r - wall * wall);
        double z_next;
        u = rand_uniform();
        if (z_now >= h - t && z_now <= t - h)
            z_next = z_now - h + 2 * h * u;
        else if (z_now < h - t)
            z_next = 2 * h * u - t;
        else
            z_next = t - 2 * h * u;
        // Law of cosines for a chord of length 1. Two radii of 1.5 at equal height give q = 3.5 /
        // 4.5, an angle of about 0.68.
        double dz = z_next - z_now;
        double numerator = dz * dz + rho_now * rho_now + rho_next * rho_next - 1;
        double denominator = 2 * rho_now * rho_next;
        if (denominator == 0) {
            print_error("!divide by zero detected!");
            return 0;
        }
        double q = numerator / denominator;
        // No angle gives a unit chord when the radius and height changes alone exceed 1, as a
        // large h permits.
        if (std::abs(q) > 1) {
            if (params.verbose > 1) {
                fprintf(stderr, "k = %d, p = (%f, %f, %f)\n", k, p[k].x, p[k].y, p[k].z);
                fprintf(stderr, "r_now = %f, r_next = %f, l = %f, t = %f\n", rho_now, rho_next, l,
                        t);
                fprintf(stderr, "z_now = %f, z_next = %f\n", z_now, z_next);
                fprintf(stderr, "error in the quotient\n");
                fprintf(stderr, "numerator = %f, denominator = %f, quotient = %f\n", numerator,
                        denominator, q);
            }
            print_error("!illegal value for acos()!");
            return 0;
        }
        // acos is never negative, so the walk winds one way round the axis.
        theta += std::acos(q);
        p[k + 1] = Vector{rho_next * std::cos(theta), rho_next * std::sin(theta), z_next};
    }
    if (edges) {
        for (int k = 0; k + 1 < n; ++k)
            sub_vector(edges[k], p[k + 1], p[k]);
        sub_vector(edges[n - 1], p[0], p[n - 1]);
    }
    return 1;
}

// spool [N [R [r [h]]]] | spool closed [toggle | 0 | 1]
void cmd_spool(CommandWords& w)
{
    if (is_abbrev(w.words[1], "closed")) {
        // ints runs one behind words: in "spool closed 0" the 0 is words[2] and ints[1].
        if (w.count >= 2)
            spool_closed = is_abbrev(w.words[2], "toggle") ? !spool_closed : w.ints[1];
        print_message("generating %s spools\n", spool_closed ? "closed" : "open");
        return;
    }
    int n = w.count == 0 ? params.N_torus : w.ints[0];
    double big_r = w.count < 2 ? 10 : w.doubles[1];
    double r = w.count < 3 ? 1 : w.doubles[2];
    double h = w.count < 4 ? 0.1 : w.doubles[3];
    if (n < 4) {
        print_error("!absurd number (%d) of vertices requested", n);
        return;
    }
    if (!reserve_construction(n, 1, params.new_))
        return;
    char name[200];
    snprintf(name, sizeof name, "N = %d, R = %f, r = %f, h = %f", n, big_r, r, h);
    if (params.verbose)
        print_message("%s\n", name);
    // Built aside, so a failed walk leaves the link as it was.
    std::vector<Vector> points(n), edges(n);
    if (!make_spool(n, points.data(), big_r, r, h, edges.data())) {
        print_error("!construction failed for some reason");
        return;
    }
    if (!begin_construction(n, 1))
        return;
    // Read after begin_construction, so that both arrays are filled from the bead count it leaves.
    const int first = nbeads;
    std::copy(points.begin(), points.end(), beads + first);
    std::copy(edges.begin(), edges.end(), scratch_beads + first);
    append_construction(n, spool_closed);
    set_link_name(name);
}
