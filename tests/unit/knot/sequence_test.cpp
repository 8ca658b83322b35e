// Knot sequences: which kind a first line makes, and what each reader
// builds knot after knot or where it stops, on files in memory.
#include "knot/sequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// Feeds knot files made in memory to the sequence readers and checks what they leave in the global
// arena and on standard output. Bytes go into a temporary file, the first line selects a reader,
// and starting the sequence builds the first knot; each later step builds the next or reaches the
// end. Bead counts are read from the arena after each step, so they must be noted before stepping
// on. A started sequence is closed before the next case starts.
FILE* memory_file(const std::string& bytes)
{
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    // Writing leaves the position at the end of the file, and C also requires a repositioning
    // between writing and reading the same stream.
    rewind(file);
    return file;
}

class SequenceTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        set_parameter_defaults();
        // Set after the defaults, so that they cannot overwrite it.
        params.verbose = 0;
        init_knot_arena();
        nbeads = ncomps = 0;
    }

    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own close, so the sequence is closed here as
        // well. The tests end each capture before asserting, since googletest allows only one
        // stdout capture at a time.
        testing::internal::CaptureStdout();
        close_sequence();
        testing::internal::GetCapturedStdout();
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }
};

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

TEST_F(SequenceTest, TheFirstLineTellsTheKind)
{
    struct Case {
        std::string bytes;
        SequenceKind kind;
        long position;  // where the reader starts
    };
    // Only the first line counts: a "." or ":" after the newline still gives a text lattice, which
    // is also the result for an empty file. A late "." outranks the leading word, so "Ravn 1.5" is
    // three_d while "Ravn increments" is increment. That line is consumed, 15 characters and its
    // newline, hence position 16; the others are rewound to 0.
    const Case cases[] = {
        {"CUBE\0\0\0\x12", SequenceKind::cube, 0},
        {"3 0 0.0 0\n1 0 0\n", SequenceKind::three_d, 0},
        {"3.0 0 0\n", SequenceKind::text_lattice, 0},  // the "." is in the first four
        {"3\n0.0 0.0 0.0\n", SequenceKind::text_lattice, 0},
        {"Ravn increments\n0 0 0", SequenceKind::increment, 16},
        {"Ravn 1.5\n", SequenceKind::three_d, 0},
        {"NE:S:N:E\n", SequenceKind::short_path, 0},
        {"N:E:W:S\n", SequenceKind::short_path, 0},
        {"0 0 0 1 0 0 1 1 0\n", SequenceKind::text_lattice, 0},
        {"ab\n:.", SequenceKind::text_lattice, 0},
        {"", SequenceKind::text_lattice, 0},
    };
    for (const Case& c : cases) {
        FILE* file = memory_file(c.bytes);
        EXPECT_EQ(detect_sequence_kind(file), c.kind) << c.bytes;
        EXPECT_EQ(ftell(file), c.position) << c.bytes;
        // Detection alone leaves the file open, so the test closes it.
        fclose(file);
    }
}

TEST_F(SequenceTest, ReadersBuildKnotsOrStopWithTheirMessage)
{
    // One vertex more than the arena holds; maxbeads is read here, after SetUp has made the arena.
    const std::string over_arena = repeated("0 0 0 ", maxbeads + 1) + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        // Empty when the very first knot is refused.
        std::vector<int> beads;  // of each knot shown, the first included
        const char* message;     // the last line printed contains it
    };
    // A lattice line holds 3n values, or 3n + 1 with a leading count: 6 values make 2 beads, 10
    // values make 3 and must start with 3, and 5 fit neither form. A blank line between knots is
    // skipped. In the increments case both knots have four beads, although the first lists five
    // codes, one of them 0.
    const Case cases[] = {
        {"lattice", "0 0 0 1 0 0\n\n3 0 0 0 0 1 0 0 1 1", {2, 3}, "end of sequence reached"},
        {"lattice count", "3 0 0 0 0 1 0 0 1 1\n", {3}, "end of sequence reached"},
        {"one bead", "1 2 3\n", {}, "worrisome value (1) for number of vertices!"},
        {"no bead", "0\n", {}, "worrisome value (0) for number of vertices!"},
        {"wrong count", "4 0 0 0 1 0 0 1 1 0\n", {}, "unexpected number (3) of vertices!"},
        {"ridiculous", "1 2 3 4 5\n", {}, "ridiculous number (5) of values on input line!"},
        {"bad letter", "0 0 0 1 x\n", {}, "bad input seen!"},
        {"negatives", "0 0 0 -1 0 0 -1 -1 0\n", {3}, "end of sequence reached"},
        {"over the arena", over_arena, {}, "excessive number"},
        {"over the buffer", repeated("1 ", SEQUENCE_LINE_VALUES + 1) + "\n", {},
         "Too many vertices on input line!"},
        {"3D", "3 0 0.0 0\n1 0 0\n0 1 0\n", {3}, "end of sequence reached"},
        {"3D no count", "x 0 0.0 0\n", {}, "can't find next knot"},
        {"3D two", "3 0 0.0 0\n1 0 0\n0 1 0\n2\n0 0 0\n1 1 1\n", {3},
         "Unacceptable value of 2 for number of vertices"},
        {"3D short", "3 0 0.0 0\n1 0\n", {}, "error reading coordinates"},
        {"3D not a number", "3 0 0.0 0\n1 0 0\n0 1 nan\n", {}, "error reading coordinates"},
        {"increments", "Ravn\n0 0 0 1 3 0 2 4 -111 1 1 1 5 1 6 2 -111 -999\n", {4, 4},
         "end of sequence reached"},
        {"increments cut", "Ravn\n0 0 0 1 3 2\n", {}, "end of sequence reached"},
        {"absurd", "Ravn\n0 0 0 1 8 -111\n", {}, "absurd value of 8 found for increment"},
        {"increment too many", "Ravn\n0 0 0 " + repeated("1 ", maxbeads + 1) + "-111\n", {},
         "too many vertices"},
        {"increment words", "Ravn\n0 0 0 1 up -111\n", {}, "bad input seen!"},
    };
    for (const Case& c : cases) {
        FILE* file = memory_file(c.bytes);
        testing::internal::CaptureStdout();
        // Detection has already placed the file where this reader must begin, so nothing may move
        // it in between.
        start_sequence(file, "test", detect_sequence_kind(file));
        std::vector<int> shown;
        // The first knot is there before any step, so its count is stored first. The bound of 10
        // turns a reader that never ends into a failed comparison instead of a hang.
        for (int i = 0; i < 10 && !sequence_at_end(); ++i) {
            shown.push_back(nbeads);
            next_sequence_knot();
        }
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(shown, c.beads) << c.what;
        // The output of the start and of all steps is searched, as a refusal can come from either.
        EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << "\n" << printed;
        EXPECT_TRUE(sequence_at_end()) << c.what;
        testing::internal::CaptureStdout();
        close_sequence();
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(SequenceTest, ShortPathsMakeTwoOpenComponentsOfAnyLength)
{
    struct Case {
        const char* what;
        std::string line;
        int first, second;  // bead counts of the two components; -1: refused
        const char* message;
    };
    // 104 letters and 3 colons; one more letter is refused as too long.
    const std::string longest =
        std::string(40, 'N') + ":" + std::string(40, 'E') + ":" + std::string(12, 'S') + ":" +
        std::string(12, 'W');
    // Each component has the letters of its two strings plus one joint bead: "NNE:EE:SS:W" gives 3
    // + 2 + 1 = 6 and 2 + 1 + 1 = 4, and empty strings leave the joint alone. The refusals print
    // character codes, 58 for ":" and 88 for "X".
    const Case cases[] = {
        {"plain", "NNE:EE:SS:W", 6, 4, ""},
        {"carriage return", "NNE:EE:SS:W\r", 6, 4, ""},
        {"empty strings", ":::", 1, 1, ""},
        {"over 55 beads", longest, 81, 25, ""},
        {"a fifth string", "N:E:W:S:N", -1, 0, "impossible direction `58' found"},
        {"other letter", "NX:E:W:S", -1, 0, "impossible direction `88' found"},
        {"too long", longest + "W", -1, 0, "short path line too long"},
    };
    for (const Case& c : cases) {
        FILE* file = memory_file(c.line + "\n");
        testing::internal::CaptureStdout();
        start_sequence(file, "test", SequenceKind::short_path);
        std::string printed = testing::internal::GetCapturedStdout();
        if (c.first < 0) {
            EXPECT_TRUE(sequence_at_end()) << c.what;
            EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << "\n" << printed;
        } else {
            ASSERT_EQ(ncomps, 2) << c.what;
            EXPECT_EQ(comps[0].last - comps[0].first + 1, c.first) << c.what;
            EXPECT_EQ(comps[1].last - comps[1].first + 1, c.second) << c.what;
            EXPECT_FALSE(comps[0].closed || comps[1].closed) << c.what;
            // The first and third strings end at their starts, where the
            // second and fourth begin.
            size_t colon1 = c.line.find(':'), colon2 = c.line.find(':', colon1 + 1);
            size_t colon3 = c.line.find(':', colon2 + 1);
            // The joint's offset is the length of the string before it. In "NNE:EE:SS:W" the
            // colons are at 3, 6 and 9, so the joints are bead 3 of the first component and bead 9
            // - 6 - 1 = 2 of the second.
            const Vector& joint0 = beads[comps[0].first + (int)colon1];
            const Vector& joint1 = beads[comps[1].first + (int)(colon3 - colon2 - 1)];
            EXPECT_TRUE(joint0.x == 0 && joint0.y == 0 && joint0.z == 0) << c.what;
            EXPECT_TRUE(joint1.x == 1 && joint1.y == 0 && joint1.z == 0) << c.what;
            testing::internal::CaptureStdout();
            // A short path file holds one knot, so a single step reaches the end.
            next_sequence_knot();
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(sequence_at_end()) << c.what << ": the end, without a message";
        }
        testing::internal::CaptureStdout();
        close_sequence();
        testing::internal::GetCapturedStdout();
    }
}

}  // namespace
