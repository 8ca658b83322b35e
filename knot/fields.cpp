// Fixed-width binary fields in either byte order. Bytes go through
// fgetc/fputc, so the host's byte order never shows.
#include "knot/fields.h"

#include <cstring>

// The n bytes of an unsigned value, most significant first or last.
static int read_bytes(uint64_t* value, int n, bool big_endian, FILE* file)
{
    // The value is built in a local, so a file that ends in the middle of it leaves the caller's
    // variable as it was.
    uint64_t v = 0;
    for (int k = 0; k < n; ++k) {
        int c = fgetc(file);
        if (c == EOF)
            return 0;
        // Bytes 12 34 (hex) with n = 2: big-endian shifts 12 up and appends 34, giving 0x1234;
        // little-endian puts 34 at bit 8, giving 0x3412.
        if (big_endian)
            v = v << 8 | (uint64_t)c;
        else
            v |= (uint64_t)c << (8 * k);
    }
    *value = v;
    return 1;
}

static void write_bytes(uint64_t value, int n, bool big_endian, FILE* file)
{
    for (int k = 0; k < n; ++k) {
        // The shift selects the byte that goes out at place k. For 0x1234 with n = 2, big-endian
        // shifts by 8 and then 0, writing 12 34; little-endian shifts by 0 and then 8, writing 34
        // 12.
        int shift = big_endian ? 8 * (n - 1 - k) : 8 * k;
        fputc((int)(value >> shift & 0xff), file);
    }
}

// The four helpers here copy the bit pattern with memcpy, because reading a float through an
// integer pointer would break the language's aliasing rules. The number is not converted:
// 0x3f800000 becomes 1.0f.
static float float_of_bits(uint32_t bits)
{
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

static uint32_t bits_of_float(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

static double double_of_bits(uint64_t bits)
{
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

static uint64_t bits_of_double(double d)
{
    uint64_t bits;
    memcpy(&bits, &d, sizeof bits);
    return bits;
}

// ---- big-endian ----

int read_be32(int32_t* value, FILE* file)
{
    // This does not go through read_bytes, which drops a partial value. If the file ends after
    // bytes 01 02, the caller gets 0x0102 = 258 along with the 0.
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        int c = fgetc(file);
        if (c == EOF) {
            *value = (int32_t)v;
            return 0;
        }
        v = v << 8 | (uint32_t)c;
    }
    *value = (int32_t)v;
    return 1;
}

void write_be32(int32_t value, FILE* file)
{
    // The cast to unsigned yields the two's complement pattern, so -2 is written as ff ff ff fe.
    write_bytes((uint32_t)value, 4, true, file);
}

int read_be16(uint16_t* value, FILE* file)
{
    uint64_t v;
    if (!read_bytes(&v, 2, true, file))
        return 0;
    *value = (uint16_t)v;
    return 1;
}

void write_be16(uint16_t value, FILE* file)
{
    write_bytes(value, 2, true, file);
}

int read_be16_triple(uint16_t value[3], FILE* file)
{
    for (int k = 0; k < 3; ++k)
        if (!read_be16(&value[k], file))
            return 0;
    return 1;
}

void write_be16_triple(const uint16_t value[3], FILE* file)
{
    for (int k = 0; k < 3; ++k)
        write_be16(value[k], file);
}

int read_be_float(float* value, FILE* file)
{
    uint64_t v;
    if (!read_bytes(&v, 4, true, file))
        return 0;
    *value = float_of_bits((uint32_t)v);
    return 1;
}

void write_be_float(float value, FILE* file)
{
    write_bytes(bits_of_float(value), 4, true, file);
}

int read_be_float_to_double(double* value, FILE* file)
{
    float f;
    if (!read_be_float(&f, file))
        return 0;
    *value = f;
    return 1;
}

void write_be_float_from_double(double value, FILE* file)
{
    // The narrowing rounds to the nearest single, so a double such as 0.1 does not come back equal
    // after a write and a read.
    write_be_float((float)value, file);
}

int read_be_vector(Vector* value, FILE* file)
{
    // All three components are read into locals first, so a short read leaves the whole vector
    // unchanged, unlike in read_be_float3 and read_be_double3.
    double x, y, z;
    if (!read_be_float_to_double(&x, file) || !read_be_float_to_double(&y, file) ||
        !read_be_float_to_double(&z, file))
        return 0;
    *value = Vector{x, y, z};
    return 1;
}

void write_be_vector(const Vector& value, FILE* file)
{
    write_be_float_from_double(value.x, file);
    write_be_float_from_double(value.y, file);
    write_be_float_from_double(value.z, file);
}

int read_be_float3(FloatVector* value, FILE* file)
{
    return read_be_float(&value->x, file) && read_be_float(&value->y, file) &&
           read_be_float(&value->z, file);
}

void write_be_float3(const FloatVector& value, FILE* file)
{
    write_be_float(value.x, file);
    write_be_float(value.y, file);
    write_be_float(value.z, file);
}

int read_be_double(double* value, FILE* file)
{
    uint64_t v;
    if (!read_bytes(&v, 8, true, file))
        return 0;
    *value = double_of_bits(v);
    return 1;
}

void write_be_double(double value, FILE* file)
{
    write_bytes(bits_of_double(value), 8, true, file);
}

int read_be_double3(Vector* value, FILE* file)
{
    // The && fixes the order x, y, z and stops at the first short read; components read before
    // that keep their new values.
    return read_be_double(&value->x, file) && read_be_double(&value->y, file) &&
           read_be_double(&value->z, file);
}

void write_be_double3(const Vector& value, FILE* file)
{
    write_be_double(value.x, file);
    write_be_double(value.y, file);
    write_be_double(value.z, file);
}

// ---- little-endian ----

int read_le16(uint16_t* value, FILE* file)
{
    uint64_t v;
    if (!read_bytes(&v, 2, false, file))
        return 0;
    *value = (uint16_t)v;
    return 1;
}

int read_le16_signed(int16_t* value, FILE* file)
{
    uint16_t u;
    if (!read_le16(&u, file))
        return 0;
    *value = (int16_t)u;
    // The same 16 bits are taken as signed: 0xfffe becomes -2.
    return 1;
}

void write_le16(uint16_t value, FILE* file)
{
    write_bytes(value, 2, false, file);
}

int read_le32(int32_t* value, FILE* file)
{
    uint64_t v;
    if (!read_bytes(&v, 4, false, file))
        return 0;
    *value = (int32_t)(uint32_t)v;
    return 1;
}

void write_le32(int32_t value, FILE* file)
{
    write_bytes((uint32_t)value, 4, false, file);
}

int read_le_float(float* value, FILE* file)
{
    uint64_t v;
    if (!read_bytes(&v, 4, false, file))
        return 0;
    *value = float_of_bits((uint32_t)v);
    return 1;
}

void write_le_float(float value, FILE* file)
{
    write_bytes(bits_of_float(value), 4, false, file);
}

void write_le_float3(const FloatVector& value, FILE* file)
{
    write_le_float(value.x, file);
    write_le_float(value.y, file);
    write_le_float(value.z, file);
}

int read_le_double(double* value, FILE* file)
{
    uint64_t v;
    if (!read_bytes(&v, 8, false, file))
        return 0;
    *value = double_of_bits(v);
    return 1;
}

void write_le_double(double value, FILE* file)
{
    write_bytes(bits_of_double(value), 8, false, file);
}

// Read, not sought: the end of a pipe or a memory file is found the same way.
int skip_file_bytes(long long n, FILE* file)
{
    char chunk[4096];
    while (n > 0) {
        // The comparison is made in long long before narrowing, so a count too large for size_t is
        // not cut off. Skipping 10000 bytes takes reads of 4096, 4096 and 1808.
        size_t want = n < (long long)sizeof chunk ? (size_t)n : sizeof chunk;
        size_t got = fread(chunk, 1, want, file);
        n -= (long long)got;
        // fread returns less than was asked only at the end of the file or on an error, so there
        // is no point in trying again.
        if (got < want)
            return 0;
    }
    return 1;
}
