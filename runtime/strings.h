// Owned heap texts, file-name suffixes, character tests, date and size texts
// and the abbreviation matchers every word comparison uses.
#pragma once
#include <cstddef>

// Releases the old text and stores a fresh copy of the new one (or none).
void set_string(char** owned, const char* text);
// As set_string; a non-empty prefix of "none" empties the text.
void set_string_or_none(char** owned, const char* text);
void print_string_or_none(const char* text);
bool string_has_char(const char* text, char c);
bool string_has_dot(const char* text);
bool string_has_colon(const char* text);
bool has_suffix(const char* suffix, const char* text);  // letters without regard to case
// Appends the suffix unless the name ends with it; the buffer holds size bytes.
void add_suffix(const char* suffix, char* name, size_t size);
bool is_all_digits(const char* text);
void utc_date_text(char* buffer, size_t size);
void size_text(char* buffer, size_t size, double bytes);

// A non-empty typed word that begins the keyword; with or without regard to
// case, or with at least minimum letters typed.
int is_abbrev(const char* typed, const char* keyword);
int is_abbrev_nocase(const char* typed, const char* keyword);
int is_abbrev_min(const char* typed, const char* keyword, int minimum);
