// Fuzzes the NEWS loader: any text is refused with the link unchanged, or
// becomes one closed self-avoiding ring of one bead per letter, and the
// engine's knot, when loaded, spells the text back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "knot/arena.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_methods.h"
#include "runtime/executor.h"
#include "tests/fuzz/fuzz_batch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    init_knot_arena();
    set_lattice_size(32, 32, 32);
    bfacf_quiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4000)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    clk_free();
    nbeads = ncomps = 0;
    if (!news_string_load(text.c_str())) {
        if (nbeads != 0 || ncomps != 0)
            abort();  // a refusal touched the link
        return 0;
    }
    if (ncomps != 1 || nbeads != (int)text.size() || !comps[0].closed)
        abort();
    std::set<std::tuple<long, long, long>> sites;
    for (int b = 0; b < nbeads; ++b)
        if (!sites.insert({std::lround(beads[b].x), std::lround(beads[b].y), std::lround(beads[b].z)}).second)
            abort();
    if (clkp) {
        std::string back(text.size() + 1, '\0');
        if (!clk_news_string(clkp, back.data(), back.size()) || back.c_str() != text)
            abort();
    }
    return 0;
}
