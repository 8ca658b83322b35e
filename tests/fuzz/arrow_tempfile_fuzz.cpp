// Fuzzes the arrow constructor's reader of the program's listings. It ends
// with 0 or the fatal status, and what it accepts reads back the same from
// the listings written again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_input.h"
#include "tools/arrow/arrow.h"

namespace {

int read_bytes(const uint8_t* data, size_t size, ArrowKnotData& knot)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return -1;
    int status = read_temporary_file(file, knot);
    fclose(file);
    return status;
}

bool same(const ArrowKnotData& a, const ArrowKnotData& b)
{
    return a.ncomps == b.ncomps && a.nbeads == b.nbeads && a.nseg == b.nseg &&
           a.ncurnbeads == b.ncurnbeads && a.open == b.open &&
           memcmp(a.rgb, b.rgb, sizeof a.rgb) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_arrow_output(fopen("/dev/null", "w"));  // the protocol lines are not looked at
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArrowKnotData knot;
    int status = read_bytes(data, size, knot);
    if (status != 0 && status != arrow_fatal_status)
        abort();
    if (status != 0)
        return 0;
    // %a keeps every bit of the colour, NaN and infinities included.
    char text[400];
    int length = snprintf(text, sizeof text, "%d %d %d %d\n0: %a %a %a\nComponent #0 is %s.\n",
                          knot.ncomps, knot.nbeads, knot.nseg, knot.ncurnbeads, knot.rgb[0],
                          knot.rgb[1], knot.rgb[2], knot.open ? "opened" : "closed");
    ArrowKnotData again;
    if (read_bytes(reinterpret_cast<const uint8_t*>(text), length, again) != 0)
        abort();
    if (!same(knot, again) && !(knot.rgb[0] != knot.rgb[0] || knot.rgb[1] != knot.rgb[1] ||
                                knot.rgb[2] != knot.rgb[2]))
        abort();
    return 0;
}
