// The text of exported numbers: printf's fixed forms, written straight into
// a record buffer, because the mesh writers format millions of them.
#pragma once
#include <cstddef>

// The longest text of one number: "%f" of -DBL_MAX is 317 characters.
constexpr int FIXED_TEXT_MAX = 330;

// x as snprintf "%.*f" with precision digits (0 .. 6) writes it, into
// [out, end); returns the end of the text, or none when it does not fit.
char* format_fixed(char* out, char* end, double x, int precision);
// n as "%d" would.
char* format_int(char* out, char* end, int n);

// One record being built: append pieces, then write it in one go. Appends
// past the capacity are dropped and mark the record as overflowed.
struct RecordText {
    static constexpr int CAPACITY = 8192;
    char text[CAPACITY];
    char* end = text;
    bool overflowed = false;

    void clear()
    {
        end = text;
        overflowed = false;
    }
    size_t length() const { return (size_t)(end - text); }
    void put(const char* s);
    void put(const char* s, size_t n);
    void put_fixed(double x, int precision = 6);
    // " %f %f %f"-style triples: three numbers with sep before each but the first.
    void put_triple(double x, double y, double z, int precision = 6);
    void put_int(int n);
};
