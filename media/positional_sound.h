// `oal`: looping sounds in space through OpenAL, at fixed points or riding
// on beads while the link relaxes, heard by a listener fixed in space or
// turning with the view.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr unsigned OAL_FOLLOWS_BEAD = 8;
enum OalAttachKind { OAL_BEAD = 1, OAL_FIRST_OF_COMPONENT = 2, OAL_LAST_OF_COMPONENT = 3 };

struct SoundSource {
    unsigned char on;
    int attach_flags;
    int32_t attach_index;
    int32_t attach_kind;
    double fade_start, fade_end;
    std::string sound_file;
    float position[3];
    float velocity[3];
    float pitch;
    float target_gain;
    float current_gain;
    uint32_t al_source, al_buffer;
};

extern std::vector<SoundSource> oal_sources;
extern int oal_max_sources;
extern int oal_initialised;
extern int oal_active;
extern unsigned char oal_persistent;
extern int oal_current_source;  // -1: the listener
extern int oal_attach_flags;
extern int oal_listener_on_screen;
extern int oal_reverse;
extern double oal_velocity_multiplier;
extern double oal_velocity_limit;
extern double oal_fadein;
extern double oal_start_delay;
extern int oal_sources_started;

// The samples of a mono 16-bit linear WAV file whose "data" chunk follows
// the 16-byte format chunk at once; false after the complaint. A data size
// past the file's end is cut to the bytes there.
bool read_wav_file(const char* name, int& format, std::vector<unsigned char>& samples,
                   int& size, int& rate);
// The same from an open stream; name is only for the messages.
bool read_wav_stream(FILE* file, const char* name, int& format,
                     std::vector<unsigned char>& samples, int& size, int& rate);

// The gain a fading source has at time now.
float oal_faded_gain(double now, double fade_start, double fade_end, float target);

int oal_open_device();
void oal_init();
void oal_close();
// At exit, persistent or not, so that the library is left with no device.
void oal_close_at_exit();
int oal_switch_source(int on, int attach_flags, int n);
void oal_shuffle_pitches();
void oal_set_source_file(const char* name, int n);
void oal_update();
