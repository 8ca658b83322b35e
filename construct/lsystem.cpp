// The L-system the lsys constructor expands: its axiom, productions and
// angles, their listings and files, and the constructor lines; the lattice
// walk files handed to the same constructor.
#include "construct/lsystem.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "construct/commands.h"
#include "construct/lsystem_guard.h"
#include "knot/load_save.h"
#include "runtime/command_words.h"
#include "runtime/constructors.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Keeps one L-system, its axiom, productions and two angles, in file-level statics and runs it by
// composing `cons lsys` lines for the command executor. The lsystem command edits or lists those
// statics until it is given a generation count; lsys_generate then asks lsys_needs_two_pass
// whether the rules can ride on the line or must go through a file. lsys_write turns the same
// statics into a console listing, a replayable script or the constructor's rules file. Lattice
// walk files take a separate route, in which only their path is passed on.
void (*lattice_cylinders_hook)() = nullptr;

// A production for the left-hand character '!' + i; only '!' to '~' are set.
constexpr int LSYS_RULE_SLOTS = 102;
// The limit itself is allowed: a total of 500 still goes on the line, 501 does not.
constexpr int LSYS_ROUTE_LIMIT = 500;  // estimated characters of rules on one line

// Unset is not the same as empty: listing, writing and generating refuse only an unset axiom.
static std::optional<std::string> axiom;
static std::optional<std::string> rules[LSYS_RULE_SLOTS];
// The base for `+K` and `-K`. lsys_reset leaves it alone, as it does twopass.
static int generations = 0;  // the count sent last
static unsigned char twopass = 0;
static double delta = 60;
static double alpha = 90;

// Slot 0 is '!', slot 37 is 'F' (33 + 37 = 70) and slot 93 is '~'; lsystem_production does the
// inverse subtraction.
static char rule_character(int slot)
{
    return (char)('!' + slot);
}

void lsys_reset()
{
    axiom.reset();
    for (auto& rule : rules)
        rule.reset();
    delta = 60;
    alpha = 90;
}

bool lsys_bad_characters(const char* text)
{
    if (!strpbrk(text, "%&\\"))
        return false;
    if (params.Debug)
        print_message("bad character seen\n");
    return true;
}

// Each rule costs its length plus 3: axiom `F` with the single rule `F+F--F+F` gives 1 + 8 + 3 =
// 12. The sum is tested after each rule, so the walk stops at the first one that passes the limit.
// With no axiom the answer is 0, whatever rules are set.
int lsys_check_length()
{
    if (!axiom)
        return 0;
    if (lsys_bad_characters(axiom->c_str()))
        return 1;
    long total = (long)axiom->size();
    if (total > LSYS_ROUTE_LIMIT)
        return 1;
    for (const auto& rule : rules) {
        if (!rule)
            continue;
        if (lsys_bad_characters(rule->c_str()))
            return 1;
        total += (long)rule->size() + 3;
        if (total > LSYS_ROUTE_LIMIT)
            return 1;
    }
    if (params.Debug)
        print_message("lengths is %ld\n", total);
    return 0;
}

// The cheap tests come first, then each word, then the word count. A missing axiom also answers
// true, so no caller is led to put an unset axiom on the line.
bool lsys_needs_two_pass()
{
    if (twopass || lsys_check_length())
        return true;
    if (!axiom || !constructor_word_travels(axiom->c_str()))
        return true;
    int arguments = 7;  // lsys, the flag word, guard, count, two angles, axiom
    for (int slot = 0; slot < LSYS_RULE_SLOTS; ++slot) {
        if (!rules[slot])
            continue;
        const char lhs[2] = {rule_character(slot), '\0'};
        if (!constructor_word_travels(lhs) || !constructor_word_travels(rules[slot]->c_str()))
            return true;
        // A rule takes two words, its left-hand character and its text, so three rules make 7 + 6
        // = 13.
        arguments += 2;
    }
    return arguments > MAX_ARGUMENTS;
}

// One line of a saved script, its value quoted where it can be so that ";"
// and "%" in a rule stay in the rule when the script is read. The
// tokeniser drops a last empty word and the dispatcher takes a last ">" or
// ">>" as redirection, so two words the command ignores follow such a value.
static std::string script_line(const std::string& key, const std::string& value)
{
    std::string line = "lsys " + key + " ";
    if (value.find('"') == std::string::npos)
        line += '"' + value + '"';
    else
        line += value;  // typed unquoted, so it reads back the same
    // A rule `>` for F is saved as `lsys "F" ">" - -`. On reading, only the word after the key is
    // taken as the value, which is why the dashes have no effect.
    if (value.empty() || value == ">" || value == ">>")
        line += " - -";
    return line + "\n";
}

static std::string real_text(double value)
{
    // %f writes a double out in full: the largest has 309 digits before the point, plus sign,
    // point and six decimals, which 400 holds.
    char text[400];
    snprintf(text, sizeof text, "%f", value);
    return text;
}

// The path is used only when to_file is set, so a listing may pass null. as_commands adds the
// angles to a listing, and in a file chooses between the script and the rules file.
void lsys_write(const char* path, bool to_file, bool as_commands)
{
    if (!axiom) {
        print_error("!No axiom set");
        return;
    }
    if (!to_file) {
        print_message("axiom: %s\n", axiom->c_str());
        if (as_commands) {
            print_message("delta = %f\n", delta);
            print_message("alpha = %f\n", alpha);
        }
        for (int slot = 0; slot < LSYS_RULE_SLOTS; ++slot)
            if (rules[slot])
                print_message("rule: %c --> %s\n", rule_character(slot), rules[slot]->c_str());
        return;
    }
    char name[MESSAGE_BUFFER_SIZE];
    snprintf(name, sizeof name, "%s", path);
    add_suffix(".qvs", name, sizeof name);
    std::string text;
    if (as_commands) {
        // The script opens with `lsys init` so that rules already in memory do not mix with the
        // ones it loads.
        text = "lsys init\n" + script_line("axiom", *axiom);
        text += "lsys delta " + real_text(delta) + "\nlsys alpha " + real_text(alpha) + "\n";
    } else
        text = *axiom + "\n";
    for (int slot = 0; slot < LSYS_RULE_SLOTS; ++slot) {
        if (!rules[slot])
            continue;
        std::string lhs(1, rule_character(slot));
        if (as_commands)
            text += script_line('"' + lhs + '"', *rules[slot]);
        else
            text += lhs + " " + *rules[slot] + "\n";
    }
    // The text is built whole before anything is written, and success is reported only after the
    // write has gone through.
    if (!write_whole_file(name, text.data(), text.size()))
        return;
    print_message("L-system written to file `%s'\n", name);
}

// The constructor expands G generations; the rules go on the line, quoted,
// or through the rules file it asks for in its first pass.
static void lsys_generate(int count)
{
    if (count < 0) {
        print_error("!dismayed to see negative value (%d) for number of generations", count);
        return;
    }
    // Settled before the head is composed, since the flag word must tell the constructor where to
    // look for the rules. In one pass, without Debug, 4 generations at the default angles give
    // `cons lsys 0 81427 4 60.000000 90.000000`.
    bool two_pass = lsys_needs_two_pass();
    int flag = (two_pass ? lsystem_flag_two_pass : 0) | (params.Debug ? lsystem_flag_debug : 0);
    char head[MESSAGE_BUFFER_SIZE];
    snprintf(head, sizeof head, "cons lsys %d %d %d %f %f", flag, lsystem_guard, count, delta,
             alpha);
    // Recorded before the line runs, so a later `+1` counts from this request whatever comes of
    // it.
    generations = count;
    std::string line = head;
    if (!two_pass) {
        append_quoted_word(line, axiom->c_str());
        for (int slot = 0; slot < LSYS_RULE_SLOTS; ++slot) {
            if (!rules[slot])
                continue;
            const char lhs[2] = {rule_character(slot), '\0'};
            append_quoted_word(line, lhs);
            append_quoted_word(line, rules[slot]->c_str());
        }
    }
    execute_command_text(line.c_str());
}

// lsystem C [RULE]
static void lsystem_production(CommandWords& w)
{
    // Unsigned, so that a byte above 127 fails the range test as a large value instead of turning
    // negative. What passes gives an index from 0 to 93, inside the table.
    unsigned char c = (unsigned char)w.words[1][0];
    if (c < '!' || c > '~') {
        print_error("!alarming value of `%c' seen for production LHS", c);
        return;
    }
    std::optional<std::string>& rule = rules[c - '!'];
    // With the character alone the rule is only shown, and an unset one prints nothing.
    if (w.count >= 2)
        rule = w.words[2];
    if (rule)
        print_message("rule: %c --> %s\n", c, rule->c_str());
}

// Order picks abbreviations: "a" is axiom before alpha and anewsud.
enum class LsysKeyword { axiom, delta, twopass, alpha, save, rules, init, anewsud };
static constexpr struct {
    const char* word;
    LsysKeyword keyword;
} lsys_keywords[] = {
    {"axiom", LsysKeyword::axiom},     {"delta", LsysKeyword::delta},
    {"twopass", LsysKeyword::twopass}, {"alpha", LsysKeyword::alpha},
    {"save", LsysKeyword::save},       {"rules", LsysKeyword::rules},
    {"init", LsysKeyword::init},       {"anewsud", LsysKeyword::anewsud},
};

// False when word 1 is none of the keywords.
static bool lsystem_keyword(CommandWords& w)
{
    const char* word = w.words[1];
    // The numeric arrays run one behind the words: words[2], doubles[1] and ints[1] are the same
    // argument.
    const bool value = w.count >= 2;
    for (const auto& entry : lsys_keywords) {
        if (!is_abbrev(word, entry.word))
            continue;
        switch (entry.keyword) {
        case LsysKeyword::axiom:
            if (value)
                axiom = w.words[2];
            if (axiom)
                print_message("axiom: %s\n", axiom->c_str());
            else
                print_message("no axiom set\n");
            return true;
        case LsysKeyword::delta:
        case LsysKeyword::alpha: {
            double& angle = entry.keyword == LsysKeyword::delta ? delta : alpha;
            if (value)
                angle = w.doubles[1];
            print_message("%s = %f\n", entry.word, angle);
            return true;
        }
        case LsysKeyword::twopass:
            // This continue belongs to the loop, not the switch: `lsys twopass on x` goes on to
            // the later keywords, matches none and ends in the usage error.
            if (w.count > 2 || strlen(word) <= 1)
                continue;
            if (value)
                twopass = is_abbrev(w.words[2], "on") ? 1 : 0;
            print_message("twopass is %s\n", twopass ? "on" : "off");
            return true;
        case LsysKeyword::save:
        case LsysKeyword::rules:
            // A word starting with r writes the rules file; save writes the script.
            lsys_write(value ? w.words[2] : "lsys.qvs", true, word[0] != 'r');
            return true;
        case LsysKeyword::init:
            lsys_reset();
            return true;
        case LsysKeyword::anewsud: {
            char line[MESSAGE_BUFFER_SIZE];
            snprintf(line, sizeof line, "cons lsys %d %d %d", lsystem_form_anewsud, lsystem_guard,
                     w.ints[1]);
            execute_command_text(line);
            return true;
        }
        }
    }
    return false;
}

// lsystem [C [RULE] | axiom|delta|alpha [V] | twopass [on|off] | save|rules [FILE]
//          | init | anewsud N | G | +K | -K]
void cmd_lsystem(CommandWords& w)
{
    const char* word = w.words[1];
    const size_t n = strlen(word);
    // Tested before the keywords, so a one-character word names a production. A digit is held back
    // because it is a generation count.
    if (n == 1 && !isdigit((unsigned char)word[0])) {
        lsystem_production(w);
        return;
    }
    if (lsystem_keyword(w))
        return;
    if (w.count == 0) {
        lsys_write(nullptr, false, true);
        return;
    }
    if (w.count == 1 && n > 1 && (word[0] == '-' || word[0] == '+')) {
        // Summed in long long so that two large ints cannot overflow. After a run of 3, `+2`
        // issues `lsys 5`, which passes through the ordinary checks below.
        long long next = (long long)w.ints[0] + generations;
        if (next < 0) {
            print_error("!increment would lead to negative number (%d), which would be distressing",
                        (int)next);
            return;
        }
        char line[64];
        snprintf(line, sizeof line, "lsys %lld", next);
        execute_command_text(line);
        return;
    }
    if (w.count != 1 || !is_all_digits(word) || w.ints[0] < 0) {
        print_error("!Incorrect (and alarming) usage of command!");
        return;
    }
    // lsys_generate dereferences the axiom without testing it, so this check has to stay ahead of
    // the call.
    if (!axiom) {
        print_error("!no axiom set");
        return;
    }
    lsys_generate(w.ints[0]);
}

// news FILE
void cmd_news(CommandWords& w)
{
    if (w.count == 0) {
        print_error("!needs some parameters");
        return;
    }
    if (lattice_cylinders_hook)
        lattice_cylinders_hook();
    FILE* file = nullptr;
    // While this is set, the lookup leaves the path it found in message_buffer; it is cleared
    // straight after so that other lookups are unaffected. The file is opened just to locate it,
    // and the constructor is given its path.
    copy_found_path = 1;
    int found = open_regular_in_path(w.words[1], "r", &file);
    copy_found_path = 0;
    if (!found)
        return;
    fclose(file);
    std::string path = message_buffer;
    if (!constructor_word_travels(path.c_str())) {
        print_error("!file name `%s' cannot be passed to the constructor", path.c_str());
        return;
    }
    char head[64];
    snprintf(head, sizeof head, "cons lsys %d %d", lsystem_form_lattice, lsystem_guard);
    std::string line = head;
    append_quoted_word(line, path.c_str());
    execute_command_text(line.c_str());
    // These act on the current link, so they must follow the constructor line.
    execute_command_text("centre");
    execute_command_text("trans to lattice");
}

// nzoo: kept for old scripts.
void cmd_nzoo(CommandWords&) {}
