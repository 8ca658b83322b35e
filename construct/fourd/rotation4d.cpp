// The 4D view: three plane rotations multiplied into one matrix, the four
// projections to 3D, and the commands that set planes, angles and mode.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "construct/commands.h"
#include "construct/fourd/fourd.h"
#include "construct/fourd/spin_values.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// Turns 4D points into 3D ones for the spun surface and the axes. build_rotation4d makes one
// matrix from the planes and angles, and each projection applies that matrix before reducing the
// point to three coordinates. install_projection is the one place that switches projections, and
// keeps the two function pointers and the number used by the quad loop in step. Changes to planes
// or angles show only after the matrix is built and the points are projected again, in that order.
// The commands edit this shared state, and cmd_spin then calls a builder.
constexpr double DEGREES = std::numbers::pi / 180.0;
constexpr double FULL_TURN = 2 * std::numbers::pi;

// Starts as the identity, so points can be projected before the first build.
double rotation4d[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
static double plane_rotations[3][16];
Vector four_d_axis_ends[4];
int four_d_kind = 0;
int surface_style = 1;
char* four_d_axis_labels[4] = {nullptr, nullptr, nullptr, nullptr};
int four_d_label_font = 4;
FourDHueMap four_d_hue_map = {false, -10, 10, 0, 222, 1};

void (*four_d_use_material_hook)(int material) = nullptr;
void (*four_d_backface_hook)(int on) = nullptr;
void (*four_d_special_hook)(const char* word) = nullptr;
void (*four_d_arrow_hook)(const Vector& from, const Vector& direction, double length) = nullptr;
void (*four_d_refresh_sliders_hook)() = nullptr;
void (*four_d_redisplay_hook)() = nullptr;
void (*four_d_scene_reset_hook)() = nullptr;

// The tincr clock: a last time below zero means the next step only starts it.
constexpr double CLOCK_NOT_STARTED = -102.2;
// Scales tincr steps alone; incr and absolute angles ignore it.
static double tincr_rate = 1;
static double tincr_last = CLOCK_NOT_STARTED;
// No mode message carries its prefix before the first perspective selection,
// and that one (start-up's) says nothing.
static bool perspective_selected = false;
// The projection installed: 1, 2, 4 or 8 (any other number installs 2).
static int installed_projection = 1;

// ---- rotation ----

// Mask 8 x, 4 y, 2 z, 1 w to the axis number 0..3; -1 for anything else.
static int axis_of_mask(int mask)
{
    // A mask with no bit or several bits set has no single axis and gives -1, which
    // build_rotation4d takes as "do not turn".
    switch (mask) {
    case AXIS_MASK_X: return 0;
    case AXIS_MASK_Y: return 1;
    case AXIS_MASK_Z: return 2;
    case AXIS_MASK_W: return 3;
    default: return -1;
    }
}

static void identity4(double* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1 : 0;
}

// c = a * b, column-major; c may be a or b.
static void multiply4(double* c, const double* a, const double* b)
{
    // The product is collected here and copied at the end, since writing straight into c would
    // spoil a or b when they share its storage, as they do in build_rotation4d.
    double r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    std::memcpy(c, r, sizeof r);
}

void build_rotation4d()
{
    for (int k = 0; k < 3; ++k) {
        double* m = plane_rotations[k];
        // Must come before the test below: a plane that is skipped then contributes the identity
        // and not the matrix of an earlier build.
        identity4(m);
        int a = axis_of_mask(rotation_planes[k][0]);
        int b = axis_of_mask(rotation_planes[k][1]);
        // A plane of one axis (the panel can make one) turns nothing.
        if (a < 0 || b < 0 || a == b)
            continue;
        double c = std::cos(spin_angles[k]), s = std::sin(spin_angles[k]);
        // For the plane (x, w) at 90 degrees c = 0 and s = 1, so the new x is the old w and the
        // new w is minus the old x: (1, 0, 0, 0) goes to (0, 0, 0, -1). Naming the axes in the
        // other order turns the other way.
        m[a * 4 + a] = c;
        m[b * 4 + b] = c;
        m[b * 4 + a] = s;   // row a, column b
        m[a * 4 + b] = -s;  // row b, column a
    }
    // Plane 0 turns first, plane 2 last.
    std::memcpy(rotation4d, plane_rotations[2], sizeof rotation4d);
    // Points are column vectors, so the rightmost factor acts first; multiplying plane 0 in last
    // puts it there.
    multiply4(rotation4d, rotation4d, plane_rotations[1]);
    multiply4(rotation4d, rotation4d, plane_rotations[0]);
}

// ---- projections ----

static void rotate_point(const Point4d& p, double r[4])
{
    const double* m = rotation4d;
    for (int row = 0; row < 4; ++row)
        r[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row] * p.w;
}

// 4deye - t kept away from zero with its sign, so every image is finite.
static double perspective_factor(double t)
{
    // With the eye at 10, a point at t = 0 keeps its size (10 / 10), one at t = 5 doubles (10 /
    // 5), and one beyond the eye gets a negative factor, which mirrors it.
    double eye = params.p4deye;
    double divisor = eye - t;
    if (std::fabs(divisor) < 1e-6)
        divisor = std::signbit(divisor) ? -1e-6 : 1e-6;
    return eye / divisor;
}

static Vector orthographic_w(const Point4d& p, double* depth)
{
    // The rotated w is dropped from the image and survives only as the depth.
    double r[4];
    rotate_point(p, r);
    *depth = r[3];
    return Vector{r[0], r[1], r[2]};
}

static Vector perspective_w(const Point4d& p, double* depth)
{
    double r[4];
    rotate_point(p, r);
    *depth = r[3];
    double f = perspective_factor(r[3]);
    return Vector{r[0] * f, r[1] * f, r[2] * f};
}

static Vector hopf_w(const Point4d& p, double* depth)
{
    double r[4];
    rotate_point(p, r);
    // The image's distance from the origin is the square of the point's: the unit sphere in 4D
    // lands on the unit sphere in 3D, (1, 0, 0, 0) goes to (0, 0, 1) and (0, 1, 0, 0) to (0, 0,
    // -1).
    double u = r[0], v = r[1], s = r[2], t = r[3];
    *depth = t;
    return Vector{2 * (u * v + s * t), 2 * (u * t - s * v), u * u + s * s - v * v - t * t};
}

static Vector test_w(const Point4d& p, double* depth)
{
    double r[4];
    rotate_point(p, r);
    // Clamped to 0..2, so the index stays within the rotated x, y and z. The image is that of
    // perspective_w; only the depth differs.
    int slot = params.p4dsl < 0 ? 0 : params.p4dsl > 2 ? 2 : params.p4dsl;
    *depth = r[slot];
    double f = perspective_factor(r[3]);
    return Vector{r[0] * f, r[1] * f, r[2] * f};
}

// Makes the plain form from the form with depth, so each projection has one formula and the two
// pointers cannot drift apart. The function is a template argument because a plain function
// pointer cannot carry it along.
template <Vector (*with_depth)(const Point4d&, double*)>
static Vector without_depth(const Point4d& p)
{
    double depth;
    return with_depth(p, &depth);
}

// Both pointers start orthographic, in agreement with installed_projection = 1, until
// four_d_startup selects perspective.
Vector (*point_projection)(const Point4d& p) = without_depth<orthographic_w>;
Vector (*point_projection_w)(const Point4d& p, double* depth) = orthographic_w;

Vector project_4d_point(const Point4d& p)
{
    return point_projection(p);
}

// Both pointers and installed_projection must change together: single points go through the
// pointers, while project_spin_quads picks its loop by the number.
static void install_projection(int mode, bool quiet)
{
    const char* text;
    switch (mode) {
    case 1:
        point_projection = without_depth<orthographic_w>;
        point_projection_w = orthographic_w;
        text = "orthographic.\n";
        break;
    case 4:
        point_projection = without_depth<hopf_w>;
        point_projection_w = hopf_w;
        text = "the Hopf mapping.\n";
        break;
    case 8:
        point_projection = without_depth<test_w>;
        point_projection_w = test_w;
        text = "the test mapping.\n";
        break;
    default:
        point_projection = without_depth<perspective_w>;
        point_projection_w = perspective_w;
        text = "perspective.\n";
        // Only the first selection is forced to be silent; later ones follow the caller's wish.
        if (!perspective_selected) {
            perspective_selected = true;
            quiet = true;
        }
        break;
    }
    // Kept apart from the mode number: mode 3 installs perspective and gives 2 here, while
    // four_d_projection_mode still says 3.
    installed_projection = mode == 1 || mode == 4 || mode == 8 ? mode : 2;
    // Slot 0 is the wanted mode, slot 1 the last one installed. Making them equal stops
    // update_projection_mode from installing the same mode again.
    four_d_projection_mode[0] = mode;
    four_d_projection_mode[1] = mode;
    params.dirty = 1;
    if (quiet)
        return;
    if (perspective_selected)
        print_message_text("Current 4D --> 3D projection mode is ");
    print_message_text(text);
}

// The installed projection of one point, inlined for the quad loop.
template <int MODE>
static inline Vector project_in_mode(const Point4d& p, double* depth)
{
    // Settled at compile time, so the quad loop makes no call through a pointer for each corner.
    if constexpr (MODE == 1)
        return orthographic_w(p, depth);
    else if constexpr (MODE == 4)
        return hopf_w(p, depth);
    else if constexpr (MODE == 8)
        return test_w(p, depth);
    else
        return perspective_w(p, depth);
}

static bool same_point(const Point4d& a, const Point4d& b)
{
    // Exact comparison is enough: a near miss only costs one more projection, while a tolerance
    // could give a corner its neighbour's image.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// A spun ring's quads share corners with their neighbour: those are
// projected once. Each quad is finished (normal, colour) while it is at hand.
template <int MODE>
static void project_quads_in_mode(SpinSegment4d* quads, int count, QuadFinish finish)
{
    // The depths of the previous quad are carried along here because a quad stores its projected
    // corners but not their depths.
    double d[4], before_d[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        SpinSegment4d& s = quads[i];
        const SpinSegment4d* before = i > 0 ? &quads[i - 1] : nullptr;
        // Corner p3 of one quad is p0 of the next around the ring, and p2 is its p1. A ring of 100
        // quads thus projects 4 + 99 * 2 = 202 corners instead of 400. Where a new ring starts the
        // comparison fails and the corner is projected afresh.
        if (before && same_point(s.p0, before->p3)) {
            s.q0 = before->q3;
            d[0] = before_d[3];
        } else {
            s.q0 = project_in_mode<MODE>(s.p0, &d[0]);
        }
        if (before && same_point(s.p1, before->p2)) {
            s.q1 = before->q2;
            d[1] = before_d[2];
        } else {
            s.q1 = project_in_mode<MODE>(s.p1, &d[1]);
        }
        s.q2 = project_in_mode<MODE>(s.p2, &d[2]);
        s.q3 = project_in_mode<MODE>(s.p3, &d[3]);
        // The next quad reads this one's p2, p3, q2 and q3, so finish must leave them unchanged.
        finish(s, d);
        std::memcpy(before_d, d, sizeof d);
    }
}

void project_spin_quads(SpinSegment4d* quads, int count, QuadFinish finish)
{
    // Chosen once for the whole array, by the installed projection and not by the number the panel
    // may already have written.
    switch (installed_projection) {
    case 1: project_quads_in_mode<1>(quads, count, finish); break;
    case 4: project_quads_in_mode<4>(quads, count, finish); break;
    case 8: project_quads_in_mode<8>(quads, count, finish); break;
    default: project_quads_in_mode<2>(quads, count, finish); break;
    }
}

void install_projection_mode(int mode)
{
    install_projection(mode, false);
}

void update_projection_mode()
{
    // Costs one comparison when nothing changed, so it can be called freely before projecting.
    if (four_d_projection_mode[0] != four_d_projection_mode[1])
        install_projection(four_d_projection_mode[0], false);
}

void project_axis_ends()
{
    // With 4dw at 2 the axes end at 2.2. The ends go through the current matrix and projection, so
    // they go stale when either or 4dw changes.
    double end = 1.1 * params.p4dw;
    four_d_axis_ends[0] = point_projection(Point4d{end, 0, 0, 0});
    four_d_axis_ends[1] = point_projection(Point4d{0, end, 0, 0});
    four_d_axis_ends[2] = point_projection(Point4d{0, 0, end, 0});
    four_d_axis_ends[3] = point_projection(Point4d{0, 0, 0, end});
}

void recompute_surface_style()
{
    // With 4dscm 1 the last digit of 4dsm picks a style in the tens: 3 and 13 both give 13. With
    // 4dscm 2 the number is used as it is, and any other 4dscm keeps the style already set.
    if (params.p4dscm == 1)
        surface_style = params.p4dsm % 10 + 10;
    else if (params.p4dscm == 2)
        surface_style = params.p4dsm;
}

PackedColour four_d_colour(double hue, double saturation, double value)
{
    // The alpha bits are forced on, whatever the mapping returned in them.
    return hue_colour_mapping(hue, saturation, value, nullptr, nullptr, nullptr) | 0xff000000u;
}

double four_d_map_hue(double depth)
{
    // Depths outside the range take the hue of the nearer end. With the range -10 to 10, hues 0 to
    // 222 and slope 11.1, depth 5 gives 15 * 11.1 = 166.5.
    const FourDHueMap& m = four_d_hue_map;
    if (depth < m.w0)
        return m.h0;
    if (depth > m.w1)
        return m.h1;
    return (depth - m.w0) * m.slope + m.h0;
}

void set_four_d_axis_label(int axis, const char* text)
{
    // An axis outside 0..3 is ignored.
    if (axis >= 0 && axis < 4)
        set_string(&four_d_axis_labels[axis], text);
}

// ---- start-up and reset ----

static void reset_planes()
{
    static const int start[3][2] = {
        {AXIS_MASK_X, AXIS_MASK_W}, {AXIS_MASK_Y, AXIS_MASK_Z}, {AXIS_MASK_Z, AXIS_MASK_W}};
    std::memcpy(rotation_planes, start, sizeof start);
}

static void reset_labels_and_perspective()
{
    static const char* const names[4] = {"x", "y", "z", "w"};
    for (int k = 0; k < 4; ++k)
        set_four_d_axis_label(k, names[k]);
    install_projection(2, true);
}

void four_d_startup()
{
    reset_labels_and_perspective();
}

// Restores planes, labels, projection and flags, leaving just the surface shown. The angles and
// the matrix are not touched here, so the planes take effect at the next build_rotation4d.
void four_d_reset()
{
    reset_planes();
    reset_labels_and_perspective();
    four_d_flags = 1;
    if (four_d_scene_reset_hook)
        four_d_scene_reset_hook();
}

void four_d_rate_reset()
{
    tincr_rate = 1;
    // Without this the first tincr after a reset would turn by all the time passed since the last
    // one.
    tincr_last = CLOCK_NOT_STARTED;
}

// ---- commands ----

static void update_angle_degrees()
{
    // Radians are the working values and degrees a copy for display, so this must run after each
    // change of the angles. The wrap keeps repeated increments from growing without limit.
    for (int k = 0; k < 3; ++k) {
        spin_angles[k] = positive_fmod(spin_angles[k], FULL_TURN);
        spin_angle_degrees[k] = spin_angles[k] / DEGREES;
    }
}

// The three increments (degrees) after the form word; missing ones are 0.
static double increment(const CommandWords& w, int k)
{
    // The form word is words[1], so increment k is words[k + 2], whose number is doubles[k + 1].
    return k + 2 <= w.count ? w.doubles[k + 1] : 0.0;
}

// spin / suspend [A | incr DA DB DC | tincr DA DB DC | tincr RATE] [B] [C]
void cmd_spin(CommandWords& w)
{
    bool suspending = w.command && std::strcmp(w.command, "suspend") == 0;
    // With neither a link nor a loaded surface there is nothing to turn, and the angles stay as
    // they are.
    if (ncomps < 1 && !spin_loaded)
        return;
    if (suspending && ncomps > 1 && !spin_loaded)
        print_error("A suspended link may self intersect in 4d,\n       but proceeding anyway.");
    bool random_angle = false;
    const char* form = w.count >= 1 ? w.words[1] : "";
    if (is_abbrev(form, "tincr")) {
        // Two words mean "tincr RATE", so a single increment cannot be given in this form. It only
        // stores the rate, without restarting the clock or rebuilding.
        if (w.count == 2) {
            tincr_rate = w.doubles[1];
            return;
        }
        double now = get_time();
        // The first step after a reset adds nothing and just starts the clock. Later steps scale
        // with the time passed: an increment of 90 after 0.5 at rate 1 adds 45 degrees.
        double elapsed = tincr_last < 0 ? 0.0 : now - tincr_last;
        tincr_last = now;
        for (int k = 0; k < 3; ++k)
            spin_angles[k] += increment(w, k) * DEGREES * elapsed * tincr_rate;
    } else if (is_abbrev(form, "incr")) {
        for (int k = 0; k < 3; ++k)
            spin_angles[k] += increment(w, k) * DEGREES;
    } else {
        // Absolute angles: a word starting with a backquote keeps that angle, one starting with
        // "r" draws a random one, and missing words leave theirs alone.
        for (int k = 0; k < 3 && k < w.count; ++k) {
            const char* word = w.words[k + 1];
            if (word[0] == '`')
                continue;
            if (word[0] == 'r') {
                spin_angles[k] = rand_real(0, FULL_TURN);
                random_angle = true;
            } else {
                spin_angles[k] = w.doubles[k] * DEGREES;
            }
        }
    }
    // Comes before the message and the builders, so they see wrapped angles and matching degrees.
    update_angle_degrees();
    if (random_angle)
        print_message("4d rotation angles: theta0 = %.1f, theta1 = %.1f, theta2 = %.1f\n",
                      spin_angle_degrees[0], spin_angle_degrees[1], spin_angle_degrees[2]);
    if (suspending)
        suspend_knot();
    else
        spin_knot();
    if (four_d_refresh_sliders_hook)
        four_d_refresh_sliders_hook();
}

// 4dplane P A B (also saxes)
void cmd_4dplane(CommandWords& w)
{
    // Any other number of arguments changes nothing and just prints the planes.
    if (w.count == 3) {
        int p = w.ints[0], a = w.ints[1], b = w.ints[2];
        if (p < 0 || p > 2 || a < 0 || a > 3 || b < 0 || b > 3 || a == b) {
            print_message_text("Improper values.\n");
            return;
        }
        // The inverse of axis_of_mask: axis 0 gives 1 << 3 = 8 and axis 3 gives 1. The matrix is
        // not rebuilt here.
        rotation_planes[p][0] = 1 << (3 - a);
        rotation_planes[p][1] = 1 << (3 - b);
    }
    print_message("4d rotation planes set to (%d, %d), (%d, %d), (%d, %d).\n",
                  axis_of_mask(rotation_planes[0][0]), axis_of_mask(rotation_planes[0][1]),
                  axis_of_mask(rotation_planes[1][0]), axis_of_mask(rotation_planes[1][1]),
                  axis_of_mask(rotation_planes[2][0]), axis_of_mask(rotation_planes[2][1]));
}

// 4dto3d [orthographic | perspective | hopf | test | NUMBER]
void cmd_4dto3d(CommandWords& w)
{
    // Without an argument the current number is installed again, which has the effect of printing
    // the mode.
    int mode = four_d_projection_mode[0];
    if (w.count >= 1) {
        const char* word = w.words[1];
        if (is_abbrev(word, "orthographic"))
            mode = 1;
        else if (is_abbrev(word, "perspective"))
            mode = 2;
        else if (is_abbrev(word, "hopf"))
            mode = 4;
        else if (is_abbrev(word, "test"))
            mode = 8;
        else
            mode = w.ints[0];
    }
    install_projection(mode, false);
}
