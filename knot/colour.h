// Colour words, the hue-to-colour mappings, the colour-name database and the
// parser of every colour a user, script or panel can write.
#pragma once
#include <cstddef>
#include <cstdint>


// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31: in memory on this
// little-endian host the bytes are red, green, blue, alpha.
using PackedColour = uint32_t;

// Red, green and blue of a packed word as 0..1 (alpha is not returned).
void unpack_colour(PackedColour word, double* red, double* green, double* blue);

// Multiplies every saturation handed to hsv_to_rgb; the material code lowers
// it for anaglyph stereo.
extern double saturation_scale;

// One entry of the colour database.
struct NamedColour {
    int red;  // 0..255
    int green;
    int blue;
    char* name;  // heap, owned by the database
};

// A hue in degrees, a saturation and a value to a colour with alpha 255;
// red, green and blue as 0..1 also go wherever a pointer is given.
using HueColourFunction = PackedColour (*)(double hue, double saturation, double value,
                                           double* red, double* green, double* blue);

PackedColour hsv_to_rgb(double hue, double saturation, double value, double* red = nullptr,
                        double* green = nullptr, double* blue = nullptr);
PackedColour sinusoidal_hue_colour(double hue, double saturation, double value,
                                   double* red = nullptr, double* green = nullptr,
                                   double* blue = nullptr);

// The mapping that colours components by hue: hsv_to_rgb until `cmode` picks
// the sinusoidal one.
extern HueColourFunction hue_colour_mapping;

// Indexed red 0, green 1, blue 2.
struct SinusoidalColourSettings {
    double phase[3];  // degrees
    double frequency[3];
    double amplitude[3];
};
extern SinusoidalColourSettings sinusoidal_colour_settings;

// The mapping back to HSV with the initial sinusoidal settings (for `reset`).
// The hue colouring of the components (the drawing's), which start-up sets;
// nothing until then.
extern void (*colour_components_hook)(int force);

void set_cmode_defaults();
// Random phases, amplitudes and frequencies for the sinusoidal mapping.
void randomise_sinusoidal_settings();

// While on, the sinusoidal mapping gives greys, the mean of its three channels.
void set_colour_anaglyph(int on);

// 1 and the channels 0..255 when name is in the database, else 0 (channels
// then 102). "random" picks an entry and its name replaces the request in
// name, within name_size bytes; "?" opens the database file for editing.
int lookup_named_colour(char* name, size_t name_size, int* red, int* green, int* blue);

// Drops the loaded database so that the next lookup reads "colours.txt"
// again. Exists for tests and `reset`.
void colour_database_reset();

// 1 when text is a colour specification, the outputs written where pointers
// are given (ints 0..255, doubles 0..1); else 0 after an error message, with
// no output written.
int parse_colour(const char* text, int* red = nullptr, int* green = nullptr, int* blue = nullptr,
                 int* alpha = nullptr, double* red_d = nullptr, double* green_d = nullptr,
                 double* blue_d = nullptr, double* alpha_d = nullptr,
                 PackedColour* packed = nullptr);
int parse_colour_rgb(const char* text, double* red, double* green, double* blue);
int parse_colour_ints(const char* text, int* red, int* green, int* blue, double* red_d,
                      double* green_d, double* blue_d);

// With at least one component: hincr spreads the hues evenly (360 over the
// components, 180 for one), the components are recoloured and the view
// marked changed. Constructors call it after building a link.
void set_hue_increment();
