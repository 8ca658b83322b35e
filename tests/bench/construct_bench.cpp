// The nearest-neighbour tour (tsp) of a 10,000-bead link: beads uniform in
// a cube (argument 0), and the beads of a torus knot shuffled (argument 1).
#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "construct/lines.h"
#include "knot/vector.h"
#include "runtime/random.h"

namespace {

constexpr int TOUR_BEADS = 10000;

std::vector<Vector> tour_points(int layout)
{
    set_rand_state(4711);
    std::vector<Vector> p(TOUR_BEADS);
    for (int i = 0; i < TOUR_BEADS; ++i) {
        if (layout == 0) {
            p[i] = {rand_real(-10, 10), rand_real(-10, 10), rand_real(-10, 10)};
        } else {
            double t = 6.283185307179586 * i / TOUR_BEADS, r = 8.25 + 2.75 * cos(3 * t);
            p[i] = {r * cos(2 * t), r * sin(2 * t), 2.75 * sin(3 * t)};
        }
    }
    for (int i = TOUR_BEADS - 1; i > 1; --i)
        std::swap(p[i], p[1 + rand_integer(0, i)]);
    return p;
}

void BM_tsp(benchmark::State& state)
{
    std::vector<Vector> from = tour_points((int)state.range(0)), to(TOUR_BEADS);
    for (auto _ : state) {
        nearest_neighbour_tour(from.data(), to.data(), TOUR_BEADS);
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(state.iterations() * TOUR_BEADS);
}
BENCHMARK(BM_tsp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
