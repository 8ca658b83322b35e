// Segment pairs per second: segment_distance_boxed on far pairs that the
// boxes reject (the bulk of the relaxation's pairs), and segment_distance on
// near pairs in general position, about half with their closest points at
// an end. Pairs come from a fixed table of 4096, so the figure is the
// kernel's, not the generator's.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "knot/kernels.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

struct Pair {
    Vector a, b, c, d;
};

constexpr int PAIR_COUNT = 4096;

// Unit-scale segments; far pairs are offset by 5 along a random axis.
std::vector<Pair> make_pairs(bool far)
{
    std::mt19937 generator(far ? 17 : 29);
    std::uniform_real_distribution<double> coordinate(-0.5, 0.5);
    auto point = [&] { return Vector{coordinate(generator), coordinate(generator), coordinate(generator)}; };
    std::vector<Pair> pairs(PAIR_COUNT);
    for (int i = 0; i < PAIR_COUNT; i++) {
        Pair& p = pairs[i];
        p.a = point();
        p.b = point();
        p.c = point();
        p.d = point();
        if (far) {
            double* shift[3] = {&p.c.x, &p.c.y, &p.c.z};
            double* shift_d[3] = {&p.d.x, &p.d.y, &p.d.z};
            *shift[i % 3] += 5;
            *shift_d[i % 3] += 5;
        }
    }
    return pairs;
}

void BM_SegmentDistanceBoxedRejected(benchmark::State& state)
{
    set_parameter_defaults();
    const std::vector<Pair> pairs = make_pairs(true);
    Vector e = {0, 0, 0}, f = {0, 0, 0};
    int i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        // Each result kept, not summed: a running sum would chain the pairs.
        double distance = segment_distance_boxed(p.a, p.b, p.c, p.d, e, f);
        benchmark::DoNotOptimize(distance);
        i = (i + 1) & (PAIR_COUNT - 1);
    }
    benchmark::DoNotOptimize(e);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentDistanceBoxedRejected);

void BM_SegmentDistanceNear(benchmark::State& state)
{
    const std::vector<Pair> pairs = make_pairs(false);
    Vector e = {0, 0, 0}, f = {0, 0, 0};
    int i = 0;
    for (auto _ : state) {
        const Pair& p = pairs[i];
        double distance = segment_distance(p.a, p.b, p.c, p.d, e, f);
        benchmark::DoNotOptimize(distance);
        i = (i + 1) & (PAIR_COUNT - 1);
    }
    benchmark::DoNotOptimize(e);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentDistanceNear);

}  // namespace
