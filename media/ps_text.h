// Fast text for the PostScript writers: numbers through std::to_chars at a
// fixed precision give the same text as printf's "%.Nf", without its cost.
#pragma once
#include <charconv>
#include <cstdio>
#include <cstring>

inline void ps_put(FILE* f, const char* text, size_t n)
{
    fwrite_unlocked(text, 1, n, f);
}

inline void ps_puts(FILE* f, const char* text)
{
    ps_put(f, text, strlen(text));
}

// "%.<precision>f" of x.
inline void ps_put_fixed(FILE* f, double x, int precision)
{
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, precision);
    if (r.ec != std::errc())
        return (void)fprintf(f, "%.*f", precision, x);
    ps_put(f, buffer, (size_t)(r.ptr - buffer));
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
