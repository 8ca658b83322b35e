// Fuzzes every picture reader on the same bytes, kept in a file since the
// readers open theirs by name. A reader either refuses or gives a buffer
// of a size within the limit whose keyed alphas are 0 or 255.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "fuzz_input.h"

#include "media/image_in.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string folder_path, input_path;

void remove_input_folder()
{
    unlink(input_path.c_str());
    rmdir(folder_path.c_str());
}

bool size_ok(int width, int height)
{
    return width >= 1 && width <= IMAGE_SIZE_LIMIT && height >= 1 && height <= IMAGE_SIZE_LIMIT;
}

// Touches every pixel, so that a buffer shorter than its size shows.
void check_rgba(RgbaImage image, int width, int height, bool keyed)
{
    if (!image)
        return;
    if (!size_ok(width, height))
        abort();
    size_t count = (size_t)width * height;
    for (size_t i = 0; i < count; ++i) {
        unsigned alpha = image[i] >> alpha_shift & 0xff;
        if (keyed && alpha != 0 && alpha != 255)
            abort();
    }
    free(image);
}

void check_rgb(RgbImage image, int width, int height)
{
    if (!image)
        return;
    if (!size_ok(width, height))
        abort();
    size_t count = (size_t)width * height * 3;
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += image[i];
    if (sum == 0xffffffffu)  // keeps the loop
        abort();
    free(image);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/qv-image-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        abort();
    folder_path = folder;
    input_path = folder_path + "/input";
    atexit(remove_input_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!write_fuzz_input_file(input_path.c_str(), data, size))
        return 0;
    const char* path = input_path.c_str();
    int w = 0, h = 0;
    unsigned char key = size ? data[size - 1] : 0;
    check_rgb(load_pnm(path, &w, &h), w, h);
    check_rgba(load_ppm_keyed(path, &w, &h, key, 0, key, 1), w, h, true);
    check_rgb(load_pix_matte(path, &w, &h), w, h);
    check_rgba(load_pix_matte_keyed(path, &w, &h, key, key, 0, 1), w, h, true);
    check_rgba(load_pam(path, &w, &h, key & 1, (key - 64) / 32.0), w, h, false);
    return 0;
}
