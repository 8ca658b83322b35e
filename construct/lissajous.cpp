// Lissajous knots: one closed component whose coordinates are cosine waves
// of the curve parameter (through the torus profile in force).
#include <cstdio>

#include "construct/commands.h"
#include "construct/construction.h"
#include "construct/lissajous.h"
#include "construct/torus.h"
#include "knot/arena.h"
#include "knot/listing.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

static constexpr double TWO_PI = 6.283185307179586;

// The steps both commands share once the name is made; coordinates of the
// parameter t come from the callback.
template <typename Point>
static void build_lissajous(int N, int minimum, const char* name, Point point)
{
    if (N < minimum) {
        print_error("!too few beads");
        return;
    }
    if (!begin_construction(N, 1))
        return;
    if (params.verbose)
        print_message_text("Constructing ");
    set_link_name(name);
    if (params.verbose)
        print_message("%s\n", name);
    double t = 0, step = TWO_PI / N;
    for (int i = 0; i < N; ++i, t += step)
        beads[nbeads + i] = point(t);
    append_construction(N, 1);
}

// At least `needed` words; the bead count is word N_word's, when typed.
static bool enough_words(int count, int needed, int N_word, int& N)
{
    if (count < needed) {
        print_error("!needs at least %d arguments", needed);
        return false;
    }
    if (count < N_word)
        N = params.N_torus;
    return true;
}

void construct_lissajous(int nx, int ny, int nz, int N, int count, double phi_x, double phi_y)
{
    if (!enough_words(count, 3, 6, N))
        return;
    char name[200];
    snprintf(name, sizeof name,
             "Lissajous knot of type (%d, %d, %d) with \nphi_x = %.4f, phi_y = %.4f", nx, ny, nz,
             phi_x, phi_y);
    build_lissajous(N, 10, name, [&](double t) {
        double R = params.R_torus;
        return Vector{R * profile_cos(nx * t + phi_x), R * profile_cos(ny * t + phi_y),
                      R * profile_cos(nz * t)};
    });
}

void construct_2lissajous(int a, int b, int c, int d, int N, int count, double phi_x,
                          double phi_y, double phi_z)
{
    if (!enough_words(count, 4, 8, N))
        return;
    char name[240];
    snprintf(name, sizeof name,
             "2-mode Lissajous knot of type (%d, %d, %d, %d) with \nphi_x = %.4f, phi_y = %.4f, "
             "phi_z = %.4f",
             a, b, c, d, phi_x, phi_y, phi_z);
    build_lissajous(N, 3, name, [&](double t) {
        double R = params.R_torus;
        return Vector{R * profile_cos(a * t + phi_x), R * profile_cos(b * t + phi_y),
                      R * 0.5 * (profile_cos(c * t + phi_z) + profile_cos(d * t))};
    });
}

// lissajous NX NY NZ [PHI_X [PHI_Y [N]]]
void cmd_lissajous(CommandWords& w)
{
    construct_lissajous(w.ints[0], w.ints[1], w.ints[2], w.ints[5], w.count, w.doubles[3],
                        w.doubles[4]);
}

// 2lissajous A B C D [PHI_X [PHI_Y [PHI_Z [N]]]]
void cmd_2lissajous(CommandWords& w)
{
    construct_2lissajous(w.ints[0], w.ints[1], w.ints[2], w.ints[3], w.ints[7], w.count,
                         w.doubles[4], w.doubles[5], w.doubles[6]);
}
