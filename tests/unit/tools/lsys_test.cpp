// The L-system constructor: the words it rewrites, the turtle's components,
// the one- and two-pass runs and their files, lattice step files, every
// refusal, and the built executable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tests/support/tool_run.h"

#include "construct/lsystem_guard.h"
#include "runtime/programs.h"
#include "tools/lsys/lsys.h"

namespace {

// Kept as text because the tests pass it as a command word. Runs expected to work carry it as
// their fourth word, and the refusal tests check that a wrong or negated number is turned down.
const std::string guard = std::to_string(lsystem_guard);

using LsysRun = ToolRun;

// The words start with the base name, then the pass ("0" first, "1" second), the form and the
// guard. Forms 0 and 2 continue with generations, two angles, the axiom and pairs of symbol and
// rule; form 1 takes its rules from a file on the second pass, and form 4 takes a step file's
// path.
LsysRun run_lsys(const std::vector<std::string>& words)
{
    return run_tool_in_process(lsys_main, set_lsys_output, "QV-cons-lsys", words);
}

// A text knot file read back: each component's beads and whether closed.
struct ReadComponent {
    // A closed component does not repeat its first bead at the end; the edge back to the start is
    // implied, so a square has 4 beads, not 5.
    bool closed = false;
    std::vector<Vector> beads;
};

// Each "% closed" or "% open" line starts a component, and whatever else follows is taken as a
// bead of the latest one.
std::vector<ReadComponent> read_knot_text(const std::string& text)
{
    std::vector<ReadComponent> components;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line == "% closed" || line == "% open") {
            components.push_back({line == "% closed", {}});
            continue;
        }
        // Starting from NAN makes a short line visible: a coordinate that is missing from the line
        // stays NAN, and expect_near then fails on it instead of passing on a stray zero.
        Vector v{NAN, NAN, NAN};
        std::istringstream(line) >> v.x >> v.y >> v.z;
        // Calling back() on an empty vector is undefined, so a bead without a component is
        // reported as a failure and dropped.
        if (components.empty())
            ADD_FAILURE() << "a bead before the first component: " << line;
        else
            components.back().beads.push_back(v);
    }
    return components;
}

// Copies the result into the same shape that read_knot_text returns, so edge_lengths works on a
// walk in memory and on a file read back.
std::vector<ReadComponent> walk(const std::string& word, double delta = 90, double alpha = 90)
{
    LsysLink link;
    lsys_walk(word, delta, alpha, link);
    std::vector<ReadComponent> components;
    // All components share one bead array; each is the run of count beads that starts at index
    // first.
    for (const LsysComponent& c : link.components)
        components.push_back({c.closed, std::vector<Vector>(link.beads.begin() + c.first,
                                                            link.beads.begin() + c.first + c.count)});
    return components;
}

// Edges of a component, the closing one included when it is closed.
std::vector<double> edge_lengths(const ReadComponent& c)
{
    std::vector<double> lengths;
    size_t n = c.beads.size();
    // A closed component of n beads has n edges and an open one n - 1. With 4 closed beads i runs
    // from 0 to 3, and the last edge joins bead 3 to bead 0 through the remainder. Comparing i + 1
    // with n avoids n - 1, which would wrap round for an empty component.
    for (size_t i = 0; i + 1 < n + (c.closed ? 1 : 0); ++i)
        lengths.push_back(distance_vector(c.beads[i], c.beads[(i + 1) % n]));
    return lengths;
}

// The tolerance absorbs the rounding that builds up when headings are turned by an angle in
// floating point.
void expect_near(const Vector& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

TEST(LsysWalk, ASquareAtRightAnglesIsClosed)
{
    // The turtle starts at the origin heading along x, and + turns it left towards y. The fourth F
    // lands on the start again, which marks the component closed and leaves no fifth bead.
    auto components = walk("F+F+F+F");
    ASSERT_EQ(components.size(), 1u);
    EXPECT_TRUE(components[0].closed);
    ASSERT_EQ(components[0].beads.size(), 4u);
    expect_near(components[0].beads[0], 0, 0, 0);
    expect_near(components[0].beads[1], 1, 0, 0);
    expect_near(components[0].beads[2], 1, 1, 0);
    expect_near(components[0].beads[3], 0, 1, 0);
    for (double length : edge_lengths(components[0]))
        EXPECT_NEAR(length, 1, 1e-12);
}

// Each case: the word, delta, alpha, then every component's bead count,
// closed flag and last bead.
struct WalkCase {
    const char* word;
    double delta, alpha;
    // One entry per component, in the order the walk makes them; closed runs parallel to it.
    std::vector<int> counts;
    std::vector<bool> closed;
    Vector last;  // of the last component
};

TEST(LsysWalk, TurnsAndComponents)
{
    // An open component has one bead more than its forward steps, since the starting point is a
    // bead too. In "F[+F]F" the first component goes through (0,0,0), (1,0,0) and (1,1,0); the pop
    // returns to (1,0,0) with the old heading, so the second component is (1,0,0), (2,0,0).
    const WalkCase cases[] = {
        // - turns right; G lays beads as F does; other letters do nothing
        {"FXG-Fy", 90, 90, {4}, {false}, {2, -1, 0}},
        // & pitches down, ^ up, about the turtle's left
        {"F&F", 90, 90, {3}, {false}, {1, 0, -1}},
        {"F^F", 90, 90, {3}, {false}, {1, 0, 1}},
        // \ and / roll: after a roll the turn about up points elsewhere
        {"\\+F", 90, 90, {2}, {false}, {0, 0, 1}},
        {"/+F", 90, 90, {2}, {false}, {0, 0, -1}},
        // | turns back
        {"F|F", 90, 90, {2}, {true}, {1, 0, 0}},
        // f ends the component and moves without a bead
        {"FfF", 90, 90, {2, 2}, {false, false}, {3, 0, 0}},
        // a push does not end the component, a pop does and returns
        {"F[+F]F", 90, 90, {3, 2}, {false, false}, {2, 0, 0}},
        // a pop with nothing pushed changes nothing
        {"F]F", 90, 90, {3}, {false}, {2, 0, 0}},
        // a hexagon at 60 degrees closes within the tolerance
        {"F+F+F+F+F+F", 60, 90, {6}, {true}, {-0.5, std::sqrt(0.75), 0}},
        // components under 2 beads are dropped: here no F at all
        {"f+f[f]", 90, 90, {}, {}, {0, 0, 0}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.word);
        auto components = walk(c.word, c.delta, c.alpha);
        // This has to stop the test on a mismatch, because the loop below indexes counts and
        // closed by component number.
        ASSERT_EQ(components.size(), c.counts.size());
        for (size_t k = 0; k < components.size(); ++k) {
            EXPECT_EQ(components[k].beads.size(), static_cast<size_t>(c.counts[k]));
            EXPECT_EQ(components[k].closed, c.closed[k]);
        }
        // The case that yields no component has no last bead to look at, so its last entry is not
        // compared.
        if (!components.empty()) {
            const Vector& last = components.back().beads.back();
            expect_near(last, c.last.x, c.last.y, c.last.z);
        }
    }
}

TEST(LsysWalk, ASinglePointComponentIsDropped)
{
    LsysLink link;
    // The beads are laid by hand with no component recorded yet, so that lsys_end_component can be
    // tried without a walk.
    link.beads = {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}};
    // Only bead 2 belongs to this component, so it is taken out of the bead array as well as left
    // unrecorded.
    lsys_end_component(link, 2);
    EXPECT_TRUE(link.components.empty());
    EXPECT_EQ(link.beads.size(), 2u);
    // Relies on the call above having removed the third bead: the two that remain form a
    // component, open because its ends lie apart.
    lsys_end_component(link, 0);
    ASSERT_EQ(link.components.size(), 1u);
    EXPECT_FALSE(link.components[0].closed);
}

TEST(LsysExpand, WordsAndLimits)
{
    struct Case {
        const char* axiom;
        std::vector<std::pair<char, const char*>> rules;
        // Every symbol is rewritten at once in each generation: "A+B" gives "AB+A", then "ABA+AB",
        // then "ABAAB+ABA". In the cycle of two, an odd number of generations such as 5 ends on
        // "B".
        long long generations;
        const char* word;  // null: refused
    } cases[] = {
        {"F", {{'F', "FF"}}, 3, "FFFFFFFF"},
        {"A+B", {{'A', "AB"}, {'B', "A"}}, 3, "ABAAB+ABA"},
        {"XY", {}, 1000000000, "XY"},            // nothing rewrites: no loop at all
        {"A", {{'A', "B"}, {'B', "A"}}, 5, "B"},  // a cycle of two
        {"", {{'F', "FF"}}, 4, ""},
        {"F", {{'F', ""}}, 2, ""},
        {"F", {{'F', "FF"}}, 24, "over"},  // 2^24 symbols
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axiom);
        LsysRules rules;
        rules.axiom = c.axiom;
        for (auto [lhs, rule] : c.rules)
            ASSERT_TRUE(lsys_add_rule(rules, std::string(1, lhs), rule));
        std::string word, error;
        bool ok = lsys_expand(rules, c.generations, word, error);
        // "over" marks the case that must be refused. Generation 23 has 8388608 symbols and still
        // fits; generation 24 has 16777216 and does not.
        if (std::string(c.word) == "over") {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, "generation 24 is over 10000000 symbols");
        } else {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(word, c.word);
        }
    }
}

TEST(LsysExpand, TheLimitItselfIsAllowed)
{
    LsysRules rules;
    rules.axiom = "A";
    // One generation turns the single A into exactly lsys_symbol_limit symbols, the longest word
    // that is accepted.
    lsys_add_rule(rules, "A", std::string(lsys_symbol_limit, 'F'));
    std::string word, error;
    EXPECT_TRUE(lsys_expand(rules, 1, word, error)) << error;
    EXPECT_EQ(static_cast<long long>(word.size()), lsys_symbol_limit);
    // Lengthening the stored rule by one symbol puts the same expansion just over the limit.
    rules.rule['A'] += "F";
    EXPECT_FALSE(lsys_expand(rules, 1, word, error));
}

TEST(LsysExpand, ASlowGrowthIsStopped)
{
    LsysRules rules;
    rules.axiom = "A";
    // The word gains a single F per generation, so the symbol limit alone would be reached only
    // after millions of rewrites. Such a run is refused with a message of its own.
    lsys_add_rule(rules, "A", "AF");
    std::string word, error;
    EXPECT_FALSE(lsys_expand(rules, 1000000000, word, error));
    EXPECT_NE(error.find("grows too slowly"), std::string::npos) << error;
}

TEST(LsysRules, LeftHandSides)
{
    LsysRules rules;
    EXPECT_TRUE(lsys_add_rule(rules, "!", "x"));
    EXPECT_TRUE(lsys_add_rule(rules, "~", "x"));
    // The accepted '!' and '~' are the first and last printable ASCII characters after the blank,
    // and the blank and \x7f lie just outside them. \xc3 is a byte beyond ASCII, which is negative
    // where char is signed.
    for (const char* bad : {"", "FF", " ", "\x7f", "\xc3"})
        EXPECT_FALSE(lsys_add_rule(rules, bad, "x")) << bad;
}

// ---- whole runs ----

std::string koch_edges_error(const std::string& text, long long n)
{
    auto components = read_knot_text(text);
    if (components.size() != 1)
        return "components: " + std::to_string(components.size());
    if (!components[0].closed)
        return "not closed";
    // The axiom has 4 edges and the rule turns each F into 5, so n generations give 4 * 5^n edges:
    // 100 for n = 2.
    long long expected = 4;
    for (long long k = 0; k < n; ++k)
        expected *= 5;
    auto lengths = edge_lengths(components[0]);
    if (static_cast<long long>(lengths.size()) != expected)
        return "edges: " + std::to_string(lengths.size());
    // The knot file holds six decimals, so lengths are compared no more finely than that.
    for (double length : lengths)
        if (std::fabs(length - 1) > 1e-6)
            return "an edge of length " + std::to_string(length);
    return "";
}

TEST(LsysRun, KochIslandInOneAndTwoPasses)
{
    for (long long n : {0, 1, 2, 3}) {
        SCOPED_TRACE(n);
        // A new folder for each n keeps a knot file from an earlier round from being read as this
        // round's result.
        TestFolder folder;
        std::string base = folder.path("QV1");
        LsysRun one = run_lsys({base, "0", "0", guard, std::to_string(n), "90", "90", "F+F+F+F",
                                "F", "F-F+F+F-F"});
        EXPECT_EQ(one.status, 0);
        long long beads = 4;
        for (long long k = 0; k < n; ++k)
            beads *= 5;
        EXPECT_EQ(one.out, "% Quorvane\nload " + base + ".txt\n");
        std::string one_file = read_file(base + ".txt");
        EXPECT_EQ(koch_edges_error(one_file, n), "");

        // A second base name keeps the one-pass file apart, so the comparison at the end is
        // between two separately written files.
        std::string base2 = folder.path("QV2");
        std::vector<std::string> words = {base2, "0", "1", guard, std::to_string(n), "90", "90"};
        // The first pass has no rules yet: it only asks for them to be written and for the program
        // to be run again.
        LsysRun first = run_lsys(words);
        EXPECT_EQ(first.out, "% Quorvane\nlsystem rules " + base2 + "\n% run again\n");
        // The test now plays the part of the caller and answers that request. The axiom stands on
        // the first line, then each production as its symbol, a blank and the rule.
        folder.write("QV2.qvs", "F+F+F+F\nF F-F+F+F-F\n");
        words[1] = "1";
        LsysRun second = run_lsys(words);
        EXPECT_EQ(second.status, 0);
        EXPECT_EQ(second.out, "% Quorvane\nload " + base2 + ".txt\n");
        EXPECT_EQ(read_file(base2 + ".txt"), one_file);
    }
}

TEST(LsysRun, ManyBeadsAskForRoom)
{
    TestFolder folder;
    std::string base = folder.path("QV1");
    // 4 * 5^5 is 12500 beads, enough for the answer to ask for room before the load line; the 500
    // beads of three generations above bring no such request.
    LsysRun run = run_lsys({base, "0", "0", guard, "5", "90", "90", "F+F+F+F", "F", "F-F+F+F-F"});
    EXPECT_EQ(run.out, "% Quorvane\nallocate beads 12500\nload " + base + ".txt\n");
    // 1001 components of two beads
    run = run_lsys({base, "0", "0", guard, "2", "90", "90", "A", "A", std::string(1001, 'B'), "B",
                    "Ff"});
    EXPECT_EQ(run.out, "% Quorvane\nallocate components 1001\nload " + base + ".txt\n");
    EXPECT_EQ(read_knot_text(read_file(base + ".txt")).size(), 1001u);
}

TEST(LsysRun, DebugFlagAddsLengths)
{
    TestFolder folder;
    std::string base = folder.path("QV1");
    // Form 2 builds the same knot but reports the lengths as well. Each F becomes 9 symbols, a
    // gain of 8, so 7 symbols with 4 F give 7 + 32 = 39, and 39 with 20 F give 39 + 160 = 199.
    LsysRun run = run_lsys({base, "0", "2", guard, "2", "90", "90", "F+F+F+F", "F", "F-F+F+F-F"});
    EXPECT_EQ(run.out, "% Quorvane\n% generation 0: 7 symbols\n% generation 1: 39 symbols\n"
                       "% generation 2: 199 symbols\n% 100 beads in 1 components\nload " +
                           base + ".txt\n");
    // After one generation "F+F" is "F-F", and no rule applies to '-'. The expansion ends there
    // although 9 generations were asked for.
    run = run_lsys({base, "0", "2", guard, "9", "90", "90", "F+F", "+", "-"});
    EXPECT_EQ(run.out, "% Quorvane\n% generation 0: 3 symbols\n% generation 1: 3 symbols\n"
                       "% the word stays the same from generation 1 on\n% 3 beads in 1 components\n"
                       "load " + base + ".txt\n");
}

TEST(LsysRun, TheKnotFileOpensAndClosesComponents)
{
    TestFolder folder;
    std::string base = folder.path("QV1");
    // With 0 generations the axiom itself is walked. After three left turns the heading is down
    // the y axis; the fourth F closes the square at the origin, f moves on to (0,-1,0) where the
    // open component starts, and the right turn there leads towards negative x.
    LsysRun run = run_lsys({base, "0", "0", guard, "0", "90", "90", "F+F+F+FfF-F"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file(base + ".txt"), "% closed\n"
                                        "0.000000 0.000000 0.000000\n"
                                        "1.000000 0.000000 0.000000\n"
                                        "1.000000 1.000000 0.000000\n"
                                        "0.000000 1.000000 0.000000\n"
                                        "% open\n"
                                        "0.000000 -1.000000 0.000000\n"
                                        "0.000000 -2.000000 0.000000\n"
                                        "-1.000000 -2.000000 0.000000\n");
}

// Each refusal: the words after the base name, and the error text.
TEST(LsysRun, Refusals)
{
    TestFolder folder;
    folder.write("bad.qvs", "F\nFF\n");
    folder.write("empty.qvs", "");
    folder.write("steps", "NEWSx\n");
    // Several entries also fix the order of the checks: form 8 with a wrong guard reports the
    // guard, and only with the right guard is the form itself refused.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"0", "0", "1", "2", "90", "90", "F"}, "wrong guard number"},
        {{"0", "4", "-" + guard, "steps"}, "wrong guard number"},
        {{"0", "8", "x", "3"}, "wrong guard number"},
        {{"0", "8", guard, "3"}, "form 8 is not supported"},
        {{"0", "5", guard, "3"}, "unknown form"},
        {{"0", "0"}, "too few arguments"},
        {{"0", "0", guard, "2", "90"}, "needs the generations and the two angles"},
        {{"0", "0", guard, "-1", "90", "90", "F"}, "bad number of generations"},
        {{"0", "0", guard, "2x", "90", "90", "F"}, "bad number of generations"},
        {{"0", "0", guard, "2", "nan", "90", "F"}, "bad angle"},
        {{"0", "0", guard, "2", "90", "90"}, "no axiom given"},
        {{"0", "0", guard, "2", "90", "90", "F", "F"}, "a production has no rule"},
        {{"0", "0", guard, "2", "90", "90", "F", "FF", "F"}, "bad production left-hand side"},
        {{"0", "0", guard, "30", "90", "90", "F", "F", "FF"}, "generation 24 is over 10000000 symbols"},
        {{"0", "0", guard, "3", "90", "90", "ff"}, "nothing to load: no component of 2 or more beads"},
        {{"1", "1", guard, "3", "90", "90"}, "can't open the rules file"},
        {{"0", "4", guard}, "needs the path of a lattice step file"},
        {{"0", "4", guard, folder.path("none")}, "can't open the lattice step file"},
        {{"0", "4", guard, folder.path("steps")}, "character 5 of the lattice step line is no step"},
    };
    for (const auto& [words, error] : cases) {
        std::vector<std::string> all = {folder.path("QV1")};
        all.insert(all.end(), words.begin(), words.end());
        SCOPED_TRACE(error);
        LsysRun run = run_lsys(all);
        EXPECT_EQ(run.status, lsys_fatal_status);
        // The whole output is compared, so a refusal may not print anything more, such as a load
        // line.
        EXPECT_EQ(run.out, "% Quorvane\n% no temp files\necho *** error: " + error + "\n");
    }
    // These need base names of their own, because the second pass reads its rules from the base
    // name with .qvs added.
    for (const char* name : {"bad", "empty"}) {
        LsysRun run = run_lsys({folder.path(name), "1", "1", guard, "3", "90", "90"});
        EXPECT_EQ(run.out, std::string("% Quorvane\n% no temp files\necho *** error: ") +
                               (name == std::string("bad")
                                    ? "bad production on line 2 of the rules file"
                                    : "the rules file holds no axiom") +
                               "\n");
    }
    // The base name is printed inside command lines such as "load", so names that are empty or
    // hold blanks or characters with a meaning in a command are refused.
    for (const char* base : {"", "a b", "a;exit", "x\"y", "a>b", "&prefs", "a=b"}) {
        LsysRun run = run_lsys({base, "0", "0", guard, "1", "90", "90", "F"});
        EXPECT_EQ(run.out, "% Quorvane\n% no temp files\necho *** error: unsafe temporary base name\n")
            << base;
    }
}

TEST(LsysRun, RulesFileShapes)
{
    TestFolder folder;
    // An empty rule, a rule holding blanks and command characters, blank lines.
    folder.write("QV1.qvs", "A;B\nA \n\nB F ; F\n");
    // "A;B" becomes ";F ; F", since A's rule is empty and B's is everything after the first blank.
    // The two F give three beads. The trailing word "ignored" has no effect, as the axiom comes
    // from the file.
    LsysRun run = run_lsys({folder.path("QV1"), "1", "1", guard, "1", "90", "90", "ignored"});
    EXPECT_EQ(run.status, 0) << run.out;
    auto components = read_knot_text(read_file(folder.path("QV1.txt")));
    ASSERT_EQ(components.size(), 1u);  // ";F ; F": F F, the blanks do nothing
    EXPECT_EQ(components[0].beads.size(), 3u);
}

// ---- lattice step files ----

TEST(LsysLattice, StepLinesLoadAsClosedPolygons)
{
    struct Case {
        const char* line;
        std::vector<int> counts;
        std::vector<bool> closed;
        // The first bead of each component, which shows where the jumps have led.
        std::vector<Vector> firsts;
    } cases[] = {
        {"NESW\n", {4}, {true}, {{0, 0, 0}}},
        {"UNDS", {4}, {true}, {{0, 0, 0}}},
        // a second square, jumped to three east and one up from the first's start
        {"NESWeeeuENWS\n", {4, 4}, {true, true}, {{0, 0, 0}, {3, 0, 1}}},
        // jumps add up from each first bead to the next
        {"NESWwwNESWsdNESW", {4, 4, 4}, {true, true, true},
         {{0, 0, 0}, {-2, 0, 0}, {-2, -1, -1}}},
        // a walk that does not return is an open component
        {"NNE\r\n", {4}, {false}, {{0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestFolder folder;
        std::string path = folder.write("walk", c.line);
        std::string base = folder.path("QV1");
        // Form 4 needs only the path after the guard: no generations, angles or axiom.
        LsysRun run = run_lsys({base, "0", "4", guard, path});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "% Quorvane\nload " + base + ".txt\n");
        auto components = read_knot_text(read_file(base + ".txt"));
        ASSERT_EQ(components.size(), c.counts.size());
        for (size_t k = 0; k < components.size(); ++k) {
            EXPECT_EQ(components[k].beads.size(), static_cast<size_t>(c.counts[k]));
            EXPECT_EQ(components[k].closed, c.closed[k]);
            expect_near(components[k].beads[0], c.firsts[k].x, c.firsts[k].y, c.firsts[k].z);
            // Lattice beads have whole coordinates, which six decimals keep exactly, so the
            // lengths can be compared without a tolerance.
            for (double length : edge_lengths(components[k]))
                EXPECT_EQ(length, 1);
        }
    }
    LsysLink link;
    std::string error;
    // Small letters only jump and capitals make steps, so a line of jumps alone yields no bead to
    // load and is refused.
    EXPECT_FALSE(lsys_read_lattice_steps("eun", link, error));
    EXPECT_EQ(error, "the lattice step line holds no steps");
}

// ---- the built program ----

TEST(LsysExecutable, ARunWritesTheSquare)
{
    TestFolder folder;
    std::string base = folder.path("QV1");
    // Unlike the in-process runs, the list starts with the program's own path, which becomes
    // argv[0].
    std::vector<std::string> words = {QV_LSYS_PROGRAM, base, "0", "0", guard, "1", "90", "90",
                                      "F+F+F+F", "F", "FF"};
    // These pointers refer into the strings of words, so words must stay alive and unchanged until
    // the program has been started.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string log = folder.path("lsys.log");
    int pid = start_program(QV_LSYS_PROGRAM, argv.data(), nullptr, log.c_str(), nullptr);
    // The log and the knot file are read only after this returns, when the program has finished
    // writing them.
    EXPECT_EQ(finish_program(pid, nullptr), 0);
    EXPECT_EQ(read_file(log), "% Quorvane\nload " + base + ".txt\n");
    auto components = read_knot_text(read_file(base + ".txt"));
    ASSERT_EQ(components.size(), 1u);
    EXPECT_TRUE(components[0].closed);
    // The rule FF doubles each side of the square, so one generation gives 4 sides of 2 edges and
    // 8 beads.
    EXPECT_EQ(components[0].beads.size(), 8u);
}

}  // namespace
