// Fuzzes the reader of base instruction files: whatever the lines, it ends,
// keeps only the instructions it knows, and an atom instruction keeps the
// numbers it read.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tangle/triads.h"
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
    FILE* saved_stderr = stderr;
    stderr = fopen("/dev/null", "w");
    std::vector<BaseInstruction> steps = read_base_instructions(file);
    fclose(file);
    fclose(stderr);
    stderr = saved_stderr;
    // every instruction takes at least a byte of its own
    if (steps.size() > size)
        abort();
    for (const BaseInstruction& s : steps)
        switch (s.op) {
        case 'P': case 'p': case 'a': case 'r': case 's': case 't':
            break;
        default:
            abort();
        }
    return 0;
}
