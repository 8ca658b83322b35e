// The canonical form of a 600-step lattice polygon (a random BFACF walk),
// chiral and achiral; beside it the plain form that tries every start with
// a whole-string comparison, to show what the linear least-rotation scan
// saves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_probabilities.h"
#include "lattice/eqclass.h"
#include "runtime/random.h"

namespace {

std::string polygon_600()
{
    set_lattice_size(256, 256, 256);
    set_rand_state(600);
    LatticeKnot* clk = clk_new_knot();
    LatticeComponent* comp = clk_add_component(clk);
    const IntVector corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int k = 0; k < 4; ++k)
        clk_add_edge(clk, comp, corners[k], corners[(k + 1) % 4]);
    clk_build(clk, true, DEFAULT_POOL_SIZE, corners[0], corners[2]);
    // Above the critical z the walk grows; it passes 600 on its way.
    bfacf_quiet = 1;
    bfacf_z = 0.25;
    set_probs_from_z(clk, true, true, -1);
    while (clk->nedges != 600)
        bfacf_step(clk);
    std::string s;
    const LatticeEdge* e = clk->first->first;
    for (int k = 0; k < clk->first->nedges; ++k, e = e->next)
        s += direction_letters[e->direction];
    clk_free_knot(clk);
    return s;
}

const std::string& walk()
{
    static const std::string w = polygon_600();
    return w;
}

void BM_news_canonical_600(benchmark::State& state)
{
    bool achiral = state.range(0) != 0;
    for (auto _ : state) {
        std::string s = walk();
        news_canonical_form(s, achiral);
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["steps"] = (double)walk().size();
}
BENCHMARK(BM_news_canonical_600)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every start of every orientation compared whole: 64 n comparisons of n
// letters per pass.
char map_letter(char c, const char* from, const char* to)
{
    const char* at = std::char_traits<char>::find(from, 6, c);
    return at ? to[at - from] : c;
}

void plain_canonical(std::string& s)
{
    static const char* const maps[3][2] = {
        {"NUSDEW", "USDNEW"}, {"EDWUNS", "DWUENS"}, {"ENWSUD", "NWSEUD"}};
    const char* axes = "xxxxzyyyyzxxxxzyyyyxzzzzxxzzzzxz";
    std::string work = s, best = s;
    auto reverse_walk = [](std::string& w) {
        std::reverse(w.begin(), w.end());
        for (char& c : w)
            c = map_letter(c, "NSEWUD", "SNWEDU");
    };
    for (const char* a = axes; *a; ++a) {
        int m = *a - 'x';
        for (char& c : work)
            c = map_letter(c, maps[m][0], maps[m][1]);
        for (int direction = 0; direction < 2; ++direction) {
            for (size_t k = 0; k < work.size(); ++k) {
                if (best >= work)
                    best = work;
                std::rotate(work.begin(), work.begin() + 1, work.end());
            }
            reverse_walk(work);
        }
    }
    s = best;
}

void BM_news_canonical_plain_600(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s = walk();
        plain_canonical(s);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_news_canonical_plain_600)->Unit(benchmark::kMicrosecond);

}  // namespace
