// Speech through espeak-ng in the background; without it the text is printed.
#pragma once

// Starts espeak-ng with the voice and the text, each one argument, and
// returns at once. A voice espeak-ng lacks falls back to its default voice.
// Without espeak-ng on PATH the text is printed as a message.
void speak_in_background(const char* voice, const char* text);
