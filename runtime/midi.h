// The MIDI synthesizer: FluidSynth with a General MIDI sound font, channel 0.
// Every note request is ignored while it is not running.
#pragma once

extern int play_volume;   // default note velocity
extern int success_note;  // note struck by play_success_note

// Starts the synthesizer once: the sound font loaded, control change 0 and
// program change 0 sent, then its audio driver (the file driver writing the
// WAV that QUORVANE_MIDI_FILE names, else the default one; without an audio
// device it runs silently). Without a sound font it does not start.
void music_init();
void music_close();
bool music_is_on();

// One channel-0 message to the synthesizer and to the QUORVANE_MIDI_LOG
// file, unchecked: note on 0x90, control change 0xB0, program change 0xC0.
void midi_send(int status, int data1, int data2);
// Note clamped to 0..114 and velocity to 0..127; a note struck with a
// velocity above 0 is first released, so a held note sounds again.
void midi_note_on(int note, int velocity);
void play_success_note();

// The note number of a name such as "c#5", "Bb" or "g4"; -1 when refused.
int note_number(const char* name);
// The note of word (kind 4: a name, refused with "!invalid note `%s'") or
// number; 60 with count 0 or less; velocity when count is 2 or more, else
// play_volume. Returns 0 for a refused name, else 1.
int play_note(const char* word, int number, int kind, int velocity, int count);
