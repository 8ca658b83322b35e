// The text of exported numbers: printf's fixed forms, written straight into
// a record buffer, because the mesh writers format millions of them.
#include "media/export_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

static constexpr double decimal_scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
static constexpr uint64_t integer_scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Digits of v into out (at least 20 bytes free); returns the end.
static char* put_digits(char* out, uint64_t v)
{
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        *out++ = reversed[--n];
    return out;
}

char* format_fixed(char* out, char* end, double x, int precision)
{
    if (precision < 0)
        precision = 0;
    if (precision > 6)
        precision = 6;
    if (!std::isfinite(x)) {  // printf's own words for these ("-nan", "inf")
        char text[16];
        int n = snprintf(text, sizeof text, "%.*f", precision, x);
        if (n < 0 || n > end - out)
            return nullptr;
        memcpy(out, text, (size_t)n);
        return out + n;
    }
    double a = std::fabs(x);
    if (a < 1e9 && end - out >= 32) {
        // a x 10^p rounded to an integer is the text, unless the product lies
        // so near a half that its own rounding error could decide: then the
        // exact conversion below does it.
        double y = a * decimal_scales[precision];
        double r = std::nearbyint(y);
        double slack = 0.5 - std::fabs(y - r);
        if (slack > y * 0x1p-51) {
            uint64_t v = (uint64_t)r;
            uint64_t scale = integer_scales[precision];
            if (std::signbit(x))  // printf keeps the sign of a value that rounds to 0
                *out++ = '-';
            out = put_digits(out, v / scale);
            if (precision > 0) {
                *out++ = '.';
                uint64_t f = v % scale;
                for (int i = precision - 1; i >= 0; --i) {
                    out[i] = (char)('0' + f % 10);
                    f /= 10;
                }
                out += precision;
            }
            return out;
        }
    }
    std::to_chars_result r = std::to_chars(out, end, x, std::chars_format::fixed, precision);
    return r.ec == std::errc() ? r.ptr : nullptr;
}

char* format_int(char* out, char* end, int n)
{
    std::to_chars_result r = std::to_chars(out, end, n);
    return r.ec == std::errc() ? r.ptr : nullptr;
}

void RecordText::put(const char* s, size_t n)
{
    if ((size_t)(text + CAPACITY - end) < n) {
        overflowed = true;
        return;
    }
    memcpy(end, s, n);
    end += n;
}

void RecordText::put(const char* s)
{
    put(s, strlen(s));
}

void RecordText::put_fixed(double x, int precision)
{
    char* next = format_fixed(end, text + CAPACITY, x, precision);
    if (next)
        end = next;
    else
        overflowed = true;
}

void RecordText::put_triple(double x, double y, double z, int precision)
{
    put_fixed(x, precision);
    put(" ", 1);
    put_fixed(y, precision);
    put(" ", 1);
    put_fixed(z, precision);
}

void RecordText::put_int(int n)
{
    char* next = format_int(end, text + CAPACITY, n);
    if (next)
        end = next;
    else
        overflowed = true;
}
