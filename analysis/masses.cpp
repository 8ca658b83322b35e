// Bead masses: the per-bead mobility that the mass-aware movers use, and the
// mass command that sets, smooths, writes and switches them.
#include "analysis/masses.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis/commands.h"
#include "analysis/forces.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

static const char MASS_FILE[] = "bmasses.dum";

void set_bead_masses(int i, int j, double value)
{
    int lo = std::min(i, j), hi = std::max(i, j);
    if (lo < 0) {
        print_error("!Bad value (%d) for bead number.", lo);
        return;
    }
    if (hi >= nbeads) {
        print_error("!Bad value (%d) for bead number.", hi);
        return;
    }
    if (params.verbose)
        print_message("Setting masses of beads #%d to #%d to value %f.\n", lo, hi, value);
    for (int b = lo; b <= hi; ++b)
        bead_masses[b] = value;
    if (!masses_on) {
        masses_on = 1;
        if (params.verbose)
            print_message("Bead masses turned on.\n");
    }
}

void set_masses_by_sphere(bool inside, double value)
{
    double r2 = utility_sphere_radius * utility_sphere_radius;
    for (int b = 0; b < nbeads; ++b)
        if ((distance_squared_vector(beads[b], utility_sphere_centre) < r2) == inside)
            bead_masses[b] = value;
    params.dirty = 1;
    print_message("Bead masses %sside utility sphere set to %f.\n", inside ? "in" : "out", value);
}

namespace {

enum class Part { all, ends, first, last, inside, none };

struct PartWord {
    const char* word;
    Part part;
    const char* shown;
};

// The order the mass command recognises its component words in.
constexpr PartWord part_words[] = {
    {"comp", Part::all, "all"},      {"first", Part::first, "first"},
    {"last", Part::last, "last"},    {"ends", Part::ends, "end"},
    {"inside", Part::inside, "inside"},
};

}  // namespace

static const PartWord* component_word(const char* word)
{
    for (const PartWord& p : part_words)
        if (is_abbrev(word, p.word))
            return &p;
    return nullptr;
}

static void set_part(const Component& k, Part part, double value)
{
    if (k.last < k.first)
        return;
    if (k.closed) {
        if (part == Part::all || part == Part::inside)
            std::fill(bead_masses + k.first, bead_masses + k.last + 1, value);
        return;
    }
    switch (part) {
    case Part::all: std::fill(bead_masses + k.first, bead_masses + k.last + 1, value); break;
    case Part::ends: bead_masses[k.first] = bead_masses[k.last] = value; break;
    case Part::first: bead_masses[k.first] = value; break;
    case Part::last: bead_masses[k.last] = value; break;
    case Part::inside:
        for (int b = k.first + 1; b < k.last; ++b)
            bead_masses[b] = value;
        break;
    case Part::none: break;
    }
}

void set_component_masses(const char* word, int c1, int c2, double value)
{
    int lo = std::min(c1, c2), hi = std::max(c1, c2);
    if (lo < 0 || hi < 0)
        lo = hi = ncomps - 1;
    if (lo < 0 || hi >= ncomps) {
        print_error("!Bad value for component number.");
        return;
    }
    const PartWord* p = component_word(word);
    if (!p)
        return;
    if (params.verbose)
        print_message("Setting masses of %s beads in components #%d to #%d to value %f.\n",
                      p->shown, lo, hi, value);
    for (int c = lo; c <= hi; ++c)
        set_part(comps[c], p->part, value);
}

namespace {

enum class Smoothing { average, minimum, maximum };

}  // namespace

// Each bead's mass from its own and its two neighbours' old masses; the ends
// of an open chain count their own mass for the missing neighbour.
static void smooth_masses(Smoothing how)
{
    if (!prev_bead || !next_bead)
        return;
    std::vector<double> fresh(bead_masses, bead_masses + nbeads);
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        for (int j = k.first; j <= k.last; ++j) {
            double own = bead_masses[j];
            double t = bead_masses[prev_bead[j]], u = bead_masses[next_bead[j]];
            if (!k.closed && j == k.first)
                t = own;
            if (!k.closed && j == k.last)
                u = own;
            switch (how) {
            case Smoothing::average: fresh[(size_t)j] = (t + own + u) / 3; break;
            case Smoothing::minimum: fresh[(size_t)j] = std::min({t, own, u}); break;
            case Smoothing::maximum: fresh[(size_t)j] = std::max({t, own, u}); break;
            }
        }
    }
    std::copy(fresh.begin(), fresh.end(), bead_masses);
}

// False when the file would not open.
static bool write_masses()
{
    FILE* file = nullptr;
    if (!open_in_path(MASS_FILE, "w", &file))
        return false;
    for (int b = 0; b < nbeads; ++b)
        fprintf(file, "mass %d %f\n", b, bead_masses[b]);
    close_file(file);
    print_message("Bead masses written to file `%s'.\n", MASS_FILE);
    return true;
}

// Masses 1 everywhere; the ends of open chains fixed, or masses off when
// every component is closed.
static void open_masses()
{
    execute_command_text("mass all 1");
    execute_command_text(all_components_closed() ? "mass off" : "mass end all 0");
}

// False for the forms that end without the closing actions.
static bool mass_option(const char* word)
{
    if (is_abbrev(word, "on")) {
        masses_on = 1;
        if (params.verbose)
            print_message("Bead masses enabled.\n");
    } else if (is_abbrev(word, "off")) {
        masses_on = 0;
        if (params.verbose)
            print_message("Bead masses disabled.\n");
    } else if (is_abbrev(word, "write")) {
        return write_masses();
    } else if (is_abbrev_nocase(word, "average")) {
        smooth_masses(Smoothing::average);
    } else if (is_abbrev_nocase(word, "minimum")) {
        smooth_masses(Smoothing::minimum);
    } else if (is_abbrev_nocase(word, "maximum")) {
        smooth_masses(Smoothing::maximum);
    } else if (is_abbrev(word, "open")) {
        open_masses();
        return false;
    } else {
        print_error("!Unknown option for parameter.");
    }
    return true;
}

// The force-type-2 mover that matches the switch, and the mass labels
// redrawn while they show.
static void after_mass_change()
{
    move_bead = masses_on ? move_overdamped_mass : move_overdamped;
    if (params.label_mode == 1 || params.label_mode == 2)
        params.dirty = 1;
}

// mass [on | off | write | average | minimum | maximum | open]
//      | all M | insphere M | outsphere M | I M | I J M
//      | comp|first|last|ends|inside all|C M | ... C1 C2 M
void cmd_mass(CommandWords& w)
{
    const char* word1 = w.words[1];
    const char* word2 = w.words[2];
    int n = w.ints[0], m = w.ints[1], k = w.ints[2];
    double x1 = w.doubles[1], x2 = w.doubles[2], x3 = w.doubles[3];
    switch (w.count) {
    case 0:
        // The system's own wording, kept as users' scripts may match it.
        print_message(masses_on ? "Bead masses enabled.\n" : "Bead masses disbled.\n");
        break;
    case 1:
        if (!mass_option(word1))
            return;
        break;
    case 2:
        if (is_abbrev(word1, "all"))
            set_bead_masses(0, nbeads - 1, x1);
        else if (is_abbrev(word1, "insphere"))
            set_masses_by_sphere(true, x1);
        else if (is_abbrev(word1, "outsphere"))
            set_masses_by_sphere(false, x1);
        else
            set_bead_masses(n, n, x1);
        break;
    case 3:
        if (component_word(word1)) {
            if (is_abbrev(word2, "all"))
                set_component_masses(word1, 0, ncomps - 1, x2);
            else
                set_component_masses(word1, m, m, x2);
        } else {
            set_bead_masses(n, m, x2);
        }
        break;
    case 4:
        if (component_word(word1))
            set_component_masses(word1, m, k, x3);
        break;
    default: break;
    }
    after_mass_change();
}
