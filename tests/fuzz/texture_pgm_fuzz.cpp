// Fuzzes psout's texture reader on bytes kept in a file, since it opens the
// texture by name. It either refuses or keeps an image whose every sample
// the texture writer reaches; quads far round the tube wrap into it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "fuzz_input.h"

#include "fuzz_batch.h"
#include "media/postscript.h"
#include "media/ps_options.h"
#include "runtime/parameters.h"

namespace {

std::string folder_path, input_path;
FILE* sink = nullptr;

void remove_input_folder()
{
    unlink(input_path.c_str());
    rmdir(folder_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    start_batch_fuzzing();
    params.silent = 1;
    char folder[] = "/tmp/qv-texture-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    folder_path = folder;
    input_path = folder_path + "/input.pgm";
    snprintf(ps_texture_file, sizeof ps_texture_file, "%s", input_path.c_str());
    sink = fopen("/dev/null", "w");
    atexit(remove_input_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!write_fuzz_input_file(input_path.c_str(), data, size))
        return 0;
    if (!read_texture_image())
        return 0;
    params.nsegments = 1 + (size ? data[0] % 16 : 0);
    for (int quad : {0, 1, 17, 1000, 123457})
        write_texture_image(sink, quad, 4, 4);
    return 0;
}
