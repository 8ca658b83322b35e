// Fuzzes the graph file's reader in both representations (the first byte
// picks one, the rest is the file); a file it takes is written again and
// must read back to the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "construct/graph.h"
#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

static std::string written_graph()
{
    char* bytes = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&bytes, &length);
    if (!out)
        return "";
    write_graph(out, "fuzz", 0);
    fclose(out);
    std::string text(bytes, length);
    free(bytes);
    return text;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    params.afflag = 0;  // placing after the load would change the bytes
    params.afcentre = 0;
    graph_mode = 1;
    allocate_beads(64, 1);
    allocate_components(8, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int rep = data[0] & 1 ? 2 : 1;
    if (graph_rep != rep) {
        graph_rep = rep;
        if (!make_graph_adjacency(rep))
            return 0;
    }
    FILE* file = open_fuzz_input(data + 1, size - 1);
    if (!file || !read_graph_from(file, "fuzz"))
        return 0;
    std::string first = written_graph();
    FILE* again = open_fuzz_input(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    if (!again || !read_graph_from(again, "fuzz again"))
        abort();  // what the writer wrote, the reader takes
    if (written_graph() != first)
        abort();
    return 0;
}
