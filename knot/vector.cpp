// Vectors, frames, matrices and planes.
//
// Every function reads all it needs into locals before it writes its result,
// so a result may be any of the operands. Nothing here allocates or keeps
// state; only the printing operations format text.
#include "knot/vector.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <numbers>

// Does the 3D arithmetic for points, directions, frames, matrices and planes, with results going
// out through reference parameters. Larger operations are built from the small ones: frames come
// from cross products and normalizing, the circumsphere from a matrix inverse, planes from
// determinants. The random functions draw their numbers through one replaceable hook, and most
// printing passes through another, so both can be redirected without touching the arithmetic. A
// third global points at bead arrays held elsewhere and must be filled before points along the
// link can be asked for. Degenerate input mostly yields a zero vector or an untouched result
// rather than an error code.
static constexpr double TOLERANCE = 1e-5;  // "zero", "equal", "parallel", box slack
static constexpr double UNIT_LOW = 0.99999;
static constexpr double UNIT_HIGH = 1.00001;
static constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

// The message hook's initial target; it adds no newline, so callers supply their own.
static void message_to_stdout(const char* text)
{
    fputs(text, stdout);
}

static double uniform_from_rand()
{
    // The added 1 and 2 keep the result strictly between 0 and 1: a draw of 0 gives 1/(RAND_MAX+2)
    // and a draw of RAND_MAX gives (RAND_MAX+1)/(RAND_MAX+2).
    return (std::rand() + 1.0) / ((double)RAND_MAX + 2.0);
}

// Called without a null check, so a replacement must be a real function. It receives fragments
// rather than whole lines: a matrix row arrives as one call per number.
void (*vector_message_hook)(const char* text) = message_to_stdout;
// A replacement should return values between 0 and 1, since rand_real_hooked scales them linearly;
// it too is called without a null check.
double (*vector_uniform_hook)() = uniform_from_rand;
// Holds pointers to the owner's variables, not copies. While they are null, bead_point_vector
// refuses every parameter.
VectorBeadSource vector_bead_source = {nullptr, nullptr, nullptr, nullptr, 0};

// Room for four "%f" of the largest doubles and their words.
[[gnu::format(printf, 1, 2)]] static void message(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    // Bounded by the buffer size, so an overlong text is cut off, still terminated, before the
    // hook sees it.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    vector_message_hook(text);
}

static double rand_real_hooked(double a, double b)
{
    // Maps the unit interval linearly onto a to b: a draw of 0.25 with a = -1 and b = 1 gives
    // -0.5.
    return a + vector_uniform_hook() * (b - a);
}

// Guards acos and asin: a quotient that rounding has pushed to just above 1 would otherwise turn
// into NaN. A NaN argument fails both comparisons and passes through.
static double clamp_unit(double c)
{
    return c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
}

// Halves away from zero, saturating; NaN gives 0 (the program's round_to_int).
static int32_t round_half_away(double x)
{
    if (std::isnan(x))
        return 0;
    // Works on the magnitude and restores the sign afterwards, which makes halves symmetric: 2.5
    // becomes 3 and -2.5 becomes -3.
    double r = std::trunc(std::fabs(x) + 0.5);
    if (x < 0)
        r = -r;
    // The limits are tested while the value is still a double, because converting an out-of-range
    // double to int32_t is undefined.
    if (r >= (double)INT32_MAX)
        return INT32_MAX;
    if (r <= (double)INT32_MIN)
        return INT32_MIN;
    return (int32_t)r;
}

// Both ends are inclusive; a NaN length fails the comparisons and gives 0.
static int in_unit_range(double length)
{
    return length >= UNIT_LOW && length <= UNIT_HIGH;
}

// ---- double vectors ----

void set_vector(Vector& u, double x, double y, double z)
{
    u.x = x;
    u.y = y;
    u.z = z;
}

void zero_vector(Vector& u)
{
    u = Vector{0.0, 0.0, 0.0};
}

void copy_vector(Vector& u, const Vector& v)
{
    u = v;
}

void negate_vector(Vector& u, const Vector& v)
{
    u = Vector{-v.x, -v.y, -v.z};
}

void negate_self_vector(Vector& v)
{
    negate_vector(v, v);
}

void add_vector(Vector& u, const Vector& v, const Vector& w)
{
    u = Vector{v.x + w.x, v.y + w.y, v.z + w.z};
}

void add_xyz_vector(Vector& v, double dx, double dy, double dz)
{
    v = Vector{v.x + dx, v.y + dy, v.z + dz};
}

void sub_vector(Vector& u, const Vector& v, const Vector& w)
{
    u = Vector{v.x - w.x, v.y - w.y, v.z - w.z};
}

void mult_vector(Vector& u, double s, const Vector& v)
{
    u = Vector{s * v.x, s * v.y, s * v.z};
}

void midpoint_vector(Vector& u, const Vector& v, const Vector& w)
{
    u = Vector{(v.x + w.x) * 0.5, (v.y + w.y) * 0.5, (v.z + w.z) * 0.5};
}

void interpolate_vector(Vector& u, const Vector& v, const Vector& w, double t)
{
    // Weighting both ends returns v at t = 0 and w at t = 1 for finite input. A t outside that
    // range is not clamped and extrapolates along the line.
    double s = 1.0 - t;
    u = Vector{s * v.x + t * w.x, s * v.y + t * w.y, s * v.z + t * w.z};
}

double interpolate_scalar(double a, double b, double t)
{
    return (1.0 - t) * a + t * b;
}

void max_vector(Vector& u, const Vector& v, const Vector& w)
{
    u = Vector{v.x > w.x ? v.x : w.x, v.y > w.y ? v.y : w.y, v.z > w.z ? v.z : w.z};
}

void min_vector(Vector& u, const Vector& v, const Vector& w)
{
    u = Vector{v.x < w.x ? v.x : w.x, v.y < w.y ? v.y : w.y, v.z < w.z ? v.z : w.z};
}

void abs_vector(Vector& u, const Vector& v)
{
    u = Vector{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

void cycle_vector(Vector& v, int k)
{
    const double c[3] = {v.x, v.y, v.z};
    // The second remainder makes negative shifts work, since % keeps the sign in C++: k = -1 gives
    // -1, then 2, so (x, y, z) becomes (z, x, y). A k of 1 or 4 gives (y, z, x).
    int i = ((k % 3) + 3) % 3;
    v = Vector{c[i], c[(i + 1) % 3], c[(i + 2) % 3]};
}

double dot_vector(const Vector& v, const Vector& w)
{
    return v.x * w.x + v.y * w.y + v.z * w.z;
}

double length_squared_vector(const Vector& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

double length_vector(const Vector& v)
{
    return std::sqrt(length_squared_vector(v));
}

double distance_squared_vector(const Vector& v, const Vector& w)
{
    double dx = v.x - w.x, dy = v.y - w.y, dz = v.z - w.z;
    return dx * dx + dy * dy + dz * dz;
}

double distance_vector(const Vector& v, const Vector& w)
{
    return std::sqrt(distance_squared_vector(v, w));
}

void cross_vector(Vector& u, const Vector& v, const Vector& w)
{
    u = Vector{v.y * w.z - v.z * w.y, v.z * w.x - v.x * w.z, v.x * w.y - v.y * w.x};
}

void normalize_vector(Vector& u, const Vector& v)
{
    double length = length_vector(v);
    // Only an exact zero is refused, and u then keeps what it held. When u and v are the same
    // object that means it stays zero, which the perpendicular and normal functions rely on; with
    // a separate u the caller must have set it beforehand.
    if (length == 0.0)
        return;
    u = Vector{v.x / length, v.y / length, v.z / length};
}

void normalize_vector_at(Vector& u, const Vector& v, int line, const char* file)
{
    normalize_vector(u, v);
}

// ---- tests ----

int equal_vector(const Vector& v, const Vector& w)
{
    return v.x == w.x && v.y == w.y && v.z == w.z;
}

// Compares component by component, so the accepted region is a small cube around w, not a ball; a
// difference equal to the tolerance still passes.
int nearly_equal_vector(const Vector& v, const Vector& w)
{
    return std::fabs(v.x - w.x) <= TOLERANCE && std::fabs(v.y - w.y) <= TOLERANCE &&
           std::fabs(v.z - w.z) <= TOLERANCE;
}

int is_zero_vector(const Vector& v)
{
    return std::fabs(v.x) <= TOLERANCE && std::fabs(v.y) <= TOLERANCE &&
           std::fabs(v.z) <= TOLERANCE;
}

int is_unit_vector(const Vector& v)
{
    return in_unit_range(length_vector(v));
}

// The cross product's length is |v| |w| times the sine of the angle, so the test depends on the
// lengths. For unit vectors it accepts about 1e-5 radians; opposite directions count as parallel,
// and so does a zero vector with anything finite.
int is_parallel_vector(const Vector& v, const Vector& w)
{
    Vector c;
    cross_vector(c, v, w);
    return length_vector(c) < TOLERANCE;
}

int is_parallel_xyz_vector(double vx, double vy, double vz, double wx, double wy, double wz)
{
    return is_parallel_vector(Vector{vx, vy, vz}, Vector{wx, wy, wz});
}

// The first box runs from low corner a to high corner b, the second from c to d. A gap on one axis
// is enough to separate them; boxes that touch, or lie within the tolerance of touching, count as
// overlapping.
int boxes_overlap_vector(const Vector& a, const Vector& b, const Vector& c, const Vector& d)
{
    const double lo1[3] = {a.x, a.y, a.z}, hi1[3] = {b.x, b.y, b.z};
    const double lo2[3] = {c.x, c.y, c.z}, hi2[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; i++) {
        if (lo2[i] > hi1[i] + TOLERANCE)
            return 0;
        if (lo1[i] > hi2[i] + TOLERANCE)
            return 0;
    }
    return 1;
}

// For unit vectors the cross product's length is the sine of their angle, so a length near 1 means
// nearly perpendicular. The sine is flat there: about a quarter of a degree off square still
// passes. Handedness is not examined, so a left-handed triad passes as well.
int is_orthonormal_triad_vector(const Vector& u, const Vector& v, const Vector& w)
{
    Vector uv, vw, wu;
    cross_vector(uv, u, v);
    cross_vector(vw, v, w);
    cross_vector(wu, w, u);
    return in_unit_range(length_vector(u)) && in_unit_range(length_vector(v)) &&
           in_unit_range(length_vector(w)) && in_unit_range(length_vector(uv)) &&
           in_unit_range(length_vector(vw)) && in_unit_range(length_vector(wu));
}

int plane_side_vector(const Vector& p, const Plane& plane)
{
    // Strictly greater, so a point exactly on the plane gives 0. The coefficients need not be
    // normalized because only the sign matters.
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d > 0.0;
}

int right_of_line_2d_vector(const Vector& p, const Vector& q, const Vector& d)
{
    double x = p.x - q.x, y = p.y - q.y;
    // Ignores z. With d = (0, 1) and p one unit along +x from q, the value is 1 * 1 - 0 * 0 = 1,
    // hence right; a point on the line gives 0.
    return x * d.y - y * d.x > 0.0;
}

int inside_segment_rectangle_vector(const Vector& a, const Vector& b, const Vector& p, double h)
{
    Vector d;
    sub_vector(d, b, a);
    normalize_vector(d, d);  // the full length, though only x and y are used
    // The left-hand normal in the xy plane. If a and b differ in z its length is below 1, which
    // narrows the rectangle in proportion to the segment's slope.
    double nx = -d.y, ny = d.x;
    auto cross = [&](double wx, double wy) { return wx * d.y - wy * d.x; };
    auto along = [&](double wx, double wy) { return wx * d.x + wy * d.y; };

    // Corners a - h n and b - h n lie on the right edge, a + h n on the left.
    double rax = p.x - (a.x - h * nx), ray = p.y - (a.y - h * ny);
    double rbx = p.x - (b.x - h * nx), rby = p.y - (b.y - h * ny);
    double lax = p.x - (a.x + h * nx), lay = p.y - (a.y + h * ny);
    // The right edge and the end at b belong to the rectangle, while the left edge and the end at
    // a do not. For a = (0, 0), b = (10, 0) and h = 1, the point (5, -1) is inside and (5, 1) is
    // outside. Coincident a and b leave d zero, so the final test gives 0.
    if (cross(rax, ray) > 0.0 || along(rbx, rby) > 0.0)
        return 0;
    return cross(lax, lay) > 0.0 && along(rax, ray) > 0.0;
}

// ---- coordinates, rotations, perpendiculars, random vectors ----

void cylindrical_vector(Vector& u, double r, double angle, double z)
{
    u = Vector{r * std::cos(angle), r * std::sin(angle), z};
}

void to_cylindrical_vector(const Vector& v, double& r, double& angle, double& z)
{
    const Vector c = v;  // the outputs may be v's own components
    // The radius is measured in the xy plane only; the angle is in radians from -pi to pi.
    r = std::sqrt(c.x * c.x + c.y * c.y);
    angle = std::atan2(c.y, c.x);
    z = c.z;
}

void spherical_vector(Vector& u, double r, double polar, double azimuth)
{
    double s = std::sin(polar);
    u = Vector{r * s * std::cos(azimuth), r * s * std::sin(azimuth), r * std::cos(polar)};
}

void unit_spherical_vector(Vector& u, double polar, double azimuth)
{
    spherical_vector(u, 1.0, polar, azimuth);
}

void to_spherical_vector(const Vector& v, double& r, double& polar, double& azimuth)
{
    const Vector c = v;  // the outputs may be v's own components
    double length = length_vector(c);
    r = length;
    azimuth = std::atan2(c.y, c.x);
    // A zero vector has no polar angle, so 0 is chosen instead of dividing by zero.
    polar = length == 0.0 ? 0.0 : std::acos(clamp_unit(c.z / length));
}

// Turns counterclockwise in the xy plane: (1, 0) by pi/2 becomes (0, 1). Only x and y are written,
// so u.z keeps its old value unless u is v.
void rotate_2d_vector(Vector& u, const Vector& v, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    double x = c * v.x - s * v.y;
    double y = c * v.y + s * v.x;
    u.x = x;
    u.y = y;
}

// Traces a circle perpendicular to v, starting at the part of s that is perpendicular to v; the
// part of s along v is dropped. With v = (0, 0, 1) and s = (1, 0, 0), n is (0, -1, 0), angle 0
// gives (1, 0, 0) and pi/2 gives (0, -1, 0). Pass a unit v, because start takes v's length while n
// has length 1. If s is parallel to v, so that the first cross product is zero, the result is
// zero.
void rotate_about_vector(Vector& u, const Vector& v, const Vector& s, double angle)
{
    Vector n, start;
    cross_vector(n, s, v);
    normalize_vector(n, n);
    cross_vector(start, v, n);
    double c = std::cos(angle), sn = std::sin(angle);
    u = Vector{c * start.x + sn * n.x, c * start.y + sn * n.y, c * start.z + sn * n.z};
}

static constexpr Vector X_AXIS = {1.0, 0.0, 0.0};
static constexpr Vector Z_AXIS = {0.0, 0.0, 1.0};

// ratio 1 for perpendicular_vector, 2000 for the z-keeping form.
static const Vector& perpendicular_axis(const Vector& v, double ratio)
{
    // The helper axis must not be nearly parallel to v, or the cross product shrinks towards zero.
    // Ratio 1 switches to x within 45 degrees of the z axis; ratio 2000 waits until about 1.3
    // degrees, so that z is used, and the perpendicular stays horizontal, for nearly every
    // direction.
    return v.z * v.z > ratio * (v.x * v.x + v.y * v.y) ? X_AXIS : Z_AXIS;
}

void perpendicular_vector(Vector& u, const Vector& v)
{
    // Not normalized: for a unit v the length lies between about 0.71 and 1.
    cross_vector(u, v, perpendicular_axis(v, 1.0));
}

void perpendicular_z_vector(Vector& u, const Vector& v)
{
    cross_vector(u, v, perpendicular_axis(v, 2000.0));
}

// p comes out with length 1 and q with the length of d, so d should be a unit vector if a frame is
// wanted. Then p, q, d are right-handed, p cross q giving d. A zero d makes both zero.
static void perpendicular_pair(Vector& p, Vector& q, const Vector& d, double ratio)
{
    const Vector dd = d;
    Vector pp, qq;
    cross_vector(pp, dd, perpendicular_axis(dd, ratio));
    normalize_vector(pp, pp);
    cross_vector(qq, dd, pp);
    p = pp;
    q = qq;
}

void perpendicular_pair_vector(Vector& p, Vector& q, const Vector& d)
{
    perpendicular_pair(p, q, d, 1.0);
}

void perpendicular_pair_z_vector(Vector& p, Vector& q, const Vector& d)
{
    perpendicular_pair(p, q, d, 2000.0);
}

// Treats the components of a as amounts along e1, e2 and e3 and adds them up. to_basis_vector
// undoes this when the three are orthonormal, since it uses plain dot products.
void from_basis_vector(Vector& u, const Vector& a, const Vector& e1, const Vector& e2,
                       const Vector& e3)
{
    u = Vector{a.x * e1.x + a.y * e2.x + a.z * e3.x, a.x * e1.y + a.y * e2.y + a.z * e3.y,
               a.x * e1.z + a.y * e2.z + a.z * e3.z};
}

void to_basis_vector(Vector& u, const Vector& v, const Vector& e1, const Vector& e2,
                     const Vector& e3)
{
    u = Vector{dot_vector(v, e1), dot_vector(v, e2), dot_vector(v, e3)};
}

void transform_vector(Vector& u, const Matrix4& M, const Vector& v)
{
    double r[3];
    // Matrix4 is stored by columns, with the translation in elements 12 to 14. The bottom row is
    // not read, so no perspective division takes place.
    for (int i = 0; i < 3; i++)
        r[i] = M[i] * v.x + M[i + 4] * v.y + M[i + 8] * v.z + M[i + 12];
    u = Vector{r[0], r[1], r[2]};
}

// The normal points to the side from which a, b, c run counterclockwise. Points whose cross
// product is exactly zero give a zero normal.
void triangle_normal_vector(Vector& n, const Vector& a, const Vector& b, const Vector& c)
{
    Vector ab, ac, normal;
    sub_vector(ab, b, a);
    sub_vector(ac, c, a);
    cross_vector(normal, ab, ac);
    normalize_vector(normal, normal);
    n = normal;
}

void random_unit_vector(Vector& u)
{
    Vector r;
    do {
        r.x = rand_real_hooked(-1.0, 1.0);
        r.y = rand_real_hooked(-1.0, 1.0);
        r.z = rand_real_hooked(-1.0, 1.0);
    } while (length_squared_vector(r) > 1.0);
    normalize_vector(r, r);
    u = r;
}

void random_cube_vector(Vector& u, double a)
{
    double x = rand_real_hooked(-a, a);
    double y = rand_real_hooked(-a, a);
    double z = rand_real_hooked(-a, a);
    u = Vector{x, y, z};
}

void random_cone_vector(Vector& u, double angle)
{
    // Equal steps of the cosine cover equal areas on a sphere, so it is the cosine, not the angle,
    // that is drawn uniformly. The angle is the cone's full opening around +z: pi covers a
    // hemisphere and 2 pi the whole sphere.
    double polar = std::acos(clamp_unit(rand_real_hooked(std::cos(angle / 2.0), 1.0)));
    double azimuth = 2.0 * std::numbers::pi * vector_uniform_hook();
    unit_spherical_vector(u, polar, azimuth);
}

// The whole part of t picks a bead and the fraction the place on the way to its successor: t =
// 3.25 is a quarter of the way from bead 3 to next[3]. On failure it returns 0, leaves u alone and
// writes the text into the source's message buffer if there is one.
int bead_point_vector(Vector& u, double t)
{
    const VectorBeadSource& link = vector_bead_source;
    double whole = std::floor(t);
    // Counts and arrays are fetched through their pointers at each call, so a link that has been
    // resized or moved is followed without registering it again.
    int count = link.nbeads ? *link.nbeads : 0;
    int i = round_half_away(whole);
    const Vector* positions = link.beads ? *link.beads : nullptr;
    const int* next = link.next_bead ? *link.next_bead : nullptr;
    // The negated test also refuses NaN; the successor is checked because a
    // broken ring must not read outside the link.
    int j = !positions || !next || !(whole >= 0.0 && whole < count) ? -1 : next[i];
    if (j < 0 || j >= count) {
        if (link.message && link.message_size > 0)
            snprintf(link.message, (size_t)link.message_size, "!bad bead number of %d", i);
        return 0;
    }
    interpolate_vector(u, positions[i], positions[j], t - i);
    return 1;
}

// ---- triads ----

void standard_basis_vector(Vector& e1, Vector& e2, Vector& e3)
{
    e1 = Vector{1.0, 0.0, 0.0};
    e2 = Vector{0.0, 1.0, 0.0};
    e3 = Vector{0.0, 0.0, 1.0};
}

void standard_triad_vector(Triad& t)
{
    standard_basis_vector(t.u, t.v, t.w);
    printf("u [0] is %f\n", t.u.x);
}

void copy_triad_vector(Triad& t, const Triad& s)
{
    t = s;
}

void complete_triad_vector(Triad& t)
{
    perpendicular_pair_vector(t.u, t.v, t.w);
}

void complete_triad_z_vector(Triad& t)
{
    perpendicular_pair_z_vector(t.u, t.v, t.w);
}

// Turns u towards v around w, then rebuilds v as w cross u, which keeps the triad right-handed. It
// expects an orthonormal triad; at pi/2 a right-handed one gets the old v as u and the negated old
// u as v.
void rotate_triad_vector(Triad& t, double angle)
{
    double c = std::cos(angle), s = std::sin(angle);
    Vector u = {c * t.u.x + s * t.v.x, c * t.u.y + s * t.v.y, c * t.u.z + s * t.v.z};
    Vector v;
    cross_vector(v, t.w, u);
    t.u = u;
    t.v = v;
}

void random_triad_vector(Vector& u, Vector& v, Vector& w)
{
    Vector ww, p, q, uu, vv;
    random_unit_vector(ww);
    perpendicular_pair_vector(p, q, ww);
    // The perpendicular pair depends on w alone, so without this spin each w would come with one
    // fixed u and v.
    double a = rand_real_hooked(0.0, 2.0 * std::numbers::pi);
    double c = std::cos(a), s = std::sin(a);
    uu = Vector{c * p.x + s * q.x, c * p.y + s * q.y, c * p.z + s * q.z};
    cross_vector(vv, ww, uu);
    u = uu;
    v = vv;
    w = ww;
}

// ---- integer and float vectors ----

void set_int_vector(IntVector& u, int32_t i, int32_t j, int32_t k)
{
    u = IntVector{i, j, k};
}

void copy_int_vector(IntVector& u, const IntVector& v)
{
    u = v;
}

void negate_int_vector(IntVector& u, const IntVector& v)
{
    u = IntVector{-v.x, -v.y, -v.z};
}

void add_int_vector(IntVector& u, const IntVector& v, const IntVector& w)
{
    u = IntVector{v.x + w.x, v.y + w.y, v.z + w.z};
}

void sub_int_vector(IntVector& u, const IntVector& v, const IntVector& w)
{
    u = IntVector{v.x - w.x, v.y - w.y, v.z - w.z};
}

void mult_int_vector(IntVector& u, const IntVector& v, int32_t k)
{
    u = IntVector{k * v.x, k * v.y, k * v.z};
}

void max_int_vector(IntVector& u, const IntVector& v, const IntVector& w)
{
    u = IntVector{v.x > w.x ? v.x : w.x, v.y > w.y ? v.y : w.y, v.z > w.z ? v.z : w.z};
}

void min_int_vector(IntVector& u, const IntVector& v, const IntVector& w)
{
    u = IntVector{v.x < w.x ? v.x : w.x, v.y < w.y ? v.y : w.y, v.z < w.z ? v.z : w.z};
}

int equal_int_vector(const IntVector& v, const IntVector& w)
{
    return v.x == w.x && v.y == w.y && v.z == w.z;
}

// Sums in doubles (and 64 bits below) so that far lattice points cannot overflow.
void midpoint_int_vector(IntVector& u, const IntVector& v, const IntVector& w)
{
    // Halves go away from zero: 0 and 1 give 1, while -1 and 0 give -1.
    u = IntVector{round_half_away(((double)v.x + w.x) * 0.5),
                  round_half_away(((double)v.y + w.y) * 0.5),
                  round_half_away(((double)v.z + w.z) * 0.5)};
}

void round_to_int_vector(IntVector& iu, const Vector& v)
{
    iu = IntVector{round_half_away(v.x), round_half_away(v.y), round_half_away(v.z)};
}

void scale_round_int_vector(IntVector& iu, const IntVector& iv, double s)
{
    iu = IntVector{round_half_away(s * iv.x), round_half_away(s * iv.y),
                   round_half_away(s * iv.z)};
}

void int_to_vector(Vector& v, const IntVector& iu)
{
    v = Vector{(double)iu.x, (double)iu.y, (double)iu.z};
}

void int_midpoint_vector(Vector& v, const IntVector& iu, const IntVector& iw)
{
    // Keeps the half that midpoint_int_vector rounds away: 0 and 1 give 0.5.
    v = Vector{(double)((int64_t)iu.x + iw.x) * 0.5, (double)((int64_t)iu.y + iw.y) * 0.5,
               (double)((int64_t)iu.z + iw.z) * 0.5};
}

void sub_int_from_vector(Vector& u, const Vector& v, const IntVector& iw)
{
    u = Vector{v.x - iw.x, v.y - iw.y, v.z - iw.z};
}

void set_float_vector(FloatVector& f, double x, double y, double z)
{
    f = FloatVector{(float)x, (float)y, (float)z};
}

void to_float_vector(FloatVector& f, const Vector& v)
{
    set_float_vector(f, v.x, v.y, v.z);
}

void float_to_vector(Vector& v, const FloatVector& f)
{
    v = Vector{f.x, f.y, f.z};
}

void negate_float_vector(FloatVector& f, const FloatVector& g)
{
    f = FloatVector{-g.x, -g.y, -g.z};
}

void negate_float_self_vector(FloatVector& f)
{
    negate_float_vector(f, f);
}

void set_int4_vector(Int4Vector& u, int32_t x, int32_t y, int32_t z, int32_t w)
{
    u = Int4Vector{x, y, z, w};
}

void copy_int4_vector(Int4Vector& u, const Int4Vector& v)
{
    u = v;
}

void set_int2_vector(Int2Vector& u, int32_t x, int32_t y)
{
    u = Int2Vector{x, y};
}

// ---- planes, spheres, circles ----

void plane_vector(Plane& plane, const Vector& p1, const Vector& p2, const Vector& p3)
{
    // The three points become the rows. Replacing one column by ones and taking the determinant
    // gives the coefficient of that coordinate, and the negated plain determinant gives d, so a x
    // + b y + c z + d vanishes at all three points. The normal (a, b, c) has twice the triangle's
    // area as its length, so evaluating the plane gives no true distance; collinear points give a
    // zero normal.
    const Matrix3 P = {{p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z}};
    Plane result;
    result.d = -determinant_matrix3(P);
    double* coefficient[3] = {&result.a, &result.b, &result.c};
    for (int column = 0; column < 3; column++) {
        Matrix3 Q = P;
        for (int row = 0; row < 3; row++)
            Q[3 * row + column] = 1.0;
        *coefficient[column] = determinant_matrix3(Q);
    }
    plane = result;
}

void plane_from_triad_vector(Plane& plane, const Triad& t)
{
    // The three vectors serve as points on the plane, not as directions: the standard axes give x
    // + y + z - 1 = 0.
    plane_vector(plane, t.u, t.v, t.w);
}

// Being equally far from p0 and another point p gives the linear equation (p - p0) . c = (|p|^2 -
// |p0|^2) / 2; three of them fix the centre. The points must not lie in one plane, as the edge
// matrix then has no inverse. For the origin and points at 2 on each axis, each k is 2, the
// inverse is half the identity, and the centre is (1, 1, 1).
void circumsphere_vector(Vector& centre, double& radius, const Vector p[4])
{
    const Vector p0 = p[0];
    Vector e[3];
    for (int i = 0; i < 3; i++)
        sub_vector(e[i], p[i + 1], p0);
    Matrix3 A = {{e[0].x, e[0].y, e[0].z, e[1].x, e[1].y, e[1].z, e[2].x, e[2].y, e[2].z}};
    invert_matrix3(A);
    double k[3];
    for (int i = 0; i < 3; i++)
        k[i] = (length_squared_vector(p[i + 1]) - length_squared_vector(p0)) / 2.0;
    Vector c = {A[0] * k[0] + A[1] * k[1] + A[2] * k[2], A[3] * k[0] + A[4] * k[1] + A[5] * k[2],
                A[6] * k[0] + A[7] * k[1] + A[8] * k[2]};
    radius = distance_vector(p0, c);
    centre = c;
}

void circle_tangent_point_vector(Vector& u, const Vector& a, const Vector& b, const Vector& e,
                                 double r)
{
    Vector ab;
    sub_vector(ab, a, b);
    double L = length_vector(ab);
    if (L == 0.0)
        return;  // no direction to measure the angle from
    // Gives the offset from centre a to the point where a tangent from b touches the circle of
    // radius r; e should be a unit vector perpendicular to ab and picks the side. For r = 3 and L
    // = 5 the cosine of g is -0.6 and its sine 0.8, so the offset is 1.8 towards b plus 2.4 along
    // e. With r above L the clamp makes the offset point straight at b.
    double g = std::numbers::pi - std::acos(clamp_unit(r / L));
    double along = r * std::cos(g) / L, across = r * std::sin(g);
    u = Vector{along * ab.x + across * e.x, along * ab.y + across * e.y,
               along * ab.z + across * e.z};
}

// ---- matrices ----

void mult_matrix3(Matrix3& P, const Matrix3& A, const Matrix3& B)
{
    Matrix3 R;
    // Matrix3 is stored by rows, unlike Matrix4. The product is collected in R because P may be A
    // or B.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            R[3 * r + c] = A[3 * r] * B[c] + A[3 * r + 1] * B[3 + c] + A[3 * r + 2] * B[6 + c];
    P = R;
}

double determinant_matrix3(const Matrix3& A)
{
    return A[0] * (A[4] * A[8] - A[5] * A[7]) + A[1] * (A[5] * A[6] - A[3] * A[8]) +
           A[2] * (A[3] * A[7] - A[4] * A[6]);
}

void invert_matrix3(Matrix3& A)
{
    double det = determinant_matrix3(A);
    // Only an exact zero is refused; A is then left unchanged and the caller is told nothing
    // beyond the message. A nearly singular matrix goes through and yields very large elements.
    if (det == 0.0) {
        message("\n *** Determinant is zero! ***\n\n");
        return;
    }
    const Matrix3 S = A;
    // The cofactors are already in transposed order, so dividing by the determinant finishes the
    // inverse.
    const Matrix3 adjugate = {{
        S[4] * S[8] - S[5] * S[7], S[2] * S[7] - S[1] * S[8], S[1] * S[5] - S[2] * S[4],
        S[5] * S[6] - S[3] * S[8], S[0] * S[8] - S[2] * S[6], S[2] * S[3] - S[0] * S[5],
        S[3] * S[7] - S[4] * S[6], S[1] * S[6] - S[0] * S[7], S[0] * S[4] - S[1] * S[3],
    }};
    for (int i = 0; i < 9; i++)
        A[i] = adjugate[i] / det;
}

void transpose_matrix4(Matrix4& D, const Matrix4& S)
{
    Matrix4 T;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            T[r + 4 * c] = S[c + 4 * r];
    D = T;
}

// Puts a, b and a cross b into the first three columns with no translation. The result is a
// rotation when a and b are perpendicular unit vectors.
void from_axes_matrix4(Matrix4& M, const Vector& a, const Vector& b)
{
    Vector c;
    cross_vector(c, a, b);
    M = Matrix4{{a.x, a.y, a.z, 0.0, b.x, b.y, b.z, 0.0, c.x, c.y, c.z, 0.0, 0.0, 0.0, 0.0, 1.0}};
}

// Splits a rotation into turns about x, then y, then z, in degrees, with y between -90 and 90. A
// quarter turn about z has R[0] = 0 and R[1] = 1, which gives 0, 0, 90. The matrix should be free
// of scaling, since element 2 is read directly as minus the sine of y.
void euler_angles_matrix4(double& x, double& y, double& z, const Matrix4& M)
{
    const Matrix4 R = M;  // the outputs may be elements of M
    double s = R[2];
    double ax, ay, az;
    if (s == 1.0) {  // gimbal lock: only the exact value takes this branch
        // With y at a right angle, the x and z turns share one axis and only their combination can
        // be recovered, so z is set to 0 and x takes all of it.
        az = 0.0;
        ay = -std::numbers::pi / 2.0;
        ax = std::atan2(-R[4], -R[8]);
    } else if (s == -1.0) {
        az = 0.0;
        ay = std::numbers::pi / 2.0;
        ax = std::atan2(R[4], R[8]);
    } else {
        // Clamped, c stays positive (cos of at most pi/2 in doubles is not 0).
        double angle = std::asin(clamp_unit(s));
        ay = -angle;
        double c = std::cos(angle);
        ax = std::atan2(R[6] / c, R[10] / c);
        az = std::atan2(R[1] / std::cos(ay), R[0] / std::cos(ay));
    }
    x = ax * DEGREES_PER_RADIAN;
    y = ay * DEGREES_PER_RADIAN;
    z = az * DEGREES_PER_RADIAN;
}

void print_matrix3(const Matrix3& A)
{
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++)
            message("%f ", A[3 * r + c]);
        putchar('\n');
    }
    putchar('\n');
}

void print_matrix4(const Matrix4& M)
{
    for (int r = 0; r < 4; r++) {
        // The index steps through columns inside a row, so the matrix appears as written on paper,
        // with the translation in the last column.
        for (int c = 0; c < 4; c++)
            message("%.4f ", M[r + 4 * c]);
        message("\n");
    }
    message("\n");
}

void print_matrix4_stdout(const Matrix4& M)
{
    // Bypasses the message hook, so the matrix reaches standard output even when messages are
    // redirected.
    for (int r = 0; r < 4; r++) {
        for (int c = 0; c < 4; c++)
            printf("%.4f ", M[r + 4 * c]);
        putchar('\n');
    }
    putchar('\n');
    fflush(stdout);
}

// ---- printing ----

void print_vector(const Vector& v)
{
    // Ends without a newline so that callers can append to it, as print_with_length_vector does.
    message("(%f, %f, %f)", v.x, v.y, v.z);
}

void print_with_length_vector(const Vector& v)
{
    print_vector(v);
    message(", len = %f", length_vector(v));
}

void print_labelled_vector(const char* label, const Vector& v)
{
    // A null label prints as nothing, since handing null to %s is undefined.
    message("%s%.5f, %.5f, %.5f", label ? label : "", v.x, v.y, v.z);
}

void write_vector(FILE* file, const Vector& v)
{
    // Goes to the given file rather than the hook. The spaces at both ends keep consecutive
    // vectors apart, and %f keeps six decimals, so reading the text back does not restore the
    // exact values.
    fprintf(file, " %f %f %f ", v.x, v.y, v.z);
}

void print_triad_vector(const Triad& t)
{
    const char* names[3] = {"u", "v", "w"};
    const Vector* axes[3] = {&t.u, &t.v, &t.w};
    for (int i = 0; i < 3; i++)
        message("%s = (%f, %f, %f) of length %f\n", names[i], axes[i]->x, axes[i]->y, axes[i]->z,
                length_vector(*axes[i]));
    Vector uv, vw, wu;
    cross_vector(uv, t.u, t.v);
    cross_vector(vw, t.v, t.w);
    cross_vector(wu, t.w, t.u);
    // These are the lengths that is_orthonormal_triad_vector tests, so the printout shows which
    // pair made a triad fail.
    message("mag (u X v) = %f, mag (v X w) = %f, mag (w X u) = %f\n", length_vector(uv),
            length_vector(vw), length_vector(wu));
}
