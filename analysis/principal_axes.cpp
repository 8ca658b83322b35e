// Principal axes of a bead set by the cyclic Jacobi method.
#include "analysis/principal_axes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "knot/arena.h"
#include "runtime/messages.h"

// Bound after which jacobi_eigen gives up and returns false.
constexpr int MAX_SWEEPS = 50;

// One plane rotation of the pair of elements (i, j) and (k, l).
static void rotate(double m[4][4], int i, int j, int k, int l, double s, double tau)
{
    // Both old values are read before either is written, since each new one needs both. With tau =
    // s/(1+c) the two lines equal c*g - s*h and c*h + s*g, written as small corrections to lose
    // less precision.
    double g = m[i][j], h = m[k][l];
    m[i][j] = g - s * (h + g * tau);
    m[k][l] = h + s * (g - h * tau);
}

bool jacobi_eigen(double a[4][4], int n, double d[4], double v[4][4], int* rotations)
{
    // b holds the diagonal as it stood when the sweep began and z sums the sweep's changes to it.
    // Adding them once per sweep keeps rounding errors from piling up in d.
    double b[4], z[4];
    for (int p = 1; p <= n; ++p) {
        for (int q = 1; q <= n; ++q)
            v[p][q] = p == q ? 1 : 0;
        b[p] = d[p] = a[p][p];
        z[p] = 0;
    }
    int count = 0;
    for (int sweep = 1; sweep <= MAX_SWEEPS; ++sweep) {
        double sm = 0;
        for (int p = 1; p < n; ++p)
            for (int q = p + 1; q <= n; ++q)
                sm += std::abs(a[p][q]);
        if (sm == 0) {
            if (rotations)
                *rotations = count;
            return true;
        }
        // The first three sweeps rotate only the larger elements: for n = 3 and sm = 0.9 the limit
        // is 0.2*0.9/9 = 0.02. Later sweeps take every non-zero element.
        double threshold = sweep < 4 ? 0.2 * sm / (n * n) : 0;
        for (int p = 1; p < n; ++p)
            for (int q = p + 1; q <= n; ++q) {
                double g = 100 * std::abs(a[p][q]);
                // After the fourth sweep an element too small to change either diagonal value,
                // even a hundredfold, is set to 0. This lets sm reach exactly 0.
                if (sweep > 4 && std::abs(d[p]) + g == std::abs(d[p]) &&
                    std::abs(d[q]) + g == std::abs(d[q])) {
                    a[p][q] = 0;
                    continue;
                }
                // Also skips elements that are exactly 0, which the division for theta below
                // relies on.
                if (std::abs(a[p][q]) <= threshold)
                    continue;
                double h = d[q] - d[p], t;
                if (std::abs(h) + g == std::abs(h))
                    t = a[p][q] / h;
                else {
                    double theta = 0.5 * h / a[p][q];
                    // The smaller root of t*t + 2*theta*t - 1 = 0, a turn of at most 45 degrees.
                    // For diagonals 2 and 2 with element 1, theta is 0 and t is 1, and the
                    // diagonals become 1 and 3.
                    t = 1 / (std::abs(theta) + std::sqrt(theta * theta + 1));
                    if (theta < 0)
                        t = -t;
                }
                double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c);
                h = t * a[p][q];
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0;
                // Three loops because only elements above the diagonal are kept up to date, so
                // each index pair must have its row below its column.
                for (int j = 1; j < p; ++j)
                    rotate(a, j, p, j, q, s, tau);
                for (int j = p + 1; j < q; ++j)
                    rotate(a, p, j, j, q, s, tau);
                for (int j = q + 1; j <= n; ++j)
                    rotate(a, p, j, q, j, s, tau);
                for (int j = 1; j <= n; ++j)
                    rotate(v, j, p, j, q, s, tau);
                ++count;
            }
        for (int p = 1; p <= n; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0;
        }
    }
    if (rotations)
        *rotations = count;
    return false;
}

double principal_axes(Vector& axis1, Vector& axis2, int first, int last, const Vector& centre)
{
    double a[4][4] = {}, d[4] = {}, v[4][4] = {};
    // A range without beads leaves the tensor zero; the result is then 1 with the x and y axes.
    first = std::max(first, 0);
    last = std::min(last, nbeads - 1);
    for (int i = first; i <= last; ++i) {
        double dx = beads[i].x - centre.x, dy = beads[i].y - centre.y, dz = beads[i].z - centre.z;
        a[1][1] += dy * dy + dz * dz;
        a[2][2] += dx * dx + dz * dz;
        a[3][3] += dx * dx + dy * dy;
        a[1][2] -= dx * dy;
        a[1][3] -= dx * dz;
        a[2][3] -= dy * dz;
    }
    a[2][1] = a[1][2];
    a[3][1] = a[1][3];
    a[3][2] = a[2][3];
    if (!jacobi_eigen(a, 3, d, v, nullptr)) {
        print_error("!align failed for some reason");
        return 1.0;
    }
    // Ties prefer the lower index.
    int largest = d[1] >= d[2] ? 1 : 2;
    if (d[3] > d[1] && d[3] > d[2])
        largest = 3;
    int second;
    if (largest == 3)
        second = d[2] > d[1] ? 2 : 1;
    else {
        int other = 3 - largest;
        second = d[3] > d[other] ? 3 : other;
    }
    // The three indices sum to 6: largest 1 and second 3 leave 2.
    int smallest = 6 - largest - second;
    axis1 = Vector{v[1][largest], v[2][largest], v[3][largest]};
    axis2 = Vector{v[1][second], v[2][second], v[3][second]};
    // The moments are never negative; rounding may leave the smallest a hair below 0.
    if (d[largest] <= 0)
        return 1.0;
    // Happens when the beads all lie on one line through the centre.
    if (d[smallest] <= 0)
        return std::numeric_limits<double>::infinity();
    return d[largest] / d[smallest];
}

double knot_principal_axes(Vector& axis1, Vector& axis2)
{
    return principal_axes(axis1, axis2, 0, nbeads - 1, Vector{0, 0, 0});
}
