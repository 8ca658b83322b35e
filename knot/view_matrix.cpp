// The view rotation and the double-precision matrix operations of the camera.
#include "knot/view_matrix.h"

#include <cmath>
#include <utility>

// Builds and applies column-major 4x4 matrices in double precision: rotations, shifts, scalings,
// camera and projection matrices, products and inverses, and the mapping of points between model
// and window coordinates. Rotations, shifts, scalings and projections start from identity_matrix
// and overwrite the elements that differ, so an early return still leaves a valid matrix.
// look_at_matrix4 and unproject_point_matrix4 are composed from the other operations, while
// project_point_matrix4 applies its two matrices one after the other. The one shared variable is
// view_matrix; the other functions work on their arguments.
Matrix4 view_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
static const Matrix4 identity_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void set_view_rotation_identity()
{
    view_matrix = identity_matrix;
}

void multiply_matrix4(Matrix4& P, const Matrix4& A, const Matrix4& B)
{
    // Gathered in a local and copied out last, because P may be A or B and later sums still read
    // their elements.
    Matrix4 result;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += A[r + 4 * k] * B[k + 4 * c];
            result[r + 4 * c] = sum;
        }
    P = result;
}

// Quarter turns come out exact, so that "rotate x 90" followed by "rotate fix"
// leaves whole coordinates whole.
static void sin_cos_degrees(double degrees, double& s, double& c)
{
    double quarters = degrees / 90.0;
    // Infinity equals its own floor, so without isfinite it would reach fmod, give NaN and make
    // the conversion to long undefined.
    if (std::isfinite(quarters) && quarters == std::floor(quarters)) {
        static const double sines[4] = {0, 1, 0, -1};
        // fmod keeps the sign of the dividend: -90 degrees gives k = -1, raised to 3, so s = -1.
        // The cosine is the sine one quarter later, here sines[0] = 0.
        long k = (long)std::fmod(quarters, 4.0);
        if (k < 0)
            k += 4;
        s = sines[k];
        c = sines[(k + 1) % 4];
        return;
    }
    double radians = degrees * M_PI / 180.0;
    s = std::sin(radians);
    c = std::cos(radians);
}

// (x, y, z) must already have length 1. Real sets the precision of the products, which are widened
// only when stored. A quarter turn about z (s = 1, c = 0) gives R[1] = 1 and R[4] = -1, so x goes
// to y.
template <typename Real>
static void fill_rotation(Matrix4& R, Real s, Real c, Real x, Real y, Real z)
{
    Real t = 1 - c;
    R = identity_matrix;
    R[0] = x * x * t + c;
    R[1] = y * x * t + z * s;
    R[2] = x * z * t - y * s;
    R[4] = x * y * t - z * s;
    R[5] = y * y * t + c;
    R[6] = y * z * t + x * s;
    R[8] = x * z * t + y * s;
    R[9] = y * z * t - x * s;
    R[10] = z * z * t + c;
}

void rotation_matrix4(Matrix4& R, double degrees, const Vector& axis)
{
    double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Written as a negation so that a NaN length also ends in the identity.
    if (!(length > 1e-4)) {
        R = identity_matrix;
        return;
    }
    double s, c;
    sin_cos_degrees(degrees, s, c);
    fill_rotation<double>(R, s, c, axis.x / length, axis.y / length, axis.z / length);
}

void rotation_matrix4_single(Matrix4& R, double degrees, const Vector& axis)
{
    float x = (float)axis.x, y = (float)axis.y, z = (float)axis.z;
    float length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 1e-4f)) {
        R = identity_matrix;
        return;
    }
    // Single precision throughout and no exact quarter turns: at 90 degrees the cosine comes out
    // tiny, not 0.
    float radians = (float)degrees * (float)(M_PI / 180.0);
    fill_rotation<float>(R, std::sin(radians), std::cos(radians), x / length, y / length,
                         z / length);
}

void translation_matrix4(Matrix4& T, double x, double y, double z)
{
    T = identity_matrix;
    T[12] = x;
    T[13] = y;
    T[14] = z;
}

void scaling_matrix4(Matrix4& S, double x, double y, double z)
{
    S = identity_matrix;
    S[0] = x;
    S[5] = y;
    S[10] = z;
}

// Zero vectors stay zero, as GLU leaves them.
static void normalise_or_keep(Vector& v)
{
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0)
        return;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

void look_at_matrix4(Matrix4& M, const Vector& eye, const Vector& centre, const Vector& up)
{
    Vector forward{centre.x - eye.x, centre.y - eye.y, centre.z - eye.z};
    normalise_or_keep(forward);
    Vector side{forward.y * up.z - forward.z * up.y, forward.z * up.x - forward.x * up.z,
                forward.x * up.y - forward.y * up.x};
    // forward and up need not be perpendicular, so their cross product can be shorter than 1.
    // upright needs no such step, being the product of two perpendicular unit vectors.
    normalise_or_keep(side);
    Vector upright{side.y * forward.z - side.z * forward.y, side.z * forward.x - side.x * forward.z,
                   side.x * forward.y - side.y * forward.x};
    Matrix4 rotation = identity_matrix;
    rotation[0] = side.x;
    rotation[4] = side.y;
    rotation[8] = side.z;
    rotation[1] = upright.x;
    rotation[5] = upright.y;
    rotation[9] = upright.z;
    rotation[2] = -forward.x;
    rotation[6] = -forward.y;
    rotation[10] = -forward.z;
    Matrix4 shift;
    translation_matrix4(shift, -eye.x, -eye.y, -eye.z);
    // The shift acts first and takes the eye to the origin. With the eye at (0, 0, 5) looking at
    // the origin, the origin lands at z = -5, ahead of a camera that looks down -z.
    multiply_matrix4(M, rotation, shift);
}

void perspective_matrix4(Matrix4& M, double fovy, double aspect, double near_plane,
                         double far_plane)
{
    M = identity_matrix;
    double radians = fovy / 2 * M_PI / 180;
    double depth = far_plane - near_plane;
    double sine = std::sin(radians);
    if (depth == 0 || sine == 0 || aspect == 0)
        return;
    double cotangent = std::cos(radians) / sine;
    M[0] = cotangent / aspect;
    M[5] = cotangent;
    M[10] = -(far_plane + near_plane) / depth;
    // Makes clip w equal to -z, the distance ahead of the eye. For planes 1 and 3, M[10] = -2 and
    // M[14] = -3, so z = -1 maps to -1 and z = -3 to 3 / 3 = 1.
    M[11] = -1;
    M[14] = -2 * near_plane * far_plane / depth;
    M[15] = 0;
}

void ortho_matrix4(Matrix4& M, double left, double right, double bottom, double top,
                   double near_plane, double far_plane)
{
    M = identity_matrix;
    if (left == right || bottom == top || near_plane == far_plane)
        return;
    M[0] = 2 / (right - left);
    M[5] = 2 / (top - bottom);
    M[10] = -2 / (far_plane - near_plane);
    M[12] = -(right + left) / (right - left);
    M[13] = -(top + bottom) / (top - bottom);
    M[14] = -(far_plane + near_plane) / (far_plane - near_plane);
}

int invert_matrix4(Matrix4& inverse, const Matrix4& M)
{
    // Gauss-Jordan with partial pivoting on [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = M[r + 4 * c];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // Column c has no nonzero element left from row c down, so M is singular. The test is
        // exact: a nearly singular matrix still gets an inverse, with large elements.
        if (a[pivot][c] == 0)
            return 0;
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        // Kept apart because the loop turns a[c][c] into 1 at k = c; f below is saved for the same
        // reason.
        double p = a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0)
                continue;
            double f = a[r][c];
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    // Written only after success, so a failure leaves inverse alone and inverse may be M itself.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inverse[r + 4 * c] = a[r][c + 4];
    return 1;
}

static void transform4(double out[4], const Matrix4& M, const double in[4])
{
    // out must not be in, whose four elements are read again for each row.
    for (int r = 0; r < 4; ++r)
        out[r] = M[r] * in[0] + M[r + 4] * in[1] + M[r + 8] * in[2] + M[r + 12] * in[3];
}

int project_point_matrix4(Vector& window, const Vector& point, const Matrix4& modelview,
                          const Matrix4& projection, const int viewport[4])
{
    double in[4] = {point.x, point.y, point.z, 1}, eye[4], clip[4];
    transform4(eye, modelview, in);
    transform4(clip, projection, eye);
    if (clip[3] == 0)
        return 0;
    double x = clip[0] / clip[3], y = clip[1] / clip[3], z = clip[2] / clip[3];
    window.x = viewport[0] + (1 + x) * viewport[2] / 2;
    window.y = viewport[1] + (1 + y) * viewport[3] / 2;
    window.z = (1 + z) / 2;
    return 1;
}

int unproject_point_matrix4(Vector& point, const Vector& window, const Matrix4& modelview,
                            const Matrix4& projection, const int viewport[4])
{
    if (viewport[2] == 0 || viewport[3] == 0)
        return 0;
    Matrix4 product, inverse;
    multiply_matrix4(product, projection, modelview);
    if (!invert_matrix4(inverse, product))
        return 0;
    // Undoes the viewport step of project_point_matrix4: in a viewport 800 wide starting at 0,
    // window x = 600 gives 0.75 * 2 - 1 = 0.5.
    double in[4] = {(window.x - viewport[0]) / viewport[2] * 2 - 1,
                    (window.y - viewport[1]) / viewport[3] * 2 - 1, window.z * 2 - 1, 1};
    double out[4];
    transform4(out, inverse, in);
    if (out[3] == 0)
        return 0;
    point.x = out[0] / out[3];
    point.y = out[1] / out[3];
    point.z = out[2] / out[3];
    return 1;
}
