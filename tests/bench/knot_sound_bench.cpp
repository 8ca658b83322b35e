// Samples per second of `sound`: ten seconds (441,000 samples) of a closed
// (2, 3) torus knot of 10,000 beads, as 16-bit stereo AU, float AU and mono
// WAV, into a private folder (in /dev/shm when it exists).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "media/knot_sound.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

constexpr int SOUND_KNOT_BEADS = 10000;
constexpr double SOUND_SECONDS = 10;

std::string sound_folder()
{
    static std::string folder;
    if (folder.empty()) {
        char in_memory[] = "/dev/shm/qv_sound_bench_XXXXXX";
        char on_disk[] = "/tmp/qv_sound_bench_XXXXXX";
        if (mkdtemp(in_memory))
            folder = in_memory;
        else if (mkdtemp(on_disk))
            folder = on_disk;
        std::atexit([] {
            for (const char* name : {"/knot.au", "/knot.wav"})
                unlink((folder + name).c_str());
            rmdir(folder.c_str());
        });
    }
    return folder;
}

void BM_sound(benchmark::State& state)
{
    set_parameter_defaults();
    params.verbose = 0;
    graphics_enabled = 0;
    program_running = 1;
    params.silent = 1;
    init_knot_arena();
    allocate_beads(SOUND_KNOT_BEADS + 10, 1);
    make_trefoil_link(SOUND_KNOT_BEADS);
    const int formats[] = {SOUND_AU_SHORT, SOUND_AU_FLOAT, SOUND_WAV_MONO};
    sound_format = formats[state.range(0)];
    sound_float_frames = sound_format == SOUND_AU_FLOAT;
    std::string name = sound_folder() + "/knot";
    for (auto _ : state)
        write_knot_sound(name.c_str(), SOUND_SECONDS);
    params.silent = 0;
    state.SetItemsProcessed(state.iterations() * (int64_t)(SOUND_SECONDS * SOUND_SAMPLE_RATE));
    sound_format = SOUND_AU_SHORT;
    sound_float_frames = 0;
}

}  // namespace

// Items are samples: items_per_second is the figure. Argument: 0 AU shorts,
// 1 AU floats, 2 mono WAV.
BENCHMARK(BM_sound)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
