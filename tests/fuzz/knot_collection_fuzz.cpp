// Fuzzes the special collection's reader on a memory file. What it keeps
// must be at most the limit of entries, each a name of at most the name
// limit without control characters, all with the collection's size as their
// counter; draws from it must follow the recency rule.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "knot/catalogue.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    params.silent = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    int kept = read_special_collection(file);
    fclose(file);
    int k = special_collection_size();
    if (kept != k || k < 0 || k > SPECIAL_ENTRIES_LIMIT)
        abort();
    for (int i = 0; i < k; ++i) {
        const char* name = special_collection_entry(i);
        if (!name || strlen(name) > (size_t)SPECIAL_NAME_LIMIT)
            abort();
        for (const char* c = name; *c; ++c)
            if ((unsigned char)*c <= 13 || (unsigned char)*c > 127)
                abort();
        if (special_collection_counter(i) != k)
            abort();
    }
    if (k == 0) {
        if (choose_special_entry() != -1)
            abort();
        return 0;
    }
    set_rand_state(1 + (int32_t)(size % 1000));
    std::vector<int> last(k, -1);
    int draws = k < 64 ? 2 * k : 64;
    for (int draw = 0; draw < draws; ++draw) {
        int chosen = choose_special_entry();
        if (chosen < 0 || chosen >= k || special_collection_counter(chosen) != 0)
            abort();
        if (last[chosen] >= 0 && draw - last[chosen] < 3 * k / 4 + 1)
            abort();
        last[chosen] = draw;
    }
    return 0;
}
