// The user's preferences folder and its memo scripts, the GUI preferences,
// the document opener, `www` and `require`.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/command_words.h"

// The preferences folder, or none when it is not known.
const char* preferences_folder();
// True when HOME/.Quorvane exists afterwards (made private to the user).
bool open_preferences_folder();
// Finds the folder and runs the user's "pref.qvs" and, with graphics, the
// memo scripts (as timed commands, once the windows exist).
void load_preferences();
// The memo script names in the order they are replayed; the window layout's
// carries the platform and the logical screen size.
std::string window_layout_memo_name();
// Set when start-up found "cpanel.qvs": the control panel restores its memo.
extern int panel_memo_found;

// What "guipref.qvs" keeps: the zoo's two flags, the edit tools' flags and
// value (the zoo and the edit tools read and set these) and the `www` note.
struct GuiPreferences {
    unsigned char zoo_flag_a;
    unsigned char zoo_flag_b;
    int edit_flags;
    int edit_value;
    unsigned char www_nowarn;
};
extern GuiPreferences gui_preferences;

// guipref zoo N | edit FLAGS VALUE | Welkarn WORD I J | WWW
void cmd_guipref(const char* word1, const char* word2, const int32_t* ints, const double* doubles);
// Writes a file whole through a temporary file renamed over PATH, so a
// failed write never leaves a cut file; false when PATH was not replaced.
bool replace_file(const std::string& path, void (*write)(FILE* file));
// Writes "guipref.qvs" in the preferences folder (a temporary file renamed
// over it); nothing without the folder.
void write_gui_preferences();

// The tangle and DNA features fill these; until then their lines are left out
// of "guipref.qvs" and `guipref Welkarn` is not available.
extern void (*write_dna_preferences_hook)(FILE* file);
extern void (*write_welkarn_preferences_hook)(FILE* file);
extern void (*welkarn_preferences_hook)(const char* word, int int3, int int4, double real3,
                                        double real4);

// A path as one command word: blank, "#" and "%" become "#20", "#23", "#25".
std::string escape_command_word(const char* text);

// Hands an address or a file to the desktop's opener (xdg-open, the address
// one argument, in the background). In batch mode or without an opener it
// prints "would open `ADDRESS'" instead.
void open_document(const char* address);

// www ADDRESS | www nowarn | www demos: FILE | www FOLDER FILE
void cmd_www(const char* word1, const char* word2, int count);
// The tutorial site's "/tut/PAGE".
void open_tutorial_page(const char* page);
// The menu entry: 0 opens the sketching tutorial.
void open_sketching_tutorial(int value);
// The tutorial site: by default the file: address of the home's "tutorial" folder.
std::string tutorial_site();

// require WORD...: true when every requirement holds; on false inside a
// script the script stops (through stop_reading_hook).
bool cmd_require(const char (*words)[COMMAND_WORD_SIZE], const int32_t* ints, int count);
