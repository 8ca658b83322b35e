// The site scans on knots of about 10^4 edges: the tight-clasp and
// parallel-site scans and the recombination scan, on a comb of narrow teeth
// (a recombination site on nearly every tooth edge) and on a comb of teeth
// two wide (every tooth edge passes the free-room test, so each one costs a
// search of the whole knot for its partner).
#include <benchmark/benchmark.h>

#include <string>

#include "lattice/clk_lattice.h"
#include "lattice/recombination.h"
#include "lattice/strands.h"
#include "lattice_walks.h"

namespace {

// Teeth `width` wide and `height` high, `width` apart, closed along the
// foot.
std::string comb_walk(int teeth, int width, int height)
{
    std::string w;
    std::string across(width, 'E');
    for (int tooth = 0; tooth < teeth; ++tooth)
        w += std::string(height, 'N') + across + std::string(height, 'S') + across;
    return w + "S" + std::string(2 * width * teeth, 'W') + "N";
}

LatticeKnot* narrow_comb()
{
    set_lattice_size(256, 256, 256);
    return knot_of_walk(comb_walk(98, 1, 50));  // 10,194 edges
}

LatticeKnot* wide_comb()
{
    set_lattice_size(256, 256, 256);
    return knot_of_walk(comb_walk(49, 2, 100));  // 10,194 edges
}

void count_pair(const LatticeEdge*, const LatticeEdge*) {}

void run_scan(benchmark::State& state, LatticeKnot* clk, int (*scan)(LatticeKnot*))
{
    int found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = scan(clk));
    state.counters["edges"] = clk->nedges;
    state.counters["sites"] = found;
    state.counters["edges/s"] =
        benchmark::Counter((double)clk->nedges * (double)state.iterations(), benchmark::Counter::kIsRate);
    clk_free_knot(clk);
}

int clasps(LatticeKnot* clk)
{
    return scan_tclasp_sites(clk, nullptr);
}

int parsites(LatticeKnot* clk)
{
    return scan_parsite_sites(clk, nullptr);
}

int recombo(LatticeKnot* clk)
{
    return recombo_scan_sites(clk, count_pair);
}

void BM_tclasp_scan_narrow_comb(benchmark::State& state)
{
    run_scan(state, narrow_comb(), clasps);
}

void BM_parsite_scan_narrow_comb(benchmark::State& state)
{
    run_scan(state, narrow_comb(), parsites);
}

void BM_parsite_scan_wide_comb(benchmark::State& state)
{
    run_scan(state, wide_comb(), parsites);
}

void BM_recombo_scan_narrow_comb(benchmark::State& state)
{
    run_scan(state, narrow_comb(), recombo);
}

void BM_recombo_scan_wide_comb(benchmark::State& state)
{
    run_scan(state, wide_comb(), recombo);
}

BENCHMARK(BM_tclasp_scan_narrow_comb);
BENCHMARK(BM_parsite_scan_narrow_comb);
BENCHMARK(BM_parsite_scan_wide_comb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_recombo_scan_narrow_comb);
BENCHMARK(BM_recombo_scan_wide_comb);

}  // namespace
