// The L-system constructor on the Koch island (axiom F+F+F+F, F to
// F-F+F+F-F): symbols of the final word per second, for the rewriting and
// the turtle alone, and for the whole run with its knot file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "construct/lsystem_guard.h"
#include "tests/support/test_folder.h"
#include "tools/lsys/lsys.h"

// Times the Koch island at a given rewriting depth in two ways: expansion and turtle walk called
// directly, and the program's entry point run with a full argument list. Both rates count symbols
// of the final word, so the two can be compared.
static LsysRules koch_island()
{
    LsysRules rules;
    rules.axiom = "F+F+F+F";
    lsys_add_rule(rules, "F", "F-F+F+F-F");
    return rules;
}

static void BM_lsys_expand_and_walk(benchmark::State& state)
{
    LsysRules rules = koch_island();
    std::string word, error;
    LsysLink link;
    for (auto _ : state) {
        if (!lsys_expand(rules, state.range(0), word, error))
            state.SkipWithError(error.c_str());
        lsys_walk(word, 90, 90, link);
        benchmark::DoNotOptimize(link.beads.data());
    }
    // Each pass turns one F into five: the word has 124,999 symbols at depth 6 and 3,124,999 at
    // depth 8.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(word.size()));
}
BENCHMARK(BM_lsys_expand_and_walk)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

static void BM_lsys_whole_run(benchmark::State& state)
{
    TestFolder folder;
    std::vector<std::string> words = {"QV-cons-lsys", folder.path("QV1"), "0", "0",
                                      std::to_string(lsystem_guard), std::to_string(state.range(0)),
                                      "90", "90", "F+F+F+F", "F", "F-F+F+F-F"};
    std::vector<char*> argv;
    // These pointers refer to the strings' own buffers, so words must not be changed or resized
    // while argv is in use.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    FILE* discard = fopen("/dev/null", "w");
    set_lsys_output(discard);
    for (auto _ : state)
        if (lsys_main(static_cast<int>(words.size()), argv.data()) != 0)
            state.SkipWithError("the run failed");
    // Reset before the stream is closed, so that the output setting does not keep a closed file.
    set_lsys_output(nullptr);
    fclose(discard);
    LsysRules rules = koch_island();
    std::string word, error;
    // The run returns only a status, so the word is expanded once more, untimed, to get its
    // length.
    lsys_expand(rules, state.range(0), word, error);
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(word.size()));
}
BENCHMARK(BM_lsys_whole_run)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
