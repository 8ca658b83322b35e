// Fuzzes calculator strings. Whatever the string, the stack's bead count
// stays within the arena's capacity (so memory is bounded), the count kept
// agrees with the beads held, and an installed link is well formed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "tangle/calculator.h"
#include "tangle/tangles.h"
#include "tests/fuzz/fuzz_batch.h"

namespace {

void check_stack()
{
    long long held = 0;
    int count = 0;
    for (Tangle* t = tangle_stack_top; t; t = t->next) {
        held += tangle_bead_count(t);
        count++;
        if (!t->next && t != tangle_stack_bottom)
            abort();
    }
    if (count != ntangles || held != tangle_stack_beads || held > maxbeads)
        abort();
}

void check_link()
{
    if (nbeads < 0 || nbeads > maxbeads || ncomps < 0 || ncomps >= maxcomps)
        abort();
    int next = 0;
    for (int c = 0; c < ncomps; ++c) {
        if (comps[c].first != next || comps[c].last < comps[c].first - 1)
            abort();
        next = comps[c].last + 1;
    }
    if (next != nbeads)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        start_batch_fuzzing();
        init_knot_arena();
        started = true;
    }
    params.silent = 1;
    params.tgas = 0;
    // Commands lines are short; so are the strings worth trying.
    std::string text(reinterpret_cast<const char*>(data), size < 512 ? size : 512);
    for (char& c : text)
        if (!c)
            c = ',';
    tangle_calc_run(text.c_str(), 1);
    check_stack();
    check_link();
    while (tangle_pop())
        ;
    if (tangle_stack_beads != 0)
        abort();
    return 0;
}
