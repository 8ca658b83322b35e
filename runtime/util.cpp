// Small helpers that many modules share: hashes, on/off switches, one-value
// messages, rounding, the wall clock and date text.
#include "runtime/util.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <ctime>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

// Gives other modules string hashes, on/off switch parsing, one-value printing, number helpers and
// a clock. The print functions format into the shared format_buffer and pass it on, so text to be
// printed must not itself lie in that buffer. Both flag setters go through one parser, and the
// waits measure time with elapsed_seconds, whose zero is its first call.
char format_buffer[FORMAT_BUFFER_SIZE];

// Folds in each byte as h * 33 + byte, wrapping at 64 bits: "a" gives 5381 * 33 + 97 = 177670,
// empty text 5381. Reading unsigned bytes keeps the result the same where char is signed.
uint64_t hash_djb2(const char* text)
{
    uint64_t h = 5381;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        h = h * 33 + *p;
    return h;
}

// The same walk from 0 in 32 bits: "ab" gives 97 * 65599 + 98 = 6363201, and empty text gives 0.
uint32_t hash_sdbm(const char* text)
{
    uint32_t h = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        h = h * 65599u + *p;
    return h;
}

// Bob Jenkins' reversible mix of three words (lookup2).
static inline void lookup2_mix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    a -= b; a -= c; a ^= c >> 13;
    b -= c; b -= a; b ^= a << 8;
    c -= a; c -= b; c ^= b >> 13;
    a -= b; a -= c; a ^= c >> 12;
    b -= c; b -= a; b ^= a << 16;
    c -= a; c -= b; c ^= b >> 5;
    a -= b; a -= c; a ^= c >> 3;
    b -= c; b -= a; b ^= a << 10;
    c -= a; c -= b; c ^= b >> 15;
}

static inline uint32_t little_word(const unsigned char* k)
{
    // Shifts put the lowest byte first whatever the processor's byte order or the pointer's
    // alignment: 1, 2, 3, 4 give 0x04030201. The casts keep a high byte out of an int's sign bit.
    return k[0] | (uint32_t)k[1] << 8 | (uint32_t)k[2] << 16 | (uint32_t)k[3] << 24;
}

// Mixes 12 bytes at a time, adds the 0 to 11 left over, then mixes once more, even for length 0.
// With 14 bytes, one block is mixed and case 2 then adds bytes 12 and 13 to a.
uint32_t hash_lookup2(const unsigned char* bytes, size_t length, uint32_t initial)
{
    const unsigned char* k = bytes;
    size_t left = length;
    uint32_t a = 0x9e3779b9u, b = 0x9e3779b9u, c = initial;
    while (left >= 12) {
        a += little_word(k);
        b += little_word(k + 4);
        c += little_word(k + 8);
        lookup2_mix(a, b, c);
        k += 12;
        left -= 12;
    }
    c += (uint32_t)length;
    // The low byte of c carries the length, so the tail starts at bit 8.
    switch (left) {
    case 11: c += (uint32_t)k[10] << 24; [[fallthrough]];
    case 10: c += (uint32_t)k[9] << 16; [[fallthrough]];
    case 9:  c += (uint32_t)k[8] << 8; [[fallthrough]];
    case 8:  b += (uint32_t)k[7] << 24; [[fallthrough]];
    case 7:  b += (uint32_t)k[6] << 16; [[fallthrough]];
    case 6:  b += (uint32_t)k[5] << 8; [[fallthrough]];
    case 5:  b += k[4]; [[fallthrough]];
    case 4:  a += (uint32_t)k[3] << 24; [[fallthrough]];
    case 3:  a += (uint32_t)k[2] << 16; [[fallthrough]];
    case 2:  a += (uint32_t)k[1] << 8; [[fallthrough]];
    case 1:  a += k[0]; break;
    default: break;
    }
    lookup2_mix(a, b, c);
    return c;
}

uint32_t hash_string(const char* text)
{
    return hash_lookup2((const unsigned char*)text, strlen(text), 0);
}

static bool begins_with_letter(const char* word)
{
    unsigned char c = (unsigned char)word[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The new state of an on/off switch from one option word; -1 when the word
// is refused.
static int switched_state(int current, const char* word, int value)
{
    if (is_abbrev(word, "toggle"))
        return !current;
    if (is_abbrev(word, "enabled") || is_abbrev(word, "on"))
        return 1;
    if (is_abbrev(word, "disabled") || is_abbrev(word, "off"))
        return 0;
    if (begins_with_letter(word))
        return -1;
    // A word that starts with no letter is taken as a number, already parsed into value: 3
    // switches on, 0 off.
    return value != 0;
}

static void show_switch(const char* name, int on)
{
    print_message("%s is %s", name, on ? "on\n" : "off\n");
}

bool set_record_flag_option(int* flag, const char* word, int value, int count, const char* name)
{
    // With a count of 1 or less the flag is only reported. A refused word returns before the
    // report, so the caller has to tell the user.
    if (count > 1) {
        int state = switched_state(*flag, word ? word : "", value);
        if (state < 0)
            return false;
        *flag = state;
    }
    show_switch(name, *flag);
    return true;
}

bool set_flag_option(unsigned char* flag, const char* word, int value, int count, const char* name)
{
    // The int copy lets both flag sizes share one parser; after a refusal it still holds the old
    // state, so writing it back changes nothing.
    int state = *flag;
    bool taken = set_record_flag_option(&state, word, value, count, name);
    *flag = (unsigned char)state;
    return taken;
}

// The formats below are the program's own texts, never outside text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void print_message_s(const char* format, const char* text)
{
    // The value is passed twice because printf ignores surplus arguments, so formats with one or
    // two uses both work. Longer results are cut to 799 characters.
    snprintf(format_buffer, sizeof format_buffer, format, text, text);
    print_message_text(format_buffer);
}

void print_message_d(const char* format, int value)
{
    snprintf(format_buffer, sizeof format_buffer, format, value, value);
    print_message_text(format_buffer);
}

void print_message_f(const char* format, double value)
{
    snprintf(format_buffer, sizeof format_buffer, format, value);
    print_message_text(format_buffer);
}

void print_error_s(const char* format, const char* text)
{
    snprintf(format_buffer, sizeof format_buffer, format, text, text);
    print_error_text(format_buffer);
}

void print_error_f(const char* format, double value)
{
    snprintf(format_buffer, sizeof format_buffer, format, value);
    print_error_text(format_buffer);
}
#pragma GCC diagnostic pop

void print_message_verbose(const char* text)
{
    if (params.verbose)
        print_message_text(text);
}

int round_to_int(double x)
{
    if (std::isnan(x))
        return 0;
    // Rounding the magnitude and restoring the sign treats both sides alike: 2.5 gives 3 and -2.5
    // gives -3.
    double r = std::trunc(std::fabs(x) + 0.5);
    if (x < 0)
        r = -r;
    // Out of range the conversion would be undefined; saturate instead.
    if (r >= (double)INT_MAX)
        return INT_MAX;
    if (r <= (double)INT_MIN)
        return INT_MIN;
    return (int)r;
}

double positive_fmod(double a, double b)
{
    if (b == 0.0)
        return a;  // no period to reduce by
    // Floor, unlike truncation, moves the result to b's side of zero: (-1, 3) gives -1 + 3 = 2,
    // but (7, -3) gives 7 - 9 = -2.
    return a - std::floor(a / b) * b;
}

bool is_blank_char(int c)
{
    return c == 8 || c == 9 || c == 10 || c == 13 || c == 32;
}

static bool clock_started = false;
static int64_t clock_base_us = 0;

static int64_t monotonic_us()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

// The first call sets the base and returns 0. The monotonic clock does not jump when the system
// date is changed.
double elapsed_seconds(double* result)
{
    double seconds = 0.0;
    if (!clock_started) {
        clock_base_us = monotonic_us();
        clock_started = true;
    } else
        seconds = (double)(monotonic_us() - clock_base_us) * 1e-6;
    if (result)
        *result = seconds;
    return seconds;
}

double wait_seconds(double seconds)
{
    // Sleeps in short slices rather than spinning: the wait is the same,
    // without holding a processor core.
    double start = elapsed_seconds(nullptr);
    double now = start;
    // Time is measured again after each slice, so an early or late wake-up does not add up: 0.025
    // s sleeps about 10, 10 and 5 ms. Zero or negative waits return at once.
    while (now - start < seconds) {
        double left = seconds - (now - start);
        usleep((useconds_t)((left < 0.01 ? left : 0.01) * 1e6));
        now = elapsed_seconds(nullptr);
    }
    return now;
}

void pause_seconds(double seconds)
{
    if (!graphics_up())
        return;
    wait_seconds(seconds);
}

void print_percent(double a, double b)
{
    if (b > 0)
        print_message("- %.0f%% \t", 100 * a / b);
}

void cmd_nap(CommandWords& w)
{
    // Anything but exactly one numeric word is ignored silently. Unlike pause_seconds, this waits
    // without graphics too.
    if (w.count == 1 && (w.kinds[0] & (WORD_REAL | WORD_INTEGER)))
        wait_seconds(w.doubles[0]);
}

void date_text(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    char text[64];
    time_t now = time(nullptr);
    // ctime_r needs room for at least 26 bytes, so it writes to a local array and snprintf then
    // cuts the text to the caller's size.
    if (!ctime_r(&now, text))
        text[0] = '\0';
    snprintf(buffer, size, "%s", text);
    strip_newlines(buffer);
}

void strip_newlines(char* text)
{
    if (!text || !*text)
        return;
    size_t n = strlen(text);
    // Only one final newline is removed; the others become spaces, so "a\nb\n" gives "a b" and
    // "a\n\n" gives "a ".
    if (text[n - 1] == '\n')
        text[--n] = '\0';
    for (size_t i = 0; i < n; i++)
        if (text[i] == '\n')
            text[i] = ' ';
}
