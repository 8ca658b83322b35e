// Fixed-width binary fields of the program's file formats: big-endian for the
// knot file, little-endian for the sound, volume, mesh and raw formats.
// Readers return 1, or 0 when the file ends early; they store a value only
// once all of its bytes came, except read_be32 (see there). Writers leave
// errors to the file's error flag, which their callers test once at the end.
#pragma once
#include <cstdint>
#include <cstdio>

#include "knot/vector.h"

// ---- big-endian ----
// Byte by byte: at a short read the value holds the bytes read so far (the
// first byte read is the most significant of them).
int read_be32(int32_t* value, FILE* file);
void write_be32(int32_t value, FILE* file);
int read_be16(uint16_t* value, FILE* file);
void write_be16(uint16_t value, FILE* file);
// Three 16-bit values, each stored when it was read whole.
int read_be16_triple(uint16_t value[3], FILE* file);
void write_be16_triple(const uint16_t value[3], FILE* file);

int read_be_float(float* value, FILE* file);
void write_be_float(float value, FILE* file);
// The double is narrowed to single precision on writing, widened on reading.
int read_be_float_to_double(double* value, FILE* file);
void write_be_float_from_double(double value, FILE* file);
// A Vector as three singles.
int read_be_vector(Vector* value, FILE* file);
void write_be_vector(const Vector& value, FILE* file);
// Three singles, each stored when it was read whole.
int read_be_float3(FloatVector* value, FILE* file);
void write_be_float3(const FloatVector& value, FILE* file);

int read_be_double(double* value, FILE* file);
void write_be_double(double value, FILE* file);
int read_be_double3(Vector* value, FILE* file);
void write_be_double3(const Vector& value, FILE* file);

// ---- little-endian ----
int read_le16(uint16_t* value, FILE* file);
int read_le16_signed(int16_t* value, FILE* file);
void write_le16(uint16_t value, FILE* file);
int read_le32(int32_t* value, FILE* file);
void write_le32(int32_t value, FILE* file);
int read_le_float(float* value, FILE* file);
void write_le_float(float value, FILE* file);
void write_le_float3(const FloatVector& value, FILE* file);
// The view matrix of the knot file and the old raw format are doubles
// written in this order whatever the machine.
int read_le_double(double* value, FILE* file);
void write_le_double(double value, FILE* file);

// Passes over n bytes, stopping at the end of the file; nothing for n of 0
// or less. 1 when all n were there.
int skip_file_bytes(long long n, FILE* file);
