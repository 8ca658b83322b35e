// The energy's cost: BFACF steps of a trefoil held near 100 edges with the
// screened-Coulomb test on, the whole energy of polygons of 100 and 1000
// vertices, and the z table's lookup.
#include <benchmark/benchmark.h>

#include <vector>

#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice/ztables.h"

namespace {

LatticeKnot* trefoil()
{
    std::vector<IntVector> points{{0, 0, 0}};
    for (char c : std::string("EDDWWUSUEEENDNWWSSSUUNND")) {
        int d = 0;
        // The search has no end test, so each letter of the walk must occur in direction_letters.
        while (direction_letters[d] != c)
            ++d;
        IntVector q;
        add_int_vector(q, points.back(), unit_step[d]);
        points.push_back(q);
    }
    // The 24 steps cancel in pairs of opposite directions and return to the origin, so the 25th
    // point repeats the first and is dropped.
    points.pop_back();
    LatticeKnot* clk = clk_new_knot();
    LatticeComponent* comp = clk_add_component(clk);
    IntVector lo = points[0], hi = points[0];
    for (size_t i = 0; i < points.size(); ++i) {
        // The modulo joins the last point to the first, which gives the closing edge.
        clk_add_edge(clk, comp, points[i], points[(i + 1) % points.size()]);
        min_int_vector(lo, lo, points[i]);
        max_int_vector(hi, hi, points[i]);
    }
    clk_build(clk, false, DEFAULT_POOL_SIZE, lo, hi);
    return clk;
}

// An untimed growth from 24 edges comes first, then new limits and a new z are set for the timed
// steps.
void BM_EnergyFilteredStep(benchmark::State& state)
{
    set_lattice_size(256, 256, 256);
    LatticeKnot* clk = trefoil();
    bfacf_quiet = 1;
    bfacf_z = 0.5;
    set_probs_from_z(clk, true, true, -1);
    clk_set_nedge_limits(clk, 0, 100, -1);
    // Growth runs before the energy flag is set below, with 100 as the upper limit.
    while (clk->nedges < 96)
        bfacf_step(clk);
    clk_set_nedge_limits(clk, 98, 100, -1);
    bfacf_z = 0.2134;
    // The probabilities come from bfacf_z, so they are set again after it changes.
    set_probs_from_z(clk, true, true, -1);
    clk->energy = 1;
    int64_t moves = 0;
    // Iterations count attempts, while the summed return values count moves, hence the two
    // separate rates.
    for (auto _ : state)
        moves += bfacf_step(clk);
    state.counters["attempts/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["moves/s"] = benchmark::Counter((double)moves, benchmark::Counter::kIsRate);
    clk_free_knot(clk);
}
BENCHMARK(BM_EnergyFilteredStep);

// A rectangle of n vertices, two rows: many contacts.
void BM_PolygonEnergy(benchmark::State& state)
{
    // An argument of 100 gives half = 50 and two rows of 50 vertices; an odd argument would lose
    // one.
    int half = (int)state.range(0) / 2;
    std::vector<IntVector> points;
    for (int i = 0; i < half; ++i)
        points.push_back(IntVector{0, i, 0});
    // Running the second row backwards keeps the polygon closed in unit steps: (0, 49, 0) to (1,
    // 49, 0), and finally (1, 0, 0) to (0, 0, 0).
    for (int i = half - 1; i >= 0; --i)
        points.push_back(IntVector{1, i, 0});
    for (auto _ : state)
        benchmark::DoNotOptimize(screened_coulomb_energy(points.data(), (int)points.size()));
}
BENCHMARK(BM_PolygonEnergy)->Arg(100)->Arg(1000);

// The arguments never change, so this times one repeated lookup, not a spread over the table.
void BM_ZLookup(benchmark::State& state)
{
    double z = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(z_value_lookup(200, "8c_5s", &z));
}
BENCHMARK(BM_ZLookup);

}  // namespace
