// A knot heard as a tone: one period of the waveform walks the closed curve
// once, x on the left channel and y on the right (or y alone in mono WAV),
// written as Sun AU or WAV.
#pragma once
#include <string>

enum SoundFormat { SOUND_AU_SHORT = 3, SOUND_AU_FLOAT = 6, SOUND_WAV_MONO = 8 };

constexpr int SOUND_SAMPLE_RATE = 44100;
constexpr double SOUND_LOWEST_FREQUENCY = 20;
constexpr double SOUND_HIGHEST_FREQUENCY = 8000;

extern int sound_sample_rate;
extern double sound_base_frequency;
extern int sound_samples_per_cycle;
extern int sound_format;
extern int sound_float_frames;
extern double sound_maxmegs;
extern std::string sound_command;  // empty: none
extern int sound_command_every;

struct WavePoint {
    double x, y;
};

// The waveform at parameter t (0 .. bead count) of the one component: in the
// world scaled by 0.1, or on the view window with its edges at -1 and 1.
WavePoint knot_wave_world(double t);
WavePoint knot_wave_screen(double t);

// Writes `seconds` of the knot's tone to name (".au" or ".wav" added).
void write_knot_sound(const char* name, double seconds);
// A waveform value as the file's 16-bit integer: clipped to +-32767.
int sound_sample_value(double v);
