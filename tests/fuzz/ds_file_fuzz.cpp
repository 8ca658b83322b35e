// Fuzzes the .4ds reader: any bytes as a file of that size. A file it takes
// must hold its count of 64-byte quads of finite corners, and writing them
// again must give back the same bytes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "construct/fourd/ds_file.h"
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
    std::vector<float> corners;
    int count = read_4ds(file, "fuzz", (long long)size, &corners);
    fclose(file);
    if (count < 0)
        return 0;
    if (8 + 64 * (size_t)count > size || corners.size() != 16 * (size_t)count)
        abort();
    std::vector<SpinSegment4d> segments(count);
    for (int i = 0; i < count; ++i) {
        segment_from_corners(&corners[16 * (size_t)i], &segments[i]);
        if (!std::isfinite(segments[i].p3.w))
            abort();
    }
    char* bytes = nullptr;
    size_t written = 0;
    FILE* out = open_memstream(&bytes, &written);
    if (!out)
        return 0;
    write_4ds(out, segments.data(), count);
    fclose(out);
    if (written != 8 + 64 * (size_t)count || memcmp(bytes, data, written) != 0)
        abort();
    free(bytes);
    return 0;
}
