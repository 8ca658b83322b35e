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
                unsigned long long r = whole + (frac > 0.5 ? 1 : 0);
                // digits from the right, the point after `precision` of them
                char digits[40];
                char* d = digits + sizeof digits;
                int n = 0;
                do {
                    *--d = (char)('0' + r % 10);
                    r /= 10;
                    if (++n == precision)
                        *--d = '.';
                } while (r || n <= precision);
                if (precision && *d == '.')
                    *--d = '0';
                char* o = out;
                if (std::signbit(x))
                    *o++ = '-';
                const size_t len = (size_t)(digits + sizeof digits - d);
                memcpy(o, d, len);
                return o + len;
            }
        }
    }
    auto r = std::to_chars(out, out + PS_FIXED_ROOM, x, std::chars_format::fixed, precision);
    if (r.ec == std::errc())
        return r.ptr;
    int n = snprintf(out, PS_FIXED_ROOM, "%.*f", precision, x);
    return out + (n < 0 ? 0 : n >= PS_FIXED_ROOM ? PS_FIXED_ROOM - 1 : n);
}

// "%.<precision>f" of x.
inline void ps_put_fixed(FILE* f, double x, int precision)
{
    char buffer[PS_FIXED_ROOM];
    char* end = ps_format_fixed(buffer, x, precision);
    ps_put(f, buffer, (size_t)(end - buffer));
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
