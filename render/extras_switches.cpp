// `special` and `show`: the names of the display extras and their bits.
#include "render/extras_switches.h"

#include <cstdio>
#include <cstring>

#include "render/commands.h"
#include "render/display_extras.h"
#include "render/extras_draw.h"
#include "render/render_local.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

struct SpecialName {
    const char* name;
    unsigned bit;
};

// Compared in this order, first match wins; "command" has no bit.
static constexpr SpecialName special_names[] = {
    {"spin", 0x20000},         {"labels", 0x1},           {"faxes", 0x8000},
    {"command", 0},            {"attitude", 0x10},        {"monitor", 0x800000},
    {"worms", 0x10000000},     {"axes", 0x2},             {"backdrop", 0x800},
    {"vwts", 0x2000000},       {"sphere", 0x400},         {"grid", 0x4},
    {"bgimage", 0x2000},       {"rotors", 0x20000000},    {"bfacf", 0x40000000},
    {"scenery", 0x1000},       {"energy", 0x40},          {"euler", 0x80},
    {"lenrat", 0x10000},       {"tholders", 0x20},        {"rog", 0x200},
    {"cofmass", 0x40000},      {"frames", 0x80000},       {"fps", 0x80000},
    {"iters", 0x100000},       {"ips", 0x100000},         {"cpanel", 0x200000},
    {"orientation", 0x8},      {"swrithe", 0x100},        {"acn", 0x100},
    {"skybox", 0x400000},      {"clipplane", 0x4000},
};

static unsigned last_special_mode = 0;
static unsigned saved_special_mode = 0;

void special_command(const char* word)
{
    if (strcmp(word, "?") == 0) {  // exact: the query is one character
        print_message("Special mode is %d\n", special_mode);
        return;
    }
    char action = word[0];
    const char* name = word;
    if (action == '+' || action == '-' || action == '!' || action == '~')
        ++name;
    else {
        action = '=';
        special_mode = 0;
    }
    unsigned bit = 0;
    for (const SpecialName& s : special_names)
        if (is_abbrev(name, s.name)) {
            if (strcmp(s.name, "command") == 0) {  // exact: the row found
                print_error("!Option `command' has been removed");
                fputs("\n\n *** Option `command' has been removed\n\n", stderr);
                return;
            }
            if (strcmp(s.name, "vwts") == 0)  // exact: the row found
                print_error("this option is deprecated, use `txt' command instead");
            // The images load when the bit is to be set; taking it off loads nothing.
            bool setting = action == '+' || action == '=' ||
                           ((action == '!' || action == '~') && !(special_mode & (int)s.bit));
            if (strcmp(s.name, "skybox") == 0 && setting && !load_skybox())  // exact: the row found
                return;
            bit = s.bit;
            break;
        }
    unsigned mode = (unsigned)special_mode;
    switch (action) {
    case '+': mode |= bit; break;
    case '-': mode &= ~bit; break;
    case '!':
    case '~': mode ^= bit; break;
    default: mode = bit; break;
    }
    special_mode = (int)mode;
    if (params.Debug)
        print_message("special mode: 0x%x.\n", mode);
    if (mode != last_special_mode)
        params.dirty = 1;
    last_special_mode = mode;
}

// special WORD
void cmd_special(CommandWords& w)
{
    special_command(w.count > 0 ? w.words[1] : "");
}

// show toggle | show NAME [NAME ...]
void cmd_show(CommandWords& w)
{
    if (w.count > 0 && is_abbrev(w.words[1], "toggle")) {
        if (special_mode) {
            saved_special_mode = (unsigned)special_mode;
            special_mode = 0;
        } else
            special_mode = (int)saved_special_mode;
        return;
    }
    char word[COMMAND_WORD_SIZE + 1];
    // Copied first: each word is run on its own, and the words may be
    // overwritten by what a change sets off.
    CommandWords copy = w;
    for (int k = 1; k <= copy.count; ++k) {
        const char* typed = copy.words[k];
        bool letter = (typed[0] >= 'a' && typed[0] <= 'z') || (typed[0] >= 'A' && typed[0] <= 'Z');
        if (k > 1 && letter)
            snprintf(word, sizeof word, "+%s", typed);
        else
            snprintf(word, sizeof word, "%s", typed);
        special_command(word);
    }
}
