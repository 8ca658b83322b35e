// The diagram constructor: the code's checks, the search for a planar
// rotation system, the barycentric drawing and the lifted curve it writes.
#include "tools/diagram/diagram.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "construct/diagram_handshake.h"

static FILE* diagram_output = nullptr;

static FILE* out()
{
    return diagram_output ? diagram_output : stdout;
}

void set_diagram_output(FILE* file)
{
    diagram_output = file;
}

// Outside text as it may stand in an `echo' line.
static std::string echo_safe(const std::string& text)
{
    std::string safe = text;
    for (char& c : safe) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u >= 127 || strchr(";\"\\<>%", c))
            c = '?';
    }
    return safe;
}

static int diagram_fatal(const std::string& text)
{
    fprintf(out(), "%% no temp files\n");
    fprintf(out(), "echo *** error: %s\n", text.c_str());
    return diagram_fatal_status;
}

static bool read_int(const char* text, long& value)
{
    char* end;
    errno = 0;
    value = strtol(text, &end, 10);
    return end != text && *end == '\0' && errno != ERANGE;
}

// ---- the code ----

static std::string too_many_crossings(size_t count, int limit)
{
    return "too many crossings (" + std::to_string(count) + ", at most " +
           std::to_string(limit) + ")";
}

std::string diagram_parse_code(const std::vector<std::string>& words, std::vector<int>& code)
{
    code.clear();
    if (words.size() > static_cast<size_t>(diagram_max_crossings))
        return too_many_crossings(words.size(), diagram_max_crossings);
    for (const std::string& word : words) {
        long value;
        if (!read_int(word.c_str(), value) || value < INT_MIN || value > INT_MAX)
            return "bad DT code entry `" + echo_safe(word.substr(0, 40)) + "'";
        code.push_back(static_cast<int>(value));
    }
    int n = static_cast<int>(code.size());
    std::vector<bool> seen(n + 1, false);
    for (int entry : code) {
        long magnitude = std::labs(static_cast<long>(entry));
        if (magnitude == 0 || magnitude % 2 != 0)
            return "DT code entries must be even and not 0";
        if (magnitude > 2L * n || seen[magnitude / 2])
            return "DT code must hold each of 2, 4, ..., 2n once";
        seen[magnitude / 2] = true;
    }
    return "";
}

static std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && strchr(" \t\r", line[i]))
            ++i;
        size_t start = i;
        while (i < line.size() && !strchr(" \t\r", line[i]))
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::string diagram_read_code_file(const char* text, size_t size, std::vector<int>& code,
                                   int& first_sign)
{
    code.clear();
    first_sign = 0;
    std::vector<std::string> lines;
    std::string body(text, strnlen(text, size));
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    size_t at = 0;
    std::vector<std::string> counts = at < lines.size() ? words_of(lines[at++]) : words_of("");
    long beads, comps;
    if (counts.size() != 2 || !read_int(counts[0].c_str(), beads) ||
        !read_int(counts[1].c_str(), comps))
        return "bad DT code file";
    if (comps != 1)
        return "the code is of a link, not a knot";
    if (at < lines.size() && lines[at] == "a")
        ++at;
    if (at >= lines.size() || lines[at].compare(0, 6, "found ") != 0)
        return "bad DT code file";
    ++at;
    // The plain form holds the odd passages' partners on one line; the
    // passage listing one line per passage, its label and sign first.
    std::vector<std::vector<std::string>> rest;
    for (; at < lines.size(); ++at)
        if (!words_of(lines[at]).empty())
            rest.push_back(words_of(lines[at]));
    std::vector<std::string> words;
    if (rest.size() >= 2 && rest[0].size() > 2) {
        for (size_t i = 0; i < rest.size(); i += 2)
            words.push_back(rest[i][0]);
        long sign;
        if (rest.size() % 2 != 0 || !read_int(rest[0][1].c_str(), sign) ||
            (sign != 1 && sign != -1))
            return "bad DT code file";
        first_sign = static_cast<int>(sign);
    } else if (rest.size() == 1)
        words = rest[0];
    else if (!rest.empty())
        return "bad DT code file";
    return diagram_parse_code(words, code);
}

// ---- the map ----

// Darts: passage p (0-based) is entered by dart 2p and left by dart 2p + 1;
// the arc from passage p to the next one along its strand joins darts
// 2p + 1 and 2 following[p].
namespace {
struct Layout {
    int n = 0;
    std::vector<int> crossing_of;        // per passage
    std::vector<int> following, before;  // per passage, along its strand
    std::vector<double> level;           // per passage: 1 over, -1 under
    std::vector<int> twin, next;         // per dart; next turns counter-clockwise
    std::vector<int> square_dart;        // per crossing, one of its darts
    std::vector<int> strand_start;       // per component, the passage it starts at
};
}  // namespace

static void join_passages(Layout& l)
{
    int passages = 2 * l.n;
    l.twin.assign(2 * passages, 0);
    l.before.assign(passages, 0);
    for (int p = 0; p < passages; ++p) {
        int q = l.following[p];
        l.twin[2 * p + 1] = 2 * q;
        l.twin[2 * q] = 2 * p + 1;
        l.before[q] = p;
    }
}

static Layout make_layout(const std::vector<int>& code, const std::vector<bool>& turns)
{
    Layout l;
    l.n = static_cast<int>(code.size());
    int passages = 2 * l.n;
    l.crossing_of.assign(passages, 0);
    l.following.resize(passages);
    for (int p = 0; p < passages; ++p)
        l.following[p] = (p + 1) % passages;
    join_passages(l);
    l.next.assign(2 * passages, 0);
    l.level.assign(passages, 0);
    l.square_dart.assign(l.n, 0);
    l.strand_start = {0};
    for (int c = 0; c < l.n; ++c) {
        int o = 2 * c, e = std::abs(code[c]) - 1;
        l.crossing_of[o] = l.crossing_of[e] = c;
        int order[4] = {2 * o, 2 * e + 1, 2 * o + 1, 2 * e};
        if (turns[c])
            std::swap(order[1], order[3]);
        for (int k = 0; k < 4; ++k)
            l.next[order[k]] = order[(k + 1) % 4];
        l.square_dart[c] = 2 * o;
        l.level[o] = code[c] < 0 ? 1 : -1;
        l.level[e] = -l.level[o];
    }
    return l;
}

// Faces as dart cycles: each dart is followed by the turn after its twin.
static std::vector<std::vector<int>> trace_faces(const Layout& l)
{
    std::vector<std::vector<int>> faces;
    std::vector<bool> used(l.twin.size(), false);
    for (size_t d = 0; d < l.twin.size(); ++d) {
        if (used[d])
            continue;
        faces.emplace_back();
        for (int e = static_cast<int>(d); !used[e]; e = l.next[l.twin[e]]) {
            used[e] = true;
            faces.back().push_back(e);
        }
    }
    return faces;
}

bool diagram_find_embedding(const std::vector<int>& code, std::vector<bool>& turns)
{
    int n = static_cast<int>(code.size());
    turns.assign(n, false);
    if (n == 0)
        return true;
    // Turning every crossing the other way mirrors the plane, so the first stays.
    for (unsigned long mask = 0; mask < (1UL << (n - 1)); ++mask) {
        for (int c = 1; c < n; ++c)
            turns[c] = (mask >> (c - 1)) & 1;
        if (static_cast<int>(trace_faces(make_layout(code, turns)).size()) == n + 2)
            return true;
    }
    return false;
}

// ---- planar diagram codes ----

std::string diagram_parse_pd(const std::vector<std::string>& words, std::vector<PdCrossing>& pd)
{
    pd.clear();
    if (words.size() > static_cast<size_t>(diagram_max_pd_crossings))
        return too_many_crossings(words.size(), diagram_max_pd_crossings);
    for (const std::string& word : words) {
        std::string bad = "bad PD crossing `" + echo_safe(word.substr(0, 40)) + "'";
        if (word.size() < 2 || (word[0] != 'X' && word[0] != 'x'))
            return bad;
        PdCrossing crossing;
        size_t at = 1;
        for (int k = 0; k < 4; ++k) {
            size_t comma = word.find(',', at);
            if ((comma == std::string::npos) != (k == 3))
                return bad;
            long value;
            if (!read_int(word.substr(at, comma - at).c_str(), value) || value < 1 ||
                value > INT_MAX)
                return bad;
            crossing[k] = static_cast<int>(value);
            at = comma + 1;
        }
        pd.push_back(crossing);
    }
    size_t edges = 2 * pd.size();
    std::vector<int> uses(edges + 1, 0);
    for (const PdCrossing& crossing : pd)
        for (int label : crossing) {
            if (static_cast<size_t>(label) > edges)
                return "PD code's edges must be numbered 1 to 2n";
            ++uses[label];
        }
    for (size_t e = 1; e <= edges; ++e)
        if (uses[e] != 2)
            return "PD code must hold each edge twice";
    return "";
}

// Position 4c + k is the k-th edge end of crossing c, counter-clockwise
// from the incoming under-edge; each edge has one end it enters by and one
// it leaves by. The under strand runs k = 0 to 2; the over strand's way
// follows from its edges' other ends, or, on a strand that is over
// everywhere, from the numbering.
static std::string pd_layout(const std::vector<PdCrossing>& pd, Layout& l)
{
    int n = static_cast<int>(pd.size());
    std::vector<int> other(4 * n), first_end(2 * n + 1, -1);
    for (int pos = 0; pos < 4 * n; ++pos) {
        int label = pd[pos / 4][pos % 4];
        if (first_end[label] < 0)
            first_end[label] = pos;
        else {
            other[pos] = first_end[label];
            other[first_end[label]] = pos;
        }
    }
    std::vector<int> role(4 * n, 0);  // 1 the edge enters here, -1 it leaves
    auto settle = [&](int pos, int r) {
        std::vector<std::pair<int, int>> due = {{pos, r}};
        while (!due.empty()) {
            auto [q, s] = due.back();
            due.pop_back();
            if (role[q] == -s)
                return false;
            if (role[q] == s)
                continue;
            role[q] = s;
            due.push_back({other[q], -s});
            due.push_back({q ^ 2, -s});  // the strand's other end at this crossing
        }
        return true;
    };
    const std::string unoriented = "PD code's strands do not run through its crossings";
    for (int c = 0; c < n; ++c)
        if (!settle(4 * c, 1))
            return unoriented;
    for (int c = 0; c < n; ++c)
        if (role[4 * c + 1] == 0) {
            int b = pd[c][1], d = pd[c][3];
            if (!settle(4 * c + 1, d == b + 1 || b > d + 1 ? 1 : -1))
                return unoriented;
        }
    l = Layout{};
    l.n = n;
    int passages = 2 * n;
    std::vector<int> dart_of(4 * n);
    for (int c = 0; c < n; ++c) {
        int over_in = role[4 * c + 1] == 1 ? 4 * c + 1 : 4 * c + 3;
        dart_of[4 * c] = 4 * c;
        dart_of[4 * c + 2] = 4 * c + 1;
        dart_of[over_in] = 4 * c + 2;
        dart_of[over_in ^ 2] = 4 * c + 3;
    }
    l.crossing_of.resize(passages);
    l.level.resize(passages);
    l.following.resize(passages);
    l.next.resize(2 * passages);
    l.square_dart.resize(n);
    for (int c = 0; c < n; ++c) {
        l.crossing_of[2 * c] = l.crossing_of[2 * c + 1] = c;
        l.level[2 * c] = -1;
        l.level[2 * c + 1] = 1;
        l.square_dart[c] = 4 * c;
        for (int k = 0; k < 4; ++k)
            l.next[dart_of[4 * c + k]] = dart_of[4 * c + (k + 1) % 4];
    }
    std::vector<int> joined(n);  // crossings joined by edges, as a forest
    for (int c = 0; c < n; ++c)
        joined[c] = c;
    auto root = [&](int c) {
        while (joined[c] != c)
            c = joined[c] = joined[joined[c]];
        return c;
    };
    for (int pos = 0; pos < 4 * n; ++pos) {
        if (role[pos] != -1)
            continue;
        int head = other[pos];
        l.following[dart_of[pos] / 2] = dart_of[head] / 2;
        joined[root(pos / 4)] = root(head / 4);
    }
    join_passages(l);
    for (int c = 0; c < n; ++c)
        if (root(c) != root(0))
            return "PD code's diagram is not connected";
    if (static_cast<int>(trace_faces(l).size()) != n + 2)
        return "PD code is not planar";
    // Components in the order of their lowest edges, each from the
    // crossing its lowest edge leaves.
    std::vector<bool> walked(passages, false);
    for (int label = 1; label <= 2 * n; ++label) {
        int pos = first_end[label];
        int tail = role[pos] == -1 ? pos : other[pos];
        int p = dart_of[tail] / 2;
        if (walked[p])
            continue;
        l.strand_start.push_back(p);
        for (int q = p; !walked[q]; q = l.following[q])
            walked[q] = true;
    }
    return "";
}

// ---- the drawing ----

// Each crossing is cut into a small square, one corner per dart, so every
// face is a simple cycle even at nugatory crossings. Vertices: the corners
// (one per dart), two per arc (4n + 2p near passage p, 4n + 2p + 1 near
// the next passage), then one per face: the n + 2 of the map, then the n
// squares.
static int arc_vertex(const Layout& l, int p, int k)
{
    return 4 * l.n + 2 * p + k;
}

// A face's cycle: each dart's corner, the arc's two vertices in the
// direction the dart leaves, the corner at the arc's far end.
static std::vector<int> face_vertices(const Layout& l, const std::vector<int>& face)
{
    std::vector<int> vertices;
    for (int d : face) {
        int p = d / 2;
        vertices.push_back(d);
        if (d % 2 == 1) {
            vertices.push_back(arc_vertex(l, p, 0));
            vertices.push_back(arc_vertex(l, p, 1));
        } else {
            vertices.push_back(arc_vertex(l, l.before[p], 1));
            vertices.push_back(arc_vertex(l, l.before[p], 0));
        }
        vertices.push_back(l.twin[d]);
    }
    return vertices;
}

constexpr double diagram_radius = 10;
constexpr double diagram_face_pull = 0.1;

// Gauss-Seidel sweeps to each free vertex at the weighted mean of its
// neighbours.
static void settle(std::vector<Vector>& at, const std::vector<std::vector<int>>& neighbours,
                   const std::vector<std::vector<double>>& weight, const std::vector<bool>& fixed)
{
    for (int sweep = 0; sweep < 200000; ++sweep) {
        double change = 0;
        for (size_t v = 0; v < at.size(); ++v) {
            if (fixed[v])
                continue;
            double x = 0, y = 0, total = 0;
            for (size_t i = 0; i < neighbours[v].size(); ++i) {
                const Vector& u = at[neighbours[v][i]];
                x += weight[v][i] * u.x, y += weight[v][i] * u.y, total += weight[v][i];
            }
            x /= total, y /= total;
            change = std::max(change, std::fabs(x - at[v].x) + std::fabs(y - at[v].y));
            at[v] = Vector{x, y, 0};
        }
        if (change < 1e-13)
            break;
    }
}

// Each inner vertex at a weighted mean of its neighbours, the outer face
// fixed on a circle; every face is starred from its own vertex, so the
// inside is a triangulated disc, and with positive weights the drawing has
// no folds.
static std::vector<Vector> place_around(const Layout& l, size_t outer,
                                        std::vector<int>& square_centre)
{
    std::vector<std::vector<int>> cycles;
    for (const std::vector<int>& face : trace_faces(l))
        cycles.push_back(face_vertices(l, face));
    int darts = 4 * l.n;
    square_centre.assign(l.n, 0);
    for (int c = 0; c < l.n; ++c) {
        square_centre[c] = darts * 2 + static_cast<int>(cycles.size());
        int d = l.square_dart[c];
        cycles.push_back({d, l.next[d], l.next[l.next[d]], l.next[l.next[l.next[d]]]});
    }
    int count = 2 * darts + static_cast<int>(cycles.size());
    std::vector<std::vector<int>> neighbours(count);
    auto join = [&](int a, int b) {
        neighbours[a].push_back(b);
        neighbours[b].push_back(a);
    };
    for (int p = 0; p < 2 * l.n; ++p) {
        join(2 * p + 1, arc_vertex(l, p, 0));
        join(arc_vertex(l, p, 0), arc_vertex(l, p, 1));
        join(arc_vertex(l, p, 1), l.twin[2 * p + 1]);
    }
    for (int d = 0; d < darts; ++d)
        join(d, l.next[d]);
    for (size_t f = 0; f < cycles.size(); ++f)
        if (f != outer)
            for (int v : cycles[f])
                join(2 * darts + static_cast<int>(f), v);
    std::vector<Vector> at(count, Vector{0, 0, 0});
    std::vector<bool> fixed(count, false);
    const std::vector<int>& rim = cycles[outer];
    for (size_t i = 0; i < rim.size(); ++i) {
        double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(rim.size());
        at[rim[i]] = Vector{diagram_radius * cos(angle), diagram_radius * sin(angle), 0};
        fixed[rim[i]] = true;
    }
    fixed[2 * darts + outer] = true;  // the outer face has no vertex
    std::vector<std::vector<double>> weight(count);
    // Face centres pull lightly: at full weight they draw small faces, and
    // with them whole twisted regions, into a point.
    int first_square = 2 * darts + static_cast<int>(cycles.size()) - l.n;
    for (int v = 0; v < count; ++v) {
        weight[v].assign(neighbours[v].size(), 1.0);
        for (size_t i = 0; i < neighbours[v].size(); ++i) {
            int u = std::max(v, neighbours[v][i]);
            if (u >= 2 * darts && u < first_square)
                weight[v][i] = diagram_face_pull;
        }
    }
    settle(at, neighbours, weight, fixed);
    return at;
}

// The largest face outside.
static std::vector<Vector> place_vertices(const Layout& l, std::vector<int>& square_centre)
{
    std::vector<std::vector<int>> faces = trace_faces(l);
    size_t outer = 0;
    for (size_t f = 1; f < faces.size(); ++f)
        if (faces[f].size() > faces[outer].size())
            outer = f;
    return place_around(l, outer, square_centre);
}

static Vector towards(const Vector& from, const Vector& to, double t)
{
    return Vector{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y), 0};
}

static double distance_2d(const Vector& a, const Vector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

static double distance_to_segment(const Vector& p, const Vector& a, const Vector& b)
{
    double ex = b.x - a.x, ey = b.y - a.y, length = ex * ex + ey * ey;
    double t = length > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * ex, p.y - a.y - t * ey);
}

constexpr double diagram_chord_reach = 0.9;

static std::vector<Vector> unknot_curve(int refine)
{
    std::vector<Vector> curve;
    int count = 12 * refine;
    for (int i = 0; i < count; ++i) {
        double angle = 2 * M_PI * i / count;
        curve.push_back(Vector{diagram_radius * cos(angle), diagram_radius * sin(angle), 0});
    }
    return curve;
}

// The 5 refine pieces of an arc's five segments, one at least to each that
// has a length, the rest where pieces are longest, so the beads come
// evenly spaced.
static std::vector<int> share_pieces(const Vector* corners, int refine)
{
    std::vector<int> pieces(5, 0);
    double length[5];
    int left = 5 * refine;
    for (int s = 0; s < 5; ++s) {
        length[s] = distance_2d(corners[s], corners[s + 1]);
        if (length[s] > 0)
            pieces[s] = 1, --left;
    }
    for (; left > 0; --left) {
        int longest = 0;
        for (int s = 1; s < 5; ++s)
            if (length[s] * (pieces[longest] + 1) > length[longest] * (pieces[s] + 1))
                longest = s;
        ++pieces[longest];
    }
    return pieces;
}

// One closed curve per component, each from its first passage's crossing.
static std::vector<std::vector<Vector>> layout_curves(const Layout& l, int refine)
{
    std::vector<int> centre;
    std::vector<Vector> at = place_vertices(l, centre);
    // Where a crossing's square is convex each strand crosses it on its
    // diagonal, which meets only the other diagonal. Elsewhere both run
    // from their corners towards the centre and cross on chords of one
    // circle inside the square: chords with alternating ends cross once,
    // and never at a bead.
    std::vector<bool> convex(l.n);
    std::vector<double> reach(l.n, 1e300);
    for (int c = 0; c < l.n; ++c) {
        int d[4] = {l.square_dart[c]};
        for (int k = 1; k < 4; ++k)
            d[k] = l.next[d[k - 1]];
        int turns = 0;
        for (int k = 0; k < 4; ++k) {
            const Vector &a = at[d[k]], &b = at[d[(k + 1) % 4]], &e = at[d[(k + 2) % 4]];
            double turn = (b.x - a.x) * (e.y - b.y) - (b.y - a.y) * (e.x - b.x);
            turns += turn > 0 ? 1 : turn < 0 ? -1 : 0;
        }
        convex[c] = std::abs(turns) == 4;
        for (int k = 0; k < 4; ++k)
            reach[c] = std::min(reach[c], diagram_chord_reach *
                                              distance_to_segment(at[centre[c]], at[d[k]],
                                                                  at[d[(k + 1) % 4]]));
    }
    auto near_centre = [&](int d) {
        int c = l.crossing_of[d / 2];
        if (convex[c])
            return at[d];
        const Vector& m = at[centre[c]];
        return towards(m, at[d], reach[c] / distance_2d(m, at[d]));
    };
    std::vector<std::vector<Vector>> curves;
    for (int start : l.strand_start) {
        curves.emplace_back();
        int p = start;
        do {
            int q = l.following[p];
            Vector corners[6] = {near_centre(2 * p + 1), at[2 * p + 1], at[arc_vertex(l, p, 0)],
                                 at[arc_vertex(l, p, 1)], at[2 * q], near_centre(2 * q)};
            std::vector<Vector> arc = {near_centre(2 * p)};
            std::vector<int> pieces = share_pieces(corners, refine);
            for (int s = 0; s < 5; ++s)
                for (int k = 0; k < pieces[s]; ++k)
                    arc.push_back(
                        towards(corners[s], corners[s + 1], static_cast<double>(k) / pieces[s]));
            std::vector<double> length(arc.size() + 1, 0);
            for (size_t i = 2; i <= arc.size(); ++i)
                length[i] = length[i - 1] +
                            distance_2d(arc[i - 1], i < arc.size() ? arc[i] : corners[5]);
            for (size_t i = 0; i < arc.size(); ++i) {
                double t = length.back() > 0 ? length[i] / length.back() : 0;
                arc[i].z = l.level[p] + t * (l.level[q] - l.level[p]);
                curves.back().push_back(arc[i]);
            }
            p = q;
        } while (p != start);
    }
    return curves;
}

std::vector<Vector> diagram_curve(const std::vector<int>& code, const std::vector<bool>& turns,
                                  int refine)
{
    if (code.empty())
        return unknot_curve(refine);
    return layout_curves(make_layout(code, turns), refine)[0];
}

std::string diagram_pd_curves(const std::vector<PdCrossing>& pd, int refine,
                              std::vector<std::vector<Vector>>& curves)
{
    curves.clear();
    if (pd.empty())
        return "no PD code";
    Layout l;
    std::string problem = pd_layout(pd, l);
    if (problem.empty())
        curves = layout_curves(l, refine);
    return problem;
}

int diagram_first_sign(const std::vector<int>& code, const std::vector<Vector>& curve)
{
    if (code.empty())
        return 0;
    size_t per_arc = curve.size() / (2 * code.size());
    size_t even = per_arc * static_cast<size_t>(std::abs(code[0]) - 1);
    Vector odd_way{curve[1].x - curve[0].x, curve[1].y - curve[0].y, 0};
    Vector even_way{curve[even + 1].x - curve[even].x, curve[even + 1].y - curve[even].y, 0};
    const Vector& over = code[0] < 0 ? odd_way : even_way;
    const Vector& under = code[0] < 0 ? even_way : odd_way;
    return over.x * under.y - over.y * under.x > 0 ? 1 : -1;
}

// ---- the program ----

// Characters that would change the meaning of the lines the base is printed into.
static bool is_safe_base_name(const char* name)
{
    return *name && echo_safe(name) == name && !strchr(name, ' ');
}

static std::string read_whole_file(const std::string& name, bool& ok)
{
    std::string text;
    FILE* file = fopen(name.c_str(), "r");
    ok = file != nullptr;
    if (!file)
        return text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0 &&
           text.size() < static_cast<size_t>(diagram_file_limit))
        text.append(buffer, got);
    fclose(file);
    return text;
}

static int write_answer(const char* base, const std::vector<std::vector<Vector>>& curves,
                        int flags, int n)
{
    std::string name = std::string(base) + ".txt";
    FILE* file = fopen(name.c_str(), "w");
    if (!file)
        return diagram_fatal("can't write the coordinates file");
    size_t beads = 0;
    for (const std::vector<Vector>& curve : curves) {
        fprintf(file, "%% closed\n");
        for (const Vector& v : curve)
            fprintf(file, "%.6f %.6f %.6f\n", v.x, v.y, v.z);
        beads += curve.size();
    }
    if (fclose(file) != 0)
        return diagram_fatal("can't write the coordinates file");
    if (beads > static_cast<size_t>(diagram_bead_room))
        fprintf(out(), "allocate beads %zu\n", beads);
    fprintf(out(), "load %s\n", name.c_str());
    if (flags & diagram_flag_align)
        fprintf(out(), "centre\nfitto 10\n");
    if (flags & diagram_flag_relax)
        fprintf(out(), "ago 200\n");
    if (flags & diagram_flag_report)
        fprintf(out(), "echo diagram with %d crossings\n", n);
    return 0;
}

static int run_diagram(int argc, char** argv)
{
    if (argc < 3)
        return diagram_fatal("needs a base name and a pass number");
    const char* base = argv[1];
    if (!is_safe_base_name(base))
        return diagram_fatal("unsafe temporary base name `" + echo_safe(base) + "'");
    long pass, handshake, flags, refine;
    if (!read_int(argv[2], pass))
        return diagram_fatal("bad pass number");
    if (argc < 4 || !read_int(argv[3], handshake) || handshake != diagram_handshake)
        return diagram_fatal("wrong handshake number");
    if (argc < 6 || !read_int(argv[4], flags) || !read_int(argv[5], refine))
        return diagram_fatal("needs flags and a refine level");
    if (refine < 1 || refine > diagram_max_refine)
        return diagram_fatal("refine level must be 1 to " + std::to_string(diagram_max_refine));
    std::vector<std::string> words(argv + 6, argv + argc);
    if (!words.empty() && words[0] == "pd") {  // exact: the code's own keyword
        std::vector<PdCrossing> pd;
        std::vector<std::vector<Vector>> curves;
        std::string problem = diagram_parse_pd({words.begin() + 1, words.end()}, pd);
        if (problem.empty())
            problem = diagram_pd_curves(pd, static_cast<int>(refine), curves);
        if (!problem.empty())
            return diagram_fatal(problem);
        return write_answer(base, curves, static_cast<int>(flags), static_cast<int>(pd.size()));
    }
    std::vector<int> code;
    std::string problem;
    int first_sign = 0;
    if (words.size() == 1 && words[0] == ".") {  // exact: the current knot
        std::string file_name = std::string(base) + ".dt";
        if (pass == 0) {
            fprintf(out(), "dowker -info %s\n", file_name.c_str());
            fprintf(out(), "%% run again\n");
            return 0;
        }
        bool ok;
        std::string text = read_whole_file(file_name, ok);
        if (!ok)
            return diagram_fatal("can't read the knot's DT code");
        problem = diagram_read_code_file(text.data(), text.size(), code, first_sign);
    } else if (words.empty())
        return diagram_fatal("no DT code");
    else
        problem = diagram_parse_code(words, code);
    if (!problem.empty())
        return diagram_fatal(problem);
    std::vector<bool> turns;
    if (!diagram_find_embedding(code, turns))
        return diagram_fatal("DT code is not realisable");
    std::vector<Vector> curve = diagram_curve(code, turns, static_cast<int>(refine));
    // The code fixes the knot only up to its mirror image; the first
    // crossing's sign, where known, picks the plane's side.
    if (first_sign != 0 && diagram_first_sign(code, curve) != first_sign) {
        turns.flip();
        curve = diagram_curve(code, turns, static_cast<int>(refine));
    }
    return write_answer(base, {curve}, static_cast<int>(flags), static_cast<int>(code.size()));
}

int diagram_main(int argc, char** argv)
{
    fprintf(out(), "%% Quorvane\n");
    int status = run_diagram(argc, argv);
    fflush(out());
    return status;
}
