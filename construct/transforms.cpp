// Fixed transformations of space applied to every bead.
#include "construct/transforms.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>

#include "construct/commands.h"
#include "knot/arena.h"
#include "knot/icosahedron.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"


// Moves every bead of the link by one of six space maps chosen by name. cmd_trform matches the
// first word, checks what that map needs, then has transformed compute each new position and parks
// it in scratch_beads. Once all results are finite it saves an undo level and copies them over
// beads. conformal_square_to_disc does the planar work of the conformal form: it sums a truncated
// series and takes a square root.
void conformal_square_to_disc(double x, double y, double& out_x, double& out_y)
{
    using Complex = std::complex<double>;
    const double K = 1.854074677, r = 0.707106781186548;
    const double c2 = 0.00158367705168545, c4 = 0.00003880791916685714,
                 c6 = 8.360110013450399e-7, c8 = 1.6761603002240615e-8;
    Complex w(K * (x * r - y * r), K * (x * r + y * r));
    Complex w2 = w * w, w4 = w2 * w2, w6 = w2 * w4, w8 = w2 * w6;
    double m = std::norm(w2);
    // The series uses w squared, so (x, y) and (-x, -y) share one image. At the origin m is 0 and
    // the quotient is NaN, which cmd_trform turns into a refusal.
    Complex inverse_w2 = std::conj(w2) / m;
    Complex p = inverse_w2 + c2 * w2 + c4 * w4 + c6 * w6 + c8 * w8;
    Complex q = 1.0 / p;
    double angle = std::atan2(q.imag(), q.real());
    if (angle > M_PI)
        angle -= 2 * M_PI;
    angle /= 2;
    double modulus = std::sqrt(std::abs(q));
    out_x = 0.5 * modulus * std::cos(angle);
    out_y = 0.5 * modulus * std::sin(angle);
}

namespace {
enum Form { RADCYL, TOROIDAL, LEGENDRE, ICOSAHEDRON, THETASTRETCH, CONFORMAL };

// The numbers of one transform: C, D, E the reals of words 2..4, K the integer of word 2.
struct TransformArguments {
    int count;
    int face;
    double c, d, e;
};
}  // namespace

// Order picks abbreviations.
static constexpr const char* transform_words[] = {"radcyl",      "toroidal",     "legendre",
                                                  "icosahedron", "thetastretch", "conformal"};

// The new position of bead b; every bead is read from beads.
static Vector transformed(int form, const TransformArguments& a, int b)
{
    const Vector p = beads[b];
    double r, angle, z;
    Vector out;
    switch (form) {
    case RADCYL:
        to_cylindrical_vector(p, r, angle, z);
        cylindrical_vector(out, a.c + a.d * r + a.e * r * r, angle, z);
        return out;
    case TOROIDAL: {
        double radius = a.count >= 2 ? a.c : params.R_torus;
        // The denominator vanishes where z = 0 and x is a multiple of 2 pi, and that bead is
        // refused. For x = pi, z = 1, k is R / 2.543, putting the bead 0.462 R from the axis.
        double k = radius / (std::cosh(p.z) - std::cos(p.x));
        return Vector{k * std::sinh(p.z) * std::cos(p.y), k * std::sinh(p.z) * std::sin(p.y),
                      k * std::sin(p.x)};
    }
    case LEGENDRE: {
        double scale = a.count >= 2 ? a.c : 1;
        const Vector& next = beads[next_bead[b]];
        const Vector& prev = beads[prev_bead[b]];
        // A central difference for dy/dx: neighbours (1, 2) and (3, 6) give z = 2 at scale 1.
        // Neighbours with equal x give no finite slope.
        return Vector{p.x, p.y, scale * (next.y - prev.y) / (next.x - prev.x)};
    }
    case ICOSAHEDRON: {
        double size = a.count >= 3 ? a.d : 5;
        const int* f = icosahedron_triangles[a.face];
        Vector v0, v1, v2, m, e1, e2, e3;
        mult_vector(v0, size, icosahedron_corners[f[0]]);
        mult_vector(v1, size, icosahedron_corners[f[1]]);
        mult_vector(v2, size, icosahedron_corners[f[2]]);
        add_vector(m, v0, v1);
        add_vector(m, m, v2);
        mult_vector(m, 1.0 / 3, m);
        // The face's frame: e3 points from the origin to the centroid m, e2 from m towards the
        // first corner, and e1 completes a right-handed set.
        normalize_vector(e3, m);
        sub_vector(e2, v0, m);
        normalize_vector(e2, e2);
        cross_vector(e1, e2, e3);
        from_basis_vector(out, p, e1, e2, e3);
        add_vector(out, out, m);
        return out;
    }
    case THETASTRETCH:
        to_cylindrical_vector(p, r, angle, z);
        // A whole number C keeps closed curves closed, since the angle's jump of 2 pi becomes
        // whole turns.
        cylindrical_vector(out, r, angle * a.c, z);
        return out;
    default: {  // CONFORMAL
        double scale = a.count >= 2 ? a.c : 20;
        double x, y;
        conformal_square_to_disc(p.x / scale, p.y / scale, x, y);
        return Vector{x * scale, y * scale, p.z / scale * scale};
    }
    }
}

// trform radcyl C [D [E]] | toroidal [R] | legendre [X] | icosahedron F [S]
//        | thetastretch C | conformal [S]
void cmd_trform(CommandWords& w)
{
    int form = -1;
    for (int k = 0; k < (int)std::size(transform_words) && form < 0; ++k)
        if (is_abbrev(w.words[1], transform_words[k]))
            form = k;
    TransformArguments a{w.count, w.ints[1], w.doubles[1], w.doubles[2], w.doubles[3]};
    switch (form) {
    case -1:
        print_error("!unknown option `%s'", w.words[1]);
        return;
    case RADCYL:
        if (w.count < 2) {
            print_error("!needs more arguments");
            return;
        }
        break;
    case LEGENDRE:
        // The slope at a bead uses both neighbours, and an open component's end beads lack one.
        for (int c = 0; c < ncomps; ++c)
            if (!comps[c].closed) {
                print_error("doesn't work for open components");
                return;
            }
        break;
    case ICOSAHEDRON:
        // The cast turns a negative face into a huge number, so one comparison enforces 0 to 19.
        if ((unsigned)a.face > 19) {
            print_error("!bad value `%d' for parameter", a.face);
            return;
        }
        break;
    }
    // Every position is found before any bead moves, so a refusal changes nothing.
    for (int b = 0; b < nbeads; ++b) {
        Vector p = transformed(form, a, b);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            print_error("!transform not defined at bead %d", b);
            return;
        }
        scratch_beads[b] = p;
    }
    // Saved after the last refusal and before the first write, so a refused transform adds no undo
    // level.
    undo_save();
    std::copy(scratch_beads, scratch_beads + nbeads, beads);
    params.locdirty = 1;
    params.dirty = 1;
}
