// Lattice walks as step codes: direction letters, the bit stream's packing
// and fill bits, and CUBE records of sequence files.
#include "lattice/walk_strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/unit/lattice/lattice_fixture.h"

namespace {

// Values are given as ints so that bytes above 127, such as 0x81, need no cast at the call. Zero
// bytes survive too, since the string is built byte by byte and not from a C literal, which would
// end at the first zero.
std::string bytes_of(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += (char)v;
    return s;
}

// Going through unsigned keeps the shifts plain for negative values: -1 becomes 0xffffffff and so
// four bytes of 255, while 18 gives 0, 0, 0, 18.
std::string be32(int v)
{
    unsigned u = (unsigned)v;
    return bytes_of({(int)(u >> 24), (int)(u >> 16 & 255), (int)(u >> 8 & 255), (int)(u & 255)});
}

// The stream is open for writing and reading at once, and C requires a reposition such as the
// rewind between the two. The caller closes the file, which also deletes it.
FILE* file_of(const std::string& bytes)
{
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    rewind(file);
    return file;
}

TEST(WalkStrings, DirectionLetters)
{
    struct Case {
        Vector step;
        bool unit;
        char letter;
    };
    const Case cases[] = {
        {{0, 1, 0}, true, 'N'},    {{1, 0, 0}, true, 'E'},      {{-1, 0, 0}, true, 'W'},
        {{0, -1, 0}, true, 'S'},   {{0, 0, 1}, true, 'U'},      {{0, 0, -1}, true, 'D'},
        {{0.6, 0.4, 0}, true, 'E'},  // rounded first
        {{-0.5, 0, 0}, true, 'W'},   // halves away from zero
        {{0.4, 0, 0}, false, '?'}, {{1, 1, 0}, false, '?'}, {{0, 0, 2}, false, '?'},
    };
    for (const Case& c : cases) {
        // The question mark must stay in place when a step is refused, so the letter check also
        // shows that a refusal writes nothing: {0.4, 0, 0} rounds to no step at all, and {1, 1, 0}
        // is two steps.
        char letter = '?';
        EXPECT_EQ(step_direction_letter(&letter, c.step), c.unit) << c.step.x << c.step.y << c.step.z;
        EXPECT_EQ(letter, c.letter);
    }
}

// Bits fill each byte from the lowest up. Codes 1, 0, 2, 3 give the bit sequence 100 000 010 110:
// its first eight bits make 0x81, and the last four, 0110, followed by four ones make 0xf6.
TEST(WalkStrings, CodesPackLeastSignificantBitFirst)
{
    struct Case {
        std::vector<int> codes;
        std::string bytes;
    };
    const Case cases[] = {
        // E N W S: 12 bits and four fill bits
        {{1, 0, 2, 3}, bytes_of({0x81, 0xf6})},
        // five codes: two bytes, one fill bit
        {{1, 0, 2, 3, 4}, bytes_of({0x81, 0xc6})},
        // eight codes: three bytes, no fill
        {{0, 0, 1, 1, 3, 3, 2, 2}, bytes_of({0x40, 0xb2, 0x49})},
        {{}, ""},
    };
    for (const Case& c : cases) {
        FILE* file = tmpfile();
        BitStream out = bit_stream(file);
        for (int code : c.codes)
            bits_write3(out, code);
        bits_flush_ones(out);
        // The position after the flush is the file's size. For the empty case it must be 0, so a
        // flush with no bits pending adds no byte.
        long size = ftell(file);
        rewind(file);
        std::string got((size_t)size, '\0');
        got.resize(fread(got.data(), 1, got.size(), file));
        EXPECT_EQ(got, c.bytes) << c.codes.size();

        rewind(file);
        BitStream in = bit_stream(file);
        for (int code : c.codes)
            EXPECT_EQ(bits_read3(in), code);
        // Four codes are 12 bits, which leave 12 % 8 = 4 in the last byte and so 8 - 4 = 4 fill
        // bits. The outer % 8 turns the 8 that comes from a full last byte, or from no codes, into
        // 0.
        for (size_t fill = (8 - c.codes.size() * 3 % 8) % 8; fill > 0; --fill)
            EXPECT_EQ(bits_read(in), 1);
        EXPECT_EQ(bits_read(in), -1) << "the end of the file";
        fclose(file);
    }
}

TEST(WalkStrings, SequenceRecords)
{
    // The number after the tag is the size in bytes of what follows it: 4 for the count, 12 for
    // the start and 2 for the packed steps make 18. The start (5, -1, 0) includes a negative
    // coordinate to exercise the sign.
    const std::string square = "CUBE" + be32(18) + be32(4) + be32(5) + be32(-1) + be32(0) +
                               bytes_of({0x81, 0xf6});
    struct Case {
        const char* what;
        std::string bytes;
        int capacity;
        bool result;
        const char* err;
    };
    // Clearing the top bit of 0xf6 gives 0x76, so the last fill bit is 0. The byte 0x07 makes the
    // first code 7, which is no direction, while the 0xf0 after it keeps the fill bits at 1, so
    // the refusal comes from the code alone. A wrong tag and a wrong fill bit print a message; the
    // other refusals are silent.
    const Case cases[] = {
        {"square", square, 10, true, ""},
        {"exactly the capacity", square, 4, true, ""},
        {"over the capacity", square, 3, false, ""},
        {"the end of the sequence", "", 10, false, ""},
        {"another tag", "CUBF" + square.substr(4), 10, false, "bad tag >CUBF<\n"},
        {"a fill bit 0", square.substr(0, square.size() - 1) + bytes_of({0x76}), 10, false,
         "bad bit seen!"},
        {"an invalid code", square.substr(0, square.size() - 2) + bytes_of({0x07, 0xf0}), 10,
         false, ""},
        {"cut short", square.substr(0, square.size() - 1), 10, false, ""},
    };
    for (const Case& c : cases) {
        FILE* file = file_of(c.bytes);
        Vector points[10] = {};
        int count = -1;
        testing::internal::CaptureStderr();
        bool result = cube_read_walk(&count, file, points, c.capacity);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        if (result) {
            EXPECT_EQ(count, 4);
            // Four steps give four points: the last step, S from (5, 0, 0), only returns to the
            // start and adds no point.
            const Vector expected[4] = {{5, -1, 0}, {6, -1, 0}, {6, 0, 0}, {5, 0, 0}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(points[i].x, expected[i].x) << c.what << " " << i;
                EXPECT_EQ(points[i].y, expected[i].y) << c.what << " " << i;
                EXPECT_EQ(points[i].z, expected[i].z) << c.what << " " << i;
            }
        }
        fclose(file);
    }
}

// Returns an empty string when the file can't be opened, which then fails the caller's comparison.
// The byte is held in an int so that 255 isn't taken for EOF.
std::string file_text(const char* name)
{
    std::string text;
    if (FILE* file = fopen(name, "rb")) {
        int c;
        while ((c = fgetc(file)) != EOF)
            text += (char)c;
        fclose(file);
    }
    return text;
}

// The writer's own verdict goes out through result, so a caller can check it apart from the bytes
// that reached the file.
std::string cube_records(const LatticeKnot* clk, bool* result)
{
    FILE* file = tmpfile();
    *result = write_CUBE_records(file, clk);
    rewind(file);
    std::string bytes;
    int c;
    while ((c = fgetc(file)) != EOF)
        bytes += (char)c;
    fclose(file);
    return bytes;
}

using LatticeWalkFiles = LatticeTest;

// The edges form a ring, so edge 0 names 3 as its predecessor and edge 3 names 0 as its successor.
// The -1 in the last two columns stands for no partner.
TEST_F(LatticeWalkFiles, EdgeDumpOfTheUnitSquare)
{
    clk = knot_from_walk("ENWS");
    const char* name = "enws_edges.csv";
    ASSERT_TRUE(clk_write_csv(clk, name));
    EXPECT_EQ(file_text(name),
              "ID, component, xstart, ystart, zstart, direction, locpool, prev, next, tclasp, parsite\n"
              "0, 0, 0, 0, 0, East, 0, 3, 1, -1, -1\n"
              "1, 0, 1, 0, 0, North, 1, 0, 2, -1, -1\n"
              "2, 0, 1, 1, 0, West, 2, 1, 3, -1, -1\n"
              "3, 0, 0, 1, 0, South, 3, 2, 0, -1, -1\n");
    remove(name);
    EXPECT_FALSE(clk_write_csv(clk, "no/such/folder/edges.csv"));
}

TEST_F(LatticeWalkFiles, EdgeDumpShowsPartners)
{
    clk = knot_from_walk("ENWS");
    auto saved_t = clk_tclasp_partner_hook;
    auto saved_p = clk_parsite_partner_hook;
    // Stand-in finders: every edge's partner is the one after it, or the one before.
    clk_tclasp_partner_hook = [](const LatticeKnot*, const LatticeEdge* e) { return e->next; };
    // Only edge 2 gets a partner here, edge 1; the others get null, which the dump must write as
    // -1. Row 2 therefore ends in 3, 1 and row 3, whose next edge wraps round, in 0, -1.
    clk_parsite_partner_hook = [](const LatticeKnot*, const LatticeEdge* e) {
        return e->id == 2 ? e->prev : (LatticeEdge*)nullptr;
    };
    const char* name = "enws_partners.csv";
    ASSERT_TRUE(clk_write_csv(clk, name));
    clk_tclasp_partner_hook = saved_t;
    clk_parsite_partner_hook = saved_p;
    std::string text = file_text(name);
    remove(name);
    EXPECT_NE(text.find("\n2, 0, 1, 1, 0, West, 2, 1, 3, 3, 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n3, 0, 0, 1, 0, South, 3, 2, 0, 0, -1\n"), std::string::npos) << text;
}

TEST_F(LatticeWalkFiles, CubeRecordOfTheUnitSquare)
{
    clk = knot_from_walk("ENWS");
    bool result = false;
    std::string bytes = cube_records(clk, &result);
    EXPECT_TRUE(result);
    const std::string expected = "CUBE" + be32(18) + be32(4) + be32(0) + be32(0) + be32(0) + bytes_of({0x81, 0xf6});
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(bytes, expected);
}

TEST_F(LatticeWalkFiles, CubeRecordsReadBackPerComponent)
{
    // 8 steps fill 3 bytes exactly; 6 steps leave 6 fill bits.
    clk = knot_from_walks({"NNEESSWW", "EENWWS"});
    bool result = false;
    std::string bytes = cube_records(clk, &result);
    EXPECT_TRUE(result);
    // Each record has 24 bytes before its steps. 8 steps take 24 bits and 6 take 18, so both need
    // 3 bytes and both size fields hold 16 + 3 = 19.
    ASSERT_EQ(bytes.size(), (size_t)(24 + 3) + (24 + 3));
    EXPECT_EQ(bytes.substr(4, 8), be32(19) + be32(8));
    EXPECT_EQ(bytes.substr(27 + 4, 8), be32(19) + be32(6));
    // The last 2 of the 18 step bits sit at the bottom of the final byte, and the six ones above
    // them shift down to 0x3f. Without the unsigned cast, a signed char would shift to -1.
    EXPECT_EQ((unsigned char)bytes.back() >> 2, 0x3f) << "fill bits are 1";
    FILE* file = file_of(bytes);
    const std::string walks[2] = {"NNEESSWW", "EENWWS"};
    for (int k = 0; k < 2; ++k) {
        Vector points[10] = {};
        int count = 0;
        ASSERT_TRUE(cube_read_walk(&count, file, points, 10)) << k;
        std::vector<IntVector> expected = walk_points(walks[k], IntVector{0, 0, 6 * k});
        ASSERT_EQ(count, (int)expected.size());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(points[i].x, expected[(size_t)i].x);
            EXPECT_EQ(points[i].y, expected[(size_t)i].y);
            EXPECT_EQ(points[i].z, expected[(size_t)i].z);
        }
    }
    // Both records are used up, so a third read meets the end of the file.
    int count = 0;
    Vector points[10];
    EXPECT_FALSE(cube_read_walk(&count, file, points, 10));
    fclose(file);
}

TEST_F(LatticeWalkFiles, CubeRecordOfAnOpenChainKeepsItsEnd)
{
    std::vector<IntVector> chain = walk_points("NNEE");
    clk = knot_from_text(coordinate_text({chain}), true);
    ASSERT_TRUE(clk);
    ASSERT_TRUE(clk->first->flags & LATTICE_OPEN_CHAIN);
    ASSERT_EQ(clk->first->nedges, 4);
    bool result = false;
    std::string bytes = cube_records(clk, &result);
    EXPECT_TRUE(result);
    // An open chain has one vertex more than it has edges: 4 edges, but 5 in the count field,
    // which starts at byte 8 after the tag and the size. Counting edges, as for a ring, would lose
    // the end point (2, 2, 0).
    EXPECT_EQ(bytes.substr(8, 4), be32(5));
    FILE* file = file_of(bytes);
    Vector points[8] = {};
    int count = 0;
    ASSERT_TRUE(cube_read_walk(&count, file, points, 8));
    fclose(file);
    ASSERT_EQ(count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i].x, chain[(size_t)i].x) << i;
        EXPECT_EQ(points[i].y, chain[(size_t)i].y) << i;
    }
}

}  // namespace
