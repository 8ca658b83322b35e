// Base-pair triads and sequences: the `dna' command, the frame and sequence
// tables, atoms and base shapes with their display lists, the triad drawing
// and the TRIA and ATGC sections.
#include "tangle/triads.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "knot/arena.h"
#include "knot/fields.h"
#include "knot/knot_file.h"
#include "knot/vector.h"
#include "render/materials.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/speech.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "tangle/commands.h"
#include "ui/text_objects.h"

namespace {

// A label with no definition still owns a display list, compiled empty, so a base may refer to an
// atom that is described later.
struct AtomDefinition {
    bool defined = false;
    int shape = 0;
    double size = 0;
    double rgb[3] = {};
};

// The steps are kept in reading order, and compile_base replays them in that order, since each
// rotation, scaling or translation acts on what follows it.
struct BaseDefinition {
    bool defined = false;
    std::vector<BaseInstruction> steps;
};

// One block of display lists mirroring a table of definitions; rebuilt
// from the definitions whenever it is drawn with some of them stale.
struct ListBlock {
    // Definition i is drawn by list first + i. Zero means the block holds no lists, because
    // glGenLists never returns 0 as a usable name.
    GLuint first = 0;
    int count = 0;
    // One flag per list, so its size must stay equal to count; mark_stale sets it again whenever
    // fit_block changes the count.
    std::vector<bool> stale;
};

}  // namespace

// Indexed by bead number over the whole link, not by position within a component. Its size follows
// maxbeads, so it usually has more entries than triads in use.
static std::vector<BasePairTriad> triad_table;
// The capacity the table was last fitted to. Starting at -1, it differs from any real capacity, so
// the first call of triads_fit_capacity sizes the table.
static int triad_table_beads = -1;
// Entries 0 to triad_count - 1 are the ones drawn, edited and saved; entries past it may hold
// leftovers from before.
static int triad_count = 0;
// Indexed by component. A null entry means the component has no sequence, which differs from an
// empty string, the sequence of a component without beads.
static std::vector<std::unique_ptr<std::string>> sequence_table;
static int sequence_table_comps = -1;
static int sequence_count = 0;

static std::vector<AtomDefinition> atoms;
static std::vector<BaseDefinition> bases;
static ListBlock atom_block, base_block;
static int atom_shape = 0;
static double box_dimensions[3] = {0.9, 0.4, 0.1};
// Zero asks triads_draw to build the list at the next drawing that may compile lists.
static GLuint box_list = 0, axes_list = 0;
static double triad_scale = TRIAD_SCALE_DEFAULT;
static int fancy = 0;
static int voice = 0;

static const char* const voice_names[] = {"Pipe Organ", "Good News", "Bad News", "Cellos",
                                          "Bells"};
// espeak-ng variants nearest in character to each named voice.
static const char* const espeak_voices[] = {"en+m7", "en+f3", "en+croak", "en+m1", "en+f5"};
// The order must match base_of_letter: index 2 is 'G' here and 'G' gives 2 there. The same index
// picks the entry of the base definitions that draws the bead.
static const char letters[] = "ATGC";

// ---- tables ----

// The arena grows while a load reads its components: the tables keep what
// they hold, so triads and sequences already read stay with their beads.
void triads_fit_capacity()
{
    // A resize may move the table, so no pointer from triad_record should be held across a call
    // that can change maxbeads. The count is cut down with the table when it shrinks.
    if (triad_table_beads != maxbeads) {
        triad_table.resize((size_t)std::max(maxbeads, 0), BasePairTriad{});
        triad_table_beads = maxbeads;
        triad_count = std::min(triad_count, (int)triad_table.size());
    }
    if (sequence_table_comps != maxcomps) {
        size_t size = (size_t)std::max(maxcomps, 0);
        for (size_t i = size; i < sequence_table.size(); ++i)
            if (sequence_table[i])
                print_message("freeing %d\n", (int)i);
        sequence_table.resize(size);
        sequence_table_comps = maxcomps;
        sequence_count = std::min(sequence_count, (int)size);
    }
}

int triads_in_use()
{
    return triad_count;
}

int sequences_in_use()
{
    return sequence_count;
}

const BasePairTriad* triad_record(int bead)
{
    if (bead < 0 || bead >= (int)triad_table.size())
        return nullptr;
    return &triad_table[(size_t)bead];
}

const std::string* component_sequence(int c)
{
    if (c < 0 || c >= (int)sequence_table.size())
        return nullptr;
    return sequence_table[(size_t)c].get();
}

static int component_beads(int c)
{
    // The range is inclusive, so first 10 and last 14 give 5 beads. An empty component, whose last
    // is before its first, gives 0 and not a negative length.
    return std::max(comps[c].last - comps[c].first + 1, 0);
}

static void set_standard_frame(Triad& t)
{
    t.u = Vector{1, 0, 0};
    t.v = Vector{0, 1, 0};
    t.w = Vector{0, 0, 1};
}

// The base index of a letter, -1 for any other character.
static int base_of_letter(char c)
{
    switch (c) {
    case 'A': case 'a': return 0;
    case 'T': case 't': return 1;
    case 'G': case 'g': return 2;
    case 'C': case 'c': return 3;
    default: return -1;
    }
}

// Writes both records of a sequence, the component's text and the base index of each bead, and
// returns 1, or 0 when the word is refused. A random sequence also gets random frames; a typed one
// leaves the frames as they are.
int dna_set_sequence(bool random, const char* word)
{
    if (!random && (!word || !*word)) {
        print_error("!specify a word");
        return 0;
    }
    // The whole word is checked before anything is stored, so a bad letter leaves the old
    // sequences untouched.
    std::vector<int> digits;
    if (!random)
        for (const char* p = word; *p; ++p) {
            int d = base_of_letter(*p);
            if (d < 0) {
                print_error("!bad letter `%c' in sequence", *p);
                return 0;
            }
            digits.push_back(d);
        }
    triad_count = std::min(nbeads, (int)triad_table.size());
    int offset = 0;
    for (int i = 0; i < ncomps && i < (int)sequence_table.size(); ++i) {
        int n = component_beads(i);
        auto sequence = std::make_unique<std::string>((size_t)n, 'A');
        for (int j = 0; j < n; ++j) {
            int bead = comps[i].first + j;
            int d;
            if (random) {
                d = rand_integer(0, 4);
                if (bead < (int)triad_table.size()) {
                    Triad& t = triad_table[(size_t)bead].frame;
                    random_triad_vector(t.u, t.v, t.w);
                }
            } else {
                // The word runs on across components and repeats when it is too short. With "ATG"
                // on components of 4 and 2 beads, the first reads ATGA; the second starts at
                // offset 4, and 4 % 3 = 1, 5 % 3 = 2 give TG.
                d = digits[(size_t)(offset + j) % digits.size()];
            }
            (*sequence)[(size_t)j] = letters[d];
            if (bead < (int)triad_table.size())
                triad_table[(size_t)bead].base = d;
        }
        if (n < TRIADS_PRINT_LIMIT)
            print_message("#%d: %s\n", i, sequence->c_str());
        sequence_table[(size_t)i] = std::move(sequence);
        offset += n;
    }
    sequence_count = std::min(ncomps, (int)sequence_table.size());
    params.dirty = 1;
    return 1;
}

// ---- frames ----

void dna_world_frames(bool given, double x, double y, double z)
{
    // All beads get this one frame: the standard axes, or w along the given direction with a
    // perpendicular pair for u and v.
    Triad t;
    set_standard_frame(t);
    if (given) {
        Vector w{x, y, z};
        // This test comes before the table is touched, because a null or non-finite direction
        // cannot be normalized.
        if (length_vector(w) == 0.0 || !std::isfinite(length_vector(w))) {
            print_error("!null direction");
            return;
        }
        normalize_vector(t.w, w);
        perpendicular_pair_vector(t.u, t.v, t.w);
    }
    triad_count = std::min(nbeads, (int)triad_table.size());
    for (int b = 0; b < triad_count; ++b)
        triad_table[(size_t)b].frame = t;
    params.dirty = 1;
}

// The unit step from a to b; false when the beads coincide.
static bool unit_step(Vector& d, const Vector& a, const Vector& b)
{
    Vector s;
    sub_vector(s, b, a);
    double length = length_vector(s);
    // Written as a negated comparison so that a NaN length fails too. On failure d keeps its old
    // value, and the caller has to choose a direction.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    d = Vector{s.x / length, s.y / length, s.z / length};
    return true;
}

// The frame of the next bead from the one before and its direction d.
static void transport_frame(Triad& next, const Triad& before, const Vector& d)
{
    // The new u is perpendicular to both the old v and the new direction, which keeps the frame
    // from spinning freely about the chain. With v = d x u, the last product u x v gives back d as
    // w.
    Vector u;
    cross_vector(u, before.v, d);
    if (length_vector(u) < 1e-12) {
        // v along the chain: carry u over instead.
        next.w = d;
        // This needs the old u not to lie along d as well, which holds for an orthonormal frame
        // whose v does. The check below covers frames that are not orthonormal by letting the
        // triad be completed from w alone.
        Vector v;
        cross_vector(v, d, before.u);
        if (length_vector(v) < 1e-12) {
            complete_triad_z_vector(next);
            return;
        }
        normalize_vector(next.v, v);
        cross_vector(next.u, next.v, d);
        return;
    }
    normalize_vector(next.u, u);
    cross_vector(next.v, d, next.u);
    cross_vector(next.w, next.u, next.v);
}

// Walks each component from its first bead, deriving each frame from the one before it. The first
// frame is built from the first step alone, and a closed component gets no correction to make its
// last frame meet the first.
void dna_transport_frames(double angle)
{
    if (ncomps <= 0)
        return;
    double turn = angle * std::numbers::pi / 180.0;
    for (int c = 0; c < ncomps; ++c) {
        int first = comps[c].first, last = comps[c].last;
        // A component that is empty or reaches past the table is skipped whole, so the walk below
        // can index k + 1 without further checks.
        if (last < first || last >= (int)triad_table.size())
            continue;
        Triad& start = triad_table[(size_t)first].frame;
        Vector d;
        // A single bead, or two coinciding first beads, gives no direction to start from, so the
        // standard axes stand in for it.
        if (last == first || !unit_step(d, beads[first], beads[first + 1])) {
            set_standard_frame(start);
        } else {
            start.w = d;
            complete_triad_z_vector(start);
        }
        for (int k = first; k < last; ++k) {
            Triad& next = triad_table[(size_t)k + 1].frame;
            const Triad& before = triad_table[(size_t)k].frame;
            // Each bead looks ahead to its successor. The last bead has none and reuses the step
            // that led to it, so on a four-bead chain beads 2 and 3 share the direction from 2 to
            // 3.
            bool moved = k + 1 < last ? unit_step(d, beads[k + 1], beads[k + 2])
                                      : unit_step(d, beads[last - 1], beads[last]);
            // Coinciding beads have no step between them, so the frame carries on along the
            // previous w.
            if (!moved)
                d = before.w;
            // The turn comes after the transport, and the turned frame is the source for the next
            // bead. The turn therefore adds up: the bead k steps from the first has had it applied
            // k times.
            transport_frame(next, before, d);
            if (angle != 0.0)
                rotate_triad_vector(next, turn);
        }
    }
    triad_count = std::min(nbeads, (int)triad_table.size());
    params.dirty = 1;
}

// Here k counts the index and the numbers after it: 1 prints the frame, 7 sets it from two
// vectors, and other values get the usage message.
void dna_triad_set(int index, int k, const double* numbers)
{
    if (index < 0 || index >= triad_count) {
        print_error("!absurd value of %d for index", index);
        return;
    }
    Triad& t = triad_table[(size_t)index].frame;
    if (k == 1) {
        print_labelled_vector("u = (", t.u);
        print_labelled_vector("), v = (", t.v);
        print_labelled_vector("), w = (", t.w);
        print_message(")\n");
    } else if (k == 7) {
        const double* n = numbers;
        if (is_parallel_xyz_vector(n[0], n[1], n[2], n[3], n[4], n[5])) {
            print_error("!vectors are either (anti-)parallel or one is null!");
            return;
        }
        Vector u, w;
        // The first vector fixes u, and the second only fixes the plane of u and v. For (2, 0, 0)
        // and (1, 1, 0), u is (1, 0, 0), w is (0, 0, 1) and v = w x u is (0, 1, 0).
        normalize_vector(u, Vector{n[0], n[1], n[2]});
        cross_vector(w, u, Vector{n[3], n[4], n[5]});
        normalize_vector(w, w);
        t.u = u;
        t.w = w;
        cross_vector(t.v, w, u);
        params.dirty = 1;
    } else {
        print_error("!usage: bptriad set INDEX x1 y1 z1 x2 y2 z2");
    }
}

// ---- atoms and bases ----

// Every list of a block is compiled again at its next drawing.
static void mark_stale(ListBlock& block)
{
    block.stale.assign((size_t)block.count, true);
}

std::vector<BaseInstruction> read_base_instructions(FILE* file)
{
    std::vector<BaseInstruction> steps;
    char line[BASE_LINE_LIMIT + 1];
    while (fgets(line, sizeof line, file)) {
        char c = line[0];
        if (c == '\n' || c == ' ' || c == '%' || c == '\0')
            continue;
        // All numbers start at zero. The meaning of a depends on the letter: an offset for 'a' and
        // 't', an angle and axis for 'r', one factor for 's'.
        BaseInstruction s{c, 0, {0, 0, 0, 0}};
        int wanted = 0, got = 0;
        switch (c) {
        case 'P':
        case 'p':
            break;
        case 'a':
            wanted = 4;
            got = sscanf(line, "a %d%lf%lf%lf", &s.atom, &s.a[0], &s.a[1], &s.a[2]);
            break;
        case 'r':
            wanted = 4;
            got = sscanf(line, "r %lf%lf%lf%lf", &s.a[0], &s.a[1], &s.a[2], &s.a[3]);
            break;
        case 's':
            wanted = 1;
            got = sscanf(line, "s %lf", &s.a[0]);
            break;
        case 't':
            wanted = 3;
            got = sscanf(line, "t %lf%lf%lf", &s.a[0], &s.a[1], &s.a[2]);
            break;
        default:
            print_error("!unrecognized command `%c'", c);
            continue;
        }
        // 'P' and 'p' want no numbers, so they pass with 0 and 0. A line with too few numbers is
        // reported and dropped, and reading goes on with the next one.
        if (got != wanted) {
            print_error("!incomplete instruction `%c'", c);
            continue;
        }
        steps.push_back(s);
    }
    return steps;
}

// atom shape [S] | atom I SIZE R G B | atom N
static void dna_atom(const CommandWords& w)
{
    int count = w.count;
    if (is_abbrev(w.words[2], "shape")) {
        if (count > 2)
            atom_shape = w.ints[2];
        print_message("using shape %d\n", atom_shape);
        return;
    }
    // The count includes the option word itself, so label, size and three colour parts make 6. The
    // label is ints[1] though its text is words[2], as the number arrays are one place behind the
    // words.
    if (count == 6) {
        int i = w.ints[1];
        if (i < 0 || i >= (int)atoms.size()) {
            print_error("!foolishly specified value (%d) for label", i);
            return;
        }
        AtomDefinition& a = atoms[(size_t)i];
        // The shape is taken from the current setting, so a later `atom shape' changes atoms
        // defined after it, not this one.
        a.defined = true;
        a.shape = atom_shape;
        a.size = w.doubles[2];
        for (int k = 0; k < 3; ++k)
            a.rgb[k] = w.doubles[3 + k];
        if (i < (int)atom_block.stale.size())
            atom_block.stale[(size_t)i] = true;
        params.dirty = 1;
    } else if (count == 2) {
        // Asking for a number of atoms starts the table afresh, so earlier definitions are lost
        // even when the table grows.
        int n = w.ints[1];
        if (n < 1 || n > TRIADS_LIST_LIMIT) {
            print_error("!absurd number (%d) of atoms requested", n);
            return;
        }
        atoms.assign((size_t)n, AtomDefinition{});
        // Bases call atoms by list name: new names, so bases compile again.
        mark_stale(base_block);
        params.dirty = 1;
    } else {
        print_error("ridiculous usage of this command");
    }
}

// base N | base I - | base I FILE
static void dna_base(const CommandWords& w)
{
    if (w.count == 2) {
        int n = w.ints[1];
        if (n < 1 || n > TRIADS_LIST_LIMIT) {
            print_error("!detestable number (%d) of bases requested", n);
            return;
        }
        bases.assign((size_t)n, BaseDefinition{});
        params.dirty = 1;
        return;
    }
    if (w.count != 3) {
        print_error("!odius usage");
        return;
    }
    int i = w.ints[1];
    if (i < 0 || i >= (int)bases.size()) {
        print_error("!foolishly specified value (%d) for label", i);
        return;
    }
    if (atoms.empty()) {
        print_error("!must have some atoms first!");
        return;
    }
    std::vector<BaseInstruction> steps;
    const char* source = w.words[3];
    if (strcmp(source, "-") == 0) {  // exact: the link itself
        // Every bead becomes an atom placed at its position, with the component number as the atom
        // label, so component 2 takes the look of atom 2. The push and pop around each keep one
        // bead's translation from shifting the next.
        for (int c = 0; c < ncomps; ++c)
            for (int b = comps[c].first; b <= comps[c].last; ++b) {
                steps.push_back({'P', 0, {}});
                steps.push_back({'t', 0, {beads[b].x, beads[b].y, beads[b].z, 0}});
                steps.push_back({'a', c, {0, 0, 0, 0}});
                steps.push_back({'p', 0, {}});
            }
    } else {
        FILE* file = nullptr;
        if (open_in_path(source, "r", &file) && file) {
            steps = read_base_instructions(file);
            fclose(file);
        }
    }
    bases[(size_t)i] = BaseDefinition{true, std::move(steps)};
    // A label beyond the block needs no mark: the block is then smaller than the table, and
    // fit_block makes all its lists stale when it resizes it.
    if (i < (int)base_block.stale.size())
        base_block.stale[(size_t)i] = true;
    params.dirty = 1;
}

// ---- text and speech ----

static void dna_show_text()
{
    if (!graphics_up()) {
        print_error("!text objects need graphics");
        return;
    }
    char script[] = "<bp-txt.qvs";
    execute_command_line(script);
    for (int i = 0; i < (int)sequence_table.size(); ++i) {
        const std::string* s = sequence_table[(size_t)i].get();
        if (!s || (int)s->size() > TRIADS_SHOWN_LIMIT)
            continue;
        std::string text = std::to_string(i) + ": " + *s;
        txt_add(TXT_SCREEN, 0, text.c_str(), nullptr, "10", "k", 0, 10, 0, text_state.depth);
    }
    char pop[] = "txt pop";
    execute_command_line(pop);
}

const char* triads_speech_voice(const char* name)
{
    // The bound must match the length of both voice tables, which are paired by position. A name
    // found in neither case form is handed on unchanged, so an engine's own voice name can be
    // given directly.
    for (int k = 0; k < 5; ++k)
        if (strcasecmp(name, voice_names[k]) == 0)  // exact: a whole voice name
            return espeak_voices[k];
    return name;
}

static void dna_sing(const CommandWords& w)
{
    int c = w.count >= 2 ? w.ints[1] : 0;
    const char* name = w.count > 2 ? w.words[3] : voice_names[voice];
    if (c < 0 || c >= (int)sequence_table.size()) {
        print_error("!bad component number (%d)", c);
        return;
    }
    const std::string* s = sequence_table[(size_t)c].get();
    if (!s)
        return;
    std::string text;
    // The limit counts characters looked at, not letters kept. Capitals are parted by spaces so
    // that they are spoken one at a time: "ATG" becomes "A T G".
    for (size_t j = 0; j < s->size() && j < (size_t)TRIADS_SUNG_LIMIT; ++j) {
        char letter = (*s)[j];
        if (letter < 'A' || letter > 'Z')
            continue;
        if (!text.empty())
            text += ' ';
        text += letter;
    }
    if (text.empty())
        return;
    print_message("say -v \"%s\" %s &\n", name, text.c_str());
    speak_in_background(triads_speech_voice(name), text.c_str());
}

// ---- the command ----

// dna OPTION ...: options in this order pick abbreviations ("d" is
// dimensions, "s" set, "t" twist, "tx" txt).
void cmd_dna(CommandWords& w)
{
    // The tables must fit the present capacity before any option runs, since the handlers below
    // index them by bead and component.
    triads_fit_capacity();
    const char* option = w.words[1];
    int count = w.count;
    if (is_abbrev(option, "dimensions")) {
        if (count == 4) {
            for (int k = 0; k < 3; ++k)
                box_dimensions[k] = w.doubles[1 + k];
            // Both lists are made again at the next drawing.
            box_list = axes_list = 0;
            params.dirty = 1;
        }
        print_message("dimensions are (%f, %f, %f)\n", box_dimensions[0], box_dimensions[1],
                      box_dimensions[2]);
    } else if (is_abbrev(option, "atom")) {
        dna_atom(w);
    } else if (is_abbrev(option, "base")) {
        dna_base(w);
    } else if (is_abbrev(option, "randomize")) {
        dna_set_sequence(true, "");
    } else if (is_abbrev(option, "world")) {
        dna_world_frames(count == 4, w.doubles[1], w.doubles[2], w.doubles[3]);
    } else if (is_abbrev(option, "set")) {
        // For `dna set 5' the count is 2, so k becomes 1 and the frame is printed; six more
        // numbers make it 7.
        dna_triad_set(w.ints[1], count - 1, &w.doubles[2]);
    } else if (is_abbrev(option, "scale")) {
        if (count >= 2) {
            triad_scale = w.doubles[1];
            params.dirty = 1;
        }
        print_message("scale is %f\n", triad_scale);
    } else if (is_abbrev(option, "standard") || is_abbrev(option, "twist")) {
        // Without an angle the twist is 0 and the frames are transported with no added turn,
        // whichever of the two words is used.
        dna_transport_frames(count >= 2 ? w.doubles[1] : 0.0);
    } else if (is_abbrev(option, "txt")) {
        dna_show_text();
    } else if (is_abbrev(option, "sing")) {
        dna_sing(w);
    } else if (is_abbrev(option, "voice")) {
        // The value indexes the five voice names, so it is held to 0 to 4; `dna voice 9' selects
        // Bells.
        voice = std::clamp(w.ints[1], 0, 4);
        print_message("voice set to %s\n", voice_names[voice]);
    } else if (is_abbrev(option, "draw")) {
        const char* word = w.words[2];
        if (is_abbrev(word, "fancy"))
            fancy = 1;
        else if (is_abbrev(word, "toggle"))
            fancy = !fancy;
        else
            fancy = 0;
        redraw_view_window();
    } else if (is_abbrev(option, "sequence")) {
        dna_set_sequence(false, w.words[2]);
    } else {
        print_error("!unknown option `%s'", option);
    }
}

// Definitions, box dimensions, voice, drawing mode and both tables stay as they are.
void triads_reset()
{
    atom_shape = 0;
    triad_scale = TRIAD_SCALE_DEFAULT;
}

// ---- drawing ----

// The block holds as many lists as definitions; names change only when
// the count does.
static void fit_block(ListBlock& block, int count)
{
    if (block.count == count)
        return;
    if (block.first)
        glDeleteLists(block.first, block.count);
    // If no names can be had, first and count both become 0. The count then still differs from the
    // table's, so the next drawing tries again.
    block.first = count > 0 ? glGenLists(count) : 0;
    block.count = block.first ? count : 0;
    mark_stale(block);
}

static void compile_atom(const AtomDefinition& a)
{
    // The colour is stored in the list; it shows under lighting because triads_draw enables colour
    // material in fancy mode.
    glColor3d(a.rgb[0], a.rgb[1], a.rgb[2]);
    double s = a.size;
    switch (a.shape) {
    case 0: glutSolidSphere(s, 22, 22); break;
    // GLUT's tetrahedron, octahedron, dodecahedron and icosahedron take no size, so the matrix is
    // scaled for them; the sphere, cube and teapot take it as an argument.
    case 1: glPushMatrix(); glScaled(s, s, s); glutSolidTetrahedron(); glPopMatrix(); break;
    case 2: glutSolidCube(s); break;
    case 3: glPushMatrix(); glScaled(s, s, s); glutSolidOctahedron(); glPopMatrix(); break;
    case 4: glPushMatrix(); glScaled(s, s, s); glutSolidDodecahedron(); glPopMatrix(); break;
    case 5: glPushMatrix(); glScaled(s, s, s); glutSolidIcosahedron(); glPopMatrix(); break;
    case 6: {
        GLint front;
        // This query runs at once even while a list is being compiled, so the winding put back by
        // the list is the one in force when it was built.
        glGetIntegerv(GL_FRONT_FACE, &front);
        glFrontFace(GL_CW);
        glutSolidTeapot(s);
        glFrontFace((GLenum)front);
        break;
    }
    default: break;
    }
}

// Pushes and pops kept balanced, so a base never leaves the matrix moved.
static void compile_base(const BaseDefinition& b)
{
    int depth = 0;
    for (const BaseInstruction& s : b.steps) {
        switch (s.op) {
        case 'P':
            if (depth < BASE_STACK_LIMIT) {
                glPushMatrix();
                depth++;
            }
            break;
        case 'p':
            if (depth > 0) {
                glPopMatrix();
                depth--;
            }
            break;
        case 'a':
            // The offset belongs to this atom alone. By contrast 'r', 's' and 't' change the
            // matrix for all later steps up to the enclosing 'p'.
            glPushMatrix();
            glTranslated(s.a[0], s.a[1], s.a[2]);
            // by name: an atom defined later shows without building the base again
            if (s.atom >= 0 && s.atom < atom_block.count)
                glCallList(atom_block.first + (GLuint)s.atom);
            glPopMatrix();
            break;
        case 'r': glRotated(s.a[0], s.a[1], s.a[2], s.a[3]); break;
        case 's': glScaled(s.a[0], s.a[0], s.a[0]); break;
        case 't': glTranslated(s.a[0], s.a[1], s.a[2]); break;
        default: break;
        }
    }
    // Closes pushes the steps left open; together with the test at 'p', which ignores a pop with
    // nothing open, this keeps the list balanced.
    for (; depth > 0; --depth)
        glPopMatrix();
}

static void compile_stale_lists()
{
    // Both blocks are fitted before any list is compiled, because compile_base writes the atom
    // lists' names into the base lists.
    fit_block(atom_block, (int)atoms.size());
    fit_block(base_block, (int)bases.size());
    for (int i = 0; i < atom_block.count; ++i)
        if (atom_block.stale[(size_t)i]) {
            glNewList(atom_block.first + (GLuint)i, GL_COMPILE);
            // An undefined entry still gets a new, empty list, which wipes what an earlier
            // definition had drawn under that name.
            if (atoms[(size_t)i].defined)
                compile_atom(atoms[(size_t)i]);
            glEndList();
            atom_block.stale[(size_t)i] = false;
        }
    for (int i = 0; i < base_block.count; ++i)
        if (base_block.stale[(size_t)i]) {
            glNewList(base_block.first + (GLuint)i, GL_COMPILE);
            if (bases[(size_t)i].defined)
                compile_base(bases[(size_t)i]);
            glEndList();
            base_block.stale[(size_t)i] = false;
        }
}

static void build_box_list()
{
    if (!box_list)
        box_list = glGenLists(1);
    // The faces lie at twice each dimension from the centre, so the default 0.9, 0.4, 0.1 gives a
    // box of 3.6 by 1.6 by 0.4 before scaling. The corners of each face run counterclockwise seen
    // from outside, in agreement with its normal.
    double x = 2 * box_dimensions[0], y = 2 * box_dimensions[1], z = 2 * box_dimensions[2];
    glNewList(box_list, GL_COMPILE);
    glBegin(GL_QUADS);
    glNormal3d(1, 0, 0);
    glVertex3d(x, -y, -z); glVertex3d(x, y, -z); glVertex3d(x, y, z); glVertex3d(x, -y, z);
    glNormal3d(-1, 0, 0);
    glVertex3d(-x, -y, -z); glVertex3d(-x, -y, z); glVertex3d(-x, y, z); glVertex3d(-x, y, -z);
    glNormal3d(0, 1, 0);
    glVertex3d(-x, y, -z); glVertex3d(-x, y, z); glVertex3d(x, y, z); glVertex3d(x, y, -z);
    glNormal3d(0, -1, 0);
    glVertex3d(-x, -y, -z); glVertex3d(x, -y, -z); glVertex3d(x, -y, z); glVertex3d(-x, -y, z);
    glNormal3d(0, 0, 1);
    glVertex3d(-x, -y, z); glVertex3d(x, -y, z); glVertex3d(x, y, z); glVertex3d(-x, y, z);
    glNormal3d(0, 0, -1);
    glVertex3d(-x, -y, -z); glVertex3d(-x, y, -z); glVertex3d(x, y, -z); glVertex3d(x, -y, -z);
    glEnd();
    glEndList();
}

static void build_axes_list()
{
    if (!axes_list)
        axes_list = glGenLists(1);
    glNewList(axes_list, GL_COMPILE);
    // The saved attributes bring back lighting and the current colour; otherwise the box drawn
    // after the axes would be unlit and blue.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3d(1, 0, 0);
    glVertex3d(0, 0, 0);
    glVertex3d(1, 0, 0);
    glColor3d(0, 1, 0);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 1, 0);
    glColor3d(0, 0, 1);
    glVertex3d(0, 0, 0);
    glVertex3d(0, 0, 1);
    glEnd();
    glPopAttrib();
    glEndList();
}

void triads_draw()
{
    if (triad_table.empty() || !graphics_up())
        return;
    // Lists cannot be made while another list is being compiled.
    GLint compiling = 0;
    // Zero means no list is open. While one is, the drawing goes on with the lists that already
    // exist, and changed definitions wait for a later drawing.
    glGetIntegerv(GL_LIST_INDEX, &compiling);
    if (!compiling) {
        if (!box_list || !axes_list) {
            build_box_list();
            build_axes_list();
        }
        compile_stale_lists();
    }
    if (fancy) {
        glEnable(GL_COLOR_MATERIAL);
        use_material(3);
    }
    // The triad count is not updated when beads are removed, so the number of beads bounds the
    // loop as well.
    int n = std::min({triad_count, nbeads, (int)triad_table.size()});
    for (int j = 0; j < n; ++j) {
        const BasePairTriad& t = triad_table[(size_t)j];
        const Vector& u = t.frame.u;
        const Vector& v = t.frame.v;
        const Vector& w = t.frame.w;
        const Vector& p = beads[j];
        // OpenGL reads the matrix by columns: local x, y and z go to u, v and w, and the origin
        // goes to the bead. The red, green and blue axes therefore show u, v and w.
        const GLdouble m[16] = {u.x, u.y, u.z, 0, v.x, v.y, v.z, 0,
                                w.x, w.y, w.z, 0, p.x, p.y, p.z, 1};
        glPushMatrix();
        glMultMatrixd(m);
        if (fancy) {
            glScaled(triad_scale, triad_scale, triad_scale);
            if (t.base >= 0 && t.base < base_block.count && bases[(size_t)t.base].defined)
                glCallList(base_block.first + (GLuint)t.base);
        } else {
            if (axes_list)
                glCallList(axes_list);
            // Scaling after the axes keeps them at unit length whatever the scale, while the box
            // follows it.
            glScaled(triad_scale, triad_scale, triad_scale);
            if (box_list)
                glCallList(box_list);
        }
        glPopMatrix();
    }
    if (fancy)
        glDisable(GL_COLOR_MATERIAL);
}

// ---- sections ----

static bool sections_read = false;

void triads_load_begin()
{
    // Tells triads_after_load that the clearing has been done, so that it does not wipe sections
    // just read. The frames stay in the table, but a count of 0 puts them out of use.
    sections_read = true;
    triads_fit_capacity();
    triad_count = 0;
    sequence_count = 0;
    // The old link's sequences must not be written under the new one's components.
    for (auto& entry : sequence_table)
        entry.reset();
}

void triads_after_load()
{
    // A load that never reached triads_load_begin still has to drop the old link's triads and
    // sequences. The flag is then lowered for the next load.
    if (!sections_read)
        triads_load_begin();
    sections_read = false;
}

// A frame read as floats: kept as read when it is orthonormal to their
// precision (so a save gives the same bytes back), else made orthonormal
// from u and v.
static void frame_from_floats(Triad& t, const Vector& u, const Vector& v)
{
    constexpr double tolerance = 1e-6;
    double lu = length_vector(u), lv = length_vector(v);
    if (std::fabs(lu - 1) < tolerance && std::fabs(lv - 1) < tolerance &&
        std::fabs(dot_vector(u, v)) < tolerance) {
        t.u = u;
        t.v = v;
        cross_vector(t.w, u, v);
        return;
    }
    Vector w;
    cross_vector(w, u, v);
    double lw = length_vector(w);
    // The cross product has zero length when the vectors are parallel or one is null, and then no
    // frame can be built. The negated tests also catch NaN.
    if (!(lu > 0) || !(lw > 0) || !std::isfinite(lu) || !std::isfinite(lw)) {
        set_standard_frame(t);
        return;
    }
    // The direction of u is kept and v gives way: u = (2, 0, 0) and v = (1, 1, 0) become (1, 0, 0)
    // and (0, 1, 0), with w = (0, 0, 1).
    t.u = Vector{u.x / lu, u.y / lu, u.z / lu};
    cross_vector(w, t.u, v);
    normalize_vector(t.w, w);
    cross_vector(t.v, t.w, t.u);
}

int handle_TRIA_payload(FILE* file, int length)
{
    triads_fit_capacity();
    // A triad takes 24 bytes, two vectors of three 4-byte floats; w is not stored. A section of
    // 240 bytes holds 10 triads.
    long long n = length / 24;
    long long total = triad_count + n;
    if (total >= maxbeads) {
        print_error("!too many triads (%lld)", total);
        return 0;
    }
    for (long long j = 0; j < n; ++j) {
        FloatVector u, v;
        if (!read_be_float3(&u, file) || !read_be_float3(&v, file))
            return knot_file_short_read();
        // Triads are appended in file order and the position is the bead number, so sections must
        // come in the order of the components. After a short read, the triads before it remain
        // counted.
        frame_from_floats(triad_table[(size_t)triad_count].frame, Vector{u.x, u.y, u.z},
                          Vector{v.x, v.y, v.z});
        triad_count++;
    }
    return 1;
}

int handle_ATGC_payload(FILE* file, int length)
{
    triads_fit_capacity();
    int next = sequence_count + 1;
    if (next >= (int)sequence_table.size()) {
        print_error("!too many ATGC sections (%d)", next);
        return 0;
    }
    // The text is kept byte for byte, including characters that are no base letters, so that
    // saving can write it back unchanged.
    std::string text((size_t)length, '\0');
    if (length > 0 && fread(text.data(), 1, (size_t)length, file) != (size_t)length) {
        print_error("!read failed");
        return 0;
    }
    // Sections carry no component number: the first belongs to component 0, the next to component
    // 1, and so on.
    int c = sequence_count;
    if (c < ncomps)
        for (int j = 0; j < length && j < component_beads(c); ++j) {
            int d = base_of_letter(text[(size_t)j]);
            int bead = comps[c].first + j;
            // A character that is no base letter leaves the bead's base as it was.
            if (d >= 0 && bead < (int)triad_table.size())
                triad_table[(size_t)bead].base = d;
        }
    sequence_table[(size_t)c] = std::make_unique<std::string>(std::move(text));
    sequence_count++;
    return 1;
}

// A component's triads are written when all of its beads have one.
void write_TRIA_payload(FILE* file, int c)
{
    int n = component_beads(c);
    // Beads are numbered through the link, so comparing the last bead with the count covers the
    // whole component.
    if (triad_count <= 0 || n == 0 || comps[c].last >= triad_count)
        return;
    fwrite("TRIA", 1, 4, file);
    write_be32(24 * n, file);
    for (int b = comps[c].first; b <= comps[c].last; ++b) {
        const Triad& t = triad_table[(size_t)b].frame;
        write_be_float3(FloatVector{(float)t.u.x, (float)t.u.y, (float)t.u.z}, file);
        write_be_float3(FloatVector{(float)t.v.x, (float)t.v.y, (float)t.v.z}, file);
    }
}

void write_ATGC_payload(FILE* file, int c)
{
    if (c >= sequence_count || c >= (int)sequence_table.size() || !sequence_table[(size_t)c])
        return;
    const std::string& s = *sequence_table[(size_t)c];
    int n = component_beads(c);
    // Beads may have been added or removed since the sequence was set. A text that no longer fits
    // them one to one is reported and left out of the file.
    if ((int)s.size() != n) {
        print_error("!length mismatch (%d != %d) for component #%d", (int)s.size(), n, c);
        return;
    }
    fwrite("ATGC", 1, 4, file);
    write_be32(n, file);
    fwrite(s.data(), 1, s.size(), file);
}

void triads_take_sections()
{
    // The knot file code reaches these functions through the hook pointers, so this has to run
    // before the first load or save that should handle the sections.
    triads_load_begin_hook = triads_load_begin;
    handle_TRIA_section_hook = handle_TRIA_payload;
    handle_ATGC_section_hook = handle_ATGC_payload;
    write_TRIA_section_hook = write_TRIA_payload;
    write_ATGC_section_hook = write_ATGC_payload;
}
