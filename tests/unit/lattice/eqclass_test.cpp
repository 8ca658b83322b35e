// Canonical NEWS strings against a brute force over the cube's 48
// symmetries, every start and both directions; class members and the
// ".news" reader.
#include "lattice/eqclass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "lattice/clk_moves.h"
#include "runtime/random.h"
#include "tests/unit/lattice/lattice_fixture.h"

namespace {

// The letters as signed axes: N +y, E +x, W -x, S -y, U +z, D -z.
int axis_of(char c)
{
    // The default branch takes U and D, but also any stray character, so walks passed in must hold
    // only the six direction letters.
    switch (c) {
    case 'E': case 'W': return 0;
    case 'N': case 'S': return 1;
    default: return 2;
    }
}

int sign_of(char c)
{
    return c == 'E' || c == 'N' || c == 'U' ? 1 : -1;
}

char letter_of(int axis, int sign)
{
    static const char plus[3] = {'E', 'N', 'U'}, minus[3] = {'W', 'S', 'D'};
    return sign > 0 ? plus[axis] : minus[axis];
}

// One symmetry of the cube: axis k goes to axis perm[k] with sign signs[k].
struct Symmetry {
    std::array<int, 3> perm;
    std::array<int, 3> signs;
    bool proper;  // a rotation (determinant +1)
};

// Six permutations times eight sign choices give 48 symmetries, 24 of them proper.
// next_permutation visits all six only because perm starts in ascending order.
std::vector<Symmetry> cube_symmetries()
{
    std::vector<Symmetry> all;
    std::array<int, 3> perm{0, 1, 2};
    do {
        int inversions = (perm[0] > perm[1]) + (perm[0] > perm[2]) + (perm[1] > perm[2]);
        for (int s = 0; s < 8; ++s) {
            std::array<int, 3> signs{s & 1 ? -1 : 1, s & 2 ? -1 : 1, s & 4 ? -1 : 1};
            // The determinant of a signed permutation is the permutation's parity times its three
            // signs. Swapping axes 0 and 1 is one inversion, so with all signs +1 the result is
            // -1, a reflection; flipping one sign as well makes it a rotation.
            int det = (inversions % 2 ? -1 : 1) * signs[0] * signs[1] * signs[2];
            all.push_back({perm, signs, det > 0});
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return all;
}

// Maps letter by letter, so start and direction are kept. With perm {1, 2, 0} and all signs +1, E
// becomes N, N becomes U and U becomes E.
std::string image(const std::string& walk, const Symmetry& g)
{
    std::string out;
    for (char c : walk) {
        int a = axis_of(c);
        out += letter_of(g.perm[(size_t)a], g.signs[(size_t)a] * sign_of(c));
    }
    return out;
}

// Walking a polygon backwards reverses the order of the steps and turns each step round, so both
// changes are needed: ENWS reversed is SWNE, and inverting each letter gives NESW.
std::string reversed(const std::string& walk)
{
    Symmetry inversion{{0, 1, 2}, {-1, -1, -1}, false};
    std::string r(walk.rbegin(), walk.rend());
    return image(r, inversion);
}

std::string rotated(const std::string& walk, size_t k)
{
    return walk.substr(k) + walk.substr(0, k);
}

// Every string the walk can be written as: images, starts, directions.
std::vector<std::string> all_writings(const std::string& walk, bool with_mirrors)
{
    std::vector<std::string> out;
    for (const Symmetry& g : cube_symmetries()) {
        if (!g.proper && !with_mirrors)
            continue;
        std::string w = image(walk, g);
        for (const std::string& d : {w, reversed(w)})
            for (size_t k = 0; k < d.size(); ++k)
                out.push_back(rotated(d, k));
    }
    return out;
}

// Takes its string by value because news_canonical_form rewrites its argument in place; the
// caller's walk stays as it was. A failure is recorded but does not stop the test, and the string
// is still returned.
std::string canonical(std::string s, bool achiral)
{
    EXPECT_TRUE(news_canonical_form(s, achiral));
    return s;
}

// A self-avoiding polygon: a random BFACF walk from a square.
std::string random_polygon(int seed, int attempts)
{
    // The generator's state is global, so it is saved here and put back before returning. A
    // polygon then depends only on its own seed and attempt count, and later tests see the random
    // sequence undisturbed.
    int32_t saved = rand_state;
    set_rand_state(seed);
    LatticeKnot* clk = knot_from_walk("ENWS");
    use_z_quietly(clk, 0.2);
    for (int a = 0; a < attempts; ++a)
        bfacf_step(clk);
    // The letters must be read out before clk_free_knot releases the knot.
    std::string s = component_letters(clk->first);
    clk_free_knot(clk);
    set_rand_state(saved);
    return s;
}

TEST(NewsCanonicalForm, EdgeCases)
{
    struct Case {
        const char* walk;
        bool achiral;
        const char* form;
    };
    // Forms are compared in character order, D < E < N < S < U < W. The two twelve-letter walks
    // are mirror images with U and D exchanged. Their chiral forms agree for six letters, DDEENU,
    // then have N against W; the achiral form takes the lesser, so both give the one with N.
    const Case cases[] = {
        {"ENWS", false, "DEUW"},
        {"NWSE", false, "DEUW"},
        {"SENW", false, "DEUW"},
        {"E N,W S", false, "DEUW"},  // other characters are dropped first
        {"ENWS", true, "DEUW"},
        {"EUSENUNWWDDS", false, "DDEENUNWSUWS"},
        {"EDSENDNWWUUS", false, "DDEENUWNUSWS"},
        {"EUSENUNWWDDS", true, "DDEENUNWSUWS"},
        {"EDSENDNWWUUS", true, "DDEENUNWSUWS"},
        {"NNEESSWW", false, "DDEEUUWW"},
        {"", false, ""},
        {"xyz", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonical(c.walk, c.achiral), c.form) << c.walk << (c.achiral ? " achiral" : "");
}

TEST(NewsCanonicalForm, BufferForm)
{
    // The form is shorter than the text it replaces, so the end of the string has to move. Without
    // a new terminator after four characters the buffer would read "DEUWW S".
    char buffer[16] = "E N W S";
    EXPECT_TRUE(news_canonical_form_buffer(buffer, sizeof buffer, 0));
    EXPECT_STREQ(buffer, "DEUW");
}

TEST(NewsCanonicalForm, OneFormForEveryWriting)
{
    // Fixed walks cover the symmetric and chiral cases; four seeded random polygons add irregular
    // ones.
    std::vector<std::string> walks = {"ENWS", "NNEESSWW", "EUSENUNWWDDS", "EDSENDNWWUUS"};
    for (int seed = 1; seed <= 4; ++seed)
        walks.push_back(random_polygon(seed * 7919, 4000));
    for (const std::string& walk : walks) {
        ASSERT_GE(walk.size(), 4u);
        for (bool achiral : {false, true}) {
            // The brute force is the reference: the form must be the least of all writings, and
            // each writing must lead back to it. A walk of 12 letters has 576 writings, or 1152
            // with mirrors, and each is canonicalised, so long walks make this test slow.
            std::vector<std::string> writings = all_writings(walk, achiral);
            ASSERT_EQ(writings.size(), (achiral ? 96 : 48) * walk.size());
            std::string least = *std::min_element(writings.begin(), writings.end());
            std::string form = canonical(walk, achiral);
            EXPECT_EQ(form, least) << walk;
            for (const std::string& w : writings)
                ASSERT_EQ(canonical(w, achiral), form) << walk << " written as " << w;
        }
        // Mirror images agree chirally only through the achiral form.
        for (const Symmetry& g : cube_symmetries()) {
            if (!g.proper) {
                EXPECT_EQ(canonical(image(walk, g), true), canonical(walk, true));
            }
        }
    }
}

TEST(NewsCanonicalForm, ChiralWalkDiffersFromItsMirror)
{
    std::string walk = "EUSENUNWWDDS";
    // Negating only the z axis exchanges U and D, a reflection, which turns this walk into the
    // EDSENDNWWUUS of the edge cases.
    Symmetry mirror{{0, 1, 2}, {1, 1, -1}, false};
    EXPECT_NE(canonical(image(walk, mirror), false), canonical(walk, false));
}

// ---- classes and their files ----

FILE* text_file(const std::string& text)
{
    // Writing leaves the position at the end of the file, so the rewind is needed for the reader
    // to see any text. The caller closes the file, which also deletes it.
    FILE* file = tmpfile();
    fputs(text.c_str(), file);
    rewind(file);
    return file;
}

TEST(EquivalenceClasses, ReadingFiles)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> members;
        bool result;
        const char* printed;
    };
    // The first line sets the class's length, and a line of another length stops the reading with
    // a false result while the members read so far stay. A closing line end adds no line, but an
    // empty line counts as length 0.
    const Case cases[] = {
        {"two members", "DDEEUUWW\nDDEEUWUW\n", {"DDEEUUWW", "DDEEUWUW"}, true,
         "eq class #3 of knot length 8 and 2 members\n"},
        {"text after a blank", "DEUW extra\nDEUW\tx\r\n", {"DEUW", "DEUW"}, true,
         "eq class #3 of knot length 4 and 2 members\n"},
        {"no last line end", "DEUW\nDEUW", {"DEUW", "DEUW"}, true, "eq class #3 of knot length 4 and 2 members\n"},
        {"empty file", "", {}, true, "eq class #3 of knot length 0 and 0 members\n"},
        {"ends in an empty line", "DEUW\n\n", {"DEUW"}, false,
         " *** bad knot length of 0 seen\neq class #3 of knot length 4 and 1 members\n"},
        {"another length stops", "DEUW\nDDEEUUWW\nDEUW\n", {"DEUW"}, false,
         " *** bad knot length of 8 seen\neq class #3 of knot length 4 and 1 members\n"},
    };
    for (const Case& c : cases) {
        EquivalenceClass k;
        k.number = 3;
        FILE* file = text_file(c.text);
        // Capture surrounds only the reader, so the expected text is the whole of what it prints,
        // including the error line before the summary.
        testing::internal::CaptureStdout();
        bool result = eqclass_read_file(k, file);
        std::string printed = testing::internal::GetCapturedStdout();
        fclose(file);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(k.members, c.members) << c.what;
        EXPECT_EQ(printed, c.printed) << c.what;
    }
}

TEST(EquivalenceClasses, MembersAndNumbers)
{
    // Classes are kept in a global list that outlives a test; clearing it first makes the numbers
    // start from 0.
    eqclass_free_all();
    EquivalenceClass* a = eqclass_append_class(0);
    EXPECT_TRUE(eqclass_add_member(*a, "DEUW"));
    testing::internal::CaptureStdout();
    // The first member fixed the length at 4, so a string of 8 letters is refused. The message it
    // prints is captured and dropped.
    EXPECT_FALSE(eqclass_add_member(*a, "DDEEUUWW"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(a->length, 4);
    EXPECT_TRUE(eqclass_has_member(*a, "DEUW"));
    EXPECT_FALSE(eqclass_has_member(*a, "DEWU"));
    EquivalenceClass* b = eqclass_append_class(1);
    EXPECT_EQ(eqclass_class_count(), 2);
    EXPECT_EQ(eqclass_class(0), a);  // earlier classes stay where they are
    EXPECT_EQ(eqclass_class(1), b);
    EXPECT_EQ(eqclass_class(2), nullptr);
    eqclass_free_all();
    EXPECT_EQ(eqclass_class_count(), 0);
}

using EngineClasses = LatticeTest;

TEST_F(EngineClasses, LocatingTheEngineKnot)
{
    eqclass_free_all();
    std::string s;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eqclass_engine_string(s));
    EXPECT_FALSE(eqclass_locate(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " *** nothing in BFACF engine\n *** nothing in BFACF engine\n");
    // A knot of two components is refused even when creating is allowed, so the class count must
    // stay 0.
    clkp = knot_from_walks({"NESW", "NESW"});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(eqclass_locate(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** eq classes are for knots of one component\n");
    EXPECT_EQ(eqclass_class_count(), 0);
    clk_free();
    // A two by two square started in the middle of a side; the messages below show its canonical
    // form, not this writing.
    clkp = knot_from_walk("WNNEESSW");
    testing::internal::CaptureStdout();
    // The result tells whether a class was created, not whether the knot was found. The first call
    // only reports a miss, the second creates class 0 and returns true, and the third finds the
    // knot there and returns false.
    EXPECT_FALSE(eqclass_locate(false));
    EXPECT_TRUE(eqclass_locate(true));
    EXPECT_FALSE(eqclass_locate(true));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DDEEUUWW is not found in any eq class\n"
              "DDEEUUWW is not found in any eq class\ncreating new eq class\n"
              "DDEEUUWW is in eq class #0\n");
    ASSERT_EQ(eqclass_class_count(), 1);
    EXPECT_EQ(eqclass_class(0)->members, std::vector<std::string>{"DDEEUUWW"});
    eqclass_free_all();
}

}  // namespace
