// The `orb` command and the per-bead orb table the Orb shader reads, and the
// `orbit` command.
#include "render/orbs.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "knot/arena.h"
#include "knot/colour.h"
#include "render/commands.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Gives beads a colour that pulses over time and moves two beads on circles. `cmd_orb` makes sure
// the orb table exists, turns the command's words into a request and applies that request to a
// range of beads. `orb_colour_now` later reads the same table, measuring time from the moment the
// table was built. The table must therefore be allocated before a bead's orb is written, and a
// rebuild restarts the pulse of every orb. `cmd_orbit` is separate: `set` and `scale` store
// numbers that `update` turns into positions for beads 0 and 1.
double orb_sizes[3] = {0.07, 0.035, 50};

static std::vector<Orb> orbs;
static double orbs_start_time = 0;

Orb default_orb()
{
    Orb o;
    o.hi = 3;
    o.lo = 5;
    o.fade_in = 0.3;
    o.fade_out = 1.02;
    // The cycle is stored, not computed on demand, so it must be summed again after a duration
    // changes. With these defaults it is 3 + 5 + 1.02 + 0.3 = 9.32 seconds.
    o.cycle = o.hi + o.lo + o.fade_out + o.fade_in;
    o.age = 0;
    o.high_colour = {1, 1, 1};
    o.low_colour = {0, 0, 0};
    return o;
}

// a + (b - a) f
static Vector blend(const Vector& a, const Vector& b, double f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

Vector orb_colour(const Orb& o, double seconds)
{
    // The phase walks through fade in, high, fade out and low, losing the length of each stage it
    // has passed. With the default orb at 3.81 seconds, 3.81 - 0.3 - 3 leaves 0.51, and 0.51 /
    // 1.02 gives a colour halfway from high to low. A stage of zero length fails its `<` test, so
    // its division is not reached.
    double phase = positive_fmod(seconds + o.age, o.cycle);
    if (phase < o.fade_in)
        return blend(o.low_colour, o.high_colour, phase / o.fade_in);
    phase -= o.fade_in;
    if (phase < o.hi)
        return o.high_colour;
    phase -= o.hi;
    if (phase < o.fade_out)
        return blend(o.high_colour, o.low_colour, phase / o.fade_out);
    return o.low_colour;
}

void allocate_orbs()
{
    // A table that is already large enough is kept with its settings and start time. This makes
    // the call cheap enough for `orb_colour_now` to repeat on each lookup.
    if ((int)orbs.size() >= maxbeads)
        return;
    orbs.assign((size_t)maxbeads, default_orb());
    orbs_start_time = get_time();
    if (params.verbose)
        print_message("allocated %d orbs at time %f\n", maxbeads, orbs_start_time);
}

void free_orbs()
{
    orbs.clear();
    // `clear` alone keeps the vector's capacity, so this asks for the memory to be given back too.
    orbs.shrink_to_fit();
}

int orb_count()
{
    return (int)orbs.size();
}

const Orb* orb_at(int bead)
{
    return bead >= 0 && bead < (int)orbs.size() ? &orbs[(size_t)bead] : nullptr;
}

Vector orb_colour_now(int bead)
{
    allocate_orbs();
    const Orb* o = orb_at(bead);
    // A bead outside the table yields black, because `orb_at` returns null for it.
    return o ? orb_colour(*o, get_time() - orbs_start_time) : Vector{0, 0, 0};
}

// ---- the command ----

// Order picks abbreviations: "h" is hi, "i" is in.
static constexpr const char* orb_keys[] = {"age", "hi", "lo", "in",
                                           "out", "info", "hcolour", "lcolour"};
enum { ORB_AGE, ORB_HI, ORB_LO, ORB_IN, ORB_OUT, ORB_INFO, ORB_HCOLOUR, ORB_LCOLOUR };

int orb_keyword(const char* word)
{
    for (int k = 0; k < (int)std::size(orb_keys); ++k)
        if (is_abbrev(word, orb_keys[k]))
            return k;
    return -1;
}

namespace {
// What one `orb` line sets, and for which beads.
struct OrbRequest {
    // The default range is empty, so a request whose range was not filled in is refused by
    // `apply_orb_request`.
    int first = 0, last = -1;
    // The inner bound starts below zero because the comparison is strict: a bead exactly at the
    // origin has distance 0 and must still pass.
    double inner = -1, outer = 1e19;  // distances from the origin, exclusive
    const char* key = "";
    const char* value = "";
};
}  // namespace

static bool is_number_word(const CommandWords& w, int k)
{
    // `k` counts words from 1 while `kinds` counts from 0. A word past the end of the line counts
    // as not a number.
    return k <= w.count && (w.kinds[k - 1] & (WORD_REAL | WORD_INTEGER)) != 0;
}

// "(A/B)" as the range A..B; what does not read stays 0.
static void read_range_word(const char* text, double* a, double* b)
{
    char* end = nullptr;
    // Reading starts after the opening bracket. "(2/5)" gives 2 and 5, while "(2)" sets the first
    // number and leaves the second as it was.
    double value = strtod(text + 1, &end);
    if (end == text + 1)
        return;
    *a = value;
    if (*end != '/')
        return;
    const char* second = end + 1;
    value = strtod(second, &end);
    if (end != second)
        *b = value;
}

static void print_orb(int bead, const Orb& o)
{
    print_message("%d: i %.1f h %.1f o %.1f l %.1f c %.1f a %.1f, "
                  "hc %.1f %.1f %.1f lc %.1f %.1f %.1f\n",
                  bead, o.fade_in, o.hi, o.fade_out, o.lo, o.cycle, o.age, o.high_colour.x,
                  o.high_colour.y, o.high_colour.z, o.low_colour.x, o.low_colour.y,
                  o.low_colour.z);
}

static void apply_orb_request(const OrbRequest& r)
{
    int key = orb_keyword(r.key);
    if (key < 0) {
        print_error("!unknown keyword `%s'", r.key);
        return;
    }
    double a = 0, b = 0;
    Vector colour{0, 0, 0};
    if (r.value[0] == '(') {
        read_range_word(r.value, &a, &b);
    } else if (key == ORB_HCOLOUR || key == ORB_LCOLOUR) {
        if (!parse_colour_rgb(r.value, &colour.x, &colour.y, &colour.z))
            return;
    } else {
        char* end = nullptr;
        a = b = strtod(r.value, &end);
        if (end == r.value)
            a = b = 0;
    }
    // Keeps durations above zero, so the cycle that `orb_colour` takes the phase by cannot become
    // zero. A value that does not read as a number also ends up here as 0.000001.
    a = std::max(a, 0.000001);
    b = std::max(b, 0.000001);
    // With no beads, `all` gives the range 0 to -1 and is refused here. Checking the whole range
    // first means a bad one changes no orb.
    if (r.last < r.first || r.first < 0 || r.last >= nbeads) {
        print_error_dd("!ridiculous value for one or more parameters (%d and/or %d)", r.first,
                       r.last);
        return;
    }
    for (int bead = r.first; bead <= r.last; ++bead) {
        double distance = length_vector(beads[bead]);
        if (!(distance > r.inner && distance < r.outer))
            continue;
        Orb& o = orbs[(size_t)bead];
        // The random draw is inside the loop, so beads in one range get separate values between
        // the two bounds.
        switch (key) {
        case ORB_AGE: o.age = rand_real(a, b); break;
        case ORB_HI: o.hi = rand_real(a, b); break;
        case ORB_LO: o.lo = rand_real(a, b); break;
        case ORB_IN: o.fade_in = rand_real(a, b); break;
        case ORB_OUT: o.fade_out = rand_real(a, b); break;
        case ORB_HCOLOUR: o.high_colour = colour; break;
        case ORB_LCOLOUR: o.low_colour = colour; break;
        default: break;
        }
        // Restores the sum that `orb_colour` relies on, whichever duration was just replaced.
        o.cycle = o.hi + o.lo + o.fade_out + o.fade_in;
        if (key == ORB_INFO || params.verbose > 1)
            print_orb(bead, o);
    }
}

namespace {
enum class OrbForm { keyed, size, bad };
}  // namespace

// The forms are tried in order: a bead, all beads or a bead range with a
// key, then size, radius and info.
static OrbForm read_orb_request(const CommandWords& w, OrbRequest& r)
{
    const char* word1 = w.words[1];
    if (w.count >= 2) {
        // `words` counts from 1, but `kinds`, `ints` and `doubles` count from 0. For "orb 5 hi 2",
        // `ints[0]` is 5 and `words[2]` is "hi". A number in the second place means a bead range,
        // so that line falls through.
        if ((w.kinds[0] & 3) == WORD_INTEGER && !is_number_word(w, 2)) {
            r.first = r.last = w.ints[0];
            r.key = w.words[2];
            r.value = w.words[3];
            return OrbForm::keyed;
        }
        if (is_abbrev(word1, "all") && !is_number_word(w, 2)) {
            r.last = nbeads - 1;
            r.key = w.words[2];
            r.value = w.words[3];
            return OrbForm::keyed;
        }
        // A third word that is not a number marks the range form, as in "orb 2 7 lo 1". `size A B
        // C` and `radius R1 R2 KEY VALUE` carry a number there and pass on to the tests below.
        if (w.count >= 3 && !is_number_word(w, 3)) {
            r.first = w.ints[0];
            r.last = w.ints[1];
            r.key = w.words[3];
            r.value = w.words[4];
            return OrbForm::keyed;
        }
    }
    if (is_abbrev(word1, "size"))
        return OrbForm::size;
    if (w.count >= 4 && is_abbrev(word1, "radius") && !is_number_word(w, 4)) {
        r.last = nbeads - 1;
        r.inner = w.doubles[1];
        r.outer = w.doubles[2];
        r.key = w.words[4];
        r.value = w.words[5];
        return OrbForm::keyed;
    }
    if (w.count == 1 && is_abbrev(word1, "info")) {
        r.last = nbeads - 1;
        r.key = "info";
        return OrbForm::keyed;
    }
    return OrbForm::bad;
}

// orb init | N KEY VALUE | N1 N2 KEY VALUE | all KEY VALUE | size A B C
//     | radius R1 R2 KEY VALUE | info
void cmd_orb(CommandWords& w)
{
    if (!graphics_up())
        return;
    allocate_orbs();
    if (is_abbrev(w.words[1], "init")) {
        // The table has to be emptied first, since `allocate_orbs` leaves one of sufficient size
        // untouched.
        free_orbs();
        allocate_orbs();
        return;
    }
    OrbRequest r;
    switch (read_orb_request(w, r)) {
    case OrbForm::keyed:
        apply_orb_request(r);
        break;
    case OrbForm::size:
        for (int k = 0; k < 3; ++k)
            orb_sizes[k] = w.doubles[1 + k];
        break;
    case OrbForm::bad:
        print_error("!inappropriate usage of this command");
        break;
    }
}

// ---- orbit ----

static double orbit_rv = 0, orbit_tv = 0, orbit_re = 0, orbit_te = 0;
// `orbit_sr` scales both radii and `orbit_st` is the seconds bead 1 takes for one turn. Zero
// doubles as the mark that `scale` has not been given.
static double orbit_sr = 0, orbit_st = 0;
static double orbit_start = 0;

// orbit set RV TV RE TE | scale SR ST | update
void cmd_orbit(CommandWords& w)
{
    if (!graphics_up())
        return;
    const char* option = w.words[1];
    if (is_abbrev(option, "set")) {
        if (w.count != 5) {
            print_message("orbit set RV TV RE TE\n");
            return;
        }
        orbit_rv = w.doubles[1];
        orbit_tv = w.doubles[2];
        orbit_re = w.doubles[3];
        orbit_te = w.doubles[4];
        print_message("%f %f %f %f\n", orbit_rv, orbit_tv, orbit_re, orbit_te);
        execute_command_text("line numb 2");
        execute_command_text("line");
        // The clock is read after the two commands have run, so their running time adds nothing to
        // the first angle.
        orbit_start = get_time();
    } else if (is_abbrev(option, "scale")) {
        if (w.count != 3) {
            print_message("orbit scale SR ST\n");
            return;
        }
        orbit_sr = w.doubles[1];
        orbit_st = w.doubles[2];
        print_message("%f %f\n", orbit_sr, orbit_st);
    } else if (is_abbrev(option, "update")) {
        // Both values are divisors below, and both are zero until `scale` and `set` have stored
        // something else.
        if (orbit_st == 0 || orbit_tv == 0) {
            print_error("!orbit needs `set' and `scale' first");
            return;
        }
        if (nbeads < 2) {
            print_error("!orbit needs two beads");
            return;
        }
        params.dirty = params.locdirty = 1;
        // Bead 1 turns once in `orbit_st` seconds and bead 0 turns `orbit_te / orbit_tv` times as
        // fast. With `orbit_st` 10, `orbit_te` 4 and `orbit_tv` 2, after 2.5 seconds bead 1 stands
        // at a quarter turn and bead 0 at a half turn.
        double a = (get_time() - orbit_start) / orbit_st * 2 * M_PI;
        double inner = orbit_te / orbit_tv * a;
        double r0 = orbit_sr * orbit_rv, r1 = orbit_sr * orbit_re;
        beads[0] = {r0 * std::cos(inner), r0 * std::sin(inner), 0};
        beads[1] = {r1 * std::cos(a), r1 * std::sin(a), 0};
        post_window_redisplay(VIEW_WINDOW);
    } else {
        print_error("!unknown option `%s'", option);
    }
}
