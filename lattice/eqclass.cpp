// Canonical NEWS strings and the equivalence classes of lattice
// conformations the eqclass command collects, grows and keeps in files.
#include "lattice/eqclass.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>

#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/commands.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Reduces a ring's direction string to one canonical spelling, the same for every starting edge,
// travel direction and rotation of the cube, and collects those strings in numbered classes.
// cmd_eqclass drives it: locating takes the string from the engine's knot clkp and searches the
// classes, while expanding loads a class's last member back into the engine, runs move commands
// and adds the canonical strings that turn up new. The class list, directory and settings are
// shared state, and a command run from an expansion may change them. On disk a class is one text
// file with a member per line.
int eqclass_same_limit = 1000;
// Argument of the engine's step command between two samples of an expansion.
int eqclass_bfacf_steps = 108;
// When true, a conformation and its mirror image share one canonical form. Members already stored
// are not recomputed when it changes.
bool eqclass_achiral = false;

// A deque keeps the classes where they are while others are appended.
static std::deque<EquivalenceClass> classes;
// Bumped whenever the list is freed, so an expansion notices that a command
// it ran took its class away.
static unsigned classes_generation = 0;
// Set by eqclass_load; a save without a directory goes back there, or to "eqclass" while it is
// empty.
static std::string class_directory;

// ---- the canonical form ----

namespace {

using LetterMap = std::array<char, 256>;

// Every byte to itself except the letters of from, which go to those of to.
constexpr LetterMap letter_map(std::string_view from, std::string_view to)
{
    LetterMap map{};
    for (int c = 0; c < 256; ++c)
        map[(size_t)c] = (char)c;
    for (size_t k = 0; k < from.size(); ++k)
        map[(unsigned char)from[k]] = to[k];
    return map;
}

// Quarter turns about the three axes, and the point reflection.
constexpr LetterMap rotate_x = letter_map("NUSD", "USDN");
// Each quarter turn is a four-cycle that leaves the two letters on its axis alone: here E goes to
// D, D to W, W to U and U to E, while N and S stay.
constexpr LetterMap rotate_y = letter_map("EDWU", "DWUE");
constexpr LetterMap rotate_z = letter_map("ENWS", "NWSE");
constexpr LetterMap invert = letter_map("NSEWUD", "SNWEDU");

// Visits all 24 rotations of the cube and ends where it began.
constexpr std::string_view rotation_walk = "xxxxzyyyyzxxxxzyyyyxzzzzxxzzzzxz";

void apply(std::string& s, const LetterMap& map)
{
    for (char& c : s)
        c = map[(unsigned char)c];
}

bool is_news_letter(char c)
{
    return c == 'D' || c == 'E' || c == 'N' || c == 'S' || c == 'U' || c == 'W';
}

// Where the least rotation of s (n letters, given twice in doubled) starts:
// the two-candidate scan, linear in n.
size_t least_rotation(const char* doubled, size_t n)
{
    // i and j are rival starts and k the number of letters on which they agree. A mismatch at k
    // also rules out the k starts after the loser, hence the jump of k + 1. For "NES", N > E moves
    // i to 1 and j on to 2, then S > E puts j out, and the result is 1, "ESN".
    size_t i = 0, j = 1, k = 0;
    while (i < n && j < n && k < n) {
        char a = doubled[i + k], b = doubled[j + k];
        if (a == b) {
            ++k;
            continue;
        }
        if (a > b)
            i += k + 1;
        else
            j += k + 1;
        // The two candidates must differ, or they would match for all n letters and stop the scan
        // early.
        if (i == j)
            ++j;
        k = 0;
    }
    return i < j ? i : j;
}

// Lowers best to the least rotation of work read forwards and backwards
// (backwards: reversed and every letter inverted).
void lower_best(const std::string& work, std::string& best, std::string& doubled)
{
    size_t n = work.size();
    if (n == 0)
        return;
    for (int pass = 0; pass < 2; ++pass) {
        doubled.resize(2 * n);
        for (size_t k = 0; k < n; ++k) {
            // Walking the ring the other way reverses the order and flips each step: "ENWS"
            // becomes "NESW".
            char c = pass == 0 ? work[k] : invert[(unsigned char)work[n - 1 - k]];
            doubled[k] = doubled[k + n] = c;
        }
        size_t at = least_rotation(doubled.data(), n);
        if (std::memcmp(doubled.data() + at, best.data(), n) < 0)
            best.assign(doubled, at, n);
    }
}

}  // namespace

// Tries all 24 rotations, each from every start and in both travel directions, and keeps the least
// string; achiral repeats this for the inverted ring. Every unit square, "NESW" for one, ends as
// "DEUW". Characters other than the six direction letters are dropped first.
bool news_canonical_form(std::string& s, bool achiral)
{
    size_t kept = 0;
    for (char c : s)
        if (is_news_letter(c))
            s[kept++] = c;
    s.resize(kept);
    std::string work = s, best = s, doubled;
    for (int pass = 0; pass < (achiral ? 2 : 1); ++pass) {
        for (char axis : rotation_walk) {
            apply(work, axis == 'x' ? rotate_x : axis == 'y' ? rotate_y : rotate_z);
            lower_best(work, best, doubled);
        }
        if (achiral)
            apply(work, invert);
    }
    // The walk returns to its start and a second inversion undoes the first, so a difference means
    // the maps and the walk no longer fit together. s then holds the filtered text, not a
    // canonical form.
    if (work != s) {
        print_error("!Not back to original conformation!");
        return false;
    }
    s = best;
    return true;
}

bool news_canonical_form_buffer(char* buffer, size_t size, int achiral)
{
    if (size == 0)
        return false;
    std::string s(buffer, strnlen(buffer, size));
    bool done = news_canonical_form(s, achiral != 0);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return done;
}

// ---- the class list ----

void eqclass_free_all()
{
    classes.clear();
    ++classes_generation;
}

int eqclass_class_count()
{
    return (int)classes.size();
}

// Null outside the list. The command asks for index count - 1, which is -1 on an empty list, and
// eqclass_expand reports the null.
EquivalenceClass* eqclass_class(int index)
{
    return index >= 0 && index < (int)classes.size() ? &classes[(size_t)index] : nullptr;
}

EquivalenceClass* eqclass_append_class(int number)
{
    classes.emplace_back();
    classes.back().number = number;
    return &classes.back();
}

// The first member fixes the class length. Duplicates are not looked for here; the expansion asks
// eqclass_has_member first.
bool eqclass_add_member(EquivalenceClass& c, const std::string& text)
{
    int length = (int)text.size();
    if (c.members.empty()) {
        c.length = length;
    } else if (length != c.length) {
        print_error_d("!bad knot length of %d seen", length);
        return false;
    }
    c.members.push_back(text);
    return true;
}

bool eqclass_has_member(const EquivalenceClass& c, const std::string& text)
{
    for (const std::string& m : c.members)
        if (m == text)
            return true;
    return false;
}

// ---- files ----

// The next line without its end; false at the end of the file with
// nothing read.
static bool read_line(FILE* file, std::string& line)
{
    line.clear();
    int c;
    while ((c = getc(file)) != EOF && c != '\n')
        line += (char)c;
    return c != EOF || !line.empty();
}

// Stops at the first line whose length differs from the class's; members read before it stay in
// the class.
bool eqclass_read_file(EquivalenceClass& c, FILE* file)
{
    std::string line;
    bool read_all = true;
    while (read_line(file, line)) {
        // The member ends at the first blank (or a stray NUL).
        size_t end = 0;
        while (end < line.size() && line[end] != 0 && !is_blank_char((unsigned char)line[end]))
            ++end;
        line.resize(end);
        if (!eqclass_add_member(c, line)) {
            read_all = false;
            break;
        }
    }
    print_message("eq class #%d of knot length %d and ", c.number, c.length);
    print_message("%d members\n", (int)c.members.size());
    return read_all;
}

static std::string class_file_name(const std::string& directory, int number)
{
    return directory + "/" + std::to_string(number) + ".news";
}

// Drops the current classes first, then reads 0.news, 1.news and so on up to the first number that
// cannot be opened: with 0, 1 and 3 present, only 0 and 1 are read. A class cut short by a bad
// line is still kept.
void eqclass_load(const char* directory)
{
    eqclass_free_all();
    class_directory = directory;
    for (int number = 0;; ++number) {
        std::string name = class_file_name(class_directory, number);
        FILE* file = fopen(name.c_str(), "r");
        if (!file)
            break;
        eqclass_read_file(*eqclass_append_class(number), file);
        fclose(file);
    }
    print_message_text(("read " + std::to_string(classes.size()) + " equivalence classes from directory " +
                        class_directory + "\n")
                           .c_str());
}

void eqclass_save(const char* directory)
{
    if (classes.empty()) {
        print_error("!nothing to save");
        return;
    }
    for (const EquivalenceClass& c : classes) {
        std::string name = class_file_name(directory, c.number);
        FILE* file = fopen(name.c_str(), "w");
        if (!file) {
            print_error_s("!can't open file %s for write", name.c_str());
            return;
        }
        for (const std::string& m : c.members) {
            fputs(m.c_str(), file);
            fputc('\n', file);
        }
        // Read before fclose, which ends the stream; fclose can fail as well when it flushes the
        // last bytes. Files of earlier classes stay written.
        bool failed = ferror(file) != 0;
        if (fclose(file) != 0 || failed) {
            print_error_s("!couldn't write file %s", name.c_str());
            return;
        }
    }
    print_message_text((std::to_string(classes.size()) + " equivalence classes saved to directory " + directory +
                        "\n")
                           .c_str());
}

void eqclass_list(bool with_members)
{
    if (classes.empty()) {
        print_error("!nothing to list");
        return;
    }
    for (const EquivalenceClass& c : classes) {
        print_message("eq class #%d (%d members of knot length %d):\n", c.number, (int)c.members.size(), c.length);
        if (with_members)
            for (const std::string& m : c.members)
                print_message_text((m + "\n").c_str());
    }
}

// ---- the engine ----

bool eqclass_engine_string(std::string& s)
{
    if (!clkp) {
        print_error("!nothing in BFACF engine");
        return false;
    }
    if (clkp->ncomps != 1) {
        print_error("!eq classes are for knots of one component");
        return false;
    }
    s.assign((size_t)clkp->nedges + 1, '\0');
    if (!clk_news_string(clkp, s.data(), s.size()))
        return false;
    s.resize(std::strlen(s.c_str()));
    return news_canonical_form(s, eqclass_achiral);
}

// Returns true only when a new class was made, which is what locexp waits for before expanding. A
// knot that is found, or not found without create, gives false.
bool eqclass_locate(bool create)
{
    std::string s;
    if (!eqclass_engine_string(s))
        return false;
    print_message_text((s + " is ").c_str());
    for (const EquivalenceClass& c : classes) {
        if (eqclass_has_member(c, s)) {
            print_message("in eq class #%d\n", c.number);
            return false;
        }
    }
    print_message_text("not found in any eq class\n");
    if (!create)
        return false;
    print_message_text("creating new eq class\n");
    EquivalenceClass* c = eqclass_append_class(classes.empty() ? 0 : classes.back().number + 1);
    eqclass_add_member(*c, s);
    return true;
}

static const char* true_false(bool value)
{
    return value ? "true\n" : "false\n";
}

// Samples allowed per expansion, as multiples of the same limit.
constexpr int64_t EXPAND_SAMPLE_FACTOR = 1000;

// Samples the engine's random walk until limit samples in a row were all known members. This is a
// stopping rule, not proof that the class is complete.
void eqclass_expand(EquivalenceClass* c)
{
    if (!c) {
        print_error("!null pointer");
        return;
    }
    if (c->members.empty()) {
        print_error("eq class has no knots, nothing to expand");
        return;
    }
    // The commands run below may free the list; the class is then gone.
    unsigned generation = classes_generation;
    // Copied, so that a command run below cannot change the limit or the step count midway.
    int limit = eqclass_same_limit, steps = eqclass_bfacf_steps;
    std::string start = c->members.back();
    if (!news_string_load(start.c_str()) || !clkp) {
        print_error("!couldn't expand eq class");
        return;
    }
    // eqclass_add_member refuses another length, so the walk needs a method that keeps the edge
    // count.
    execute_command_text("bfacf method move0");
    print_message("expanding with same limit of %d, bfacf steps of %d and achiral ", limit, steps);
    print_message_text(true_false(eqclass_achiral));
    std::string step = "bfacf step " + std::to_string(steps);
    // The 64-bit factor makes the product 64-bit; a limit of 1000 allows 1,000,000 samples.
    int64_t budget = EXPAND_SAMPLE_FACTOR * limit;
    // A known sample takes one off n and a new one puts it back to limit: with a limit of 3,
    // known, known, new leaves three more repeats to go.
    for (int n = limit; n > 0;) {
        if (budget-- <= 0) {
            print_error("!couldn't expand eq class");
            return;
        }
        execute_command_text(step.c_str());
        std::string s;
        // The generation is compared before c is touched again, since c dangles once the list was
        // freed.
        if (generation != classes_generation || !eqclass_engine_string(s)) {
            print_error("!couldn't expand eq class");
            return;
        }
        if (eqclass_has_member(*c, s)) {
            --n;
        } else {
            n = limit;
            if (!eqclass_add_member(*c, s)) {
                print_error("!couldn't expand eq class");
                return;
            }
        }
    }
}

// ---- the command ----

// eqclass init | settings [L S A] | load [DIR] | save [DIR] | expand |
//         locate [C] | locexp | list [M] | total
void cmd_eqclass(CommandWords& w)
{
    // Order picks abbreviations ("l" is load, "loc" locate, "li" list).
    static const char* const forms[] = {"init",   "settings", "load", "save", "expand",
                                        "locate", "locexp",   "list", "total"};
    if (w.count < 1)
        return;
    int form = -1;
    for (int k = 0; k < (int)std::size(forms) && form < 0; ++k)
        if (is_abbrev(w.words[1], forms[k]))
            form = k;
    // Copies: the engine's commands overwrite the shared words.
    std::string argument = w.count >= 2 ? w.words[2] : "";
    bool flag = w.count >= 2 && w.ints[1] != 0;
    switch (form) {
    case 0: eqclass_free_all(); break;
    case 1:
        if (w.count == 4) {
            bool numbers = true;
            for (int k = 1; k <= 3; ++k)
                numbers = numbers && (w.kinds[k] & (WORD_REAL | WORD_INTEGER));
            // All checks come before the first assignment, so a refused line changes none of the
            // three settings.
            if (!numbers) {
                print_error("!settings need three numbers");
            } else if (w.ints[1] < 1 || w.ints[2] < 1) {
                print_error("!same limit and bfacf steps must be at least 1");
            } else {
                eqclass_same_limit = w.ints[1];
                eqclass_bfacf_steps = w.ints[2];
                eqclass_achiral = w.ints[3] != 0;
            }
        }
        print_message("same limit is %d, bfacf steps is %d, achiral is ", eqclass_same_limit, eqclass_bfacf_steps);
        print_message_text(true_false(eqclass_achiral));
        break;
    case 2: eqclass_load(w.count >= 2 ? argument.c_str() : "eqclass"); break;
    case 3:
        if (w.count >= 2)
            eqclass_save(argument.c_str());
        else
            eqclass_save(class_directory.empty() ? "eqclass" : class_directory.c_str());
        break;
    case 4: eqclass_expand(eqclass_class(eqclass_class_count() - 1)); break;
    case 5: eqclass_locate(flag); break;
    case 6:
        if (eqclass_locate(true))
            eqclass_expand(eqclass_class(eqclass_class_count() - 1));
        break;
    case 7: eqclass_list(flag); break;
    case 8: {
        long long total = 0;
        for (const EquivalenceClass& c : classes)
            total += (long long)c.members.size();
        print_message("%lld knots total in %d eq classes\t\n", total, (int)classes.size());
        break;
    }
    default: break;  // other words do nothing
    }
}
