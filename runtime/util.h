// Small shared helpers: hashes, on/off switches, one-value messages, numbers, time.
#pragma once
#include <cstddef>
#include <cstdint>


constexpr int FORMAT_BUFFER_SIZE = 800;
extern char format_buffer[FORMAT_BUFFER_SIZE];  // overwritten by each one-value message

uint64_t hash_djb2(const char* text);
uint32_t hash_sdbm(const char* text);
uint32_t hash_lookup2(const unsigned char* bytes, size_t length, uint32_t initial);
uint32_t hash_string(const char* text);

// "toggle", "enabled"/"on", "disabled"/"off" or a number, when count > 1;
// then prints "<name> is on|off". False, silently, for any other word that
// begins with a letter (the flag is left as it was).
bool set_flag_option(unsigned char* flag, const char* word, int value, int count, const char* name);
bool set_record_flag_option(int* flag, const char* word, int value, int count, const char* name);

// The format may use its one value twice.
void print_message_s(const char* format, const char* text);
void print_message_d(const char* format, int value);
void print_message_f(const char* format, double value);
void print_error_s(const char* format, const char* text);
void print_error_f(const char* format, double value);
void print_message_verbose(const char* text);  // only while `verbose` is non-zero

int round_to_int(double x);              // halves away from zero
double positive_fmod(double a, double b);  // remainder with the sign of b
bool is_blank_char(int c);

double elapsed_seconds(double* result);  // wall clock since the first call
double wait_seconds(double seconds);     // busy-waits; returns the time reached
// Busy-waits on the program's clock; nothing without graphics.
void pause_seconds(double seconds);
// A progress mark "- 42% \t" of a out of b; nothing when b is not positive.
void print_percent(double a, double b);
void date_text(char* buffer, size_t size);
void strip_newlines(char* text);
