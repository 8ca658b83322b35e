// The fuzzers' input bytes as a stream read from the start.
#pragma once
#include <cstdint>
#include <cstdio>

// Null when it cannot be opened. fmemopen refuses an empty buffer, so no
// bytes are one byte that is read at once.
inline FILE* open_fuzz_input(const uint8_t* data, size_t size)
{
    static const uint8_t none = 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(size ? data : &none), size ? size : 1, "rb");
    if (file && !size)
        fgetc(file);
    return file;
}

// The bytes as the whole of the file at path, for readers that open theirs
// by name; false when it could not be written.
inline bool write_fuzz_input_file(const char* path, const uint8_t* data, size_t size)
{
    FILE* file = fopen(path, "wb");
    if (!file)
        return false;
    bool written = !size || fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}
