// The fixed-width binary fields: the bytes each writer puts out in either
// byte order, the values each reader makes of them, short reads, and
// skipping.
#include "knot/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// "01 ff" -> the bytes 0x01 0xff; blanks are ignored.
std::string hex(const char* text)
{
    std::string bytes;
    // -1 means that no first digit is waiting. A digit left without a partner at the end of the
    // text is dropped.
    int high = -1;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ')
            continue;
        // Characters up to '9' count from '0'. Setting bit 0x20 lowers a capital letter, so 'F'
        // and 'f' both give 5 + 10 = 15.
        int v = *p <= '9' ? *p - '0' : (*p | 0x20) - 'a' + 10;
        if (high < 0)
            high = v;
        else {
            // The first digit is the upper half: for "7d", 7 << 4 | 13 is 0x7d.
            bytes += (char)(high << 4 | v);
            high = -1;
        }
    }
    return bytes;
}

// Lets the writer fill an empty temporary file and returns what arrived there. The position after
// writing is therefore the size, and the rewind both goes back to the start and lets the stream
// change from writing to reading.
std::string written(const std::function<void(FILE*)>& write)
{
    FILE* file = tmpfile();
    write(file);
    long size = ftell(file);
    rewind(file);
    std::string bytes((size_t)size, '\0');
    size_t got = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    // Cut to what was really read, so that a short read shows up as missing bytes and not as zeros
    // at the end.
    bytes.resize(got);
    return bytes;
}

// A file holding the bytes, at its start.
FILE* reading(const std::string& bytes)
{
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    // Needed before the first read: the stream stands behind the bytes just written.
    rewind(file);
    return file;
}

// Runs each writer alone on a fresh file and compares all its output, so a byte too many fails a
// row just as a wrong one does.
TEST(Fields, WritersPutOutTheLayoutsBytes)
{
    struct Case {
        const char* what;
        std::function<void(FILE*)> write;
        const char* bytes;
    };
    // The big-endian rows read like the number itself: -2 is fffffffe in two's complement. The
    // little-endian rows turn the bytes round within each member, not across a triple: 2.5 is
    // 4004000000000000 as a big-endian double and so ends in 0440 here, while the three floats of
    // "le float3" keep their order.
    const Case cases[] = {
        {"be32", [](FILE* f) { write_be32(0x01020304, f); }, "01020304"},
        {"be32 negative", [](FILE* f) { write_be32(-2, f); }, "fffffffe"},
        {"be16", [](FILE* f) { write_be16(0xabcd, f); }, "abcd"},
        {"be16 triple",
         [](FILE* f) {
             const uint16_t v[3] = {1, 0x7d00, 0xfa00};
             write_be16_triple(v, f);
         },
         "0001 7d00 fa00"},
        {"be float", [](FILE* f) { write_be_float(1.0f, f); }, "3f800000"},
        {"be float negative", [](FILE* f) { write_be_float(-2.5f, f); }, "c0200000"},
        {"be float infinite", [](FILE* f) { write_be_float(INFINITY, f); }, "7f800000"},
        // 0.1 narrowed: the single nearest to it, 0x3dcccccd
        {"be float from double", [](FILE* f) { write_be_float_from_double(0.1, f); }, "3dcccccd"},
        {"be vector", [](FILE* f) { write_be_vector(Vector{1, 2, -0.5}, f); },
         "3f800000 40000000 bf000000"},
        {"be float3", [](FILE* f) { write_be_float3(FloatVector{0, 125, -125}, f); },
         "00000000 42fa0000 c2fa0000"},
        {"be double", [](FILE* f) { write_be_double(1.0, f); }, "3ff0000000000000"},
        {"be double3", [](FILE* f) { write_be_double3(Vector{125, 62.5, -125}, f); },
         "405f400000000000 404f400000000000 c05f400000000000"},
        {"le16", [](FILE* f) { write_le16(0xabcd, f); }, "cdab"},
        {"le32", [](FILE* f) { write_le32(0x01020304, f); }, "04030201"},
        {"le32 negative", [](FILE* f) { write_le32(-2, f); }, "feffffff"},
        {"le float", [](FILE* f) { write_le_float(1.0f, f); }, "0000803f"},
        {"le float3", [](FILE* f) { write_le_float3(FloatVector{1, 2, -0.5f}, f); },
         "0000803f 00000040 000000bf"},
        {"le double", [](FILE* f) { write_le_double(2.5, f); }, "0000000000000440"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.write), hex(c.bytes)) << c.what;
}

// The way back from the writers' test, largely on the same bytes. Each v is left unset on purpose:
// the && looks at it only after the reader has reported success.
TEST(Fields, ReadersMakeTheValuesOfTheBytes)
{
    struct Case {
        const char* bytes;
        std::function<bool(FILE*)> reads;  // true when the value read is the expected one
    };
    // Exact comparison works because values such as -2.5, 62.5 and 125 have an exact binary form.
    // 0.1 has none, so its row compares with 0.1f widened to double, which differs from the double
    // 0.1.
    const Case cases[] = {
        {"01020304", [](FILE* f) { int32_t v; return read_be32(&v, f) && v == 0x01020304; }},
        {"fffffffe", [](FILE* f) { int32_t v; return read_be32(&v, f) && v == -2; }},
        {"abcd", [](FILE* f) { uint16_t v; return read_be16(&v, f) && v == 0xabcd; }},
        {"0001 7d00 fa00",
         [](FILE* f) {
             // 0x7d00 is 125 * 256 = 32000 and 0xfa00 is 250 * 256 = 64000.
             uint16_t v[3];
             return read_be16_triple(v, f) && v[0] == 1 && v[1] == 32000 && v[2] == 64000;
         }},
        {"c0200000", [](FILE* f) { float v; return read_be_float(&v, f) && v == -2.5f; }},
        {"3dcccccd",
         [](FILE* f) { double v; return read_be_float_to_double(&v, f) && v == (double)0.1f; }},
        {"3f800000 40000000 bf000000",
         [](FILE* f) {
             Vector v;
             return read_be_vector(&v, f) && v.x == 1 && v.y == 2 && v.z == -0.5;
         }},
        {"00000000 42fa0000 c2fa0000",
         [](FILE* f) {
             FloatVector v;
             return read_be_float3(&v, f) && v.x == 0 && v.y == 125 && v.z == -125;
         }},
        {"3ff0000000000000", [](FILE* f) { double v; return read_be_double(&v, f) && v == 1.0; }},
        {"405f400000000000 404f400000000000 c05f400000000000",
         [](FILE* f) {
             Vector v;
             return read_be_double3(&v, f) && v.x == 125 && v.y == 62.5 && v.z == -125;
         }},
        {"cdab", [](FILE* f) { uint16_t v; return read_le16(&v, f) && v == 0xabcd; }},
        {"ffff", [](FILE* f) { int16_t v; return read_le16_signed(&v, f) && v == -1; }},
        {"0080", [](FILE* f) { int16_t v; return read_le16_signed(&v, f) && v == -32768; }},
        {"feffffff", [](FILE* f) { int32_t v; return read_le32(&v, f) && v == -2; }},
        {"0000803f", [](FILE* f) { float v; return read_le_float(&v, f) && v == 1.0f; }},
        {"0000000000000440", [](FILE* f) { double v; return read_le_double(&v, f) && v == 2.5; }},
    };
    for (const Case& c : cases) {
        FILE* file = reading(hex(c.bytes));
        EXPECT_TRUE(c.reads(file)) << c.bytes;
        // Catches a reader that returns the right value but leaves bytes behind, which would shift
        // every field after it.
        EXPECT_EQ(fgetc(file), EOF) << c.bytes << ": every byte is read";
        fclose(file);
    }
}

// Gives each reader fewer bytes than its field needs. The variables start at 7, a value that none
// of the inputs spells, so a 7 afterwards means that nothing was stored.
TEST(Fields, ShortReadsFailAndKeepTheValue)
{
    struct Case {
        const char* what;
        const char* bytes;
        // In the be32 rows and the triples' rows, true means that the read failed and left the
        // expected partial value, not that all stayed 7.
        std::function<bool(FILE*)> fails_untouched;  // result 0, value as it was
    };
    // The bytes be32 did get end up at the low end of the value: 12 34 gives 0x1234, not
    // 0x12340000, and no bytes at all give 0. A caller must therefore not count on the old value
    // after a failed 32-bit big-endian read, though the le32 row does keep its 7.
    const Case cases[] = {
        {"be16", "ab", [](FILE* f) { uint16_t v = 7; return !read_be16(&v, f) && v == 7; }},
        {"be float", "3f80 00",
         [](FILE* f) { float v = 7; return !read_be_float(&v, f) && v == 7; }},
        {"be float to double", "",
         [](FILE* f) { double v = 7; return !read_be_float_to_double(&v, f) && v == 7; }},
        {"be double", "3ff0000000", [](FILE* f) { double v = 7; return !read_be_double(&v, f) && v == 7; }},
        {"le16", "cd", [](FILE* f) { uint16_t v = 7; return !read_le16(&v, f) && v == 7; }},
        {"le16 signed", "", [](FILE* f) { int16_t v = 7; return !read_le16_signed(&v, f) && v == 7; }},
        {"le32", "040302", [](FILE* f) { int32_t v = 7; return !read_le32(&v, f) && v == 7; }},
        {"le float", "0000", [](FILE* f) { float v = 7; return !read_le_float(&v, f) && v == 7; }},
        {"le double", "00000000000004",
         [](FILE* f) { double v = 7; return !read_le_double(&v, f) && v == 7; }},
        // the 32-bit reader keeps the bytes it had
        {"be32 of two bytes", "1234",
         [](FILE* f) { int32_t v = 7; return !read_be32(&v, f) && v == 0x1234; }},
        {"be32 of none", "", [](FILE* f) { int32_t v = 7; return !read_be32(&v, f) && v == 0; }},
        // the triples store each whole member
        {"be float3 of two members", "3f800000 40000000 bf",
         [](FILE* f) {
             // Nine bytes: x and y are whole, and the single byte of z is not enough to replace
             // its 7.
             FloatVector v{7, 7, 7};
             return !read_be_float3(&v, f) && v.x == 1 && v.y == 2 && v.z == 7;
         }},
        {"be16 triple of one member", "0001 7d",
         [](FILE* f) {
             // Three bytes fill v[0] and half of v[1], so v[1] and v[2] stay 7.
             uint16_t v[3] = {7, 7, 7};
             return !read_be16_triple(v, f) && v[0] == 1 && v[1] == 7 && v[2] == 7;
         }},
        {"be double3 of one member", "3ff0000000000000 00",
         [](FILE* f) {
             // Nine bytes again, but of doubles: only x is whole.
             Vector v{7, 7, 7};
             return !read_be_double3(&v, f) && v.x == 1 && v.y == 7 && v.z == 7;
         }},
    };
    for (const Case& c : cases) {
        FILE* file = reading(hex(c.bytes));
        EXPECT_TRUE(c.fails_untouched(file)) << c.what;
        fclose(file);
    }
}

// Checks the result and the position together, since the next byte shows how far the skip really
// went. Zero and negative counts succeed without moving.
TEST(Fields, SkippingStopsAtTheEnd)
{
    struct Case {
        long long n;
        int result;
        int next;  // the byte read after skipping, EOF at the end
    };
    const std::string bytes = "abcdef";
    // Of six bytes, skipping 6 still succeeds although nothing follows; 7 fails and leaves the
    // file at its end. 1LL << 40 has 32 zero bits at its low end, so a count cut to 32 bits would
    // become 0, report success and fail this row.
    const Case cases[] = {
        {0, 1, 'a'}, {-5, 1, 'a'}, {2, 1, 'c'}, {5, 1, 'f'}, {6, 1, EOF}, {7, 0, EOF},
        {1LL << 40, 0, EOF},
    };
    for (const Case& c : cases) {
        FILE* file = reading(bytes);
        EXPECT_EQ(skip_file_bytes(c.n, file), c.result) << c.n;
        EXPECT_EQ(fgetc(file), c.next) << c.n;
        fclose(file);
    }
}

// The single 'y' behind the run marks the exact spot: one byte too few would read 'x', one too
// many EOF.
TEST(Fields, SkippingPassesOverLongRuns)
{
    std::string bytes(100000, 'x');
    bytes += 'y';
    FILE* file = reading(bytes);
    EXPECT_EQ(skip_file_bytes(100000, file), 1);
    EXPECT_EQ(fgetc(file), 'y');
    fclose(file);
}

}  // namespace
