// The commands that reshape components as a whole: shift (rotate a closed
// component's start bead), duplicate and nbeads (resample a knot).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/colour.h"
#include "knot/commands.h"
#include "knot/knot_file.h"
#include "knot/memory.h"
#include "knot/reshape.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Commands and helpers here move, copy or resample beads directly in the shared link arrays
// (beads, velocities, accelerations, masses and the optional clusters), so these parallel arrays
// must stay in step. The three command functions turn their words into a shift, a component or a
// bead count, then hand it to shift_component, duplicate_component or resample_knot. An undo level
// is saved before the link changes: by the command for shift and duplicate, by resample_knot
// itself for nbeads. Each worker finishes by setting params.dirty, and the ones that change
// component bounds relink the component.
template <typename T>
static void rotate_range(T* a, int first, int n, int d)
{
    // std::rotate brings the element at offset n - d to the front, so offset i lands on (i + d)
    // mod n. With n = 5 and d = 2 the old offsets end up in the order 3, 4, 0, 1, 2. d must lie in
    // 0..n.
    std::rotate(a + first, a + first + (n - d), a + first + n);
}

void shift_component(int d, int c)
{
    if (c < 0 || c >= ncomps || !comps[c].closed)
        return;
    int first = comps[c].first;
    int n = comps[c].last - first + 1;
    if (n <= 1)
        return;
    // The remainder of a negative d is negative or zero in C++, so n is added to reach 0..n-1. For
    // n = 8, d = -3 becomes 5, the same rotation the other way round.
    d %= n;
    if (d < 0)
        d += n;
    if (d == 0)
        return;
    // Everything a bead carries moves with its position.
    rotate_range(beads, first, n, d);
    rotate_range(velocities, first, n, d);
    rotate_range(accelerations, first, n, d);
    rotate_range(bead_masses, first, n, d);
    if (bead_clusters)
        rotate_range(bead_clusters, first, n, d);
    // Kept holders refer to beads by number, so they must follow the rotation. The table starts as
    // the identity, which leaves beads of other components alone, and only this component's
    // entries are rewritten with the mapping rotate_range used.
    if (kept_holder_count() > 0) {
        std::vector<int> new_numbers((size_t)nbeads);
        for (int i = 0; i < nbeads; ++i)
            new_numbers[(size_t)i] = i;
        for (int i = 0; i < n; ++i)
            new_numbers[(size_t)(first + i)] = first + (i + d) % n;
        kept_holders_renumber(new_numbers.data(), nbeads);
    }
    params.locdirty = 1;
    params.dirty = 1;
}

int extreme_bead(const char* word, int c, int argument_count)
{
    if (strlen(word) != 4) {
        print_error("!bad parameter (%s) with wrong length", word);
        return -1;
    }
    bool minimum = word[1] == 'i';
    int axis = word[3] == 'x' ? 0 : word[3] == 'y' ? 1 : 2;
    int from = 0, to = nbeads - 1;
    // c is used only with a second argument; otherwise the search spans the whole link and the
    // result may belong to another component, which cmd_shift checks for.
    if (argument_count >= 2) {
        from = comps[c].first;
        to = comps[c].last;
    }
    if (to < from)
        return -1;
    // Indexing from x relies on x, y and z lying one after another in Vector.
    auto coordinate = [axis](int b) { return (&beads[b].x)[axis]; };
    int best = from;
    for (int b = from; b <= to; ++b) {
        double v = coordinate(b), w = coordinate(best);
        // Ties go to the highest-numbered bead, unless a first bead is one.
        if (minimum ? v <= w : v >= w)
            best = b;
    }
    // A component whose first bead already shares the extreme value keeps that bead, so repeating
    // the same shift does not turn it further. Exact comparison works because both values are read
    // from stored coordinates.
    double extreme = coordinate(best);
    for (int k = 0; k < ncomps; ++k) {
        int f = comps[k].first;
        if (f >= from && f <= to && coordinate(f) == extreme &&
            component_of_bead(best) == k)
            return f;
    }
    return best;
}

static bool is_extreme_word(const char* word)
{
    static const char* const words[] = {"minx", "miny", "minz", "maxx", "maxy", "maxz"};
    for (const char* w : words)
        if (strcmp(word, w) == 0)
            return true;
    return false;
}

// shift random | minx .. maxz | F | K [COMPONENT]
void cmd_shift(CommandWords& w)
{
    const char* word = w.words[1];
    // Without a component number the loop below visits the whole link. words counts arguments from
    // 1 but ints, kinds and doubles count from 0, so ints[1] is the second argument.
    int from = 0, to = ncomps - 1;
    if (w.count >= 2) {
        if (w.ints[1] < 0 || w.ints[1] >= ncomps) {
            if (params.verbose)
                print_error("!no component with that number");
            return;
        }
        from = to = w.ints[1];
    }
    if (w.count < 1)
        return;
    undo_save();
    for (int c = from; c <= to; ++c) {
        int n = comps[c].last - comps[c].first + 1;
        if (!comps[c].closed || n <= 0)
            continue;
        int d;
        if (is_abbrev(word, "random")) {
            d = rand_integer(0, n);
        } else if (is_extreme_word(word) || (w.kinds[0] & WORD_TEXT)) {
            int b = extreme_bead(word, c, w.count);
            if (b < 0)
                return;
            // In a whole-link search only the component that owns the extreme bead is turned; the
            // others are passed over.
            if (component_of_bead(b) != c)
                continue;
            // Moves bead b to the front: with first = 10 and b = 13, d is -3 and offset 3 goes to
            // offset 0.
            d = -(b - comps[c].first);
        } else if (w.kinds[0] == WORD_REAL) {
            // A real number is a fraction of the component's length: 0.25 on 40 beads shifts by
            // 10.
            d = round_to_int(n * w.doubles[0]);
        } else {
            d = w.ints[0];
        }
        shift_component(d, c);
    }
}

void duplicate_component(int c)
{
    if (c < 0 || c >= ncomps) {
        print_error("!illegal value (%d) for parameter", c);
        return;
    }
    int n = comps[c].last - comps[c].first + 1;
    if (!reserve_construction(n, 1, 0))
        return;
    int first = comps[c].first;
    Vector shift = {params.dofx, params.dofy, params.dofz};
    // The copies are written past the current end of the link; append_component then takes these n
    // beads in as a component.
    for (int i = 0; i < n; ++i) {
        int to = nbeads + i, from = first + i;
        beads[to] = {beads[from].x + shift.x, beads[from].y + shift.y, beads[from].z + shift.z};
        velocities[to] = velocities[from];
        accelerations[to] = accelerations[from];
        bead_masses[to] = bead_masses[from];
        if (bead_clusters)
            bead_clusters[to] = bead_clusters[from];
    }
    // The whole record is carried over to the copy, but its bead range must be the new one, so
    // first and last are saved around the assignment and put back before relinking.
    Component record = comps[c];
    append_component(n, record.closed);
    int f = comps[ncomps - 1].first, l = comps[ncomps - 1].last;
    comps[ncomps - 1] = record;
    comps[ncomps - 1].first = f;
    comps[ncomps - 1].last = l;
    relink_component(ncomps - 1);
    params.dirty = 1;
}

// duplicate all | last | N
void cmd_duplicate(CommandWords& w)
{
    if (ncomps <= 0)
        return;
    undo_save();
    if (is_abbrev(w.words[1], "all")) {
        // n is fixed before the loop because ncomps grows with each copy; otherwise the copies
        // would be copied in turn.
        for (int c = 0, n = ncomps; c < n; ++c)
            duplicate_component(c);
    } else if (is_abbrev(w.words[1], "last")) {
        duplicate_component(ncomps - 1);
    } else {
        duplicate_component(w.ints[0]);
    }
    if (params.auto_colour)
        set_hue_increment();
}

void resample_knot(int n)
{
    if (ncomps != 1) {
        print_error("!command only works for proper knots");
        return;
    }
    undo_save();
    if (n == nbeads) {
        if (params.verbose)
            print_error("!knot already has that many beads");
        return;
    }
    if (n < 2 || n > maxbeads) {
        print_error("!bad value (%d) for new number of beads", n);
        return;
    }
    int old = nbeads;
    // The new beads overwrite the arrays in place, so interpolation has to read from copies of the
    // old values.
    std::vector<Vector> from(beads, beads + old);
    std::vector<double> masses(bead_masses, bead_masses + old);
    std::vector<signed char> clusters;
    if (bead_clusters)
        clusters.assign(bead_clusters, bead_clusters + old);
    for (int i = 0; i < n; ++i) {
        // Beads are spread evenly over the old bead index, not over length. Going from 4 beads to
        // 6, i = 5 gives s = 3.33, so k = 3 and the bead lies a third of the way from old bead 3
        // to old bead 0; the modulo closes the ring.
        double s = (double)old * i / n;
        int k = (int)std::floor(s);
        double f = s - k;
        const Vector& a = from[(size_t)k];
        const Vector& b = from[(size_t)((k + 1) % old)];
        beads[i] = {(1 - f) * a.x + f * b.x, (1 - f) * a.y + f * b.y, (1 - f) * a.z + f * b.z};
        velocities[i] = Vector{0, 0, 0};
        accelerations[i] = Vector{0, 0, 0};
        // A new bead takes the mass and cluster of the bead before it.
        bead_masses[i] = masses[(size_t)k];
        if (bead_clusters)
            bead_clusters[i] = clusters[(size_t)k];
    }
    nbeads = n;
    comps[0].first = 0;
    comps[0].last = n - 1;
    relink_component(0);
    if (knot_changed_hook)
        knot_changed_hook();
    open_close_components(1, "all", "", 0, 0, 0, 1);
    params.dirty = 1;
}

static bool read_four(const char* word, int out[4])
{
    char tail;
    // The extra %c catches trailing text: "7:3:1:2" converts four items, "7:3:1:2x" five, and only
    // four is accepted.
    return sscanf(word, "%d:%d:%d:%d%c", &out[0], &out[1], &out[2], &out[3], &tail) == 4;
}

// nbeads N | +N | -N | mult F | A:B:C:D
void cmd_nbeads(CommandWords& w)
{
    const char* word = w.words[1];
    if (w.count < 1)
        return;
    int n;
    if (strchr(word, ':')) {
        int v[4];
        if (!read_four(word, v)) {
            print_error("!bad usage of command");
            return;
        }
        if (v[1] <= 0) {
            print_error("!bad value (%d) for B!", v[1]);
            return;
        }
        print_message("%d %d %d %d\n", v[0], v[1], v[2], v[3]);
        // D is added only when A mod B equals C, and otherwise nothing happens. "12:5:2:4" adds 4
        // beads since 12 mod 5 is 2. B was checked above because a zero divisor would be
        // undefined.
        if (v[0] % v[1] != v[2])
            return;
        n = nbeads + v[3];
    } else if (word[0] == '+' || word[0] == '-') {
        // A bare "+" or "-" means one bead.
        int k = word[1] ? atoi(word + 1) : 1;
        n = word[0] == '+' ? nbeads + k : nbeads - k;
    } else if (is_abbrev(word, "mult")) {
        n = round_to_int(nbeads * w.doubles[1]);
    } else {
        n = w.ints[0];
    }
    resample_knot(n);
}
