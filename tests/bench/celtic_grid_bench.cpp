// The grid constructor on a 500 x 500 black image: 250,000 cells read,
// linked and written as a knot file, the whole run of the program but its
// start.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"
#include "tools/celtic_grid/celtic_grid.h"

static void BM_celtic_grid_black_image(benchmark::State& state)
{
    TestFolder folder;
    std::string image = "P5\n500 500\n255\n" + std::string(500 * 500, '\0');
    std::string path = folder.write("black.pgm", image);
    std::vector<std::string> words = {"QV-cons-CelticGrid", folder.path("T"), "0", "48250002",
                                      "image", path, "0", "0", "0", "0"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    FILE* discard = fopen("/dev/null", "w");
    celtic_grid_set_output(discard, discard);
    for (auto _ : state)
        if (celtic_grid_main((int)words.size(), argv.data()) != 0 || grid_cell_count != 250000)
            state.SkipWithError("the grid was not built");
    celtic_grid_set_output(nullptr, nullptr);
    fclose(discard);
}
BENCHMARK(BM_celtic_grid_black_image)->Unit(benchmark::kMillisecond);
