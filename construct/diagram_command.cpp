// The `diagram` command: its settings, and the constructor line that hands
// over the current knot or a code given as words.
#include "construct/diagram_command.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/knot_codes.h"
#include "construct/commands.h"
#include "construct/diagram_handshake.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/constructors.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

static int refine_level = 2;
static unsigned char relax_flag = 0;
static int align_flag = 1;
static int run_counter = 0;  // constructor runs started by `diagram'

int diagram_flags()
{
    return (relax_flag ? diagram_flag_relax : 0) + (align_flag ? diagram_flag_align : 0) +
           (run_counter < DIAGRAM_REPORTED_RUNS ? diagram_flag_report : 0);
}

// False after the message when "." stands for something that is no knot.
static bool current_knot_fits(const CommandWords& w)
{
    if (w.count != 1 || strcmp(w.words[1], ".") != 0)  // exact: the current knot
        return true;
    if (ncomps != 1) {
        print_error("!Must be a proper knot");
        return false;
    }
    if (!comps[0].closed) {
        print_error("!Open strings are forbidden in this context!");
        return false;
    }
    return true;
}

static void run_diagram_constructor(const CommandWords& w)
{
    if (!current_knot_fits(w))
        return;
    for (int k = 1; k <= w.count; ++k)
        if (!constructor_word_travels(w.words[k])) {
            print_error("!word `%s' cannot be passed to the constructor", w.words[k]);
            return;
        }
    int flags = diagram_flags();
    ++run_counter;
    char head[MESSAGE_BUFFER_SIZE];
    snprintf(head, sizeof head, "construct diagram %d %d %d", diagram_handshake, flags,
             refine_level);
    std::string line = head;
    for (int k = 1; k <= w.count; ++k)
        append_quoted_word(line, w.words[k]);
    if (params.Debug)
        print_message("%s\n", line.c_str());
    // The constructor asks for the knot's code in Dowker form.
    unsigned char saved = dt_mode;
    dt_mode = 1;
    execute_command_text(line.c_str());
    dt_mode = saved;
}

// diagram [refine [N] | relax [ON] | align [ON] | . | WORDS ...]
void cmd_diagram(CommandWords& w)
{
    const char* word = w.words[1];
    const bool value = w.count == 2;
    if (is_abbrev(word, "refine")) {
        if (value) {
            if (w.ints[1] <= 1) {
                print_error("!Absurd value for refinement, ignoring request...");
                return;
            }
            refine_level = w.ints[1];
        }
        print_message("refine level set to %d\n", refine_level);
    } else if (is_abbrev(word, "relax")) {
        if (value)
            relax_flag = w.ints[1] != 0;
        print_message(relax_flag ? "relaxing on\n" : "relaxing off\n");
    } else if (is_abbrev(word, "align")) {
        if (value)
            align_flag = w.ints[1] != 0;
        print_message(align_flag ? "aligning on\n" : "aligning off\n");
    } else
        run_diagram_constructor(w);
}
