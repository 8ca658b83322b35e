// deform: morphing the link between its shape and a stored one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/commands.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "knot/reshape.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

static void no_redraw() {}
void (*deform_redraw_hook)() = no_redraw;

// The stored shape lives here rather than in a per-bead array, so that
// relaxation and loads cannot overwrite it.
static std::vector<Vector> stored_shape;
static int deform_twist_fixing = 0;

static void store_link()
{
    stored_shape.assign(beads, beads + nbeads);
    params.zvareset = 0;
    nbeads = ncomps = 0;
    params.dirty = 1;
}

// Brings the link to the stored bead count; false when it cannot.
static bool match_stored_count()
{
    int stored = (int)stored_shape.size();
    if (stored == 0) {
        print_error("!no shape stored, use `deform store'");
        return false;
    }
    if (nbeads == stored)
        return true;
    if (ncomps > 1) {
        print_error("!stored shape has %d beads, the link %d and cannot be resampled", stored,
                    nbeads);
        return false;
    }
    resample_knot(stored);
    return nbeads == stored;
}

// Stores the link and loads file in its place; a failed load puts the link
// back rather than leaving it empty.
static bool store_and_load(const std::string& file)
{
    int kept = memory_save(".deform");
    store_link();
    if (load_link(file.c_str(), "", 1)) {
        if (kept)
            memory_free(".deform");
        return true;
    }
    if (kept) {
        memory_load_replace(".deform");
        memory_free(".deform");
    }
    return false;
}

static Vector blend(const Vector& a, const Vector& b, double t)
{
    return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z};
}

static void after_blend(double p)
{
    params.dirty = 1;
    if (deform_twist_fixing) {
        twfix_hook(1, 0);
        print_message("p = %.3f,  twist = %f\n", p, params.twist);
    }
}

static void interpolate(double t)
{
    if (!match_stored_count())
        return;
    undo_save();
    for (int b = 0; b < nbeads; ++b)
        beads[b] = blend(stored_shape[(size_t)b], beads[b], t);
    after_blend(1 - t);
}

// reverse false: from the link to the stored shape, which then becomes the
// link's old shape; true: from the stored shape to the link.
static void morph(int steps, bool given, bool reverse)
{
    if (steps < 2 && !given)
        steps = 10;
    if (steps <= 0)
        return;  // no blend parameter to step
    if (!match_stored_count())
        return;
    undo_save();
    std::vector<Vector> current(beads, beads + nbeads);
    const std::vector<Vector>& from = reverse ? stored_shape : current;
    const std::vector<Vector>& to = reverse ? current : stored_shape;
    for (int i = 0; i <= steps; ++i) {
        double p = (double)i / steps;
        for (int b = 0; b < nbeads; ++b)
            beads[b] = blend(from[(size_t)b], to[(size_t)b], p);
        after_blend(p);
        deform_redraw_hook();
    }
    if (!reverse)
        stored_shape.swap(current);
}

// deform twfix on|off | store | to FILE [N] | by FILE [T] | interp W T
//        | go [N] | rgo [N]
void cmd_deform(CommandWords& w)
{
    const char* word1 = w.words[1];
    const char* word2 = w.words[2];
    if (params.sformat != 0) {
        print_message("Changing sformat to 0.\n");
        params.sformat = 0;
    }
    if (params.Debug)
        print_message("deform %s %s %d %d %d\nncomp = %d, nbead = %d\n", word1, word2, w.ints[1],
                      w.ints[2], w.count, ncomps, nbeads);
    if (is_abbrev(word1, "twfix")) {
        deform_twist_fixing = is_abbrev(word2, "on") ? 1 : 0;
        print_message("Twist fixing while deforming set to %s", deform_twist_fixing ? "on.\n"
                                                                                      : "off.\n");
    } else if (is_abbrev(word1, "store")) {
        store_link();
    } else if (is_abbrev(word1, "to")) {
        undo_save();
        std::string file = word2;
        int steps = w.ints[2];
        bool given = w.count >= 3;
        if (store_and_load(file))
            morph(steps, given, true);
    } else if (is_abbrev(word1, "by")) {
        std::string file = word2;
        double t = w.doubles[2];
        if (store_and_load(file))
            interpolate(t);
    } else if (is_abbrev(word1, "interp")) {
        interpolate(w.doubles[2]);
    } else if (is_abbrev(word1, "go")) {
        morph(w.ints[1], w.count >= 2, false);
    } else if (is_abbrev(word1, "rgo")) {
        morph(w.ints[1], w.count >= 2, true);
    } else {
        print_error("!unknown option `%s'", word1);
    }
}
