// Fuzzes the EOBJ reader: any bytes, read with the reader flags and the
// fancy pair order the first byte picks. An object it takes must hold only
// indices within its vertices, and must write and free cleanly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "render/eobj.h"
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
    const uint8_t choice = size ? data[0] : 0;
    if (size) {
        ++data;
        --size;
    }
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    eobj_normal_index_first = choice & 2;
    eobj_global_scale = (choice & 4) ? 2.0 : 1.0;
    eOBJptr first = read_eobj(file, choice & 1, (choice & 8) ? 0.0 : 1.0);
    fclose(file);
    for (eOBJptr o = first; o; o = o->next) {
        if (o->vertex_count < 1 || o->vertex_count > EOBJ_MAX_VERTICES)
            abort();
        for (const EobjEntity* e = o->head; e; e = e->next)
            for (int k = 0; k < e->index_count; ++k) {
                if (e->indices[k] < 0 || e->indices[k] >= o->vertex_count)
                    abort();
                if ((e->flags & ENTITY_FANCY) &&
                    (e->normal_indices[k] < 0 || e->normal_indices[k] >= o->vertex_count))
                    abort();
            }
        FILE* sink = fopen("/dev/null", "w");
        if (sink) {
            write_eobj_block(sink, o, false, 0);
            write_eobj_block(sink, o, true, 3);
            fclose(sink);
        }
        unsigned char lattice[16 * 16 * 16];
        const int offset[3] = {8, 8, 8};
        rasterize_eobj(o, 1, lattice, 16, offset);
    }
    free_eobj(first);
    return 0;
}
