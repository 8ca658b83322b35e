// Fuzzes the MRC map reader on bytes kept in a file of a private folder,
// which is also where its section picture goes. A map it accepts has
// sizes of at least 1 and at most 2^31 voxels in all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "media/mrc.h"
#include "runtime/parameters.h"
#include "tests/fuzz/fuzz_batch.h"

namespace {

std::string folder_path, input_path;

void remove_folder()
{
    unlink(input_path.c_str());
    unlink((folder_path + "/section.pgm").c_str());
    rmdir(folder_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    params.silent = 1;
    char folder[] = "/tmp/qv-mrc-fuzz-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        abort();
    folder_path = folder;
    input_path = folder_path + "/input.mrc";
    atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fopen(input_path.c_str(), "wb");
    if (!file)
        return 0;
    if (size && fwrite(data, 1, size, file) != size) {
        fclose(file);
        return 0;
    }
    fclose(file);
    int nx = 0, ny = 0, nz = 0;
    if (mrc_read_map(input_path.c_str(), &nx, &ny, &nz)) {
        long long count = (long long)nx * ny * nz;
        if (nx < 1 || ny < 1 || nz < 1 || count > MRC_VOXEL_LIMIT)
            abort();
        if (size < (size_t)MRC_HEADER_SIZE + (size_t)count)
            abort();  // every voxel was read from the file
    }
    return 0;
}
