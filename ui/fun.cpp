// The `Fun` command, its relaxation show and its lottery oracle.
#include "ui/fun.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "ui/keys.h"
#include "ui/modes.h"

// The hidden words, kept only as the hashes `Fun` compares with.
constexpr uint32_t FUN_SHOW_SDBM = 0xa2dd9258u;
constexpr uint32_t FUN_ORACLE_DJB2 = 0xc8b81c41u;

// Written by test_649 and read by oracle_pick. Cell i stands for number i + 1, so the indices 0 to
// 48 give the numbers 1 to 49.
int oracle_marks[ORACLE_CELLS];
// Equals ORACLE_DRAW once test_649 has finished a draw. oracle_pick refuses other values and sets
// 0 when it has used the draw, so one draw gives one answer.
int oracle_marked_count = 0;
int oracle_consults = 0;
double oracle_start_time = 0;

void (*oracle_music_init_hook)() = nullptr;
void (*oracle_music_close_hook)() = nullptr;
void (*oracle_note_on_hook)(int note, int velocity) = nullptr;
void (*oracle_say_hook)(const char* text) = nullptr;

static void note_on(int note, int velocity)
{
    if (oracle_note_on_hook)
        oracle_note_on_hook(note, velocity);
}

static void run_lines(std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        execute_command_text(line);
}

// Hue, saturation and value of a cell's knot.
constexpr const char* DRAWN = "22.0 1.0 1.0";
constexpr const char* NOT_DRAWN = "202.0 1.0 1.0";
constexpr const char* LIT = "0.0 0.0 1.0";

static void colour_cell(int cell, const char* hsv)
{
    char line[64];
    snprintf(line, sizeof line, "colour %d %s", cell, hsv);
    execute_command_text(line);
}

FunWord fun_word_choice(const char* word, uint32_t show_sdbm, uint32_t oracle_djb2)
{
    if (hash_sdbm(word) == show_sdbm)
        return FunWord::show;
    if ((uint32_t)hash_djb2(word) == oracle_djb2)
        return FunWord::oracle;
    return FunWord::none;
}

void dyna_demo()
{
    run_lines({"reset all", "panel set Dyna", "scale=.49", "Draw=f", "silent=t", "conway 2",
               "hstar=0", "hincr=0", "satu=0.4", "coll allow"});
    // The red background is considered only when the anaglyph test fails, a null hook included. An
    // even draw from 0 to 1 falls below 0.16 in about one run in six.
    if (anaglyph_on_hook && anaglyph_on_hook())
        execute_command_text("anaglyph init");
    else if (rand_uniform() < 0.16)
        execute_command_text("back=red");
    run_lines({"ago 66", "split", "Draw=t", "ago 102", "anim cyl .9 1.45 14", "force 1", "zero",
               "power=4.8", "ago 8", "power=5", "go inf limit 65", "silent=f"});
}

// The 49 nine-crossing knots side by side, 7 by 7, as one link.
static void oracle_grid()
{
    int saved_silent = params.silent;
    params.silent = 1;
    run_lines({"alloc 9999", "ortho"});
    char line[96];
    // The loop builds the link one knot at a time, and cell i becomes its component i. colour_cell
    // depends on this order when it names a cell by number.
    for (int i = 0; i < ORACLE_CELLS; ++i) {
        snprintf(line, sizeof line, "load 9.%d", i + 1);
        execute_command_text(line);
        run_lines({"fitto 10", "refl Q"});
        // Seven cells to a row, 24 units apart, rows going down: cell 10 has column 3 and row 1
        // and moves by 72, -24.
        snprintf(line, sizeof line, "trans %f %f 0", (i % 7) * 24.0, (i / 7) * -24.0);
        execute_command_text(line);
        // The new knot is parked in |temp while the link so far is loaded from |tmp, then joined
        // to it. The first knot has nothing to join and just starts |tmp.
        if (i > 0)
            run_lines({"save |temp", "load |tmp", "load comb |temp"});
        execute_command_text("save |tmp");
    }
    run_lines({"centre", "scale=.047"});
    params.silent = saved_silent;
}

void oracle_setup(const char* hidden_word, const char* option)
{
    if (is_abbrev(option, "pick")) {
        // The idle draw is stopped first, so that it cannot change the marks while oracle_pick
        // pauses between numbers.
        set_idle_command(nullptr, 0);
        oracle_pick();
        return;
    }
    bool music = is_abbrev(option, "music");
    run_lines({"reset all", "trackmouse off", "back=black"});
    params.verbose = 0;
    if (music)
        execute_command_text("play init");
    print_message_text("\n\n\n\n\n*** Let the oracle run for as long as you wish.  When you feel "
                       "it is the right time,\n");
    print_message_text("    click on the window with the knots and hit the spacebar to select "
                       "your numbers!\n\n");
    oracle_grid();
    // The grid must be loaded before this, because each draw colours its 49 components.
    set_idle_command("test 649", 1);
    std::string pick = std::string("Fun ") + hidden_word + " pick";
    cmd_bindkey(" ", pick.c_str(), 2);
    cmd_bindkey("m", "play toggle", 2);
    // Clock and count restart together once the grid is built, so loading it does not lower the
    // rate oracle_pick prints.
    oracle_start_time = get_time();
    oracle_consults = 0;
}

void test_649()
{
    int saved_silent = params.silent;
    params.silent = 1;
    // Each round marks every cell afresh and is thrown away unless exactly six come up. A cell's
    // chance lies between 3/49 and 9/49; with an even rand_real that averages 6/49 for each, so no
    // cell is favoured.
    do {
        int marked = 0;
        for (int i = 0; i < ORACLE_CELLS; ++i) {
            double u = rand_uniform();
            double t = rand_real(3, 9) / 49;
            oracle_marks[i] = u < t;
            marked += oracle_marks[i];
            colour_cell(i, oracle_marks[i] ? DRAWN : NOT_DRAWN);
        }
        oracle_marked_count = marked;
    } while (oracle_marked_count != ORACLE_DRAW);
    for (int i = 0; i < ORACLE_CELLS; ++i)
        if (oracle_marks[i]) {
            // Notes run from 30 for cell 0 to 78 for cell 48, inside MIDI's range of 0 to 127.
            note_on(30 + i, 127);
            pause_seconds(params.par0);
        }
    // Counts finished draws, not the rounds thrown away.
    ++oracle_consults;
    execute_command_text("disp t");
    // The added 0.05 leaves a short pause even when par1 is 0.
    pause_seconds(params.par1 + 0.05);
    params.silent = saved_silent;
}

void oracle_say(const char* text)
{
    print_message_text(text);
    print_message_text("\t");
    if (oracle_say_hook)
        oracle_say_hook(text);
    pause_seconds(0.2);
}

void oracle_pick()
{
    // Taken before any speech or pause, so the time spent giving the answer stays out of the
    // period.
    double now = get_time();
    if (oracle_marked_count != ORACLE_DRAW) {
        print_error("!something is wrong");
        return;
    }
    print_message_text("\n\n\n\n\n *** ");
    oracle_say("Congratulations!  Your winning numbers might be: ");
    if (oracle_music_init_hook)
        oracle_music_init_hook();
    char number[16];
    for (int i = 0; i < ORACLE_CELLS; ++i)
        if (oracle_marks[i]) {
            note_on(30 + i, 127);
            colour_cell(i, LIT);
            snprintf(number, sizeof number, "%d ", i + 1);
            oracle_say(number);
            colour_cell(i, DRAWN);
        }
    // Only the count is cleared; the marks stay for the replay below.
    oracle_marked_count = 0;
    double elapsed = now - oracle_start_time;
    char period[128];
    duration_text(period, sizeof period, elapsed);
    print_message("\n     oracle was consulted %d times during a time period of %s (%.1f times per "
                  "second)\n",
                  oracle_consults, period, elapsed > 0 ? oracle_consults / elapsed : 0.0);
    for (int i = 0; i < ORACLE_CELLS; ++i)
        if (oracle_marks[i]) {
            note_on(30 + i, 127);
            colour_cell(i, LIT);
            pause_seconds(0.2);
            colour_cell(i, DRAWN);
        }
    pause_seconds(0.1);
    if (oracle_music_close_hook)
        oracle_music_close_hook();
}

// Fun WORD [OPTION]
void cmd_Fun(CommandWords& w)
{
    switch (fun_word_choice(w.words[1], FUN_SHOW_SDBM, FUN_ORACLE_DJB2)) {
    case FunWord::show:
        dyna_demo();
        break;
    case FunWord::oracle: {
        std::string word = w.words[1];  // the lines run overwrite the command's words
        std::string option = w.words[2];
        oracle_setup(word.c_str(), option.c_str());
        break;
    }
    case FunWord::none:
        print_error("Fun is disabled until further notice!  Sorry....");
        break;
    }
}
