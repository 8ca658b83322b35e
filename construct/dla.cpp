// Diffusion-limited aggregation: the aggregate, its walkers, their growth
// and the `dla` command.
#include "construct/dla.h"

#include <algorithm>
#include <cctype>

#include "construct/commands.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/kernels.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

static std::vector<DlaSegment> segments;
static std::vector<Vector> walkers;
static double radius = 0;
static double threshold = DLA_DEFAULT_THRESHOLD;
static double stepsize = DLA_DEFAULT_STEPSIZE;
static bool planar = false;
static bool luxo = false;
static bool shown = false;

const std::vector<DlaSegment>& dla_segments()
{
    return segments;
}

const std::vector<Vector>& dla_walkers()
{
    return walkers;
}

double dla_radius()
{
    return radius;
}

double dla_threshold()
{
    return threshold;
}

double dla_stepsize()
{
    return stepsize;
}

bool dla_2d()
{
    return planar;
}

bool dla_luxo()
{
    return luxo;
}

bool dla_shown()
{
    return shown;
}

void dla_set_threshold(double value, bool announce)
{
    threshold = value;
    if (announce)
        print_message("DLA threshold is %f\n", threshold);
}

void dla_set_stepsize(double value, bool announce)
{
    stepsize = value;
    if (announce)
        print_message("DLA stepsize is %f\n", stepsize);
}

void dla_reset(bool announce)
{
    // Released, not only emptied: an aggregate may have grown large.
    std::vector<DlaSegment>().swap(segments);
    std::vector<Vector>().swap(walkers);
    radius = 0;
    planar = false;
    dla_set_threshold(DLA_DEFAULT_THRESHOLD, announce);
    dla_set_stepsize(DLA_DEFAULT_STEPSIZE, announce);
    params.dirty = 1;
}

void dla_add_segment(const Vector& a, const Vector& b, int parent)
{
    DlaSegment s;
    s.a = a;
    s.b = b;
    midpoint_vector(s.middle, a, b);
    s.half_length = distance_vector(a, b) / 2;
    s.parent = parent;
    s.depth = parent >= 0 && parent < (int)segments.size() ? segments[parent].depth + 1 : 0;
    segments.push_back(s);
    radius = std::max(radius, length_vector(s.middle));
    params.dirty = 1;
}

// A random direction, flat in 2D mode.
static Vector random_direction()
{
    Vector u;
    random_unit_vector(u);
    if (planar)
        u.z = 0;
    return u;
}

static void restart_walker(int j)
{
    mult_vector(walkers[j], radius * DLA_RESTART_FACTOR, random_direction());
}

void dla_check_walker(int j)
{
    if (segments.empty())
        return;
    const Vector p = walkers[j];
    // Only segments whose middle lies within half their length plus the
    // threshold can be that close; 1.5 thresholds alone would miss the
    // middle of a long seed segment.
    const double near = 1.5 * threshold;
    double best = 1e19;
    bool found = false;
    Vector kept;
    for (const DlaSegment& s : segments) {
        double reach = std::max(near, s.half_length + threshold);
        if (distance_squared_vector(p, s.middle) >= reach * reach)
            continue;
        Vector q;
        double d = closest_point_on_segment(q, p, s.a, s.b);
        if (d < best && d < threshold) {
            best = d;
            kept = q;
            found = true;
        }
    }
    if (!found)
        return;
    dla_add_segment(kept, p, -1);
    restart_walker(j);
}

void dla_run(int passes)
{
    for (int pass = 0; pass < passes; ++pass)
        for (int j = 0; j < (int)walkers.size(); ++j) {
            Vector step = random_direction();
            mult_vector(step, rand_uniform() * stepsize, step);
            add_vector(walkers[j], walkers[j], step);
            dla_check_walker(j);
        }
    // The walkers moved, so the view shows them again.
    if (passes > 0 && !walkers.empty())
        params.dirty = 1;
}

void dla_compact()
{
    for (int j = 0; j < (int)walkers.size(); ++j)
        if (length_vector(walkers[j]) > radius)
            restart_walker(j);
}

// Edge b of component c; taken from the component's range, which graph
// mode keeps while it has no ring arrays.
static void seed_edge(int b, int c)
{
    int next = b < comps[c].last ? b + 1 : comps[c].first;
    dla_add_segment(beads[b], beads[next], -1);
}

int dla_seed_from_knot()
{
    if (nbeads == 0) {
        print_error("!nothing to use for seed");
        return 0;
    }
    shown = true;
    for_each_edge(seed_edge);
    execute_command_text("delete all");
    return 1;
}

int dla_points_from_knot()
{
    if (nbeads == 0) {
        print_error("!nothing to use for points");
        return 0;
    }
    shown = true;
    walkers.assign(beads, beads + nbeads);
    execute_command_text("delete all");
    return 1;
}

// ---- the command ----

// Index of the first keyword the typed word abbreviates, in list order; -1 if none.
template <size_t N>
static int dla_keyword(const char* typed, const char* const (&keywords)[N])
{
    for (int k = 0; k < (int)N; ++k)
        if (is_abbrev(typed, keywords[k]))
            return k;
    return -1;
}

// Order picks abbreviations ("i" is init, "t" threshold).
static constexpr const char* dla_options[] = {
    "init", "info", "seed", "points", "luxo", "compact", "2d", "threshold", "stepsize",
};
namespace {
enum DlaOption { INIT, INFO, SEED, POINTS, LUXO, COMPACT, TWO_D, THRESHOLD, STEPSIZE };
}  // namespace
static constexpr const char* from_knot_words[] = {"knot", "clear"};
static constexpr const char* luxo_words[] = {"on", "off", "toggle"};

static void invalid_usage()
{
    print_error("!invalid usage of command");
}

static void dla_seed_command(const CommandWords& w)
{
    const double* v = w.doubles;  // v[k] is word k + 1
    switch (w.count) {
    case 2:
        switch (dla_keyword(w.words[2], from_knot_words)) {
        case 0: dla_seed_from_knot(); return;
        case 1:
            std::vector<DlaSegment>().swap(segments);
            radius = 0;  // walkers restart about the next seeds, not the old aggregate
            params.dirty = 1;
            return;
        }
        break;
    case 4: {
        Vector p{v[1], v[2], v[3]};
        dla_add_segment(p, p, -1);
        return;
    }
    case 7: dla_add_segment(Vector{v[1], v[2], v[3]}, Vector{v[4], v[5], v[6]}, -1); return;
    }
    invalid_usage();
}

static void dla_points_command(const CommandWords& w)
{
    int word = w.count == 2 ? dla_keyword(w.words[2], from_knot_words) : -1;
    if (word == 0 && !dla_points_from_knot())
        return;
    if (word == 1)
        std::vector<Vector>().swap(walkers);
    if (word < 0) {
        invalid_usage();
        return;
    }
    params.dirty = 1;
}

// A count of passes: an integer typed as a number (or a backslash form),
// not a word such as "true" that the tokeniser also reads as one.
static bool is_pass_count(const CommandWords& w)
{
    return w.count == 1 && (w.kinds[0] & WORD_INTEGER) && !isalpha((unsigned char)w.words[1][0]);
}

// dla [N] | dla init | info | compact | seed knot|clear|X Y Z [X2 Y2 Z2]
//     | points knot|clear | luxo on|off|toggle | 2d [ON] | threshold [T] | stepsize [S]
void cmd_dla(CommandWords& w)
{
    if (w.count == 0) {
        dla_run(DLA_DEFAULT_PASSES);
        return;
    }
    int option = dla_keyword(w.words[1], dla_options);
    // "dla 2" runs two passes, although "2" begins "2d".
    if (option == TWO_D && is_pass_count(w))
        option = -1;
    switch (option) {
    case INIT: dla_reset(false); return;
    case INFO:
        print_message("%d segment, %d point, %f radius\n", (int)segments.size(),
                      (int)walkers.size(), radius);
        return;
    case SEED: dla_seed_command(w); return;
    case POINTS: dla_points_command(w); return;
    case LUXO:
        switch (dla_keyword(w.words[2], luxo_words)) {
        case 0: luxo = true; break;
        case 1: luxo = false; break;
        case 2: luxo = !luxo; break;
        default: invalid_usage(); return;
        }
        params.dirty = 1;
        return;
    case COMPACT: dla_compact(); return;
    case TWO_D:
        if (w.count >= 2)
            planar = w.ints[1] != 0;
        print_message("2d mode is %s\n", planar ? "on" : "off");
        return;
    case THRESHOLD:
        dla_set_threshold(w.count >= 2 ? w.doubles[1] : threshold, true);
        return;
    case STEPSIZE:
        dla_set_stepsize(w.count >= 2 ? w.doubles[1] : stepsize, true);
        return;
    }
    if (w.count == 1 && (w.kinds[0] & WORD_INTEGER))
        dla_run(w.ints[0]);
    else
        print_error("!unknown option `%s'", w.words[1]);
}
