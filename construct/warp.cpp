// Whole-link maps that bend a drawing into a closed shape, the warping path
// they follow, and the Hausdorff distance between components.
#include "construct/warp.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

#include "analysis/geometry.h"
#include "analysis/knot_changed.h"
#include "construct/commands.h"
#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

namespace {
// Bends the whole link in place, by wrapping it round an axis, laying it along a stored path, or
// mapping it to and between annuli and Lorenz lobes; it also measures distances between
// components. cmd_warp picks the map from the first word. The path is stateful: install_warp_path
// copies a two-component link into the rails, the user then brings in another link, and
// warp_along_path carries that one along them. The method chosen here is read at warping time, so
// it can change without a new install.
enum WarpMethod { CONFORMAL = 0, BOUNDARY = 1, BBCONFORMAL = 2 };
}

// The rails are owned arrays of path_count points, replaced together; warp_path_rails lends them
// out, so its pointers die at the next install.
static Vector* rail_a = nullptr;
static Vector* rail_b = nullptr;
static int path_count = 0;
// Length of the closed line through the midpoints of the rails.
static double path_length = 0;
static int warp_method = CONFORMAL;

void wrap_link(const char*, int, double gap)
{
    if (nbeads <= 0)
        return;
    double low = beads[0].x, high = beads[0].x;
    for (int b = 1; b < nbeads; ++b) {
        low = std::min(low, beads[b].x);
        high = std::max(high, beads[b].x);
    }
    // With x from 0 to 9 and gap 1 the turn is 10, so the two ends stay 36 degrees apart. The
    // angle comes from x itself, not from its distance to low.
    double turn = high - low + gap;
    if (turn == 0)  // a single point with no gap has no circumference
        return;
    double radius = turn / (2 * M_PI);
    for (int b = 0; b < nbeads; ++b) {
        Vector& p = beads[b];
        double phi = 2 * M_PI * p.x / turn, r = p.z + radius;
        p = Vector{r * std::sin(phi), p.y, r * std::cos(phi)};
    }
    params.dirty = 1;
}

// ---- the warping path ----

int warp_path_rails(const Vector** a, const Vector** b)
{
    if (a)
        *a = rail_a;
    if (b)
        *b = rail_b;
    return path_count;
}

static void clear_warp_path()
{
    delete[] rail_a;
    delete[] rail_b;
    rail_a = rail_b = nullptr;
    path_count = 0;
    path_length = 0;
}

void install_warp_path()
{
    clear_warp_path();
    // Beads are paired by position within their components, hence the equal counts. The closed
    // flags are not read: both rails are treated as rings.
    if (ncomps != 2 || comps[0].last - comps[0].first != comps[1].last - comps[1].first) {
        print_error("!Can't use that thing as warping link.");
        return;
    }
    // An empty component has last = first - 1 and gives n = 0, which later reads as nothing
    // installed.
    int n = std::max(comps[0].last - comps[0].first + 1, 0);
    Vector* a = new (std::nothrow) Vector[n];
    if (!a) {
        print_error("!Can't get memory for A.");
        return;
    }
    Vector* b = new (std::nothrow) Vector[n];
    if (!b) {
        delete[] a;
        print_error("!Can't get memory for B.");
        return;
    }
    std::copy(beads + comps[0].first, beads + comps[0].first + n, a);
    std::copy(beads + comps[1].first, beads + comps[1].first + n, b);
    double length = 0;
    for (int k = 0; k < n; ++k) {
        Vector m0, m1;
        midpoint_vector(m0, a[k], b[k]);
        // The modulo adds the segment from the last midpoint back to the first.
        midpoint_vector(m1, a[(k + 1) % n], b[(k + 1) % n]);
        length += distance_vector(m0, m1);
    }
    rail_a = a;
    rail_b = b;
    path_length = length;
    print_message("Warp path length is %f, (bytes = %d)\n", length, 48 * n);
    path_count = n;
}

// The place on the path of a bead at radial offset rho (already scaled),
// fraction t of the way from point k to point k + 1, height z.
static Vector point_on_path(int k, double t, double rho, double z, double sigma)
{
    const int k1 = (k + 1) % path_count;
    const Vector &a0 = rail_a[k], &b0 = rail_b[k];
    Vector across, along, normal = {0, 0, 0}, out, part;
    if (warp_method == BOUNDARY) {
        // across keeps its full length here, so rho from 0 to 1 spans rail a to rail b. Setting
        // sigma to 1 leaves heights unscaled.
        sub_vector(across, b0, a0);
        sub_vector(along, rail_a[k1], a0);
        cross_vector(part, across, along);
        normalize_vector(normal, part);
        out = a0;
        sigma = 1;
    } else {
        Vector m1;
        midpoint_vector(out, a0, b0);
        midpoint_vector(m1, rail_a[k1], rail_b[k1]);
        sub_vector(along, m1, out);
        if (warp_method == CONFORMAL) {
            sub_vector(part, b0, a0);
            across = Vector{0, 0, 0};
            normalize_vector(across, part);
            cross_vector(part, across, along);
            normalize_vector(normal, part);
        } else {
            // The rails supply just the midline here: the normal is fixed to the z axis and across
            // lies level, at right angles to the path. In the conformal case the rails' own twist
            // turns the frame.
            normal = Vector{0, 0, 1};
            cross_vector(part, along, normal);
            across = Vector{0, 0, 0};
            normalize_vector(across, part);
        }
    }
    mult_vector(part, sigma * rho, across);
    add_vector(out, out, part);
    // along is the whole step to the next point, not a unit vector, so t interpolates. The frame
    // is that of point k throughout the segment.
    mult_vector(part, t, along);
    add_vector(out, out, part);
    mult_vector(part, sigma * z, normal);
    add_vector(out, out, part);
    return out;
}

void warp_along_path()
{
    if (path_count == 0) {
        print_error("!Nothing installed as warping link.");
        return;
    }
    undo_save();
    double rmax = 0, rmin = 0;
    knot_radial_extent(&rmax, &rmin);
    double middle = (rmin + rmax) / 2, origin = middle, radial_scale = 1, sigma = 1;
    static const char* const method_names[] = {"conformal", "boundary", "bbconformal"};
    print_message("Using %s warping.\n", method_names[warp_method]);
    if (warp_method == BOUNDARY) {
        // Radii rmin to rmax become rho 0 to 1. When they are equal the scale stays 1 and each rho
        // is 0, which puts the link on rail a.
        origin = rmin;
        if (rmax != rmin)
            radial_scale = 1 / (rmax - rmin);
    } else if (middle != 0) {  // a link on the axis has no radius to match
        // Cross-sections grow by the same ratio as the length. A middle radius of 5 has
        // circumference 10 pi, so a path of length 20 pi gives sigma 2, and a bead one unit
        // outside the middle lands two units from the midline.
        sigma = path_length / (2 * M_PI * middle);
    }
    for (int b = 0; b < nbeads; ++b) {
        double r, theta, z;
        to_cylindrical_vector(beads[b], r, theta, z);
        theta = std::fmod(theta, 2 * M_PI);
        // fmod keeps the sign of its argument, so negative angles are lifted into the first turn.
        if (theta < 0)
            theta += 2 * M_PI;
        // The small reduction keeps u below path_count even at a full turn. With 100 points, theta
        // = pi gives u = 49.999995, hence k = 49 and t close to 1.
        double u = theta * (path_count - 0.00001) / (2 * M_PI);
        int k = std::clamp((int)u, 0, path_count - 1);
        beads[b] = point_on_path(k, u - k, (r - origin) * radial_scale, z, sigma);
    }
    params.locdirty = 1;
    params.dirty = 1;
}

// ---- annuli ----

bool rec2ann(int k, const double* a)
{
    if (k == 2 || k == 3) {
        print_error("!bad use of this command");
        return false;
    }
    double x0, y0, x1, y1;
    if (k >= 4) {
        x0 = a[0];
        y0 = a[1];
        x1 = a[2];
        y1 = a[3];
    } else {
        Vector high, low;
        knot_bounding_box(high, low);
        // Half the gap goes on each side, so the drawing's top and bottom end up separated by the
        // gap's share of the turn.
        double gap = k >= 1 ? a[0] : 0;
        x0 = low.x;
        x1 = high.x;
        y0 = low.y - gap / 2;
        y1 = high.y + gap / 2;
    }
    if (x0 == x1 || y0 == y1) {
        print_error("!bad values for rectangle");
        return false;
    }
    undo_save();
    double width = k >= 6 ? a[5] : x1 - x0;
    // Despite its name this is the radius given to the rectangle's centre line. A rectangle 2 wide
    // and 10 tall gets max(3.18, 1) = 3.18, so its radii run from 2.18 to 4.18; the width / 2
    // floor keeps the inside radius from going negative.
    double inner = k >= 5 ? a[4] : std::max((y1 - y0) / M_PI, width / 2);
    for (int b = 0; b < nbeads; ++b) {
        Vector& p = beads[b];
        double phi = 2 * M_PI * (p.y - y0) / (y1 - y0);
        double r = width / (x1 - x0) * (p.x - (x0 + x1) / 2) + inner;
        p = Vector{r * std::cos(phi), r * std::sin(phi), p.z};
    }
    params.dirty = 1;
    return true;
}

bool ann2ann(int k, double r1, double r2, double s1, double s2)
{
    if (k <= 2) {
        print_error("!Needs more arguments.");
        return false;
    }
    if (k == 3)
        s2 = s1 + (r2 - r1);
    // Both cases would divide by zero in the pieces below.
    if (r1 == 0 || r1 == r2) {
        print_error("!Bad values for arguments.");
        return false;
    }
    undo_save();
    for (int b = 0; b < nbeads; ++b) {
        double r, angle, z;
        to_cylindrical_vector(beads[b], r, angle, z);
        // Three pieces that meet at r1 and r2: scaled inside, stretched between, shifted outside.
        // Taking 2 to 3 and 4 to 7 sends radius 1 to 1.5, 3 to 5 and 6 to 9.
        if (r < r1)
            r *= s1 / r1;
        else if (r < r2)
            r = (s2 - s1) / (r2 - r1) * (r - r1) + s1;
        else
            r += s2 - r2;
        cylindrical_vector(beads[b], r, angle, z);
    }
    params.locdirty = 1;
    params.dirty = 1;
    return true;
}

bool sannulus(double factor)
{
    double rmax = 0, rmin = 0;
    knot_radial_extent(&rmax, &rmin);
    // The 0.1 percent margin puts the extreme beads inside the stretched band and separates the
    // two radii when all beads share one. A bead on the axis leaves rmin at 0, which ann2ann
    // refuses.
    rmax *= 1.001;
    rmin /= 1.001;
    double middle = (rmax + rmin) / 2, half = (rmax - rmin) * factor / 2;
    return ann2ann(4, rmin, rmax, middle - half, middle + half);
}

// ---- Lorenz template ----

void lorenz_lobe_warp(bool y_lobe)
{
    const double c = params.d_torus, d = params.R_torus, h = 2 * params.close;
    double alpha, beta, gamma, delta, epsilon, eta;
    if (y_lobe) {
        // Both lobes send the strip's edge x = 0 to the same segment, from (c - d) / 2 at y = 0 to
        // (d - c) / 2 at y = 1, so they join there. They turn in opposite senses and lift to
        // opposite sides.
        alpha = c - d, beta = d, gamma = 2 * M_PI, delta = M_PI, epsilon = (d - c) / 2 + c, eta = -h;
    } else {
        alpha = d - c, beta = c, gamma = -2 * M_PI, delta = 0, epsilon = (c - d) / 2 - c, eta = h;
    }
    print_message("Warping along %f %f %f %f %f %f %f\n", alpha, beta, gamma, delta, epsilon, 0.0, 0.0);
    undo_save();
    for (int b = 0; b < nbeads; ++b) {
        Vector& p = beads[b];
        double r = alpha * p.y + beta, theta = gamma * p.x + delta;
        double s = r * std::sin(theta);
        // The lower half stays flat; the upper half ramps up to full height at s = 0.2, so s = 0.1
        // gives half of eta.
        double z = s > 0 ? std::min(1.0, 5 * s) * eta : 0;
        p = Vector{r * std::cos(theta) + epsilon, s, z};
    }
    params.locdirty = 1;
    params.dirty = 1;
}

// ---- the command ----

// Order picks abbreviations; x, y and z are compared whole before these.
static constexpr const char* warp_options[] = {
    "install", "along", "about", "rec2ann", "ann2ann", "sannulus",
    "xlorenz", "ylorenz", "conformal", "bbconformal", "boundary"};
enum WarpOption { INSTALL, ALONG, ABOUT, REC2ANN, ANN2ANN, SANNULUS, XLORENZ, YLORENZ, SET_CONFORMAL,
                  SET_BBCONFORMAL, SET_BOUNDARY };

// warp x|y|z [GAP] | install | along | about | rec2ann [GAP | X0 Y0 X1 Y1 [R0 [WIDTH]]]
//      | ann2ann R1 R2 S1 [S2] | sannulus F | xlorenz | ylorenz
//      | conformal | bbconformal | boundary
void cmd_warp(CommandWords& w)
{
    const char* option = w.words[1];
    const int k = std::max(w.count - 1, 0);  // the numbers after the option
    const double* a = &w.doubles[1];
    if ((option[0] == 'x' || option[0] == 'y' || option[0] == 'z') && !option[1]) {  // exact: whole word
        // wrap_link takes no undo level itself, unlike the other maps.
        undo_save();
        wrap_link(option, w.count, k >= 1 ? a[0] : 1);
        params.locdirty = 1;
        params.dirty = 1;
        return;
    }
    int choice = -1;
    for (int i = 0; i < (int)std::size(warp_options) && choice < 0; ++i)
        if (is_abbrev(option, warp_options[i]))
            choice = i;
    switch (choice) {
    case INSTALL: install_warp_path(); break;
    case ALONG:
    case ABOUT: warp_along_path(); break;
    case REC2ANN:
        if (rec2ann(k, a))
            knot_changed();
        break;
    case ANN2ANN:
        if (ann2ann(k, a[0], a[1], a[2], a[3]))
            knot_changed();
        break;
    case SANNULUS:
        if (sannulus(a[0]))
            knot_changed();
        break;
    case XLORENZ:
    case YLORENZ: lorenz_lobe_warp(choice == YLORENZ); break;
    case SET_CONFORMAL: warp_method = CONFORMAL; break;
    case SET_BBCONFORMAL: warp_method = BBCONFORMAL; break;
    case SET_BOUNDARY: warp_method = BOUNDARY; break;
    default: print_error("!Unknown warping option."); break;
    }
}

// ---- Hausdorff distance ----

double directed_hausdorff(int a, int b)
{
    double farthest = 0;
    for (int i = comps[a].first; i <= comps[a].last; ++i) {
        // Compared as squares, with one root at the end. An empty b leaves this infinite, while an
        // empty a gives 0.
        double nearest = HUGE_VAL;
        for (int j = comps[b].first; j <= comps[b].last; ++j)
            nearest = std::min(nearest, distance_squared_vector(beads[i], beads[j]));
        farthest = std::max(farthest, nearest);
    }
    return std::sqrt(farthest);
}

// hausdorff
void cmd_hausdorff(CommandWords&)
{
    if (ncomps < 2) {
        print_message("Must be a proper link.\n");
        return;
    }
    // The directed distance is not symmetric: beads at 0 and 1 against beads at 0 and 5 give 1 one
    // way and 4 the other, so each pair prints the larger.
    for (int i = 0; i < ncomps; ++i)
        for (int j = i + 1; j < ncomps; ++j)
            print_message("Distance between component %d and %d is %f.\n", i, j,
                          std::max(directed_hausdorff(i, j), directed_hausdorff(j, i)));
}
