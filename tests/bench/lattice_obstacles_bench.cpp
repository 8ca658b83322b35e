// Whole-lattice passes on the default 256^3 lattice: the lattice check of a
// unit square (it visits every site), inversion and dilation.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_sites.h"

namespace {

// Times three whole-lattice passes on the same fixture, a unit square knot in a lattice of 256
// sites a side. Each benchmark builds its own knot, repeats its pass on it and frees it at the
// end. Building the fixture also sets the lattice size that the rate counters rely on, so it comes
// first.
LatticeKnot* square_in_256()
{
    set_lattice_size(256, 256, 256);
    LatticeKnot* clk = clk_new_knot();
    LatticeComponent* comp = clk_add_component(clk);
    const IntVector p[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    // The modulo closes the square: k = 3 joins (1, 0, 0) back to (0, 0, 0).
    for (int k = 0; k < 4; ++k)
        clk_add_edge(clk, comp, p[k], p[(k + 1) % 4]);
    clk_build(clk, false, DEFAULT_POOL_SIZE, p[0], p[2]);
    return clk;
}

void BM_check_lattice_256(benchmark::State& state)
{
    LatticeKnot* clk = square_in_256();
    FILE* saved = stdout;
    stdout = fopen("/dev/null", "w");  // its progress lines
    for (auto _ : state) {
        benchmark::DoNotOptimize(clk_check_lattice(clk));
        // Inside the timed loop, so the rate covers check and marking together.
        clk_mark_sites(clk, 1);
    }
    fclose(stdout);
    stdout = saved;
    state.counters["sites/s"] = benchmark::Counter((double)lattice_xyz * state.iterations(), benchmark::Counter::kIsRate);
    clk_free_knot(clk);
}
BENCHMARK(BM_check_lattice_256)->Unit(benchmark::kMillisecond);

void BM_invert_256(benchmark::State& state)
{
    LatticeKnot* clk = square_in_256();
    for (auto _ : state)
        lattice_invert(clk);
    state.counters["sites/s"] = benchmark::Counter((double)lattice_xyz * state.iterations(), benchmark::Counter::kIsRate);
    clk_free_knot(clk);
}
BENCHMARK(BM_invert_256)->Unit(benchmark::kMillisecond);

// A sphere of radius 40 grows by one layer each pass.
void BM_dilate_256(benchmark::State& state)
{
    LatticeKnot* clk = square_in_256();
    lattice_fill_sphere(clk, 1, nullptr, 0, 40, 0, 0, 0);
    for (auto _ : state)
        lattice_dilate(clk);
    state.counters["sites/s"] = benchmark::Counter((double)lattice_xyz * state.iterations(), benchmark::Counter::kIsRate);
    clk_free_knot(clk);
}
// The count is fixed since each pass starts from the sphere the last one left: twenty layers take
// the radius from 40 to about 60.
BENCHMARK(BM_dilate_256)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
