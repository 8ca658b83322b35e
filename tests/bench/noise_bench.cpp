// The 64^3 four-octave noise texture the noise-sampling shaders use, built
// from scratch (tables included) as loading such a shader does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "render/noise.h"

namespace {

void BM_NoiseTexture64(benchmark::State& state)
{
    for (auto _ : state) {
        unsigned char* pixels = make_3d_noise_texture();
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
    state.SetItemsProcessed(state.iterations() * NOISE_TEXTURE_SIZE * NOISE_TEXTURE_SIZE *
                            NOISE_TEXTURE_SIZE);
}
BENCHMARK(BM_NoiseTexture64)->Unit(benchmark::kMillisecond);

}  // namespace
