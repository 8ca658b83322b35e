// The program's clock, timed commands and the script stopwatch.
#pragma once
#include <cstddef>

double get_time();  // seconds, on a monotonic clock
extern double timer_start;
// The stopwatch's reading (now minus its start) as a duration text.
void timer_elapsed_text(char* buffer, size_t size);
