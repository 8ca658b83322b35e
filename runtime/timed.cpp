// The program's clock, timed commands and the script stopwatch.
#include "runtime/timed.h"

#include "runtime/script_flow.h"
#include "runtime/util.h"

double timer_start = 0;

double get_time()
{
    return elapsed_seconds(nullptr);
}

void timer_elapsed_text(char* buffer, size_t size)
{
    duration_text(buffer, size, get_time() - timer_start);
}
