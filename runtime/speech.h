// Speech through espeak-ng, started without a shell; without it the text is
// printed as a message.
#pragma once
#include <string>
#include <vector>

extern int speech_on;          // `say' speaks only when on
extern int speech_background;  // espeak-ng is not waited for
extern std::string speech_voice;  // empty: espeak-ng's default voice

// Speaks with speech_voice, waiting for espeak-ng unless speech_background
// is on; with verbose 2 or more and speech off it first prints the call.
void say_text(const char* text);
// Speech and background speaking off; the voice stays.
void say_reset();
// Speaks in the background with that voice, whatever the switches say.
void speak_in_background(const char* voice, const char* text);

// espeak-ng's argument vector for a text: "-v" and the voice when one is
// given and known, "-w" and the file when one is given, then the text.
std::vector<std::string> speech_arguments(const char* voice, const std::vector<std::string>& known,
                                          const char* wav_file, const char* text);
// The names `-v' takes, read from the text of `espeak-ng --voices': each
// voice's language, other languages, name and file (and the file's last part).
std::vector<std::string> voice_names_of_listing(const std::string& listing);
// The joined words of `say' (single blanks, "_" as a blank), cut at 799 characters.
std::string say_words_text(const char* const* words, int count);
