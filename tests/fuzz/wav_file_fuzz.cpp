// Fuzzes the WAV reader of the positional sound: any bytes as a file. A file
// it takes holds whole 16-bit samples, no more than its bytes after the
// 44-byte header (none when it ends inside that header's data size), at the
// rate its header gives.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/positional_sound.h"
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
    int format = 0, read_size = -1, rate = 0;
    std::vector<unsigned char> samples;
    bool read = read_wav_stream(file, "fuzz.wav", format, samples, read_size, rate);
    fclose(file);
    if (!read) {
        if (!samples.empty())
            abort();
        return 0;
    }
    // A file that ends inside its data size field has no samples.
    size_t after_header = size > 44 ? size - 44 : 0;
    if (size < 40 || (size_t)read_size != samples.size() || samples.size() % 2 != 0 ||
        samples.size() > after_header)
        abort();
    unsigned header_rate = data[24] | data[25] << 8 | data[26] << 16 | (unsigned)data[27] << 24;
    if ((unsigned)rate != header_rate)
        abort();
    return 0;
}
