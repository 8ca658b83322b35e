// The diagram constructor: the code's checks, the embedding search, the
// lifted curve read back as a DT code by a walk over its own crossings, the
// protocol lines of both passes and every refusal, and the built program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"

#include "construct/diagram_handshake.h"
#include "runtime/programs.h"
#include "tools/diagram/diagram.h"

namespace {

// Checks the diagram constructor stage by stage and then as a whole: words or a listing become a
// DT code, the embedding search turns the code into a set of turns, and code and turns together
// become a closed curve. `walk_curve` finds the crossings again from the bead coordinates alone,
// so the curve tests compare geometry with the code that went in and need no stored coordinates.
// The program tests give their words in a fixed order: base name, pass number, handshake, flags,
// refine level, then the code. A `.' in place of the code asks for a file in pass 0, and pass 1
// reads that file from the base name plus `.dt'.
const std::string handshake = std::to_string(diagram_handshake);

ToolRun run_diagram(const std::vector<std::string>& words)
{
    return run_tool_in_process(diagram_main, set_diagram_output, "QV-cons-diagram", words);
}

// Cuts at runs of whitespace, so empty text gives an empty list; the cases with no code entries
// rely on this.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::vector<int> code_of(const std::string& text)
{
    std::vector<int> code;
    // EXPECT and not ASSERT, because ASSERT macros need a function that returns void. A failed
    // parse marks the test as failed, yet the caller still goes on with whatever the code holds.
    EXPECT_EQ(diagram_parse_code(split(text), code), "") << text;
    return code;
}

// The crossings of the closed curve's projection on z, walked from bead 0
// as the program's `dowker' walks: each odd passage's partner, negative
// where the odd passage is the higher one. Writhe and count beside.
struct Walk {
    std::vector<int> code;
    int writhe = 0;
    int crossings = 0;
    int first_sign = 0;  // of the crossing met first
};

// Intersects every pair of non-neighbouring segments in the plane, sorts the passages found along
// the curve, and numbers them from 1. A trefoil gives labels 1 to 6 with the pairs 1-4, 3-6 and
// 5-2, which read from the odd labels is the code 4 6 2.
Walk walk_curve(const std::vector<Vector>& curve)
{
    // One visit of the curve to a crossing. `t` is the fraction along the segment, so segment and
    // `t` together place it on the curve.
    struct Passage {
        int segment;
        double t;
        int crossing;
        bool over;
    };
    std::vector<Passage> passages;
    size_t n = curve.size();
    Walk walk;
    std::vector<int> signs;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            // Neighbouring segments share a bead. Starting at i + 2 leaves out all such pairs but
            // the one that closes the curve, the last segment with the first, which is skipped
            // here.
            if (i == 0 && j == n - 1)
                continue;
            const Vector &a = curve[i], &b = curve[(i + 1) % n];
            const Vector &c = curve[j], &d = curve[(j + 1) % n];
            double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
            double den = rx * sy - ry * sx;
            // Parallel segments have no single meeting point, and the divisions below need a
            // nonzero denominator.
            if (den == 0)
                continue;
            // Solves a + t(b - a) = c + u(d - c) in x and y. With a = (0,0), b = (2,0), c = (1,-1)
            // and d = (1,1), den is 4 and both t and u come out as 0.5.
            double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
            double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
            // Both ranges are open, so a meeting exactly at a bead is not counted for either of
            // the segments that share it.
            if (t <= 0 || t >= 1 || u <= 0 || u >= 1)
                continue;
            // Heights are interpolated at the meeting point, since the beads at the ends of a
            // segment may lie on different sides of the other strand.
            double za = a.z + t * (b.z - a.z), zc = c.z + u * (d.z - c.z);
            bool first_over = za > zc;
            // Right-handed when the under strand runs to the over strand's left.
            double cross = first_over ? rx * sy - ry * sx : sx * ry - sy * rx;
            // `cross` is den or its negative, so it is not zero here. Exchanging over and under
            // flips the sign, which is why a mirror image has the opposite writhe.
            signs.push_back(cross > 0 ? 1 : -1);
            walk.writhe += signs.back();
            // Both passages carry the crossing's number before it is raised, which is also its
            // index in `signs`.
            passages.push_back({static_cast<int>(i), t, walk.crossings, first_over});
            passages.push_back({static_cast<int>(j), u, walk.crossings, !first_over});
            ++walk.crossings;
        }
    std::sort(passages.begin(), passages.end(), [](const Passage& p, const Passage& q) {
        return p.segment != q.segment ? p.segment < q.segment : p.t < q.t;
    });
    // A curve without crossings has no first passage, and its sign stays 0.
    if (!passages.empty())
        walk.first_sign = signs[passages[0].crossing];
    // Holds for each passage the label of the other visit to the same crossing, counted from 1 as
    // DT codes do.
    std::vector<int> other(passages.size());
    for (size_t p = 0; p < passages.size(); ++p)
        for (size_t q = 0; q < passages.size(); ++q)
            if (q != p && passages[q].crossing == passages[p].crossing)
                other[p] = static_cast<int>(q) + 1;
    // Even indices are the odd labels: index 0 is label 1, index 2 is label 3.
    for (size_t p = 0; p < passages.size(); p += 2)
        walk.code.push_back(passages[p].over ? -other[p] : other[p]);
    return walk;
}

// The parser checks form only. An empty code passes here, though the program refuses it later, and
// so does a code that no plane curve has. Repeats count without their sign, so `4 -4' fails, and
// `2 8' fails because two entries leave room for 2 and 4 only.
TEST(DiagramCode, SoundCodesAndTheirRefusals)
{
    struct Case {
        const char* words;
        const char* problem;
    } cases[] = {
        {"4 6 2", ""},
        {"-4 -6 -2", ""},
        {"2", ""},
        {"", ""},
        {"4 x 2", "bad DT code entry `x'"},
        {"4 1.5", "bad DT code entry `1.5'"},
        {"4 6 3", "DT code entries must be even and not 0"},
        {"0 2", "DT code entries must be even and not 0"},
        {"4 4", "DT code must hold each of 2, 4, ..., 2n once"},
        {"2 8", "DT code must hold each of 2, 4, ..., 2n once"},
        {"4 -4", "DT code must hold each of 2, 4, ..., 2n once"},
        {"99999999999999999999", "bad DT code entry `99999999999999999999'"},
        {"2 4 6 8 10 12 14 16 18 20 22 24 26 28 30 32 34 36 38 40 42 44 46",
         "too many crossings (23, at most 22)"},
    };
    for (const Case& c : cases) {
        std::vector<int> code;
        EXPECT_EQ(diagram_parse_code(split(c.words), code), c.problem) << c.words;
    }
}

TEST(DiagramCode, TheFilesTheProgramWrites)
{
    const char* found = "found 3 crossings using `z' projection\n";
    struct Case {
        std::string text;
        const char* problem;
        std::vector<int> code;
        // Stays 0 where the file gives the bare code. A listing has one row per passage, with the
        // partner's label and then the sign; the odd rows -4, -6, -2 make the code and the first
        // row's -1 becomes the sign.
        int first_sign;
    } cases[] = {
        {std::string("18 1\n") + found + "-4 -6 -2 \n", "", {-4, -6, -2}, 0},
        {std::string("18 1\na\n") + found + "4 6 2 \n", "", {4, 6, 2}, 0},
        {std::string("18 1\n") + found +
             "-4  -1  15 3  0.25 0.74  8.3 -0.0 0.0  -1.2\n5  -1  7 19  0.2 0.7  -4.1 -7.2 0.0  2.9\n"
             "-6  -1  23 11  0.2 0.7  -4.1 7.2 0.0  0.8\n1  -1  15 3  0.2 0.7  8.3 -0.0 0.0  -1.2\n"
             "-2  -1  7 19  0.2 0.7  -4.1 -7.2 0.0  2.9\n3  -1  23 11  0.2 0.7  -4.1 7.2 0.0  0.8\n",
         "",
         {-4, -6, -2},
         -1},
        {"80 1\nfound 0 crossings using `z' projection\n\n", "", {}, 0},
        {"80 2\nfound 2 crossings using `z' projection\n-4 |-2 \n", "the code is of a link, not a knot", {}, 0},
        {std::string("18 1\n") + found + "4 6 2 found\n", "bad DT code entry `found'", {}, 0},
        {"4 6 2\n", "bad DT code file", {}, 0},
        {"18 1\n4 6 2\n", "bad DT code file", {}, 0},
        {std::string("18 1\n") + found + "4 1 0 0\n6\n2 1 0 0\n", "bad DT code file", {}, 0},
        {std::string("18 1\n") + found + "4 2 0 0\n5 2 0 0\n", "bad DT code file", {}, 0},
        {"", "bad DT code file", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<int> code;
        // A value no case expects, so a successful read has to set the sign even when the answer
        // is 0.
        int first_sign = 7;
        EXPECT_EQ(diagram_read_code_file(c.text.data(), c.text.size(), code, first_sign),
                  c.problem)
            << c.text;
        // After a refusal only the message is checked; the contents of both outputs are left open.
        if (!*c.problem) {
            EXPECT_EQ(code, c.code) << c.text;
            EXPECT_EQ(first_sign, c.first_sign) << c.text;
        }
    }
}

// `4 6 8 10 2' holds each even number once and still belongs to no closed plane curve, so the
// search must say no. `2 4 6' pairs neighbouring labels, three small loops in a row, and is
// drawable. The turns themselves are put to use in the curve test.
TEST(DiagramEmbedding, RealisableCodesOnly)
{
    struct Case {
        const char* code;
        bool realisable;
    } cases[] = {
        {"4 6 2", true},           {"4 6 8 2", true},         {"6 8 10 2 4", true},
        {"2", true},               {"6 4 2", true},           {"2 4 6", true},
        {"4 6 8 10 2", false},     {"4 8 10 2 6", true},      {"4 6 2 10 12 8", true},
        {"-4 -6 -2 -10 -8", true}, {"", true},
    };
    for (const Case& c : cases) {
        std::vector<bool> turns;
        EXPECT_EQ(diagram_find_embedding(code_of(c.code), turns), c.realisable) << c.code;
    }
}

TEST(DiagramCurve, WalksBackToItsCode)
{
    struct Case {
        const char* code;
        // A DT code does not tell a knot from its mirror image, so this column pins which of the
        // two is drawn when nothing else decides. The last case joins two trefoils of opposite
        // hand, -3 and 3, giving 0.
        int writhe;
    } cases[] = {
        {"4 6 2", 3},           {"-4 -6 -2", -3},      {"4 6 8 2", 0},
        {"-4 -6 -8 -2", 0},     {"6 8 10 2 4", 5},     {"2", 1},
        {"-2", -1},             {"6 4 2", 3},          {"4 8 10 2 6", 5},
        {"-4 -6 -2 -10 -8", -5}, {"4 6 2 10 12 8", 6}, {"-4 -6 -2 10 12 8", 0},
    };
    for (const Case& c : cases)
        for (int refine : {1, 2, 5}) {
            std::vector<int> code = code_of(c.code);
            std::vector<bool> turns;
            // ASSERT, since the curve below is built from turns that only a successful search
            // supplies.
            ASSERT_TRUE(diagram_find_embedding(code, turns)) << c.code;
            std::vector<Vector> curve = diagram_curve(code, turns, refine);
            // Each crossing is passed twice, and each passage accounts for 5 * refine + 1 beads:
            // three crossings at refine 2 give 3 * 2 * 11 = 66.
            EXPECT_EQ(curve.size(), code.size() * 2 * (5 * refine + 1)) << c.code;
            Walk walk = walk_curve(curve);
            EXPECT_EQ(walk.crossings, static_cast<int>(code.size())) << c.code;
            EXPECT_EQ(walk.code, code) << c.code << " refine " << refine;
            EXPECT_EQ(walk.writhe, c.writhe) << c.code;
            EXPECT_EQ(diagram_first_sign(code, curve), walk.first_sign) << c.code;
            for (const Vector& v : curve) {
                EXPECT_LE(std::fabs(v.z), 1.0);
                EXPECT_LE(std::hypot(v.x, v.y), 10.0 + 1e-9);
            }
        }
}

// The bead count used for crossings would be 0 for an empty code, so this case has its own shape:
// 24 beads on the rim at refine 2.
TEST(DiagramCurve, AnUnknotIsACircle)
{
    std::vector<Vector> curve = diagram_curve({}, {}, 2);
    EXPECT_EQ(curve.size(), 24u);
    for (const Vector& v : curve)
        EXPECT_NEAR(std::hypot(v.x, v.y), 10.0, 1e-9);
    EXPECT_EQ(walk_curve(curve).crossings, 0);
}

// The word lists grow from case to case, so each refusal shows which check comes first: one word
// fails on the pass number, two on the handshake, four on the refine level, five on the missing
// code. Flags 0 give the load line alone, 4 adds the echo, and 7 adds the view commands as well. A
// `;' in a refused word comes back as `?'.
TEST(DiagramProgram, AnswersAndRefusals)
{
    TestFolder folder;
    std::string base = folder.path("QV7");
    std::string refused = "% Quorvane\n% no temp files\necho *** error: ";
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string out;
    } cases[] = {
        {{base, "0", handshake, "0", "2", "4", "6", "2"}, 0, "% Quorvane\nload " + base + ".txt\n"},
        {{base, "0", handshake, "7", "2", "4", "6", "2"},
         0,
         "% Quorvane\nload " + base + ".txt\ncentre\nfitto 10\nago 200\n"
         "echo diagram with 3 crossings\n"},
        {{base, "0", handshake, "4", "1", "2"},
         0,
         "% Quorvane\nload " + base + ".txt\necho diagram with 1 crossings\n"},
        {{base, "0", handshake, "6", "2", "."}, 0, "% Quorvane\ndowker -info " + base + ".dt\n% run again\n"},
        {{base, "1", handshake, "6", "2", "."}, 102, refused + "can't read the knot's DT code\n"},
        {{base, "0", "12345", "6", "2", "4", "6", "2"}, 102, refused + "wrong handshake number\n"},
        {{base, "0"}, 102, refused + "wrong handshake number\n"},
        {{base}, 102, refused + "needs a base name and a pass number\n"},
        {{base, "0", handshake, "6"}, 102, refused + "needs flags and a refine level\n"},
        {{base, "0", handshake, "6", "0", "2"}, 102, refused + "refine level must be 1 to 1000\n"},
        {{base, "0", handshake, "6", "2"}, 102, refused + "no DT code\n"},
        {{base, "0", handshake, "6", "2", "4", "6", "8", "10", "2"},
         102,
         refused + "DT code is not realisable\n"},
        {{base, "0", handshake, "6", "2", "4", "5;quit"},
         102,
         refused + "bad DT code entry `5?quit'\n"},
        {{"kept;quit", "0", handshake, "6", "2", "2"},
         102,
         refused + "unsafe temporary base name `kept?quit'\n"},
    };
    // Only the status and the answer are compared here; the next test reads the curve file itself.
    for (const Case& c : cases) {
        ToolRun run = run_diagram(c.words);
        EXPECT_EQ(run.status, c.status) << c.out;
        EXPECT_EQ(run.out, c.out);
    }
}

TEST(DiagramProgram, SecondPassReadsTheCodeFile)
{
    TestFolder folder;
    std::string base = folder.path("QV8");
    folder.write("QV8.dt", "30 1\nfound 4 crossings using `z' projection\n4 6 8 2 \n");
    ToolRun run = run_diagram({base, "1", handshake, "4", "1", "."});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "% Quorvane\nload " + base + ".txt\necho diagram with 4 crossings\n");
    std::string text = read_file(base + ".txt");
    EXPECT_EQ(text.rfind("% closed\n", 0), 0u);
    // Skips the nine characters of the header line `% closed' with its newline. The loop below
    // stops at the first thing that is not a number, so a second header would cut the bead count
    // short.
    std::istringstream in(text.substr(9));
    std::vector<Vector> curve;
    for (Vector v; in >> v.x >> v.y >> v.z;)
        curve.push_back(v);
    EXPECT_EQ(curve.size(), 4u * 2 * 6);
    EXPECT_EQ(walk_curve(curve).code, (std::vector<int>{4, 6, 8, 2}));

    folder.write("QV8.dt", "30 2\nfound 2 crossings using `z' projection\n2 |4\n");
    run = run_diagram({base, "1", handshake, "4", "1", "."});
    EXPECT_EQ(run.status, 102);
    EXPECT_EQ(run.out, "% Quorvane\n% no temp files\necho *** error: the code is of a link, not a knot\n");
}

// The code is the same for a knot and its mirror image; the listing's sign
// of the first crossing picks the side.
TEST(DiagramProgram, TheListingPicksTheMirrorImage)
{
    TestFolder folder;
    std::string base = folder.path("QV11");
    for (int sign : {1, -1}) {
        std::string s = std::to_string(sign);
        std::string listing = "18 1\nfound 3 crossings using `z' projection\n";
        // The six rows of a trefoil listing in walking order, each naming its partner's label: row
        // 1 meets row 4, row 2 meets row 5. The other columns are the same in every row, so the
        // sign is all that differs between the two runs.
        for (const char* label : {"-4", "5", "-6", "1", "-2", "3"})
            listing += std::string(label) + "  " + s + "  1 2  0.5 0.5  0 0 0  0\n";
        folder.write("QV11.dt", listing);
        ASSERT_EQ(run_diagram({base, "1", handshake, "0", "2", "."}).status, 0);
        std::istringstream in(read_file(base + ".txt").substr(9));
        std::vector<Vector> curve;
        for (Vector v; in >> v.x >> v.y >> v.z;)
            curve.push_back(v);
        Walk walk = walk_curve(curve);
        // The code must be the same for both signs while the writhe changes. A reflection within
        // the plane does that, as it keeps over and under; turning the heights round would give 4
        // 6 2 instead.
        EXPECT_EQ(walk.code, (std::vector<int>{-4, -6, -2}));
        EXPECT_EQ(walk.writhe, 3 * sign);
    }
}

TEST(DiagramProgram, AsksForRoomForLongCurves)
{
    TestFolder folder;
    std::string base = folder.path("QV9");
    ToolRun run = run_diagram({base, "0", handshake, "0", "200", "4", "6", "2"});
    EXPECT_EQ(run.status, 0);
    // Three crossings at refine 200 make 3 * 2 * 1001 = 6006 beads, and the request for room has
    // to come before the load that needs it.
    EXPECT_EQ(run.out, "% Quorvane\nallocate beads 6006\nload " + base + ".txt\n");
}

TEST(DiagramExecutable, RunsAsTheProgram)
{
    TestFolder folder;
    std::string base = folder.path("QV10");
    std::vector<std::string> words = {QV_DIAGRAM_PROGRAM, base, "0", handshake, "2", "2",
                                      "-4", "-6", "-2"};
    // Holds pointers into `words`, which therefore must stay unchanged until the program has been
    // started. The list ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string log = folder.path("diagram.log");
    int pid = start_program(QV_DIAGRAM_PROGRAM, argv.data(), nullptr, log.c_str(), nullptr);
    // Waits for the program to end before its log and curve file are read.
    EXPECT_EQ(finish_program(pid, nullptr), 0);
    EXPECT_EQ(read_file(log), "% Quorvane\nload " + base + ".txt\ncentre\nfitto 10\n");
    EXPECT_FALSE(read_file(base + ".txt").empty());
}

}  // namespace
