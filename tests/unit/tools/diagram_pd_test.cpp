// The diagram constructor on planar diagram codes: the parser's refusals,
// every knot and link of the shipped catalogue drawn and read back as a
// signed Gauss code from its own crossings, the spacing of the drawing,
// and the program's answer for a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"

#include "construct/diagram_handshake.h"
#include "tools/diagram/diagram.h"

namespace {

std::vector<std::string> split(const std::string& text)
{
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// One passage of a walk along a component: its crossing, over or under.
struct Step {
    int crossing;
    bool over;
    bool operator==(const Step&) const = default;
};

// A signed Gauss code with its crossings numbered in order of first
// meeting, so two drawings of one diagram compare equal.
struct Gauss {
    std::vector<std::vector<Step>> components;
    std::vector<int> signs;
};

Gauss renumbered(const Gauss& g)
{
    std::map<int, int> number;
    Gauss r;
    for (const std::vector<Step>& comp : g.components) {
        r.components.emplace_back();
        for (const Step& s : comp) {
            auto [it, fresh] = number.emplace(s.crossing, static_cast<int>(number.size()));
            if (fresh)
                r.signs.push_back(g.signs[s.crossing]);
            r.components.back().push_back({it->second, s.over});
        }
    }
    return r;
}

// The code's own walk: from each under passage's outgoing edge to the end
// where that edge shows again, on through the opposite end. Components in
// the order of their lowest edges, each from the crossing that edge leaves.
Gauss gauss_of_code(const std::vector<PdCrossing>& pd)
{
    int n = static_cast<int>(pd.size());
    std::map<int, std::vector<int>> ends;  // edge -> its two positions 4c + k
    for (int c = 0; c < n; ++c)
        for (int k = 0; k < 4; ++k)
            ends[pd[c][k]].push_back(4 * c + k);
    Gauss g;
    g.signs.assign(n, 0);
    std::map<int, std::pair<int, std::vector<Step>>> by_lowest;
    std::vector<bool> walked(4 * n, false);
    for (int c = 0; c < n; ++c) {
        if (walked[4 * c + 2])
            continue;
        std::vector<Step> steps;
        std::vector<int> leaving;  // the edge each step leaves by
        int out = 4 * c + 2;
        do {
            walked[out] = true;
            int edge = pd[out / 4][out % 4];
            leaving.push_back(edge);
            int in = ends[edge][0] == out ? ends[edge][1] : ends[edge][0];
            out = in ^ 2;
            steps.push_back({in / 4, in % 2 == 1});
            if (in % 2 == 1)  // over from k = 3 to 1 runs left to right: right-handed
                g.signs[in / 4] = in % 4 == 3 ? 1 : -1;
        } while (out != 4 * c + 2);
        // steps[i] is entered by leaving[i]; start at the step the lowest edge leaves.
        size_t low = std::min_element(leaving.begin(), leaving.end()) - leaving.begin();
        std::vector<Step> from_low;
        for (size_t i = 0; i < steps.size(); ++i)
            from_low.push_back(steps[(low + steps.size() - 1 + i) % steps.size()]);
        by_lowest[leaving[low]] = {0, from_low};
    }
    for (auto& [edge, comp] : by_lowest)
        g.components.push_back(comp.second);
    return g;
}

// The crossings of the closed curves' projection on z, met in order along
// each component; right-handed where the under strand runs to the over
// strand's left.
Gauss gauss_of_curves(const std::vector<std::vector<Vector>>& curves)
{
    struct Segment {
        Vector a, b;
        int comp, index;
    };
    std::vector<Segment> segments;
    for (size_t k = 0; k < curves.size(); ++k)
        for (size_t i = 0; i < curves[k].size(); ++i)
            segments.push_back({curves[k][i], curves[k][(i + 1) % curves[k].size()],
                                static_cast<int>(k), static_cast<int>(i)});
    struct Meeting {
        int comp, index;
        double t;
        Step step;
    };
    std::vector<Meeting> meetings;
    Gauss g;
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j) {
            const Segment &s = segments[i], &r = segments[j];
            double px = s.b.x - s.a.x, py = s.b.y - s.a.y, qx = r.b.x - r.a.x, qy = r.b.y - r.a.y;
            double den = px * qy - py * qx;
            if (den == 0)
                continue;
            double t = ((r.a.x - s.a.x) * qy - (r.a.y - s.a.y) * qx) / den;
            double u = ((r.a.x - s.a.x) * py - (r.a.y - s.a.y) * px) / den;
            if (t <= 0 || t >= 1 || u <= 0 || u >= 1)
                continue;
            bool s_over = s.a.z + t * (s.b.z - s.a.z) > r.a.z + u * (r.b.z - r.a.z);
            double turn = s_over ? px * qy - py * qx : qx * py - qy * px;
            int crossing = static_cast<int>(g.signs.size());
            g.signs.push_back(turn > 0 ? 1 : -1);
            meetings.push_back({s.comp, s.index, t, {crossing, s_over}});
            meetings.push_back({r.comp, r.index, u, {crossing, !s_over}});
        }
    std::sort(meetings.begin(), meetings.end(), [](const Meeting& m, const Meeting& o) {
        return std::tie(m.comp, m.index, m.t) < std::tie(o.comp, o.index, o.t);
    });
    g.components.resize(curves.size());
    for (const Meeting& m : meetings)
        g.components[m.comp].push_back(m.step);
    return g;
}

// Half the signed crossings between each pair of components.
std::vector<int> linking_numbers(const Gauss& g)
{
    std::map<int, std::vector<int>> comps_of;  // crossing -> components passing it
    for (size_t k = 0; k < g.components.size(); ++k)
        for (const Step& s : g.components[k])
            comps_of[s.crossing].push_back(static_cast<int>(k));
    size_t count = g.components.size();
    std::vector<int> twice(count * count, 0);
    for (auto& [crossing, comps] : comps_of)
        if (comps[0] != comps[1])
            twice[std::min(comps[0], comps[1]) * count + std::max(comps[0], comps[1])] +=
                g.signs[crossing];
    std::vector<int> numbers;
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            numbers.push_back(twice[i * count + j] / 2);
    return numbers;
}

struct Row {
    std::string name;
    int components = 0;
    std::vector<std::string> code;
};

std::vector<Row> catalogue_rows()
{
    std::ifstream in(QV_CATALOGUE_FOLDER "/catalogue_diagrams.txt");
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream cut(line);
        for (std::string field; std::getline(cut, field, '\t');)
            fields.push_back(field);
        if (fields.size() != 4)
            continue;
        rows.push_back({fields[0], std::atoi(fields[2].c_str()), split(fields[3])});
    }
    return rows;
}

// Nearest approach of two segments of the plane that do not cross.
double segment_gap(const Vector& a, const Vector& b, const Vector& c, const Vector& d)
{
    auto to_segment = [](const Vector& p, const Vector& s, const Vector& e) {
        double ex = e.x - s.x, ey = e.y - s.y, len = ex * ex + ey * ey;
        double t = len > 0 ? std::clamp(((p.x - s.x) * ex + (p.y - s.y) * ey) / len, 0.0, 1.0) : 0;
        return std::hypot(p.x - s.x - t * ex, p.y - s.y - t * ey);
    };
    return std::min({to_segment(a, c, d), to_segment(b, c, d), to_segment(c, a, b),
                     to_segment(d, a, b)});
}

bool pieces_cross(const Vector& a, const Vector& b, const Vector& c, const Vector& d)
{
    auto side = [](const Vector& p, const Vector& q, const Vector& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0;
}

TEST(DiagramPd, CodesAndTheirRefusals)
{
    struct Case {
        const char* words;
        const char* problem;
    } cases[] = {
        {"X6,4,1,3 X4,2,5,1 X2,6,3,5", ""},
        {"x2,3,1,4 x3,2,4,1", ""},
        {"X1,1,2,2", ""},
        {"", ""},
        {"X6,4,1 X4,2,5,1 X2,6,3,5", "bad PD crossing `X6,4,1'"},
        {"X6,4,1,3,2 X4,2,5,1 X2,6,3,5", "bad PD crossing `X6,4,1,3,2'"},
        {"6,4,1,3 X4,2,5,1 X2,6,3,5", "bad PD crossing `6,4,1,3'"},
        {"X6,4,,3 X4,2,5,1 X2,6,3,5", "bad PD crossing `X6,4,,3'"},
        {"X6,4,1,3; X4,2,5,1 X2,6,3,5", "bad PD crossing `X6,4,1,3?'"},
        {"X0,4,1,3 X4,2,5,1 X2,6,3,5", "bad PD crossing `X0,4,1,3'"},
        {"X6,4,1,-3 X4,2,5,1 X2,6,3,5", "bad PD crossing `X6,4,1,-3'"},
        {"X7,4,1,3 X4,2,5,1 X2,6,3,5", "PD code's edges must be numbered 1 to 2n"},
        {"X6,4,1,3 X4,2,5,1 X2,6,3,3", "PD code must hold each edge twice"},
    };
    for (const Case& c : cases) {
        std::vector<PdCrossing> pd;
        EXPECT_EQ(diagram_parse_pd(split(c.words), pd), c.problem) << c.words;
    }
    std::vector<std::string> many(diagram_max_pd_crossings + 1, "X1,2,3,4");
    std::vector<PdCrossing> pd;
    EXPECT_EQ(diagram_parse_pd(many, pd), "too many crossings (201, at most 200)");
}

TEST(DiagramPd, DiagramsWithoutADrawing)
{
    struct Case {
        const char* words;
        const char* problem;
    } cases[] = {
        // Two trefoils side by side, never meeting.
        {"X6,4,1,3 X4,2,5,1 X2,6,3,5 X12,10,7,9 X10,8,11,7 X8,12,9,11",
         "PD code's diagram is not connected"},
        // The trefoil with one crossing's edges turned the other way round.
        {"X6,3,1,4 X4,2,5,1 X2,6,3,5", "PD code is not planar"},
        // The edge 1 leaves both its crossings.
        {"X2,3,1,4 X4,2,1,3", "PD code's strands do not run through its crossings"},
        {"", "no PD code"},
    };
    for (const Case& c : cases) {
        std::vector<PdCrossing> pd;
        ASSERT_EQ(diagram_parse_pd(split(c.words), pd), "") << c.words;
        std::vector<std::vector<Vector>> curves;
        EXPECT_EQ(diagram_pd_curves(pd, 1, curves), c.problem) << c.words;
        EXPECT_TRUE(curves.empty());
    }
}

// The drawing of a code: its component count, the code's signed Gauss code
// read back from the drawing's own crossings (so its crossing count, writhe
// and linking numbers), closed curves inside the rim with z in [-1, 1].
// Gives the closest approach of two pieces that do not cross, over the
// mean piece.
double expect_drawing(const std::string& name, const std::vector<std::string>& code,
                      int components, int refine)
{
    std::vector<PdCrossing> pd;
    EXPECT_EQ(diagram_parse_pd(code, pd), "") << name;
    std::vector<std::vector<Vector>> curves;
    EXPECT_EQ(diagram_pd_curves(pd, refine, curves), "") << name;
    EXPECT_EQ(static_cast<int>(curves.size()), components) << name;
    size_t beads = 0;
    for (const std::vector<Vector>& curve : curves) {
        beads += curve.size();
        for (const Vector& v : curve) {
            EXPECT_LE(std::fabs(v.z), 1.0) << name;
            EXPECT_LE(std::hypot(v.x, v.y), 10.0 + 1e-9) << name;
        }
    }
    EXPECT_EQ(beads, pd.size() * 2 * (5 * refine + 1)) << name;
    Gauss want = renumbered(gauss_of_code(pd)), got = renumbered(gauss_of_curves(curves));
    EXPECT_EQ(got.signs.size(), pd.size()) << name;
    EXPECT_EQ(got.components.size(), want.components.size()) << name;
    if (got.components.size() != want.components.size())
        return 0;
    for (size_t k = 0; k < want.components.size(); ++k)
        EXPECT_EQ(got.components[k], want.components[k]) << name << " component " << k;
    EXPECT_EQ(got.signs, want.signs) << name;
    EXPECT_EQ(linking_numbers(got), linking_numbers(want)) << name;

    std::vector<std::pair<Vector, Vector>> pieces;
    double total = 0;
    for (const std::vector<Vector>& curve : curves)
        for (size_t i = 0; i < curve.size(); ++i) {
            pieces.push_back({curve[i], curve[(i + 1) % curve.size()]});
            total += std::hypot(pieces.back().second.x - curve[i].x,
                                pieces.back().second.y - curve[i].y);
        }
    double mean = total / static_cast<double>(pieces.size()), gap = 1e300;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 2; j < pieces.size(); ++j) {
            const auto &p = pieces[i], &q = pieces[j];
            double g = segment_gap(p.first, p.second, q.first, q.second);
            if (g > 0 && !pieces_cross(p.first, p.second, q.first, q.second))
                gap = std::min(gap, g / mean);  // else a crossing or a shared bead
        }
    return gap;
}

// Every row drawn, no two pieces that do not cross nearer than a twentieth
// of the mean piece.
TEST(DiagramPd, EveryCatalogueRowDrawsItsDiagram)
{
    std::vector<Row> rows = catalogue_rows();
    ASSERT_EQ(rows.size(), 379u);
    double worst_gap = 1e300;
    std::string worst;
    for (const Row& row : rows) {
        double gap = expect_drawing(row.name, row.code, row.components, 2);
        if (gap < worst_gap)
            worst_gap = gap, worst = row.name;
    }
    printf("closest pieces: %.4f of the mean piece, in %s\n", worst_gap, worst.c_str());
    EXPECT_GE(worst_gap, 0.05) << worst;
}

// Codes outside the tables: loops at a crossing, the Hopf link of negative
// crossings, and refine levels far apart.
TEST(DiagramPd, DiagramsOutsideTheTables)
{
    struct Case {
        const char* code;
        int components, refine;
    } cases[] = {
        {"X1,1,2,2", 1, 2},
        {"X1,2,2,3 X3,4,4,1", 1, 1},
        {"X2,3,1,4 X4,1,3,2", 2, 3},
        {"X6,4,1,3 X4,2,5,1 X2,6,3,5", 1, 1},
        {"X6,4,1,3 X4,2,5,1 X2,6,3,5", 1, 40},
    };
    for (const Case& c : cases)
        expect_drawing(c.code, split(c.code), c.components, c.refine);
}

TEST(DiagramPd, TheProgramWritesOneClosedComponentPerLinkComponent)
{
    TestFolder folder;
    std::string base = folder.path("QV12");
    // 6.3.1 of the catalogue: three components of four passages each.
    std::vector<std::string> words = {base, "0", std::to_string(diagram_handshake), "4", "1",
                                      "pd", "X4,8,1,5", "X7,1,8,2", "X5,9,6,12",
                                      "X11,4,12,3", "X2,11,3,10", "X9,7,10,6"};
    ToolRun run = run_tool_in_process(diagram_main, set_diagram_output, "QV-cons-diagram", words);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "% Quorvane\nload " + base + ".txt\necho diagram with 6 crossings\n");
    std::istringstream in(read_file(base + ".txt"));
    std::vector<size_t> sizes;
    for (std::string line; std::getline(in, line);)
        if (line == "% closed")
            sizes.push_back(0);
        else
            ++sizes.back();
    EXPECT_EQ(sizes, (std::vector<size_t>{24, 24, 24}));

    std::string refused = "% Quorvane\n% no temp files\necho *** error: ";
    struct Case {
        std::vector<std::string> code;
        std::string out;
    } cases[] = {
        {{"pd"}, refused + "no PD code\n"},
        {{"pd", "X2,3,1"}, refused + "bad PD crossing `X2,3,1'\n"},
        {{"pd", "X2,3,1,4", "X3,2,4,1;quit"}, refused + "bad PD crossing `X3,2,4,1?quit'\n"},
        {{"pd", "X2,3,1,4", "X4,2,1,3"},
         refused + "PD code's strands do not run through its crossings\n"},
        {{"PD", "X2,3,1,4", "X3,2,4,1"}, refused + "bad DT code entry `PD'\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> call = {base, "0", std::to_string(diagram_handshake), "4", "1"};
        call.insert(call.end(), c.code.begin(), c.code.end());
        ToolRun refusal =
            run_tool_in_process(diagram_main, set_diagram_output, "QV-cons-diagram", call);
        EXPECT_EQ(refusal.status, diagram_fatal_status) << c.out;
        EXPECT_EQ(refusal.out, c.out);
    }
}

}  // namespace
