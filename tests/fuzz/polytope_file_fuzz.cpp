// Fuzzes the polytope file reader: any bytes. A polytope it takes holds
// finite vertices within its limits and edges between its own vertices; a
// refused file leaves the previous polytope whole.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "construct/fourd/fourd_scene.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    Polytope p;
    p.vertices = {Point4d{1, 2, 3, 4}};
    p.edges = {0, 0};
    bool taken = read_polytope(file, "fuzz", p);
    fclose(file);
    if (!taken && (p.vertices.size() != 1 || p.edges.size() != 2 || p.vertices[0].w != 4))
        abort();
    if (p.vertices.empty() || p.vertices.size() > (size_t)POLYTOPE_MAX_VERTICES ||
        p.edges.size() % 2 || p.edges.size() > 2 * (size_t)POLYTOPE_MAX_EDGES)
        abort();
    for (const Point4d& v : p.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) ||
            !std::isfinite(v.w))
            abort();
    for (int index : p.edges)
        if (index < 0 || (size_t)index >= p.vertices.size())
            abort();
    return 0;
}
