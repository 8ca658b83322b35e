// Lorenz orbits as components and the closed-orbit search.
#include "construct/lorenz.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "construct/commands.h"
#include "construct/construction.h"
#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Integrates Lorenz orbits with Euler steps and turns sampled states into one open component. The
// integration state persists between commands, so each successful orbit continues where the last
// one ended. With a ring buffer allocated, the sampled states are also recorded there, which lets
// `setback` return to an earlier one. The search runs orbit after orbit until the first and last
// points of one lie close enough together, and only then replaces the link.
Vector lorenz_state = {1, 0, 0};
static int lorenz_skip = 20;
static double lorenz_dt = 0.001;
static Vector lorenz_offset = {0, 0, 0};
static Vector* lorenz_buffer = nullptr;
static int lorenz_buffer_size = 0, lorenz_buffer_next = 0;

static bool is_finite_vector(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Point k is the state after k * skip steps, less the offset; the state itself stays unshifted.
// The state ends at n * skip steps, one sample beyond the last point, so a following call repeats
// no point. With skip 20 and dt 0.001, neighbouring points are 0.02 apart in time. On failure the
// state and the buffer position return to their values at entry.
bool lorenz_orbit(int n, int skip, Vector& state, const LorenzParameters& p, double dt, Vector* out)
{
    const Vector start = state;
    const int next = lorenz_buffer_next;
    for (int k = 0; k < n; ++k) {
        sub_vector(out[k], state, lorenz_offset);
        if (!is_finite_vector(out[k])) {
            state = start;
            lorenz_buffer_next = next;
            return false;
        }
        if (lorenz_buffer) {
            lorenz_buffer[lorenz_buffer_next] = state;
            lorenz_buffer_next = (lorenz_buffer_next + 1) % lorenz_buffer_size;
        }
        for (int s = 0; s < skip; ++s)
            lorenz_euler_step(state, dt, p);
    }
    // The steps after the last point have not been tested in the loop; without this check a
    // diverged state would be kept for the next call.
    if (!is_finite_vector(state)) {
        state = start;
        lorenz_buffer_next = next;
        return false;
    }
    return true;
}

// The points become one open component after the link's.
static void append_orbit(const std::vector<Vector>& points)
{
    std::copy(points.begin(), points.end(), beads + nbeads);
    append_construction((int)points.size(), 0);
}

// An n below 1 means as many beads as the link has now. Trials are consecutive stretches of one
// orbit, so divergence puts the state back to the start of the failing stretch, not of the search.
void lorenz_search(int trials, int n, int skip, Vector& state, double tolerance,
                   const LorenzParameters& p, double dt)
{
    if (n < 1)
        n = nbeads;
    if (n < 1) {
        print_error("!too few new beads");
        return;
    }
    // Room is secured before the search, which may be long; the link stays untouched until a
    // stretch is found.
    if (!reserve_construction(n, 1, 1))
        return;
    trials = std::max(trials, 0);  // the countdown must reach 0
    print_message("ntrials = %d, nbeads = %d, tolerance = %f\n", trials, n, tolerance);
    std::vector<Vector> points(n);
    bool found = false;
    // The test for 0 comes after the trial, so a count of 0 still tries one stretch and a count of
    // 5 up to six.
    for (int c = trials;; --c) {
        if (!lorenz_orbit(n, skip, state, p, dt, points.data())) {
            print_message_text("\n");
            print_error("!Lorenz orbit diverged");
            return;
        }
        double d = distance_vector(points.front(), points.back());
        // Progress counts down in thousands: from 20000 it shows 20, nine stars, then 10.
        if (c % 10000 == 0)
            print_message("%d", c / 1000);
        else if (c % 1000 == 0)
            print_message_text("*");
        if (d < tolerance) {
            found = true;
            break;
        }
        if (c == 0)
            break;
    }
    print_message_text("\n");
    if (!found) {
        print_message("Can't find any closed orbit after %d trials with tolerance %f.\n", trials,
                      tolerance);
        return;
    }
    undo_save();  // the search replaces the link whatever `new' says
    delete_all_components();
    append_orbit(points);
}

// A refused size leaves the old buffer in place; an accepted one discards its recorded states.
static void set_lorenz_buffer(int size)
{
    if (size <= 1) {
        print_error("buffer size too small");
        return;
    }
    free(lorenz_buffer);
    // The sizes are zeroed before the allocation, so a failure leaves a null pointer, which turns
    // recording off and makes `setback` complain.
    lorenz_buffer_size = lorenz_buffer_next = 0;
    lorenz_buffer = static_cast<Vector*>(calloc((size_t)size, sizeof(Vector)));
    if (!lorenz_buffer) {
        print_error("couldn't get memory for buffer");
        return;
    }
    lorenz_buffer_size = size;
}

// Order picks abbreviations.
static constexpr const char* lorenz_words[] = {"par",    "initial", "offset", "iter",
                                               "search", "buffer",  "setback"};

// nlorenz [N] | par SIGMA B R | initial X Y Z | offset X Y Z | iter SKIP DT
//         | search TRIALS N TOLERANCE | buffer SIZE | setback K
void cmd_nlorenz(CommandWords& w)
{
    // Stays -1 when no keyword matches, which leads past the switch to the report or the plain
    // bead count.
    int form = -1;
    for (int k = 0; k < (int)std::size(lorenz_words) && form < 0; ++k)
        if (is_abbrev(w.words[1], lorenz_words[k]))
            form = k;
    // Index 0 is the first word after the command, so a keyword's own values begin at index 1.
    const int n = w.ints[0], k = w.ints[1], m = w.ints[2];
    const double a = w.doubles[1], b = w.doubles[2], c = w.doubles[3];
    LorenzParameters& p = lorenz_parameters;
    switch (form) {
    case 0:
        p.sigma = a;
        p.b = b;
        p.r = c;
        return;
    case 1:
        lorenz_state = Vector{a, b, c};
        return;
    case 2:
        lorenz_offset = Vector{a, b, c};
        return;
    case 3:
        if (k > 0 && b != 0) {
            lorenz_skip = k;
            lorenz_dt = b;
        } else
            print_error("!bad values for skip (must be > 0) or dt (must be != 0)");
        return;
    case 4:
        lorenz_search(k, m, lorenz_skip, lorenz_state, c, p, lorenz_dt);
        return;
    case 5:
        set_lorenz_buffer(k);
        return;
    // The next slot to write minus k is the k-th latest sample, so 1 gives the last point
    // recorded. Adding the size keeps the difference positive across the wrap: size 100, next slot
    // 3 and k = 5 give 98.
    case 6:
        if (!lorenz_buffer)
            print_error("!no buffer allocated");
        else if (k >= lorenz_buffer_size)
            print_error("!parameter too large");
        else
            lorenz_state =
                lorenz_buffer[(int)positive_fmod(lorenz_buffer_size + lorenz_buffer_next - k,
                                                 lorenz_buffer_size)];
        return;
    }
    if (w.count == 0) {
        const Vector& s = lorenz_state;
        print_message("Lorenz attractor:\n             initial: (%f, %f, %f)\n"
                      "             par: sigma = %f, b = %f, r = %f\n"
                      "             iter: skip = %d, dt = %f\n"
                      "             offset: (%f, %f, %f)\n",
                      s.x, s.y, s.z, p.sigma, p.b, p.r, lorenz_skip, lorenz_dt, lorenz_offset.x,
                      lorenz_offset.y, lorenz_offset.z);
        return;
    }
    // Four beads or fewer are turned down without a message.
    if (n <= 4 || !reserve_construction(n, 1, params.new_))
        return;
    std::vector<Vector> points(n);
    if (!lorenz_orbit(n, lorenz_skip, lorenz_state, p, lorenz_dt, points.data())) {
        print_error("!Lorenz orbit diverged");
        return;
    }
    // The construction begins only once the orbit has succeeded, so divergence leaves the link as
    // it was.
    if (begin_construction(n, 1))
        append_orbit(points);
}
