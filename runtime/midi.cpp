// The MIDI synthesizer on FluidSynth: its start and end, the note messages
// and the message log, and note names.
#include "runtime/midi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fluidsynth.h>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/messages.h"

int play_volume = 127;
int success_note = 88;

static fluid_settings_t* music_settings = nullptr;
static fluid_synth_t* music_synth = nullptr;
static fluid_audio_driver_t* music_driver = nullptr;  // none: running silently
static FILE* midi_log = nullptr;

// Tried in order; Debian's fluid-soundfont-gm provides both names.
static const char* const sound_fonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

// FluidSynth's own complaints (a missing audio device) are not ours to show.
static void quiet_log(int, const char*, void*) {}

static const char* usable_sound_font()
{
    for (const char* path : sound_fonts)
        if (access(path, R_OK) == 0)
            return path;
    return nullptr;
}

// The audio library of a machine without a sound card talks on standard
// error while the driver is tried; the synthesizer then runs silently.
static fluid_audio_driver_t* start_driver_quietly()
{
    fflush(stderr);
    int saved = dup(2);
    int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0)
        dup2(null, 2);
    fluid_audio_driver_t* driver = new_fluid_audio_driver(music_settings, music_synth);
    if (saved >= 0 && null >= 0)
        dup2(saved, 2);
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return driver;
}

void music_init()
{
    if (music_synth)
        return;
    const char* font = usable_sound_font();
    if (!font)
        return;
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, quiet_log, nullptr);
    music_settings = new_fluid_settings();
    if (!music_settings)
        return;
    // A low gain stands in for a limiter: chords of loud notes do not clip.
    fluid_settings_setnum(music_settings, "synth.gain", 0.2);
    if (const char* file = getenv("QUORVANE_MIDI_FILE"); file && *file) {
        fluid_settings_setstr(music_settings, "audio.driver", "file");
        fluid_settings_setstr(music_settings, "audio.file.name", file);
        fluid_settings_setstr(music_settings, "audio.file.type", "wav");
    }
    music_synth = new_fluid_synth(music_settings);
    if (!music_synth || fluid_synth_sfload(music_synth, font, 1) == FLUID_FAILED) {
        music_close();
        return;
    }
    if (const char* log = getenv("QUORVANE_MIDI_LOG"); log && *log)
        midi_log = fopen(log, "a");
    midi_send(0xB0, 0, 0);
    midi_send(0xC0, 0, 0);
    music_driver = start_driver_quietly();
}

void music_close()
{
    // The driver goes first: the file driver finishes its WAV from the synth.
    if (music_driver)
        delete_fluid_audio_driver(music_driver);
    if (music_synth)
        delete_fluid_synth(music_synth);
    if (music_settings)
        delete_fluid_settings(music_settings);
    music_driver = nullptr;
    music_synth = nullptr;
    music_settings = nullptr;
    if (midi_log)
        fclose(midi_log);
    midi_log = nullptr;
}

bool music_is_on()
{
    return music_synth != nullptr;
}

void midi_send(int status, int data1, int data2)
{
    if (!music_synth)
        return;
    switch (status) {
    case 0x90:
        if (data2 > 0)
            fluid_synth_noteon(music_synth, 0, data1, data2);
        else
            fluid_synth_noteoff(music_synth, 0, data1);
        break;
    case 0xB0: fluid_synth_cc(music_synth, 0, data1, data2); break;
    case 0xC0: fluid_synth_program_change(music_synth, 0, data1); break;
    default: return;
    }
    if (midi_log) {
        if (status == 0xC0)
            fprintf(midi_log, "%02x %d\n", status, data1);
        else
            fprintf(midi_log, "%02x %d %d\n", status, data1, data2);
        fflush(midi_log);
    }
}

void midi_note_on(int note, int velocity)
{
    if (!music_synth)
        return;
    note = std::clamp(note, 0, 114);
    velocity = std::clamp(velocity, 0, 127);
    if (velocity > 0)
        midi_send(0x90, note, 0);
    midi_send(0x90, note, velocity);
}

void play_success_note()
{
    midi_note_on(success_note, 122);
}

int note_number(const char* name)
{
    // Semitones above the octave base for a to g.
    static constexpr int letter_offsets[] = {21, 23, 12, 14, 16, 17, 19};
    if (!name || !*name)
        return -1;
    int letter = std::tolower((unsigned char)name[0]);
    if (letter < 'a' || letter > 'g')
        return -1;
    int accidental = name[1] == '#' ? 1 : name[1] == 'b' ? -1 : 0;
    // No c flat, f flat, b sharp or e sharp.
    if ((accidental < 0 && (letter == 'c' || letter == 'f')) ||
        (accidental > 0 && (letter == 'b' || letter == 'e')))
        return -1;
    int last = (unsigned char)name[std::strlen(name) - 1];
    int octave_base = std::isdigit(last) ? 12 * (last - '0') : 48;
    return octave_base + accidental + letter_offsets[letter - 'a'];
}

int play_note(const char* word, int number, int kind, int velocity, int count)
{
    if (!music_synth)
        return 1;
    int note = number;
    if (count <= 0) {
        note = 60;
    } else if (kind == WORD_TEXT) {
        note = note_number(word);
        if (note < 0) {
            print_error("!invalid note `%s'", word);
            return 0;
        }
    }
    midi_note_on(note, count >= 2 ? velocity : play_volume);
    return 1;
}
