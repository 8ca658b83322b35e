// polytopes FOLDER: writes the six regular 4D polytopes as "%dcell.ascii"
// into FOLDER, for the 4D scene's polytope display. Each comes from its
// standard coordinates, centred, scaled to circumradius 10 (the default
// scene size) and joined by edges between nearest vertices. A file is a
// vertex count, one line "w x y z" per vertex, an edge count and one line
// "a b" per edge.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 4>;  // x, y, z, w

constexpr double CIRCUMRADIUS = 10;
// The golden ratio, about 1.618; the tables below also use 1/phi, about 0.618, and phi * phi,
// about 2.618.
const double phi = (1 + std::sqrt(5.0)) / 2;

// Every sign choice of the non-zero entries of p.
void add_signed(std::vector<Point>& out, const Point& p)
{
    // Bit k of the mask flips entry k. A mask that flips a zero entry is dropped, so {1, 1, 0, 0}
    // keeps 4 of the 16 masks and {1, 1, 1, 1} keeps them all.
    for (int signs = 0; signs < 16; ++signs) {
        Point q = p;
        bool repeated = false;
        for (int k = 0; k < 4; ++k)
            if (signs & (1 << k)) {
                if (q[k] == 0)
                    repeated = true;  // -0 is 0: that choice was made already
                q[k] = -q[k];
            }
        if (!repeated)
            out.push_back(q);
    }
}

// All distinct permutations of p (even ones only when even_only), each with
// every sign choice.
void add_permuted(std::vector<Point>& out, Point p, bool even_only)
{
    // Positions are permuted, not values, so that parity stays defined when p has equal entries.
    // They must start sorted for next_permutation to reach all 24 orders.
    std::array<int, 4> index{0, 1, 2, 3};
    std::vector<Point> seen;
    do {
        // {1, 0, 2, 3} has one inversion and is odd; {1, 2, 0, 3} has two and is even.
        int inversions = 0;
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                inversions += index[a] > index[b];
        // A continue in a do-while loop still evaluates the condition, so the next permutation is
        // reached.
        if (even_only && inversions % 2)
            continue;
        Point q{p[index[0]], p[index[1]], p[index[2]], p[index[3]]};
        // Exact comparison is enough, as the entries are copies of the same doubles. {1, 1, 0, 0}
        // has 6 distinct orders, which the signs turn into 24 points.
        if (std::find(seen.begin(), seen.end(), q) != seen.end())
            continue;
        seen.push_back(q);
        add_signed(out, q);
    } while (std::next_permutation(index.begin(), index.end()));
}

std::vector<Point> five_cell()
{
    // All five points lie sqrt(1.6) from the origin and 2 from one another, so each of the 10
    // pairs becomes an edge.
    const double r10 = 1 / std::sqrt(10.0), r6 = 1 / std::sqrt(6.0), r3 = 1 / std::sqrt(3.0);
    return {{r10, r6, r3, 1},
            {r10, r6, r3, -1},
            {r10, r6, -2 * r3, 0},
            {r10, -std::sqrt(1.5), 0, 0},
            {-2 * std::sqrt(0.4), 0, 0, 0}};
}

std::vector<Point> eight_cell()
{
    std::vector<Point> v;
    add_signed(v, {1, 1, 1, 1});
    return v;
}

std::vector<Point> sixteen_cell()
{
    std::vector<Point> v;
    add_permuted(v, {1, 0, 0, 0}, false);
    return v;
}

std::vector<Point> twenty_four_cell()
{
    std::vector<Point> v;
    add_permuted(v, {1, 1, 0, 0}, false);
    return v;
}

std::vector<Point> six_hundred_cell()
{
    std::vector<Point> v;
    // The three sets share radius 1 and give 16 + 8 + 96 vertices; the last has 12 even orders
    // with 8 sign choices each.
    add_signed(v, {0.5, 0.5, 0.5, 0.5});
    add_permuted(v, {1, 0, 0, 0}, false);
    add_permuted(v, {phi / 2, 0.5, 1 / (2 * phi), 0}, true);
    return v;
}

std::vector<Point> hundred_twenty_cell()
{
    const double s5 = std::sqrt(5.0), ip = 1 / phi, ip2 = ip * ip, p2 = phi * phi;
    std::vector<Point> v;
    // Each row has squared length 8, as in 1 + 1 + 1 + 5, which puts all rows on one sphere. They
    // add 24, 64, 64, 64, 96, 96 and 192 vertices, 600 together.
    add_permuted(v, {0, 0, 2, 2}, false);
    add_permuted(v, {1, 1, 1, s5}, false);
    add_permuted(v, {ip2, phi, phi, phi}, false);
    add_permuted(v, {ip, ip, ip, p2}, false);
    add_permuted(v, {0, ip2, 1, p2}, true);
    add_permuted(v, {0, ip, phi, s5}, true);
    add_permuted(v, {ip, 1, phi, 2}, true);
    return v;
}

double distance(const Point& a, const Point& b)
{
    double s = 0;
    for (int k = 0; k < 4; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s);
}

bool write_polytope(const std::string& folder, int number, std::vector<Point> v,
                    size_t vertices, size_t edges_expected)
{
    Point centre{0, 0, 0, 0};
    for (const Point& p : v)
        for (int k = 0; k < 4; ++k)
            centre[k] += p[k] / (double)v.size();
    for (Point& p : v) {
        // The radius has to be taken before p is overwritten. The vertices of one polytope share
        // it, so dividing each by its own keeps the shape.
        double r = distance(p, centre);
        for (int k = 0; k < 4; ++k)
            p[k] = (p[k] - centre[k]) * CIRCUMRADIUS / r;
    }
    double shortest = INFINITY;
    for (size_t a = 0; a < v.size(); ++a)
        for (size_t b = a + 1; b < v.size(); ++b)
            shortest = std::min(shortest, distance(v[a], v[b]));
    // The relative margin absorbs rounding and stays far below the next distance: in the 8-cell,
    // edges are 10 long and the next pairs 14.14 apart.
    std::vector<std::array<size_t, 2>> edges;
    for (size_t a = 0; a < v.size(); ++a)
        for (size_t b = a + 1; b < v.size(); ++b)
            if (distance(v[a], v[b]) < shortest * (1 + 1e-6))
                edges.push_back({a, b});
    // A wrong coordinate or a missed neighbour shows up in these counts, before any file is
    // touched.
    if (v.size() != vertices || edges.size() != edges_expected) {
        fprintf(stderr, "polytopes: the %d-cell came out with %zu vertices and %zu edges\n",
                number, v.size(), edges.size());
        return false;
    }
    std::string name = folder + "/" + std::to_string(number) + "cell.ascii";
    // The data goes to a neighbouring name first, and the final name appears only after a
    // successful close.
    std::string temporary = name + ".part";
    FILE* f = fopen(temporary.c_str(), "w");
    if (!f) {
        perror(temporary.c_str());
        return false;
    }
    fprintf(f, "%zu\n", v.size());
    // Adding 0.0 turns a negative zero into a plain one, which prints without a minus sign.
    for (const Point& p : v)  // w first
        fprintf(f, "%.12f %.12f %.12f %.12f\n", p[3] + 0.0, p[0] + 0.0, p[1] + 0.0, p[2] + 0.0);
    fprintf(f, "%zu\n", edges.size());
    for (const auto& e : edges)
        fprintf(f, "%zu %zu\n", e[0], e[1]);
    if (fclose(f) != 0 || rename(temporary.c_str(), name.c_str()) != 0) {
        perror(name.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: polytopes FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    // The chain stops at the first failure; files finished before it stay in the folder.
    bool ok = write_polytope(folder, 5, five_cell(), 5, 10) &&
              write_polytope(folder, 8, eight_cell(), 16, 32) &&
              write_polytope(folder, 16, sixteen_cell(), 8, 24) &&
              write_polytope(folder, 24, twenty_four_cell(), 24, 96) &&
              write_polytope(folder, 120, hundred_twenty_cell(), 600, 1200) &&
              write_polytope(folder, 600, six_hundred_cell(), 120, 720);
    return ok ? 0 : 1;
}
