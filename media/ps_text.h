// Fast text for the PostScript writers: numbers through std::to_chars at a
// fixed precision give the same text as printf's "%.Nf", without its cost.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

// Straight into the stream's buffer while it has room, as putc_unlocked
// does (glibc's FILE keeps its write pointers public).
inline void ps_put(FILE* f, const char* text, size_t n)
{
    if ((size_t)(f->_IO_write_end - f->_IO_write_ptr) >= n) {
        memcpy(f->_IO_write_ptr, text, n);
        f->_IO_write_ptr += n;
        return;
    }
    fwrite_unlocked(text, 1, n, f);
}

inline void ps_puts(FILE* f, const char* text)
{
    ps_put(f, text, strlen(text));
}

constexpr int PS_FIXED_ROOM = 400;  // "%f" of the largest double fits

struct PsDigitPairs {
    char c[200];
    constexpr PsDigitPairs() : c()
    {
        for (int i = 0; i < 100; ++i) {
            c[2 * i] = (char)('0' + i / 10);
            c[2 * i + 1] = (char)('0' + i % 10);
        }
    }
};
inline constexpr PsDigitPairs ps_digit_pairs{};

// r / 10^precision written with `precision` decimals (r below 10^16), two
// digits a step, straight into place; the end.
inline char* ps_fixed_digits(char* out, unsigned long long r, int precision, bool negative)
{
    static constexpr unsigned long long p10[] = {1,
                                                 10,
                                                 100,
                                                 1000,
                                                 10000,
                                                 100000,
                                                 1000000,
                                                 10000000,
                                                 100000000,
                                                 1000000000,
                                                 10000000000,
                                                 100000000000,
                                                 1000000000000,
                                                 10000000000000,
                                                 100000000000000,
                                                 1000000000000000,
                                                 10000000000000000};
    unsigned long long whole = r / p10[precision], fraction = r % p10[precision];
    int digits = 1;
    while (digits < 16 && whole >= p10[digits])
        ++digits;
    char* o = out;
    if (negative)
        *o++ = '-';
    char* end = o + digits + (precision ? precision + 1 : 0);
    char* d = end;
    int k = precision;
    for (; k >= 2; k -= 2, fraction /= 100) {
        d -= 2;
        memcpy(d, ps_digit_pairs.c + 2 * (fraction % 100), 2);
    }
    if (k)
        *--d = (char)('0' + fraction);
    if (precision)
        *--d = '.';
    for (k = digits; k >= 2; k -= 2, whole /= 100) {
        d -= 2;
        memcpy(d, ps_digit_pairs.c + 2 * (whole % 100), 2);
    }
    if (k)
        *--d = (char)('0' + whole);
    return end;
}

// "%.<precision>f" of x into out (PS_FIXED_ROOM characters); the end.
// Scaled to a whole number it is rounded directly unless it lies so near a
// half that the product's rounding could decide, where std::to_chars gives
// printf's exact answer.
inline char* ps_format_fixed(char* out, double x, int precision)
{
    static const double powers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (precision >= 0 && precision <= 9) {
        const double y = std::fabs(x) * powers[precision];
        if (y < 1e15) {
            const unsigned long long whole = (unsigned long long)y;
            const double frac = y - (double)whole;
            if (std::fabs(frac - 0.5) > 1e-12 * (y + 1)) {
                const unsigned long long r = whole + (frac > 0.5 ? 1 : 0);
                return ps_fixed_digits(out, r, precision, std::signbit(x));
            }
        }
    }
    auto r = std::to_chars(out, out + PS_FIXED_ROOM, x, std::chars_format::fixed, precision);
    if (r.ec == std::errc())
        return r.ptr;
    int n = snprintf(out, PS_FIXED_ROOM, "%.*f", precision, x);
    return out + (n < 0 ? 0 : n >= PS_FIXED_ROOM ? PS_FIXED_ROOM - 1 : n);
}

// "%.<precision>f" of x, formatted in the stream's buffer when it has room.
inline void ps_put_fixed(FILE* f, double x, int precision)
{
    if ((size_t)(f->_IO_write_end - f->_IO_write_ptr) >= PS_FIXED_ROOM) {
        f->_IO_write_ptr = ps_format_fixed(f->_IO_write_ptr, x, precision);
        return;
    }
    char buffer[PS_FIXED_ROOM];
    char* end = ps_format_fixed(buffer, x, precision);
    ps_put(f, buffer, (size_t)(end - buffer));
}

// "%.<precision>f %.<precision>f " of x and y.
inline void ps_put_fixed_pair(FILE* f, double x, double y, int precision)
{
    if ((size_t)(f->_IO_write_end - f->_IO_write_ptr) >= 2 * PS_FIXED_ROOM + 2) {
        char* o = ps_format_fixed(f->_IO_write_ptr, x, precision);
        *o++ = ' ';
        o = ps_format_fixed(o, y, precision);
        *o++ = ' ';
        f->_IO_write_ptr = o;
        return;
    }
    ps_put_fixed(f, x, precision);
    ps_put(f, " ", 1);
    ps_put_fixed(f, y, precision);
    ps_put(f, " ", 1);
}

inline void ps_put_int(FILE* f, long long v)
{
    char buffer[24];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    ps_put(f, buffer, (size_t)(r.ptr - buffer));
}

// Two lower-case hexadecimal digits of the low byte of v.
inline char* ps_hex_byte(char* out, int v)
{
    static const char digits[] = "0123456789abcdef";
    out[0] = digits[(v >> 4) & 15];
    out[1] = digits[v & 15];
    return out + 2;
}
