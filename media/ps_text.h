// Fast text for the PostScript writers: numbers through std::to_chars at a
// fixed precision give the same text as printf's "%.Nf", without its cost.
#pragma once
#include <bit>
#include <charconv>
#include <cstdint>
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

inline constexpr unsigned long long ps_powers_of_ten[] = {1ull,
                                                        10ull,
                                                        100ull,
                                                        1000ull,
                                                        10000ull,
                                                        100000ull,
                                                        1000000ull,
                                                        10000000ull,
                                                        100000000ull,
                                                        1000000000ull,
                                                        10000000000ull,
                                                        100000000000ull,
                                                        1000000000000ull,
                                                        10000000000000ull,
                                                        100000000000000ull,
                                                        1000000000000000ull,
                                                        10000000000000000ull};

// r / 10^P written with P decimals, two digits a step, straight into place;
// the end. P fixed and U the narrowest type that holds r, so that every
// division is by a constant.
template <int P, typename U>
inline char* ps_fixed_digits_of(char* out, U r, bool negative)
{
    constexpr U scale = (U)ps_powers_of_ten[P];
    U whole = r / scale, fraction = r % scale;
    char* o = out;
    *o = '-';
    o += negative;
    if (whole < 10000u) {
        // Four places filled, then the leading zeros shifted out: no branch
        // that depends on the number's length.
        const unsigned w = (unsigned)whole;
        auto pair = [](unsigned k) {
            uint16_t two;
            memcpy(&two, ps_digit_pairs.c + 2 * k, 2);
            return (uint32_t)two;
        };
        static_assert(std::endian::native == std::endian::little);
        uint32_t word = pair(w / 100) | pair(w % 100) << 16;
        const int digits = 1 + (w >= 10) + (w >= 100) + (w >= 1000);
        word >>= 8 * (4 - digits);
        memcpy(o, &word, 4);
        o += digits;
    } else {
        int digits = 1;
        while (digits < 16 && whole >= ps_powers_of_ten[digits])
            ++digits;
        char* d = o + digits;
        int k = digits;
        for (; k >= 2; k -= 2, whole /= 100) {
            d -= 2;
            memcpy(d, ps_digit_pairs.c + 2 * (whole % 100), 2);
        }
        if (k)
            *--d = (char)('0' + whole);
        o += digits;
    }
    if constexpr (P > 0) {
        *o = '.';
        char* d = o + 1 + P;
        int k = P;
        for (; k >= 2; k -= 2, fraction /= 100) {
            d -= 2;
            memcpy(d, ps_digit_pairs.c + 2 * (fraction % 100), 2);
        }
        if (k)
            *--d = (char)('0' + fraction);
        o += 1 + P;
    }
    return o;
}

// "%.<precision>f" of x into out (PS_FIXED_ROOM characters) the slow,
// exact way; the end.
inline char* ps_format_fixed_exact(char* out, double x, int precision)
{
    auto r = std::to_chars(out, out + PS_FIXED_ROOM, x, std::chars_format::fixed, precision);
    if (r.ec == std::errc())
        return r.ptr;
    int n = snprintf(out, PS_FIXED_ROOM, "%.*f", precision, x);
    return out + (n < 0 ? 0 : n >= PS_FIXED_ROOM ? PS_FIXED_ROOM - 1 : n);
}

// "%.Pf" of x into out (PS_FIXED_ROOM characters); the end. Scaled to a
// whole number it is rounded directly unless it lies so near a half that
// the product's rounding could decide, where std::to_chars gives printf's
// exact answer.
template <int P>
inline char* ps_format_fixed_at(char* out, double x)
{
    constexpr double scale = (double)ps_powers_of_ten[P];
    const double y = std::fabs(x) * scale;
    if (y < 1e15) {
        const unsigned long long whole = (unsigned long long)y;
        const double frac = y - (double)whole;
        if (std::fabs(frac - 0.5) > 1e-12 * (y + 1)) {
            const unsigned long long r = whole + (frac > 0.5 ? 1 : 0);
            if (r <= 0xffffffffull)
                return ps_fixed_digits_of<P, unsigned>(out, (unsigned)r, std::signbit(x));
            return ps_fixed_digits_of<P, unsigned long long>(out, r, std::signbit(x));
        }
    }
    return ps_format_fixed_exact(out, x, P);
}

// "%.<precision>f" of x into out (PS_FIXED_ROOM characters); the end.
inline char* ps_format_fixed(char* out, double x, int precision)
{
    switch (precision) {
    case 0: return ps_format_fixed_at<0>(out, x);
    case 1: return ps_format_fixed_at<1>(out, x);
    case 2: return ps_format_fixed_at<2>(out, x);
    case 3: return ps_format_fixed_at<3>(out, x);
    case 4: return ps_format_fixed_at<4>(out, x);
    case 5: return ps_format_fixed_at<5>(out, x);
    case 6: return ps_format_fixed_at<6>(out, x);
    case 7: return ps_format_fixed_at<7>(out, x);
    case 8: return ps_format_fixed_at<8>(out, x);
    case 9: return ps_format_fixed_at<9>(out, x);
    default: return ps_format_fixed_exact(out, x, precision);
    }
}

template <int P>
inline char* ps_format_fixed_pair_at(char* o, double x, double y)
{
    o = ps_format_fixed_at<P>(o, x);
    *o++ = ' ';
    o = ps_format_fixed_at<P>(o, y);
    *o++ = ' ';
    return o;
}

// "%.<precision>f %.<precision>f " of x and y into out (2 PS_FIXED_ROOM + 2
// characters); the end.
inline char* ps_format_fixed_pair(char* o, double x, double y, int precision)
{
    switch (precision) {
    case 1: return ps_format_fixed_pair_at<1>(o, x, y);
    case 2: return ps_format_fixed_pair_at<2>(o, x, y);
    case 3: return ps_format_fixed_pair_at<3>(o, x, y);
    case 4: return ps_format_fixed_pair_at<4>(o, x, y);
    default:
        o = ps_format_fixed(o, x, precision);
        *o++ = ' ';
        o = ps_format_fixed(o, y, precision);
        *o++ = ' ';
        return o;
    }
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
        f->_IO_write_ptr = ps_format_fixed_pair(f->_IO_write_ptr, x, y, precision);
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
