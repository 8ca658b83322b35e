// The fixed-point text of exported numbers against printf's own, over
// values that reach both the fast path and the exact conversion.
#include "media/export_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string with_printf(double x, int precision)
{
    char text[FIXED_TEXT_MAX];
    snprintf(text, sizeof text, "%.*f", precision, x);
    return text;
}

std::string with_format(double x, int precision)
{
    char text[FIXED_TEXT_MAX];
    char* end = format_fixed(text, text + sizeof text, x, precision);
    return end ? std::string(text, end) : std::string("(overflow)");
}

// Values chosen to sit where a fast conversion goes wrong: halves of the
// last digit (exact binary ties and their neighbours), carries into the
// integer part, signs of values that round to zero, the fast path's bound.
std::vector<double> awkward_values()
{
    std::vector<double> v = {0.0, -0.0, 1.0, -1.0, 0.5, 1e-7, -1e-7, 4e-7, 5e-7, 6e-7,
                             0.0000005, -0.0000005, 0.0078125, 0.0234375, 2.5e-7,
                             0.9999995, 0.99999949999, 9.9999995, 999999.9999995,
                             123456.1234565, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 1e-300,
                             DBL_MIN, std::numeric_limits<double>::denorm_min(), 1e9 - 1e-7,
                             999999999.9999995, 1e9, 1e9 + 0.5, 4.5e15, 1e20, 1e22, 1.5e300,
                             DBL_MAX, -DBL_MAX, 3.14159265358979, -2.718281828459045};
    // Every exact tie at six decimals below 2: k / 128 has a 5 in the seventh place.
    for (int k = 0; k < 256; ++k) {
        double t = k / 128.0;
        v.push_back(t);
        v.push_back(-t);
        v.push_back(std::nextafter(t, 0.0));
        v.push_back(std::nextafter(t, 3.0));
    }
    return v;
}

TEST(ExportFormat, AwkwardValuesMatchPrintf)
{
    for (double x : awkward_values())
        for (int p : {0, 1, 3, 6})
            EXPECT_EQ(with_format(x, p), with_printf(x, p)) << "x = " << x << ", precision " << p;
}

TEST(ExportFormat, RandomValuesOfEveryMagnitudeMatchPrintf)
{
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-12, 18);
    std::uniform_int_distribution<uint64_t> bits;
    int checked = 0;
    for (int i = 0; i < 400000; ++i) {
        double x;
        if (i % 4 == 3) {
            uint64_t b = bits(random);
            memcpy(&x, &b, sizeof x);  // any bit pattern: nan, inf, subnormals too
        } else
            x = mantissa(random) * std::pow(10.0, exponent(random));
        for (int p : {3, 6}) {
            ASSERT_EQ(with_format(x, p), with_printf(x, p)) << "x = " << x << ", precision " << p;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 800000);
}

TEST(ExportFormat, SpecialValuesUsePrintfWords)
{
    const double values[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN()};
    for (double x : values)
        EXPECT_EQ(with_format(x, 6), with_printf(x, 6));
}

TEST(ExportFormat, TooSmallBufferIsRefused)
{
    struct Case {
        double x;
        int room;
        bool fits;
    };
    const Case cases[] = {
        {1.5, 8, true},     // "1.500000" exactly
        {1.5, 7, false},    // one short
        {-1.5, 8, false},   // the sign needs a byte
        {1e20, 28, true},   // "100000000000000000000.000000"
        {1e20, 27, false},
        {0.0, 0, false},
    };
    for (const Case& c : cases) {
        char text[64];
        char* end = format_fixed(text, text + c.room, c.x, 6);
        EXPECT_EQ(end != nullptr, c.fits) << c.x << " in " << c.room;
        if (end) {
            EXPECT_EQ(std::string(text, end), with_printf(c.x, 6));
        }
    }
}

TEST(ExportFormat, RecordTextJoinsPiecesAndMarksOverflow)
{
    RecordText r;
    r.put("v ");
    r.put_triple(1, -2.5, 1e-7);
    r.put("\n");
    EXPECT_EQ(std::string(r.text, r.length()), "v 1.000000 -2.500000 0.000000\n");
    r.clear();
    r.put_int(-42);
    r.put_triple(0.25, 0.5, 0.75, 3);
    EXPECT_EQ(std::string(r.text, r.length()), "-420.250 0.500 0.750");
    EXPECT_FALSE(r.overflowed);
    r.clear();
    std::string big(RecordText::CAPACITY - 3, 'x');
    r.put(big.c_str());
    r.put_fixed(1.0);  // "1.000000" does not fit in the 3 bytes left
    EXPECT_TRUE(r.overflowed);
    EXPECT_EQ(r.length(), big.size());
}

}  // namespace
