// Encoders of the picture formats that imgout writes through libraries
// (PNG, JPEG, TIFF with LZW, GIF, JPEG 2000) and of BMP, written by hand.
// Each writes one 8-bit RGB picture into a stream its caller opened for
// writing (at its start), leaves the stream open, and on failure returns
// false with the reason in `reason`, nothing printed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RgbPicture {
    const unsigned char* pixels;  // width x height x 3 bytes R, G, B, top row first
    int width, height;
};

bool write_bmp_picture(FILE* file, const RgbPicture& picture, std::string& reason);
bool write_png_picture(FILE* file, const RgbPicture& picture, std::string& reason);
// quality is the compression factor 0 .. 1; 1 keeps the most detail.
bool write_jpeg_picture(FILE* file, const RgbPicture& picture, double quality,
                        std::string& reason);
bool write_tiff_picture(FILE* file, const RgbPicture& picture, std::string& reason);
bool write_gif_picture(FILE* file, const RgbPicture& picture, std::string& reason);
bool write_jp2_picture(FILE* file, const RgbPicture& picture, std::string& reason);

// The GIF writer's colour reduction: at most max_colours palette entries
// (0xRRGGBB) and one palette index per pixel, top row first.
void quantise_picture(const RgbPicture& picture, int max_colours, std::vector<uint32_t>& palette,
                      std::vector<uint8_t>& indices);
