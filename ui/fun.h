// The `Fun` command's two hidden shows: a scripted relaxation, and an oracle
// that draws six of 49 knots to music.
#pragma once
#include <cstdint>

constexpr int ORACLE_CELLS = 49;
constexpr int ORACLE_DRAW = 6;

extern int oracle_marks[ORACLE_CELLS];  // 1: drawn
extern int oracle_marked_count;
extern int oracle_consults;
extern double oracle_start_time;  // seconds on the program's clock

// The synthesizer and the speech program as their layers give them; while
// one is null that part stays silent.
extern void (*oracle_music_init_hook)();
extern void (*oracle_music_close_hook)();
extern void (*oracle_note_on_hook)(int note, int velocity);
extern void (*oracle_say_hook)(const char* text);

enum class FunWord { none, show, oracle };
// Which hidden word the typed one is: the show's by its sdbm hash, the
// oracle's by the low 32 bits of its djb2 hash.
FunWord fun_word_choice(const char* word, uint32_t show_sdbm, uint32_t oracle_djb2);

// The scripted relaxation show.
void dyna_demo();
// The oracle's set-up, or with the option "pick" its answer. The space bar
// is bound to `Fun` with the hidden word as typed, which the program keeps
// nowhere else.
void oracle_setup(const char* hidden_word, const char* option);
// One draw, as the idle command runs it: colours the 49 cells until exactly
// six are drawn, then strikes a note for each.
void test_649();
void oracle_pick();
// Printed, a tab, spoken, then a pause.
void oracle_say(const char* text);
