// Placeholders for the two psout writers that land with the options module.
#include "media/ps_balls.h"
#include "media/ps_scratch.h"
#include "runtime/messages.h"

void write_balls_and_sticks(const char*, int, double)
{
    print_error("!balls-and-sticks PostScript is not available in this build");
}

void psout_scratch_method(const char*, const char*, const char*, int)
{
    print_error("!the scratch-file PostScript method is not available in this build");
}
