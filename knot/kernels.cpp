// Geometric kernels shared by the measurements and the editing tools.
#include "knot/kernels.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "knot/view_matrix.h"
#include "runtime/messages.h"

namespace {

// x low, x high, y low, y high, z low, z high, computed.
int box_counts[7];
int boxed_calls;

// The closest pair of P + s U and Q + t V, s and t in [0, 1], when the
// unconstrained minimum of the lines lies outside that square: the minimum
// is then on an edge of the square, at an end of one segment against the
// nearest point of the other. w = Q - P; uv, uw and vw are dot products,
// inv_uu and inv_vv the reciprocals of U.U and V.V. The candidates come in a
// fixed order, each taken only when strictly closer, so ties keep the
// earlier one.
inline void segment_distance_ends(const Vector& U, const Vector& V, const Vector& w,
                                  double inv_uu, double inv_vv, double uv, double uw, double vw,
                                  double& s, double& t)
{
    auto squared = [&](double ss, double tt) {
        double dx = ss * U.x - tt * V.x - w.x;
        double dy = ss * U.y - tt * V.y - w.y;
        double dz = ss * U.z - tt * V.z - w.z;
        return dx * dx + dy * dy + dz * dz;
    };
    s = t = 0;
    double best = w.x * w.x + w.y * w.y + w.z * w.z;
    // Each candidate measured, then one combined test: fewer mispredicted
    // branches than an early return per bound.
    auto consider = [&](double ss, double tt) {
        double d2 = squared(ss, tt);
        bool take = (ss >= 0) & (ss <= 1) & (tt >= 0) & (tt <= 1) & (d2 < best);
        best = take ? d2 : best;
        s = take ? ss : s;
        t = take ? tt : t;
    };
    consider(uw * inv_uu, 0);            // Q onto segment 1
    consider((uw + uv) * inv_uu, 1);     // Q + V onto segment 1
    consider(0, -vw * inv_vv);           // P onto segment 2
    consider(1, (uv - vw) * inv_vv);     // P + U onto segment 2
    consider(0, 1);
    consider(1, 1);
    consider(1, 0);
}

}  // namespace

// The parameters run over [0, 1] along the unnormalised directions, which
// saves the square roots and divisions of unit vectors on every pair; the
// tolerances are those of unit directions and lengths, squared.
double segment_distance(const Vector& a, const Vector& b, const Vector& c, const Vector& d,
                        Vector& e, Vector& f)
{
    const Vector u = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double uu = u.x * u.x + u.y * u.y + u.z * u.z;
    if (uu < 1e-10)
        return point_segment_distance(a, c, d);
    const Vector v = {d.x - c.x, d.y - c.y, d.z - c.z};
    const double vv = v.x * v.x + v.y * v.y + v.z * v.z;
    if (vv < 1e-10)
        return point_segment_distance(c, a, b);
    // Needed only at the ends, but started here they overlap the division
    // for the lines' closest points.
    const double inv_uu = 1 / uu, inv_vv = 1 / vv;
    const Vector w = {c.x - a.x, c.y - a.y, c.z - a.z};
    const Vector n = {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double nn = n.x * n.x + n.y * n.y + n.z * n.z;
    const double uv = u.x * v.x + u.y * v.y + u.z * v.z;
    const double uw = u.x * w.x + u.y * w.y + u.z * w.z;
    double s, t;
    if (nn < 1e-5 * uu * vv) {
        // Nearly parallel: c against the line of segment 1.
        s = uw * inv_uu;
        t = 0;
    } else {
        const double inv = 1 / nn;
        // (w x v) . n and (w x u) . n
        s = ((w.y * v.z - w.z * v.y) * n.x + (w.z * v.x - w.x * v.z) * n.y +
             (w.x * v.y - w.y * v.x) * n.z) * inv;
        t = ((w.y * u.z - w.z * u.y) * n.x + (w.z * u.x - w.x * u.z) * n.y +
             (w.x * u.y - w.y * u.x) * n.z) * inv;
    }
    if (!(s >= 0 && s <= 1 && t >= 0 && t <= 1)) {
        // Searched in space: parallel and collinear pairs need no common
        // normal.
        const double vw = v.x * w.x + v.y * w.y + v.z * w.z;
        segment_distance_ends(u, v, w, inv_uu, inv_vv, uv, uw, vw, s, t);
    }
    const Vector p = {a.x + s * u.x, a.y + s * u.y, a.z + s * u.z};
    const Vector q = {c.x + t * v.x, c.y + t * v.y, c.z + t * v.z};
    e = p;
    f = q;
    return std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                     (q.z - p.z) * (q.z - p.z));
}

double segment_distance_sampled(const Vector& a, const Vector& b, const Vector& c,
                                const Vector& d, Vector& e, Vector& f, int n)
{
    Vector u, v;
    sub_vector(u, b, a);
    sub_vector(v, d, c);
    double L1 = length_vector(u), L2 = length_vector(v);
    double best = distance_vector(c, a);
    copy_vector(e, a);
    copy_vector(f, c);
    if (L1 <= 0 || L2 <= 0 || n <= 0)
        return best;
    mult_vector(u, 1 / L1, u);
    mult_vector(v, 1 / L2, v);
    double ds = L1 / n, dt = L2 / n;
    // Integer steps: accumulating ds would drift onto the far end.
    for (int i = 0; i * ds < L1; i++) {
        Vector p;
        mult_vector(p, i * ds, u);
        add_vector(p, a, p);
        for (int j = 0; j * dt < L2; j++) {
            Vector q;
            mult_vector(q, j * dt, v);
            add_vector(q, c, q);
            double dist = distance_vector(p, q);
            if (dist < best) {
                best = dist;
                copy_vector(e, p);
                copy_vector(f, q);
            }
        }
    }
    return best;
}

double segment_distance_boxed_counted(const Vector& a, const Vector& b, const Vector& c,
                                      const Vector& d, Vector& e, Vector& f)
{
    if (++boxed_calls % 100 == 0)
        print_message("%d %d %d %d %d %d %d\n", box_counts[0], box_counts[1], box_counts[2],
                      box_counts[3], box_counts[4], box_counts[5], box_counts[6]);
    const double close = params.close;
    const double p1[3] = {a.x, a.y, a.z}, p2[3] = {b.x, b.y, b.z};
    const double q1[3] = {c.x, c.y, c.z}, q2[3] = {d.x, d.y, d.z};
    for (int axis = 0; axis < 3; axis++) {
        double lo1 = std::min(p1[axis], p2[axis]), hi1 = std::max(p1[axis], p2[axis]);
        double lo2 = std::min(q1[axis], q2[axis]), hi2 = std::max(q1[axis], q2[axis]);
        if (lo2 > hi1 + close) {
            box_counts[2 * axis]++;
            return SEGMENT_DISTANCE_FAR;
        }
        if (lo1 > hi2 + close) {
            box_counts[2 * axis + 1]++;
            return SEGMENT_DISTANCE_FAR;
        }
    }
    box_counts[6]++;
    return segment_distance(a, b, c, d, e, f);
}

void segment_distance_counts(int counts[7])
{
    std::copy(box_counts, box_counts + 7, counts);
}

void reset_segment_distance_counts()
{
    std::fill(box_counts, box_counts + 7, 0);
    boxed_calls = 0;
}

double closest_point_on_segment(Vector& q, const Vector& p, const Vector& a, const Vector& b)
{
    Vector ab, ap;
    sub_vector(ab, b, a);
    double L = length_squared_vector(ab);
    if (L < 1e-10) {
        copy_vector(q, a);
    } else {
        sub_vector(ap, p, a);
        double dd = dot_vector(ap, ab);
        if (dd > L)
            copy_vector(q, b);
        else if (dd < 0)
            copy_vector(q, a);
        else
            interpolate_vector(q, a, b, dd / L);
    }
    return distance_vector(p, q);
}

double point_segment_distance(const Vector& p, const Vector& a, const Vector& b)
{
    Vector q;
    return closest_point_on_segment(q, p, a, b);
}

namespace {

// Steps 2 to 6 of the crossing test; `space_parallel` also refuses segments
// parallel in three dimensions.
int cross_2d_lines(const Vector& p1, const Vector& p2, const Vector& q1, const Vector& q2,
                   Vector* point, double* s_out, double* t_out, bool space_parallel)
{
    Vector u, v;
    sub_vector(u, p2, p1);
    sub_vector(v, q2, q1);
    double Lp = length_vector(u), Lq = length_vector(v);
    if (Lp == 0 || Lq == 0)
        return 0;
    mult_vector(u, 1 / Lp, u);
    mult_vector(v, 1 / Lq, v);
    if (space_parallel) {
        Vector n;
        cross_vector(n, u, v);
        if (length_vector(n) == 0)
            return 0;
    }
    double A = u.x * v.y - u.y * v.x;
    // Also for the unboxed form: segments parallel only in the projection
    // would divide by zero.
    if (A == 0)
        return 0;
    double t = ((p1.y * u.x - p1.x * u.y) - (q1.y * u.x - q1.x * u.y)) / A;
    if (t_out)
        *t_out = t;
    if (t < 0 || t > Lq)
        return 0;
    double s = u.x != 0 ? (t * v.x + q1.x - p1.x) / u.x : (t * v.y + q1.y - p1.y) / u.y;
    if (s < 0 || s > Lp)
        return 0;
    if (s_out)
        *s_out = s;
    if (point) {
        mult_vector(*point, s, u);
        add_vector(*point, p1, *point);
    }
    return 1;
}

}  // namespace

int segments_cross_2d(const Vector& p1, const Vector& p2, const Vector& q1, const Vector& q2,
                      Vector* point, double* s, double* t)
{
    if (std::min(q1.x, q2.x) > std::max(p1.x, p2.x) || std::min(p1.x, p2.x) > std::max(q1.x, q2.x))
        return 0;
    if (std::min(q1.y, q2.y) > std::max(p1.y, p2.y) || std::min(p1.y, p2.y) > std::max(q1.y, q2.y))
        return 0;
    return cross_2d_lines(p1, p2, q1, q2, point, s, t, false);
}

int segments_cross_2d_unboxed(const Vector& p1, const Vector& p2, const Vector& q1,
                              const Vector& q2, Vector* point, double* s, double* t)
{
    return cross_2d_lines(p1, p2, q1, q2, point, s, t, true);
}

bool segments_overlap_2d(const Vector& p1, const Vector& p2, const Vector& q1, const Vector& q2)
{
    if (std::max(p1.x, p2.x) < std::min(q1.x, q2.x) || std::max(q1.x, q2.x) < std::min(p1.x, p2.x))
        return false;
    if (std::max(p1.y, p2.y) < std::min(q1.y, q2.y) || std::max(q1.y, q2.y) < std::min(p1.y, p2.y))
        return false;
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    double ex = q2.x - q1.x, ey = q2.y - q1.y;
    double sx = (q1.x + q2.x) - (p1.x + p2.x), sy = (q1.y + q2.y) - (p1.y + p2.y);
    double ed = std::fabs(cross(ex, ey, dx, dy));
    return std::fabs(cross(ex, ey, sx, sy)) <= ed && std::fabs(cross(dx, dy, sx, sy)) <= ed;
}

void intersect_lines_2d(double& x, double& y, double a, double b, double c, double d)
{
    x = (d - b) / (a - c);
    y = a * x + b;
}

void interpolate_linear_matrix4(Matrix4& M, const Matrix4& A, const Matrix4& B, double f)
{
    Vector a = {(1 - f) * A[0] + f * B[0], (1 - f) * A[1] + f * B[1], (1 - f) * A[2] + f * B[2]};
    Vector b = {(1 - f) * A[4] + f * B[4], (1 - f) * A[5] + f * B[5], (1 - f) * A[6] + f * B[6]};
    // Opposite axes blend to zero; the frame is then zero, never NaN.
    Vector c = {0, 0, 0}, b2 = {0, 0, 0}, a2;
    Vector cross;
    cross_vector(cross, a, b);
    normalize_vector(c, cross);
    cross_vector(cross, c, a);
    normalize_vector(b2, cross);
    cross_vector(a2, b2, c);
    const Vector* columns[3] = {&a2, &b2, &c};
    for (int i = 0; i < 3; i++) {
        M[4 * i] = columns[i]->x;
        M[4 * i + 1] = columns[i]->y;
        M[4 * i + 2] = columns[i]->z;
        M[4 * i + 3] = 0;
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

double interpolate_matrix4(Matrix4& M, const Matrix4& A, const Matrix4& B, double f)
{
    if (f < 1e-5) {
        interpolate_linear_matrix4(M, A, B, f);
        return 0;
    }
    Matrix4 At, R;
    copy_matrix4(At, A);
    At[3] = At[7] = At[11] = At[12] = At[13] = At[14] = 0;
    At[15] = 1;
    transpose_rotation_matrix4(At);
    multiply_matrix4(R, B, At);
    double cos_theta = (R[0] + R[5] + R[10] - 1) / 2;
    if (cos_theta > 0.99995) {
        interpolate_linear_matrix4(M, A, B, f);
        return 0;
    }
    double theta = std::acos(std::max(-1.0, cos_theta));
    double sin_theta = std::sin(theta);
    Vector axis;
    if (sin_theta < 1e-6) {
        // A half turn: R = 2 n n^T - I, so the diagonal gives the axis up to
        // signs, and R_ij = 2 n_i n_j gives the signs against the largest.
        double n[3];
        for (int i = 0; i < 3; i++)
            n[i] = std::sqrt(std::max(0.0, (R[5 * i] + 1) / 2));
        int big = 0;
        for (int i = 1; i < 3; i++)
            if (n[i] > n[big])
                big = i;
        for (int i = 0; i < 3; i++)
            if (i != big && R[i + 4 * big] + R[big + 4 * i] < 0)
                n[i] = -n[i];
        set_vector(axis, n[0], n[1], n[2]);
    } else {
        set_vector(axis, (R[6] - R[9]) / (2 * sin_theta), (R[8] - R[2]) / (2 * sin_theta),
                   (R[1] - R[4]) / (2 * sin_theta));
    }
    Matrix4 turn;
    rotation_matrix4(turn, f * theta * 180 / std::numbers::pi, axis);
    multiply_matrix4(M, turn, A);
    return theta;
}

void transpose_rotation_matrix4(Matrix4& M)
{
    std::swap(M[1], M[4]);
    std::swap(M[2], M[8]);
    std::swap(M[6], M[9]);
}

void copy_matrix4(Matrix4& M, const Matrix4& A)
{
    std::copy(A.m, A.m + 16, M.m);
}

int gcd(int a, int b)
{
    while (b != 0) {
        // INT_MIN % -1 traps; its remainder is 0.
        int r = b == -1 ? 0 : a % b;
        a = b;
        b = r;
    }
    return a;
}
