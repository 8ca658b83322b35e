// The lattice engine's step routines on a 256^3 lattice: a trefoil held near
// 100 edges under BFACF, BFACFq and KJC, a 10-edge unknot, and a polygon of
// about 10^4 edges. Counters give attempts and accepted moves per second.
#include <benchmark/benchmark.h>

#include <string>

#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_probabilities.h"
#include "runtime/random.h"
#include "lattice_walks.h"

namespace {

void use_z(LatticeKnot* clk, double z)
{
    bfacf_quiet = 1;
    bfacf_z = z;
    set_probs_from_z(clk, true, true, -1);
}

// The trefoil grown to about 100 edges, then held between 96 and 102.
LatticeKnot* trefoil_near_100()
{
    set_lattice_size(256, 256, 256);
    LatticeKnot* clk = knot_of_walk("EDDWWUSUEEENDNWWSSSUUNND");
    clk_set_nedge_limits(clk, 0, 100, -1);
    use_z(clk, 0.5);
    while (clk->nedges < 96)
        bfacf_step(clk);
    clk_set_nedge_limits(clk, 98, 100, -1);
    use_z(clk, 0.2134);
    return clk;
}

// A comb of 98 teeth 50 high, closed along its foot: 10,194 edges.
std::string comb_walk()
{
    std::string w;
    for (int tooth = 0; tooth < 98; ++tooth)
        w += std::string(50, 'N') + "E" + std::string(50, 'S') + "E";
    return w + "S" + std::string(196, 'W') + "N";
}

void run_steps(benchmark::State& state, LatticeKnot* clk, bool (*step)(LatticeKnot*))
{
    set_rand_state(4242);
    long long made = 0;
    for (auto _ : state)
        made += step(clk);
    state.counters["attempts/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["accepted/s"] = benchmark::Counter((double)made, benchmark::Counter::kIsRate);
    state.counters["acceptance"] = (double)made / (double)state.iterations();
    state.counters["length"] = clk->nedges;
    clk_free_knot(clk);
}

void BM_bfacf_trefoil_100(benchmark::State& state)
{
    run_steps(state, trefoil_near_100(), bfacf_step);
}

void BM_bfacfq_trefoil_100(benchmark::State& state)
{
    LatticeKnot* clk = trefoil_near_100();
    init_q_prob(clk, Q_PROB_ROWS, false, 0.2134, 2.0);
    run_steps(state, clk, bfacf_step_q);
}

void BM_kjc_trefoil_100(benchmark::State& state)
{
    run_steps(state, trefoil_near_100(), kjc_step);
}

void BM_bfacf_unknot_10(benchmark::State& state)
{
    set_lattice_size(256, 256, 256);
    LatticeKnot* clk = knot_of_walk("NNNEESSSWW");
    clk_set_nedge_limits(clk, 10, 10, -1);
    use_z(clk, 0.2134);
    run_steps(state, clk, bfacf_step);
}

void BM_bfacf_polygon_10000(benchmark::State& state)
{
    set_lattice_size(256, 256, 256);
    LatticeKnot* clk = knot_of_walk(comb_walk());
    use_z(clk, 0.2134);
    run_steps(state, clk, bfacf_step);
}

BENCHMARK(BM_bfacf_trefoil_100);
BENCHMARK(BM_bfacfq_trefoil_100);
BENCHMARK(BM_kjc_trefoil_100);
BENCHMARK(BM_bfacf_unknot_10);
BENCHMARK(BM_bfacf_polygon_10000);

}  // namespace
