// The entangling game's front end: the game's settings and trial counters,
// random starting knots, the password file and zuza's command lines.
#include "tangle/entangling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/constructors.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "tangle/commands.h"

static char* password = nullptr;  // set on first use
static double tmax = 102.2;
static int nvalid = 0;
static int current_segmentation = 0;
static int trials = 0;
static int total = 0;
static double thin = 0.2;
static char strength[ENTANGLING_STRENGTH_SIZE] = "strong";

const char* entangling_password()
{
    if (!password)
        set_string(&password, ENTANGLING_DEFAULT_PASSWORD);
    return password;
}

void set_entangling_password(const char* text)
{
    set_string(&password, text);
}

static void write_password_lines(FILE* file)
{
    fprintf(file, "0 0\n%s\n", entangling_password());
}

bool write_entangling_password_file(const char* name)
{
    // The temporary file is made with mode 0600 and renamed over the name:
    // a link planted there is replaced, never written through.
    return name[0] && replace_file(name, write_password_lines);
}

int entangling_random_size(double x)
{
    double size = std::pow(1.23, x - 1) * 102.2;
    if (!(size >= 3))  // also a NaN
        size = 3;
    size = std::min(size, (double)std::max(maxbeads, 3));
    return round_to_int(size);
}

int entangling_step(int current, int count, int n)
{
    long long moved = ((long long)current + n) % count;
    return (int)(moved < 0 ? moved + count : moved);
}

// ---- options ----

namespace {

// The words after the option: its value when exactly one follows.
struct OptionWords {
    const char* option;
    const char* word;  // "" when none
    bool has_value;
    double real;
    int integer;
};

struct OptionRow {
    const char* name;
    bool needs_value;  // not recognised without its value
    void (*run)(const OptionWords& o);
};

}  // namespace

static void option_password(const OptionWords& o)
{
    if (o.has_value)
        set_entangling_password(o.word);
    else
        entangling_password();
    print_message("The entangling password is set.\n");
}

static void option_tmax(const OptionWords& o)
{
    if (o.has_value)
        tmax = o.real;
    print_message("tmax is %f\n", tmax);
}

static void option_nvalid(const OptionWords& o)
{
    if (o.has_value)
        nvalid = o.integer;
    print_message("Number of valid segmentations is %d\n", nvalid);
    ++trials;
    total += nvalid;
}

static void option_pinfo(const OptionWords& o)
{
    write_entangling_password_file(o.word);  // one that cannot be made is left
}

static void option_average(const OptionWords&)
{
    if (trials <= 0) {
        print_error("!No trials have been run.");
        return;
    }
    print_message("Average is %f after %d trials\n", (double)total / trials, trials);
}

static void option_init(const OptionWords&)
{
    print_message("Starting new trial run.\n");
    trials = 0;
    total = 0;
}

static void option_thin(const OptionWords& o)
{
    if (o.has_value)
        thin = o.real;
    print_message("Entangling `thin' value set to %.2f\n", thin);
}

static void option_setthin(const OptionWords&)
{
    params.cyl_rad = thin;
    print_message("\nTo change the `thin' value used for this session, enter the command\n"
                  "entang -thin %.2f\nreplacing %.2f with your preferred value.\n",
                  thin, thin);
}

static void option_entstrength(const OptionWords& o)
{
    if (o.has_value) {
        static constexpr const char* strengths[][2] = {
            {"s", "strong"}, {"w", "weak"}, {"v", "very strong"}};
        const char* chosen = nullptr;
        for (const auto& s : strengths)
            if (tolower((unsigned char)o.word[0]) == s[0][0])
                chosen = s[1];
        if (!chosen) {
            print_error("!Unknown entangling strength `%s'", o.word);
            return;
        }
        snprintf(strength, sizeof strength, "%s", chosen);
    }
    print_message("Default entangling strength set to `%s'.\n", strength);
}

static void option_random(const OptionWords& o)
{
    double x = o.real;
    execute_formatted_int("unknot %d", entangling_random_size(x));
    execute_command_text("<ent-randomize.qvs");
    print_message("\n\n\nEquivalent to entering the command: entang -random %f\n"
                  "change %f to some other value for different size knots.\n",
                  x, x);
    print_message("Values from -3 to about 9 are reasonable, doesn't have to be an integer.\n");
}

// In matching order: the first option the typed word abbreviates wins.
static constexpr OptionRow options[] = {
    {"-password", false, option_password},
    {"-tmax", false, option_tmax},
    {"-nvalid", false, option_nvalid},
    {"-pinfo", true, option_pinfo},
    {"-average", false, option_average},
    {"-init", false, option_init},
    {"-thin", false, option_thin},
    {"-setthin", false, option_setthin},
    {"-entstrength", false, option_entstrength},
    {"-random", false, option_random},
};

static void run_option(const CommandWords& w)
{
    OptionWords o;
    o.option = w.words[1];
    o.has_value = w.count == 2;
    o.word = w.count >= 2 ? w.words[2] : "";
    o.real = w.count >= 2 ? w.doubles[1] : 0.0;
    o.integer = w.count >= 2 ? w.ints[1] : 0;
    for (const OptionRow& row : options)
        if (is_abbrev(o.option, row.name) && (o.has_value || !row.needs_value)) {
            // An option may run lines, which overwrite the words: copy them first.
            std::string option = o.option, word = o.word;
            o.option = option.c_str();
            o.word = word.c_str();
            row.run(o);
            return;
        }
    print_error("!Unknown option `%s'", o.option);
}

// ---- zuza's command line ----

// Appends what one word of the request stands for; false after the message
// when the request must not run. A ".step" takes the word after it.
static bool append_zuza_word(std::string& line, const CommandWords& w, int& k)
{
    const char* word = w.words[k];
    char text[64];
    text[0] = '\0';
    if (strcmp(word, ".rand") == 0) {  // exact: the placeholders
        current_segmentation = rand_integer(0, std::max(nvalid, 0));
        snprintf(text, sizeof text, "%d", current_segmentation + 1);
    } else if (strcmp(word, ".first") == 0) {  // exact: the placeholders
        current_segmentation = 0;
        snprintf(text, sizeof text, "1");
    } else if (strcmp(word, ".tmax") == 0) {  // exact: the placeholders
        snprintf(text, sizeof text, "tmax %.0f", tmax);
    } else if (strcmp(word, ".nvalid") == 0) {  // exact: the placeholders
        snprintf(text, sizeof text, "nvalid %d", nvalid);
    } else if (strcmp(word, ".step") == 0) {  // exact: the placeholders
        int n = k < w.count ? w.ints[k] : 0;
        if (k < w.count)
            ++k;
        if (nvalid <= 0) {
            print_error("!Absurd value of `%d' for number of valid segmentations.", nvalid);
            return false;
        }
        current_segmentation = entangling_step(current_segmentation, nvalid, n);
        snprintf(text, sizeof text, "%d", current_segmentation + 1);
    } else if (strcmp(word, ".buttons") == 0) {  // exact: the placeholders
        snprintf(text, sizeof text, "buttons %f", thin);
    } else if (word[0] == '.') {
        print_error("!Unknown option `%s'", word);
        return false;
    } else if (!constructor_word_travels(word)) {
        print_error("!word `%s' cannot be passed to the constructor", word);
        return false;
    } else {
        // Quoted, so that it reaches zuza as one argument.
        append_quoted_word(line, word);
        return true;
    }
    line += ' ';
    line += text;
    return true;
}

static void run_zuza(const CommandWords& w)
{
    char head[64];
    snprintf(head, sizeof head, "cons zuza %d", ZUZA_HANDSHAKE);
    std::string line = head;
    for (int k = 1; k <= w.count; ++k)
        if (!append_zuza_word(line, w, k))
            return;
    if (params.Debug)
        print_message("%s\n", line.c_str());
    execute_command_text(line.c_str());
}

// entangling -OPTION [VALUE]  |  entangling [WORD | .PLACEHOLDER ...]
void cmd_entangling(CommandWords& w)
{
    if (w.count >= 1 && w.words[1][0] == '-')
        run_option(w);
    else
        run_zuza(w);
}
