// The software accumulation buffer's step for one frame of a 1280 x 1024
// window: the decay, the frame read back added, and the rounded sum packed
// for drawing back (a copy stands for the read). The GL read and draw are
// not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/accumulation.h"

namespace {

constexpr long FRAME_PIXELS = 1280L * 1024;

void BM_software_accumulation_step(benchmark::State& state)
{
    std::vector<float> sum(4 * FRAME_PIXELS, 0.0f);
    std::vector<uint8_t> frame(4 * FRAME_PIXELS), back(4 * FRAME_PIXELS);
    for (long i = 0; i < 4 * FRAME_PIXELS; ++i)
        frame[i] = (uint8_t)(i * 37 % 256);
    for (auto _ : state) {
        std::copy(frame.begin(), frame.end(), back.begin());  // as read from the window
        software_accum_step(sum.data(), back.data(), FRAME_PIXELS, 0.9f, 0.1f, 1.0f);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FRAME_PIXELS);
}
BENCHMARK(BM_software_accumulation_step)->Unit(benchmark::kMillisecond);

}  // namespace
