// Fuzzes the MRC map reader on bytes kept in a file of a private folder,
// which is also where its section picture goes. A map it accepts has
// sizes of at least 1 and at most 2^31 voxels in all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "media/mrc.h"
#include "runtime/parameters.h"
#include "tests/fuzz/fuzz_batch.h"
#include "tests/fuzz/fuzz_input.h"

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
    if (!mkdtemp(folder))
        abort();
    folder_path = folder;
    input_path = folder_path + "/input.mrc";
    atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!write_fuzz_input_file(input_path.c_str(), data, size))
        return 0;
    // The section picture goes to the working folder: the private one while reading.
    int here = open(".", O_RDONLY | O_DIRECTORY);
    if (here < 0 || chdir(folder_path.c_str()) != 0)
        abort();
    int nx = 0, ny = 0, nz = 0;
    bool read = mrc_read_map(input_path.c_str(), &nx, &ny, &nz);
    if (fchdir(here) != 0)
        abort();
    close(here);
    if (read) {
        if (nx < 1 || ny < 1 || nz < 1)
            abort();
        long long count = (long long)nx * ny;
        if (count > MRC_VOXEL_LIMIT || count * nz > MRC_VOXEL_LIMIT)
            abort();
        count *= nz;
        if (size < (size_t)MRC_HEADER_SIZE + (size_t)count)
            abort();  // every voxel was read from the file
    }
    return 0;
}
