// The text knot formats: coordinates one bead a line and their variants,
// VECT, the lattice step string, and the user conversions that print them.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// The conversion that prints one coordinate in the text formats, at most 11
// characters; "%.15g" until `save -c` changes it.
constexpr int COORDINATE_FORMAT_SIZE = 12;
extern char coordinate_format[COORDINATE_FORMAT_SIZE];

// True when the last VECT file read carried colours.
extern bool vect_colours_read;

constexpr int TEXT_LINE_LIMIT = 203;  // characters of a line of a coordinate file
// Bead counts and per-component counts from files are refused above this.
constexpr long long TEXT_COUNT_LIMIT = 100000000;
// Numbers beyond this are refused: their squares stay finite, and the
// text formats write them back in a form that reads again.
constexpr double TEXT_NUMBER_LIMIT = 1e150;

// ---- user conversions ----

// A user's text split around its one conversion: the conversion is rebuilt
// from checked parts, the texts around it have "%%" turned into "%".
struct UserConversion {
    std::string before;
    std::string conversion;  // empty when the text holds none
    std::string after;
};

// Floating conversions are f, F, e, E, g, G; integer ones d and i; both take
// flags, a width and a precision of at most two digits. False for any other
// conversion, for a second one, and (when required) for none.
bool split_user_conversion(const char* text, bool floating, bool required, UserConversion* out);
std::string apply_user_conversion(const UserConversion& conversion, double value);
std::string apply_user_conversion(const UserConversion& conversion, int value);

// Checks and stores (at most 11 characters of) a coordinate conversion; false
// after a complaint, the old one kept.
bool set_coordinate_format(const char* text);
// value printed with coordinate_format; returns the length written.
int format_coordinate(char* buffer, size_t size, double value);

// A save-name pattern with at most one integer conversion filled in; false
// after a complaint naming the pattern.
bool expand_name_pattern(const char* pattern, int value, std::string* name);

// ---- reading ----

enum class TextFirstLine {
    vect,        // begins "VECT"
    bead_count,  // one integer alone: the number of beads to read
    data,        // anything else: read again as a data line
};
// The line as read (its blanking is done on a copy); the count of a
// bead-count line goes to count.
TextFirstLine classify_first_line(const char* line, long long* count);

// Both append to the link from nbeads and ncomps on and commit the counts
// only when the whole file was good; 1 then, else 0 after the message. The
// file stands at its start (read_vect: just after the "VECT" line).
int read_text_coordinates(FILE* file);
int read_vect(FILE* file);

// ---- writing ----

// The text save formats (3, 5, 6, 10, 12, 13, 15, 16, 17, 18, 19, 20, 22,
// 100); 1 when written, 0 after the format's complaint (the caller discards
// the file).
bool is_text_save_format(int format);
int write_text_link(FILE* file, int format);
// 0 when some component is open or some step is no unit lattice step.
int write_newsud(FILE* file);
