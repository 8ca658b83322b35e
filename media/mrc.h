// MRC volume maps: the header fields the reader fills and the writer keeps,
// the map reader with its middle-section picture, and the `mrcout` export.
#pragma once
#include <cstdint>

// Little-endian on disk; field names are the format's own.
struct MrcHeader {
    int32_t nx, ny, nz, mode;
    int32_t nxstart, nystart, nzstart;
    int32_t mx, my, mz;
    float xlen, ylen, zlen;
    float alpha, beta, gamma;
    int32_t mapc, mapr, maps;
    float amin, amax, amean;
    int16_t ispg, nsymbt;
    int32_t next;
    int16_t creatid;
    int16_t nint, nreal;
    int16_t idtype, lens, nd1, nd2, vd1, vd2;
    float tiltangles[6];
    float xorg, yorg, zorg;
    char cmap[4];
    unsigned char stamp[4];
    float rms;
    int32_t nlabl;
    char labels[10][80];
};

constexpr int MRC_HEADER_SIZE = 1024;
constexpr long long MRC_VOXEL_LIMIT = 1LL << 31;

// As last read since start-up, or the initial values.
extern MrcHeader mrc_header;

// Settings of `mrcout`, kept until changed.
extern int mrc_size;
extern signed char mrc_max_value;
extern double mrc_squish_multiplier;

// Reads the map found along the read path, printing its header, and writes
// its middle z-section as "section.pgm"; true with the sizes on success.
bool mrc_read_map(const char* name, int* nx, int* ny, int* nz);

// What `mrcout NAME` writes: a PGM picture for a name ending in ".pgm",
// else a map with ".mrc" added unless present; mrc_size voxels a side.
void write_mrc_map(const char* name);

// The cube `mrcout` writes: side n, -128 where the link is not, value on it.
// The caller frees it (free); none without memory.
unsigned char* mrc_rasterize_link(int n, signed char value, unsigned char background);
// The 1024 header bytes of a mode-0 map of side n over these voxels.
void mrc_header_bytes(unsigned char* out, int n, const unsigned char* cube, const char* name);
