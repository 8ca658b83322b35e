// Lattice walks as step codes: direction letters, the bit stream's packing
// and fill bits, and CUBE records of sequence files.
#include "lattice/walk_strings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string bytes_of(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += (char)v;
    return s;
}

std::string be32(int v)
{
    unsigned u = (unsigned)v;
    return bytes_of({(int)(u >> 24), (int)(u >> 16 & 255), (int)(u >> 8 & 255), (int)(u & 255)});
}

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
        char letter = '?';
        EXPECT_EQ(step_direction_letter(&letter, c.step), c.unit) << c.step.x << c.step.y << c.step.z;
        EXPECT_EQ(letter, c.letter);
    }
}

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
        long size = ftell(file);
        rewind(file);
        std::string got((size_t)size, '\0');
        got.resize(fread(got.data(), 1, got.size(), file));
        EXPECT_EQ(got, c.bytes) << c.codes.size();

        rewind(file);
        BitStream in = bit_stream(file);
        for (int code : c.codes)
            EXPECT_EQ(bits_read3(in), code);
        for (size_t fill = (8 - c.codes.size() * 3 % 8) % 8; fill > 0; --fill)
            EXPECT_EQ(bits_read(in), 1);
        EXPECT_EQ(bits_read(in), -1) << "the end of the file";
        fclose(file);
    }
}

TEST(WalkStrings, SequenceRecords)
{
    const std::string square = "CUBE" + be32(18) + be32(4) + be32(5) + be32(-1) + be32(0) +
                               bytes_of({0x81, 0xf6});
    struct Case {
        const char* what;
        std::string bytes;
        int capacity;
        bool result;
        const char* err;
    };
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

}  // namespace
