// Bytes per second of the EOBJ reader: 200,000 vertices and 400,000
// triangles with a colour line every thousand faces, read from memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "render/eobj.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

const std::string& big_object()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid and repeated runs of the benchmark read the same bytes.
    static std::string text;
    if (text.empty()) {
        constexpr int side = 400;  // a 400 x 500 grid of vertices
        constexpr int rows = 500;
        text = "# grid\n" + std::to_string(side * rows) + "\n";
        char line[128];
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < side; ++i) {
                snprintf(line, sizeof line, "%f %f %f\n", i * 0.01, j * 0.01, (i ^ j) * 1e-4);
                text += line;
            }
        int faces = 0;
        // Each grid cell is split into two triangles; 499 x 399 cells give 398,202 faces, so the
        // loops end at the grid's edge before the bound is reached.
        for (int j = 0; j + 1 < rows && faces < 400000; ++j)
            for (int i = 0; i + 1 < side && faces < 400000; ++i) {
                // Corners are vertex numbers from 0 in the order written above, i running fastest:
                // i = 2, j = 1 gives a = 402, b = 403, c = 803, d = 802.
                const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
                if (faces % 1000 == 0)
                    text += "c 0.5 0.25 1\n";
                snprintf(line, sizeof line, "f %d %d %d\nf %d %d %d\n", a, b, c, a, c, d);
                text += line;
                faces += 2;
            }
    }
    return text;
}

void BM_ReadEobj(benchmark::State& state)
{
    graphics_enabled = 0;
    set_parameter_defaults();
    params.verbose = 0;
    supersilent = 1;  // the bounding-box line is not what is measured
    // Fetched before the loop, so building the text is not timed.
    const std::string& text = big_object();
    for (auto _ : state) {
        // Each pass needs a stream at the start of the text; mode "r" does not write through the
        // cast pointer.
        FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        eOBJptr object = read_eobj(file, 0, 1.0);
        fclose(file);
        if (!object)
            state.SkipWithError("the object was refused");
        free_eobj(object);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadEobj)->Unit(benchmark::kMillisecond);

}  // namespace
