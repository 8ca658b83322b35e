// Owned heap texts, file-name suffixes, character tests, date and size texts
// and the abbreviation matchers.
#include "runtime/strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "runtime/messages.h"

// Small helpers on C strings: replacing owned heap texts, testing and adding suffixes, formatting
// the date and sizes, and matching abbreviations. They keep no state between calls, and callers
// supply the buffers. set_string is the base of set_string_or_none, and is_abbrev_nocase that of
// is_abbrev_min.
void set_string(char** owned, const char* text)
{
    char* copy = text ? strdup(text) : nullptr;  // text may be the old one
    // The owned pointer must be null or come from malloc or strdup; freeing null does nothing.
    free(*owned);
    *owned = copy;
}

void set_string_or_none(char** owned, const char* text)
{
    // "n" and "none" both store null. An empty text is no abbreviation, so it is stored as an
    // empty string.
    set_string(owned, is_abbrev(text, "none") ? nullptr : text);
}

void print_string_or_none(const char* text)
{
    print_message("%s\n", text ? text : "<< none >>");
}

bool string_has_char(const char* text, char c)
{
    return c != '\0' && strchr(text, c) != nullptr;  // the terminator is not text
}

bool string_has_dot(const char* text)
{
    return string_has_char(text, '.');
}

bool string_has_colon(const char* text)
{
    return string_has_char(text, ':');
}

bool has_suffix(const char* suffix, const char* text)
{
    size_t n = strlen(suffix), m = strlen(text);
    // For ".fig" and "a.FIG" the comparison starts at text + 1. An empty suffix fits every text.
    return m >= n && strcasecmp(text + m - n, suffix) == 0;
}

void add_suffix(const char* suffix, char* name, size_t size)
{
    if (has_suffix(suffix, name))
        return;
    size_t used = strlen(name);
    // The suffix is cut to the room left: "model" with ".fig" in 8 bytes becomes "model.f".
    if (used < size)
        snprintf(name + used, size - used, "%s", suffix);
}

bool is_all_digits(const char* text)
{
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    // An empty text also ends up here and counts as all digits.
    return true;
}

void utc_date_text(char* buffer, size_t size)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t now = time(nullptr);
    struct tm t;
    gmtime_r(&now, &t);
    snprintf(buffer, size, "%s %s %02d %02d:%02d:%02d %d UTC", days[t.tm_wday], months[t.tm_mon],
             t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
}

void size_text(char* buffer, size_t size, double bytes)
{
    // Units are decimal: 1234567 gives "1.23M" and 12345678 gives "12.3M".
    if (bytes <= 999999)
        snprintf(buffer, size, "%.0fk", bytes / 1000);
    else if (bytes <= 9999999)
        snprintf(buffer, size, "%.2fM", bytes / 1000000);
    else if (bytes <= 99999999)
        snprintf(buffer, size, "%.1fM", bytes / 1000000);
    else if (bytes <= 999999999)
        snprintf(buffer, size, "%.0fM", bytes / 1000000);
    else
        snprintf(buffer, size, "%.3fG", bytes / 1000000000);
}

// ---- abbreviations ----

int is_abbrev(const char* typed, const char* keyword)
{
    if (!typed || !keyword || !*typed)
        return 0;
    // The keyword needs no end test, because its terminator differs from any typed character and
    // stops the loop. A word longer than the keyword therefore fails.
    while (*typed)
        if (*typed++ != *keyword++)
            return 0;
    return 1;
}

static int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

int is_abbrev_nocase(const char* typed, const char* keyword)
{
    if (!typed || !keyword || !*typed)
        return 0;
    while (*typed)
        if (lower((unsigned char)*typed++) != lower((unsigned char)*keyword++))
            return 0;
    return 1;
}

int is_abbrev_min(const char* typed, const char* keyword, int minimum)
{
    // With a minimum of 3, "re" fails for "reset" and "RES" matches.
    return typed && (int)strlen(typed) >= minimum && is_abbrev_nocase(typed, keyword);
}
