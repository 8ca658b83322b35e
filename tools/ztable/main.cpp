// ztable CATALOGUE [WORKERS [ATTEMPTS [TYPE]]]: the entries of the built-in z table.
// For each knot type it embeds the catalogue knot on the lattice (composites
// as a sum of two lattice knots across a plane), runs plain BFACF at a few
// fugacities, joins the length histograms of the runs (multiple-histogram
// reweighting) and solves mean length = tabulated length for z. Prints the
// table as C++ for lattice/ztables.inc. Types are shared out to worker
// processes; the generator and the lattice are per process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/hooks.h"
#include "knot/arena.h"
#include "knot/load_save.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_probabilities.h"
#include "lattice/ztables.h"
#include "runtime/parameter_table.h"
#include "runtime/program.h"
#include "runtime/random.h"

namespace {

using Walk = std::vector<IntVector>;

struct Point {
    double x, y, z;
};

double distance(const Point& a, const Point& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The closed curve through the points, resampled at n equal arc steps.
std::vector<Point> resample(const std::vector<Point>& p, int n)
{
    std::vector<double> along{0};
    for (size_t i = 0; i < p.size(); ++i)
        along.push_back(along.back() + distance(p[i], p[(i + 1) % p.size()]));
    double total = along.back();
    std::vector<Point> out;
    size_t seg = 0;
    for (int k = 0; k < n; ++k) {
        double s = total * k / n;
        while (seg + 1 < along.size() - 1 && along[seg + 1] <= s)
            ++seg;
        double len = along[seg + 1] - along[seg];
        double t = len > 0 ? (s - along[seg]) / len : 0;
        const Point& a = p[seg];
        const Point& b = p[(seg + 1) % p.size()];
        out.push_back(Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
    }
    return out;
}

// Axis steps from a to b, x first.
void staircase(Walk& w, IntVector to)
{
    IntVector at = w.back();
    while (at.x != to.x || at.y != to.y || at.z != to.z) {
        if (at.x != to.x)
            at.x += to.x > at.x ? 1 : -1;
        else if (at.y != to.y)
            at.y += to.y > at.y ? 1 : -1;
        else
            at.z += to.z > at.z ? 1 : -1;
        w.push_back(at);
    }
}

bool self_avoiding(const Walk& w)
{
    std::set<std::tuple<int, int, int>> seen;
    for (const IntVector& v : w)
        if (!seen.insert({v.x, v.y, v.z}).second)
            return false;
    return true;
}

// The knot's curve scaled so that strands far apart along it are at least
// five sites apart, followed within a site and a half by a lattice walk.
Walk embed_curve(const std::vector<Point>& beads)
{
    const int samples = 400, local = 20;
    std::vector<Point> p = resample(beads, samples);
    double nearest = 1e300;
    for (int i = 0; i < samples; ++i)
        for (int j = i + local; j < samples; ++j)
            if (samples - (j - i) >= local)
                nearest = std::min(nearest, distance(p[i], p[j]));
    for (double scale = 5.0 / nearest;; scale *= 1.5) {
        double length = 0;
        for (int i = 0; i < samples; ++i)
            length += distance(p[i], p[(i + 1) % samples]);
        std::vector<Point> q = resample(p, (int)(2 * scale * length) + 8);
        Walk w;
        for (const Point& a : q) {
            IntVector v{(int)std::lround(a.x * scale), (int)std::lround(a.y * scale), (int)std::lround(a.z * scale)};
            if (w.empty())
                w.push_back(v);
            else
                staircase(w, v);
        }
        staircase(w, w.front());
        w.pop_back();
        // Out-and-back spikes where the rounding hesitated.
        for (bool again = true; again;) {
            again = false;
            for (size_t i = 0; w.size() > 4 && i < w.size(); ++i) {
                const IntVector& a = w[(i + w.size() - 1) % w.size()];
                const IntVector& c = w[(i + 1) % w.size()];
                if (a.x == c.x && a.y == c.y && a.z == c.z) {
                    size_t lo = std::min(i, (i + 1) % w.size()), hi = std::max(i, (i + 1) % w.size());
                    w.erase(w.begin() + (long)hi);
                    w.erase(w.begin() + (long)lo);
                    again = true;
                    break;
                }
            }
        }
        if (self_avoiding(w))
            return w;
    }
}

Walk catalogue_walk(const std::string& folder, const std::string& name)
{
    std::string path = folder + "/" + name;
    if (!load_link_quietly(path.c_str(), "", 1) || ncomps < 1) {
        fprintf(stderr, "ztable: can't load `%s'\n", path.c_str());
        exit(1);
    }
    std::vector<Point> p;
    for (int b = comps[0].first; b <= comps[0].last; ++b)
        p.push_back(Point{beads[b].x, beads[b].y, beads[b].z});
    return embed_curve(p);
}

// The ring's edges, i to i + 1.
IntVector edge_step(const Walk& w, size_t i)
{
    const IntVector& a = w[i];
    const IntVector& b = w[(i + 1) % w.size()];
    return IntVector{b.x - a.x, b.y - a.y, b.z - a.z};
}

// An edge of the walk inside its plane x = `face` along y (axis 1) or z.
long face_edge(const Walk& w, int face, int axis)
{
    for (size_t i = 0; i < w.size(); ++i) {
        IntVector s = edge_step(w, i);
        if (w[i].x == face && s.x == 0 && (axis == 1 ? s.y != 0 : s.z != 0))
            return (long)i;
    }
    return -1;
}

// a # b: b placed beyond a's largest x, the two joined by two x steps in
// place of an edge of each on the facing planes.
Walk connected_sum(Walk a, Walk b, bool mirror)
{
    if (mirror)
        for (IntVector& v : b)
            v.z = -v.z;
    int ax = a[0].x, bx = b[0].x;
    for (const IntVector& v : a)
        ax = std::max(ax, v.x);
    for (const IntVector& v : b)
        bx = std::min(bx, v.x);
    int axis = face_edge(a, ax, 1) >= 0 ? 1 : 2;
    long i = face_edge(a, ax, axis);
    if (face_edge(b, bx, axis) < 0)  // a quarter turn about x brings the other axis round
        for (IntVector& v : b)
            v = IntVector{v.x, -v.z, v.y};
    long j = face_edge(b, bx, axis);
    IntVector u = edge_step(a, (size_t)i);
    IntVector s = edge_step(b, (size_t)j);
    if (s.y == u.y && s.z == u.z) {  // run b the other way round
        std::reverse(b.begin(), b.end());
        j = (long)b.size() - 2 - j;
        if (j < 0)
            j += (long)b.size();
    }
    IntVector P = a[(size_t)i], R = b[(size_t)j];
    IntVector shift{P.x + 1 + u.x - R.x, P.y + u.y - R.y, P.z + u.z - R.z};  // R lands beside a's Q
    for (IntVector& v : b)
        v = IntVector{v.x + shift.x, v.y + shift.y, v.z + shift.z};
    Walk out(a.begin(), a.begin() + i + 1);
    size_t n = b.size();
    for (size_t k = 1; k <= n; ++k)
        out.push_back(b[((size_t)j + k) % n]);  // S, ..., R
    out.insert(out.end(), a.begin() + i + 1, a.end());
    if (!self_avoiding(out)) {
        fprintf(stderr, "ztable: connected sum is not self-avoiding\n");
        exit(1);
    }
    return out;
}

LatticeKnot* knot_of_walk(const Walk& w)
{
    std::string text;
    for (const IntVector& v : w)
        text += std::to_string(v.x) + " " + std::to_string(v.y) + " " + std::to_string(v.z) + "\n";
    FILE* file = tmpfile();
    fputs(text.c_str(), file);
    rewind(file);
    LatticeKnot* clk = clk_read_coordinates(file, true);
    fclose(file);
    if (!clk) {
        fprintf(stderr, "ztable: the reader refused a walk of %zu steps\n", w.size());
        exit(1);
    }
    clk->recentre = 1;
    return clk;
}

void use_z(LatticeKnot* clk, double z)
{
    double d = 1 + 3 * z * z;
    for (LatticeComponent* c = clk->first; c; c = c->next) {
        c->z = z;
        set_move_probabilities(c, 1 / d, (1 + z * z) / (2 * d), z * z / d);
    }
}

// ---- the runs and their join ----

struct Run {
    double z;
    std::map<int, double> counts;  // length -> samples
    double samples = 0;
};

constexpr int SAMPLE_EVERY = 50;

Run run_at(LatticeKnot* clk, double z, long attempts)
{
    use_z(clk, z);
    for (long a = 0; a < attempts / 4; ++a)  // settle at the new z
        bfacf_step(clk);
    Run r{z, {}, 0};
    for (long a = 0; a < attempts; ++a) {
        bfacf_step(clk);
        if (a % SAMPLE_EVERY == 0) {
            r.counts[clk->nedges] += 1;
            r.samples += 1;
        }
    }
    return r;
}

// Weights g(n) with P_z(n) proportional to g(n) z^n, from all runs (logs).
std::map<int, double> join_runs(const std::vector<Run>& runs)
{
    std::set<int> lengths;
    for (const Run& r : runs)
        for (auto& [n, c] : r.counts)
            lengths.insert(n);
    std::vector<double> f(runs.size(), 0);  // log partition sums
    std::map<int, double> lg;
    for (int iteration = 0; iteration < 400; ++iteration) {
        for (int n : lengths) {
            double h = 0;
            for (const Run& r : runs) {
                auto it = r.counts.find(n);
                if (it != r.counts.end())
                    h += it->second;
            }
            double biggest = -1e300;
            std::vector<double> terms;
            for (size_t k = 0; k < runs.size(); ++k) {
                terms.push_back(std::log(runs[k].samples) + n * std::log(runs[k].z) - f[k]);
                biggest = std::max(biggest, terms.back());
            }
            double sum = 0;
            for (double t : terms)
                sum += std::exp(t - biggest);
            lg[n] = std::log(h) - biggest - std::log(sum);
        }
        std::vector<double> next;
        for (const Run& r : runs) {
            double biggest = -1e300;
            for (auto& [n, g] : lg)
                biggest = std::max(biggest, g + n * std::log(r.z));
            double sum = 0;
            for (auto& [n, g] : lg)
                sum += std::exp(g + n * std::log(r.z) - biggest);
            next.push_back(biggest + std::log(sum));
        }
        double shift = next[0];
        for (double& v : next)
            v -= shift;
        f = next;
    }
    return lg;
}

double mean_length(const std::map<int, double>& lg, double z)
{
    double biggest = -1e300;
    for (auto& [n, g] : lg)
        biggest = std::max(biggest, g + n * std::log(z));
    double sum = 0, weighted = 0;
    for (auto& [n, g] : lg) {
        double w = std::exp(g + n * std::log(z) - biggest);
        sum += w;
        weighted += n * w;
    }
    return weighted / sum;
}

// Mean length is increasing in z: bisection.
double z_for_length(const std::map<int, double>& lg, double length)
{
    double lo = 0.05, hi = 0.2134;
    for (int k = 0; k < 60; ++k) {
        double mid = (lo + hi) / 2;
        (mean_length(lg, mid) < length ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// ---- types ----

struct Composite {
    const char* name;
    const char* a;
    const char* b;
    bool mirror;
};
const Composite composites[] = {
    {"6c_1", "3_1", "3_1", false}, {"6c_2", "3_1", "3_1", true},  {"7c_1", "3_1", "4_1", false},
    {"8c_1", "3_1", "5_1", false}, {"8c_2", "3_1", "5_1", true},  {"8c_3", "3_1", "5_2", false},
    {"8c_4", "3_1", "5_2", true},  {"8c_5", "4_1", "4_1", false},
};

// The entries a column holds: the table's pattern of known entries.
bool entry_known(int row, int column)
{
    int length = z_table_lengths[row];
    if (column == 0)
        return false;
    if (length == 100 || length == 150)
        return true;
    if (length == 300)
        return column <= 3;
    return column <= 35 || column >= 85;
}

Walk type_walk(const std::string& folder, int column)
{
    const char* name = z_table_types[column];
    for (const Composite& c : composites)
        if (strcmp(c.name, name) == 0)
            return connected_sum(catalogue_walk(folder, c.a), catalogue_walk(folder, c.b), c.mirror);
    return catalogue_walk(folder, name);
}

// One column: its z at every known row ("row z" lines on out).
void solve_type(const std::string& folder, int column, long attempts, FILE* out)
{
    std::vector<int> rows;
    for (int r = 0; r < Z_TABLE_LENGTHS; ++r)
        if (entry_known(r, column))
            rows.push_back(r);
    set_rand_state(1000 + column);
    LatticeKnot* clk = knot_of_walk(type_walk(folder, column));
    size_t start_length = (size_t)clk->nedges;
    // Lengths to sample around, shortest first; each run's z is aimed by
    // the runs so far, then the length is sampled once more where it landed.
    std::vector<double> aims;
    int first = z_table_lengths[rows.front()], last = z_table_lengths[rows.back()];
    for (int k = 0; k < 6; ++k)
        aims.push_back(first * std::pow((double)last / first, k / 5.0));
    std::vector<Run> runs;
    runs.push_back(run_at(clk, 0.19, 4 * attempts));  // shrink the embedding first
    for (double aim : aims)
        for (int pass = 0; pass < 2; ++pass) {
            double z = z_for_length(join_runs(runs), aim);
            runs.push_back(run_at(clk, z, attempts));
        }
    runs.erase(runs.begin());  // far from equilibrium at its start
    std::map<int, double> lg = join_runs(runs);
    for (int r : rows)
        fprintf(out, "%d %d %.12f\n", r, column, z_for_length(lg, z_table_lengths[r]));
    fprintf(stderr, "ztable: %s done (embedded with %zu steps)\n", z_table_types[column], start_length);
    clk_free_knot(clk);
}

// Entries the table takes as they were published.
struct Fixed {
    int length;
    const char* type;
    double z;
};
const Fixed fixed_entries[] = {
    {56, "3_1", 0.196565332031},  {56, "4_1", 0.183241210937},   {56, "5_1", 0.173507421875},
    {56, "5_2", 0.167922460937},  {56, "6_1", 0.147976171875},   {100, "3_1", 0.20799753418},
    {100, "4_1", 0.204489135742}, {100, "9_1", 0.181724414062},  {100, "9_49", 0.184275976562},
    {100, "8c_5", 0.182283789063}, {300, "3_1", 0.21258205671},  {300, "4_1", 0.212185642961},
    {300, "5_1", 0.211782493672},
};

int column_of(const char* type)
{
    for (int t = 0; t < Z_TABLE_TYPES; ++t)
        if (strcmp(z_table_types[t], type) == 0)
            return t;
    return -1;
}

// Our entries of a column moved by the difference to its published ones
// (interpolated in length between them), then kept growing with length.
void meet_fixed_entries(double table[Z_TABLE_LENGTHS][Z_TABLE_TYPES + 1], int column)
{
    std::vector<std::pair<int, double>> shifts;  // row, published - ours
    for (const Fixed& f : fixed_entries)
        if (column_of(f.type) == column)
            for (int r = 0; r < Z_TABLE_LENGTHS; ++r)
                if (z_table_lengths[r] == f.length)
                    shifts.push_back({r, f.z - table[r][column]});
    std::sort(shifts.begin(), shifts.end());
    if (!shifts.empty())
        for (int r = 0; r < Z_TABLE_LENGTHS; ++r) {
            if (table[r][column] > 1)
                continue;
            double shift = shifts.front().second;
            for (size_t k = 0; k < shifts.size(); ++k) {
                if (r >= shifts[k].first)
                    shift = shifts[k].second;
                if (k + 1 < shifts.size() && r > shifts[k].first && r < shifts[k + 1].first) {
                    double t = (double)(z_table_lengths[r] - z_table_lengths[shifts[k].first]) /
                               (z_table_lengths[shifts[k + 1].first] - z_table_lengths[shifts[k].first]);
                    shift = shifts[k].second + t * (shifts[k + 1].second - shifts[k].second);
                }
            }
            table[r][column] += shift;
        }
    for (const Fixed& f : fixed_entries)
        if (column_of(f.type) == column)
            for (int r = 0; r < Z_TABLE_LENGTHS; ++r)
                if (z_table_lengths[r] == f.length)
                    table[r][column] = f.z;
    double previous = 0;
    for (int r = 0; r < Z_TABLE_LENGTHS; ++r) {
        double& v = table[r][column];
        if (v > 1)
            continue;
        if (v <= previous) {
            fprintf(stderr, "ztable: %s at %d raised from %.9f to keep growing\n", z_table_types[column],
                    z_table_lengths[r], v);
            v = previous + 1e-6;
        }
        previous = v;
    }
}

void print_table(double table[Z_TABLE_LENGTHS][Z_TABLE_TYPES + 1])
{
    printf("// clang-format off\n");
    printf("const double z_table[Z_TABLE_LENGTHS][Z_TABLE_TYPES + 1] = {\n");
    for (int r = 0; r < Z_TABLE_LENGTHS; ++r) {
        printf("    // %d\n    {\n", z_table_lengths[r]);
        for (int t = 0; t <= Z_TABLE_TYPES; t += 8) {
            printf("       ");
            for (int k = t; k < t + 8 && k <= Z_TABLE_TYPES; ++k) {
                double v = k == Z_TABLE_TYPES ? 0 : table[r][k];
                if (k == Z_TABLE_TYPES)
                    printf(" 0,");
                else if (v > 1)
                    printf(" 108.0,");
                else
                    printf(" %.12g,", v);
            }
            printf("\n");
        }
        printf("    },\n");
    }
    printf("};\n// clang-format on\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: ztable CATALOGUE [WORKERS [ATTEMPTS]]\n");
        return 2;
    }
    std::string folder = argv[1];
    int workers = argc >= 3 ? std::max(1, atoi(argv[2])) : 4;
    long attempts = argc >= 4 ? atol(argv[3]) : 2000000;
    install_hooks();
    set_parameter_defaults();
    graphics_enabled = 0;
    program_running = 1;
    set_lattice_size(256, 256, 256);
    if (argc >= 5) {  // one type's raw rows, for trying the runs out
        int column = column_of(argv[4]);
        if (column < 1)
            return 2;
        solve_type(folder, column, attempts, stdout);
        return 0;
    }
    std::vector<int> pipes;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        int fd[2];
        if (pipe(fd) != 0)
            return 1;
        pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            FILE* out = fdopen(fd[1], "w");
            for (int column = 1 + w; column < Z_TABLE_TYPES; column += workers)
                solve_type(folder, column, attempts, out);
            fclose(out);
            _exit(0);
        }
        close(fd[1]);
        pipes.push_back(fd[0]);
        children.push_back(pid);
    }
    static double table[Z_TABLE_LENGTHS][Z_TABLE_TYPES + 1];
    for (auto& row : table)
        for (double& v : row)
            v = Z_UNKNOWN;
    for (int fd : pipes) {
        FILE* in = fdopen(fd, "r");
        int r, t;
        double z;
        while (fscanf(in, "%d %d %lf", &r, &t, &z) == 3)
            table[r][t] = z;
        fclose(in);
    }
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed)
        return 1;
    for (int t = 1; t < Z_TABLE_TYPES; ++t)
        meet_fixed_entries(table, t);
    print_table(table);
    return 0;
}
