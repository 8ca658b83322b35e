// The Fun command's oracle and word test: a draw always ends with six knots
// orange and 43 blue and six notes in cell order, a seed repeats it; picking
// needs a complete draw; the two hidden words are told apart by their own
// hash each.
#include "ui/fun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/util.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

struct Note {
    int note, velocity;
};
// Global because record_note is a free function and has nowhere else to keep what it hears; a test
// that counts notes clears this first.
std::vector<Note> notes;

void record_note(int note, int velocity)
{
    notes.push_back({note, velocity});
}

// Builds a link with one component for each oracle cell, so component i is the knot of cell i and
// colour(i) can be checked directly against oracle_marks[i].
class Oracle : public testing::Test {
protected:
    void SetUp() override
    {
        install_hooks();
        start_command_lines();
        std::vector<std::vector<Vector>> cells;
        for (int i = 0; i < ORACLE_CELLS; ++i)
            cells.push_back(circle_beads(4, 1, i));
        make_closed_link(cells);
        // Set after install_hooks, so the recorder is what stays in the hook whatever the
        // installation puts there.
        oracle_note_on_hook = record_note;
        notes.clear();
        // The link has to exist by now, since the expected colours are read back from component 0.
        // Taking them through the colour command lets the tests compare doubles exactly, without
        // repeating the conversion from HSV.
        orange = colour_of_hsv("22.0 1.0 1.0");
        blue = colour_of_hsv("202.0 1.0 1.0");
    }
    void TearDown() override { oracle_note_on_hook = nullptr; }

    // The colour the colour command gives component 0 for that text.
    static std::vector<double> colour_of_hsv(const std::string& hsv)
    {
        // This really repaints component 0; after SetUp it is left blue, the last colour asked
        // for.
        execute_command_text(("colour 0 " + hsv).c_str());
        return {comps[0].colour[0], comps[0].colour[1], comps[0].colour[2]};
    }
    static std::vector<double> colour(int c)
    {
        return {comps[c].colour[0], comps[c].colour[1], comps[c].colour[2]};
    }

    std::vector<double> orange, blue;
};

TEST_F(Oracle, EveryDrawEndsWithSixOrangeKnotsAndSixNotes)
{
    // With equal colours the checks below could not tell a marked cell from an unmarked one.
    ASSERT_NE(orange, blue);
    // Each draw is stored as ascending cell numbers, so the same six cells count as one draw
    // whatever order they were marked in.
    std::set<std::vector<int>> draws;
    for (int seed = 1; seed <= 40; ++seed) {
        sRand(seed);
        notes.clear();
        // The counter runs on from draw to draw, so only its increase is checked.
        int consults = oracle_consults;
        test_649();
        std::vector<int> drawn;
        int blues = 0;
        for (int i = 0; i < ORACLE_CELLS; ++i) {
            if (oracle_marks[i]) {
                drawn.push_back(i);
                EXPECT_EQ(colour(i), orange) << "seed " << seed << " cell " << i;
            } else {
                ++blues;
                EXPECT_EQ(colour(i), blue) << "seed " << seed << " cell " << i;
            }
        }
        EXPECT_EQ(oracle_marked_count, 6) << "seed " << seed;
        // Fatal, as is the check on the notes, because the loop below indexes both vectors up to
        // 5.
        ASSERT_EQ(drawn.size(), 6u) << "seed " << seed;
        // Together with the six marked cells this also fixes ORACLE_CELLS at 49.
        EXPECT_EQ(blues, 43);
        ASSERT_EQ(notes.size(), 6u) << "seed " << seed;
        for (int k = 0; k < 6; ++k) {
            // Cells count from 0: cell 0 sounds note 30 and cell 48 sounds note 78.
            EXPECT_EQ(notes[k].note, 30 + drawn[k]) << "notes go in cell order";
            EXPECT_EQ(notes[k].velocity, 127);
        }
        EXPECT_EQ(oracle_consults, consults + 1);
        draws.insert(drawn);
    }
    // A few of the 40 seeds may share a draw, so the bound leaves room for repeats.
    EXPECT_GT(draws.size(), 30u) << "the draws come from the generator";
}

TEST_F(Oracle, ASeedRepeatsTheDraw)
{
    sRand(77);
    test_649();
    std::vector<int> first(oracle_marks, oracle_marks + ORACLE_CELLS);
    // No new seed here: the generator runs on, which is why this draw has to differ from the
    // first.
    test_649();
    std::vector<int> second(oracle_marks, oracle_marks + ORACLE_CELLS);
    sRand(77);
    test_649();
    EXPECT_EQ(std::vector<int>(oracle_marks, oracle_marks + ORACLE_CELLS), first);
    EXPECT_NE(first, second);
}

TEST_F(Oracle, PickingNeedsACompleteDraw)
{
    params.verbose = 0;  // as the oracle's set-up leaves it: colouring says nothing
    oracle_marked_count = 0;
    forget_previous_complaint();
    std::string printed = printed_by_line("test 649");  // the idle command's draw
    EXPECT_EQ(printed, "");
    EXPECT_EQ(oracle_marked_count, 6);

    // Copied before the pick, which sets the count back to 0. The printed numbers start at 1, so
    // cells 0 and 4 would appear as "1 \t5 \t"; colour(n - 1) below turns a number back into its
    // cell.
    std::vector<int> drawn;
    for (int i = 0; i < ORACLE_CELLS; ++i)
        if (oracle_marks[i])
            drawn.push_back(i + 1);
    notes.clear();
    testing::internal::CaptureStdout();
    oracle_pick();
    printed = testing::internal::GetCapturedStdout();
    std::string numbers;
    for (int n : drawn)
        numbers += std::to_string(n) + " \t";
    EXPECT_NE(printed.find("\n\n\n\n\n *** Congratulations!  Your winning numbers might be: \t" +
                           numbers),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("oracle was consulted"), std::string::npos);
    // The notes were cleared after the draw, so these 12 are the pick's own, 6 times 2.
    EXPECT_EQ(notes.size(), 12u) << "each number struck twice";
    EXPECT_EQ(oracle_marked_count, 0);
    for (int n : drawn)
        EXPECT_EQ(colour(n - 1), orange) << "a picked knot ends orange";

    // The first pick used up the draw, so this one finds a count of 0 and must print the complaint
    // and nothing else.
    forget_previous_complaint();
    testing::internal::CaptureStdout();
    oracle_pick();
    printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, " *** something is wrong\n");
}

TEST(FunWords, EachHiddenWordByItsOwnHash)
{
    // fun_word_choice takes both hashes as arguments, so the test can supply hashes of words it
    // chooses itself.
    const uint32_t show = hash_sdbm("alpha");
    const uint32_t oracle = (uint32_t)hash_djb2("beta");
    struct Case {
        const char* word;
        uint32_t show, oracle;
        FunWord expected;
    } cases[] = {
        {"alpha", show, oracle, FunWord::show},
        {"beta", show, oracle, FunWord::oracle},
        {"gamma", show, oracle, FunWord::none},
        {"alph", show, oracle, FunWord::none},    // no abbreviations
        {"Alpha", show, oracle, FunWord::none},   // exact case
        {"", show, oracle, FunWord::none},
        // The hashes are not crossed: the show's word by djb2, the oracle's by sdbm.
        {"alpha", (uint32_t)hash_djb2("alpha"), hash_sdbm("alpha"), FunWord::none},
        {"beta", hash_sdbm("beta"), oracle, FunWord::show},
    };
    // In the last row "beta" matches both hashes, and the show is expected: it takes precedence
    // over the oracle.
    for (const Case& c : cases)
        EXPECT_EQ(fun_word_choice(c.word, c.show, c.oracle), c.expected) << '"' << c.word << '"';
}

}  // namespace
