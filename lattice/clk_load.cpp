// The link and the lattice engine: embedding a link as lattice walks,
// loading it into the engine, writing the engine's knot back, and NEWS walks.
#include "lattice/clk_load.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "analysis/knot_changed.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/bounds.h"
#include "knot/colour.h"
#include "knot/drawing_styles.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// ---- settings ----

int bfacf_equilateral = 1;
// Bits 1 and 2 are set: the knot and the occupied sites are shown, the empty ones are not.
int bfacf_show_bits = 3;
IntVector bfacf_show_box[2] = {{-30, -30, -30}, {30, 30, 30}};
double bfacf_occupied_colour[3] = {1, 0.8, 0.6};
double bfacf_empty_colour[3] = {0.6, 0.8, 1};
IntVector bfacf_fill_offset = {0, 0, 0};
int bfacf_energy_filtering = 0;
double bfacf_nap = -0.1;
int bfacf_plot_kind = 1;
int bfacf_auto_centre = 0;
double bfacf_jitter = 0.001;
char clk_last_knot_name[256] = "";

bool (*news_canonical_form_hook)(char* buffer, size_t size, int achiral) = nullptr;

// The show box, the jitter amplitude and the last knot name are left as they are; the other
// settings defined above return to their starting values.
void reset_bfacf_load_settings()
{
    bfacf_equilateral = 1;
    bfacf_show_bits = 3;
    bfacf_fill_offset = IntVector{0, 0, 0};
    bfacf_energy_filtering = 0;
    bfacf_nap = -0.1;
    bfacf_plot_kind = 1;
    bfacf_auto_centre = 0;
    const double occupied[3] = {1, 0.8, 0.6}, empty[3] = {0.6, 0.8, 1};
    std::copy(occupied, occupied + 3, bfacf_occupied_colour);
    std::copy(empty, empty + 3, bfacf_empty_colour);
}

// A drawing mode that is neither 0 nor smooth tubes is kept. The two radii change together, and
// only when the cylinders are thicker than 0.3, so thinner settings survive repeated calls.
void use_lattice_knot_mode()
{
    if (knot_drawing_mode == 0 || (knot_drawing_mode & DRAW_SMOOTH_TUBES))
        knot_drawing_mode = DRAW_CYLINDERS | DRAW_LARGE_BEADS;
    if (params.cyl_rad > 0.3) {
        params.cyl_rad = 0.1;
        params.bead_radius = 0.18;
    }
    params.dirty = 1;
}

static void run_line(const char* line)
{
    execute_command_text(line);
}

// ---- embedding ----

static IntVector rounded(const Vector& v)
{
    return IntVector{round_to_int(v.x), round_to_int(v.y), round_to_int(v.z)};
}

// Exact comparison is enough here, because the walk's coordinates are integers stored as doubles.
static bool same_point(const Vector& a, const Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Appends a walk point; a step straight back to the point before the last
// takes the last one away instead, so staircases that reverse along an axis
// leave no spike that meets itself.
static void append_walk_point(const IntVector& p)
{
    Vector v{(double)p.x, (double)p.y, (double)p.z};
    // With (0,0,0), (1,0,0) in the list and (0,0,0) coming in, the bead before the last already
    // equals the new point, so dropping (1,0,0) leaves the walk ending at (0,0,0) without storing
    // it twice.
    if (nbeads >= 2 && same_point(beads[nbeads - 2], v))
        --nbeads;
    else
        beads[nbeads++] = v;
}

// The same at the closure: spikes at the ring's first bead.
static void remove_closing_spikes()
{
    // Taking one spike away can bring another to the closure, so the three tests repeat until a
    // pass changes nothing or fewer than three beads are left.
    for (bool changed = true; changed && nbeads >= 3;) {
        changed = false;
        // The last bead repeats the first, which the closed ring already returns to.
        if (same_point(beads[nbeads - 1], beads[0])) {
            nbeads -= 1;
            // Forces another pass over the shortened ring.
            changed = true;
        } else if (same_point(beads[nbeads - 2], beads[0])) {
            // The last bead is the tip of a spike and the one before it repeats the first bead, so
            // both go.
            nbeads -= 2;
            changed = true;
        } else if (same_point(beads[1], beads[nbeads - 1])) {
            // Here the first bead is the tip. A B C D B becomes B C D B after the shift, and the
            // next pass drops the repeated B through the first test.
            std::copy(beads + 1, beads + nbeads, beads);
            nbeads -= 1;
            changed = true;
        }
    }
}

// Appends the axis-parallel staircase from `at` towards `to` (x, then y,
// then z), the end point left for the next one. False when the bead list
// is full.
static bool append_staircase(IntVector& at, const IntVector& to)
{
    // Pointers to members let one loop serve the three axes in a fixed order.
    int32_t IntVector::*axes[3] = {&IntVector::x, &IntVector::y, &IntVector::z};
    for (auto axis : axes) {
        while (at.*axis != to.*axis) {
            // Tested before each append, so a full list ends the walk instead of writing past the
            // end of beads.
            if (nbeads >= maxbeads)
                return false;
            // The current point is stored before the step is made, so from (0,0,0) to (2,1,0) the
            // list gets (0,0,0), (1,0,0) and (2,0,0). `at` then stands on (2,1,0), which the next
            // staircase stores as its own start.
            append_walk_point(at);
            at.*axis += at.*axis < to.*axis ? 1 : -1;
        }
    }
    return true;
}

// The one component of the link as a lattice walk.
static bool embed_single_component()
{
    run_line("snap");
    int old = nbeads;
    // The staircases are written over beads from index 0 and are usually longer than the source,
    // so the corners have to be read from a copy.
    std::copy(beads, beads + old, scratch_beads);
    nbeads = 0;
    ncomps = 0;
    IntVector first = rounded(scratch_beads[0]), at = first;
    bool fits = true;
    for (int b = 1; b < old && fits; ++b)
        fits = append_staircase(at, rounded(scratch_beads[b]));
    // The final staircase leads back to the first site but does not store it again, which closes
    // the ring.
    if (fits)
        fits = append_staircase(at, first);
    if (fits)
        remove_closing_spikes();
    // The list is empty when all beads round to the same site, since no staircase then takes a
    // step. A walk that did not fit is given up as well, and the link is deleted in both cases.
    if (!fits || nbeads == 0) {
        nbeads = 0;
        run_line("del all");
        return false;
    }
    int n = nbeads;
    // The walk already lies at the start of beads. The count is set back to zero so that
    // append_component can claim those n beads as the first component.
    nbeads = 0;
    append_component(n, 1);
    run_line("bfacf init knotmode");
    run_line("safe");
    run_line("length");
    return true;
}

// A link of several components is embedded piece by piece: each piece is cut from a saved copy,
// turned into a walk and saved under its own name, and the pieces are then combined. Nothing here
// tests whether walks meet themselves or each other; clk_load_link makes that test when the result
// is loaded.
bool clk_embed_knot()
{
    if (ncomps <= 0)
        return false;
    if (ncomps == 1)
        return embed_single_component();
    int pieces = ncomps;
    // The caller's setting is put back at the end, so only the work on the pieces runs silently.
    // The single component case has returned before this point.
    int silent = params.silent;
    params.silent = 1;
    memory_save(".tmp");
    char name[32];
    for (int i = 0; i < pieces; ++i) {
        // Each pass starts from the whole link again, because the pass before it left just its own
        // embedded piece.
        memory_load_replace(".tmp");
        keep_component(i, 1);
        embed_single_component();
        std::snprintf(name, sizeof name, ".%d", i);
        memory_save(name);
    }
    // Emptied first, so the combined link holds the saved pieces and not the last one a second
    // time.
    nbeads = ncomps = 0;
    for (int i = 0; i < pieces; ++i) {
        std::snprintf(name, sizeof name, "|.%d", i);
        load_link("comb", name, 2);
    }
    if (params.auto_colour)
        set_hue_increment();
    else if (colour_components_hook)
        colour_components_hook(0);
    params.silent = silent;
    return true;
}

// ---- loading ----

static bool sites_distinct(std::vector<IntVector> points)
{
    // Orders points by x, then y, then z. The points come in by value, so sorting them does not
    // disturb the caller's walk order.
    auto key = [](const IntVector& a, const IntVector& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    // Sorting brings equal points together, so comparing neighbours is enough. (1,0,0), (0,0,0),
    // (1,0,0) sorts to (0,0,0), (1,0,0), (1,0,0), and the last pair fails the strict order, which
    // means a repeated site.
    std::sort(points.begin(), points.end(), key);
    for (size_t i = 1; i < points.size(); ++i)
        if (!key(points[i - 1], points[i]))
            return false;
    return true;
}

// Frees the partly built knot and yields the null result, so that failures in clk_load_link after
// the record exists can leave in one statement.
static LatticeKnot* refuse(LatticeKnot* clk)
{
    clk_free_knot(clk);
    return nullptr;
}

// Size and pool limits are tested before the knot record is made, then the edges are added
// component by component, and the site test and clk_build come last. The link may be centred on
// the way. The caller owns the knot returned.
LatticeKnot* clk_load_link()
{
    // Four edges are the shortest ring on the cubic lattice.
    if (nbeads < 4 || ncomps <= 0) {
        print_error("!can't do it for one reason or another");
        return nullptr;
    }
    Vector high, low;
    knot_bounding_box(high, low);
    const double extent[3] = {high.x - low.x, high.y - low.y, high.z - low.z};
    const int size[3] = {lattice_x, lattice_y, lattice_z};
    // Two sites are held back on each axis: with a size of 256 an extent of 254 passes and 255 is
    // refused.
    for (int a = 0; a < 3; ++a)
        if (extent[a] > size[a] - 2) {
            print_error("!too big in the %c-direction!", "xyz"[a]);
            return nullptr;
        }
    const double lows[3] = {low.x, low.y, low.z}, highs[3] = {high.x, high.y, high.z};
    for (int a = 0; a < 3; ++a) {
        // For a size of 256 the knot must lie within -126..126. One axis outside is enough to
        // centre the whole link, so the loop ends after the first.
        int r = size[a] / 2 - 2;
        if (lows[a] < -r || highs[a] > r) {
            print_message("centering knot before loading it into BFACF engine\n");
            if (centre_link_default_hook)
                centre_link_default_hook();
            break;
        }
    }
    Vector offset;
    // A link can sit off the lattice by a fraction that its beads share. The shift that puts the
    // first bead on a site is applied to all of them before rounding: with beads at x = 0.3 and
    // 1.3 the offset is -0.3 and the sites are 0 and 1. The offset is taken after the centring
    // hook, which may have moved the beads.
    IntVector zero = rounded(beads[0]);
    offset = Vector{zero.x - beads[0].x, zero.y - beads[0].y, zero.z - beads[0].z};
    auto lattice_point = [&](int b) {
        return rounded(Vector{beads[b].x + offset.x, beads[b].y + offset.y, beads[b].z + offset.z});
    };

    long long edges = 0;
    for (int c = 0; c < ncomps; ++c)
        edges += comps[c].last - comps[c].first + 1;
    // Asks for 8 percent more slots than edges plus 108 spare. 1000 edges need 1188, and the
    // longest link accepted has 99900 edges, which needs exactly 108000.
    if (DEFAULT_POOL_SIZE < edges * 108 / 100 + 108) {
        print_error("!poolsize too small");
        return nullptr;
    }
    std::vector<IntVector> points;
    points.reserve((size_t)nbeads);
    LatticeKnot* clk = clk_new_knot();
    if (!clk) {
        print_error("!can't get memory for the lattice engine");
        return nullptr;
    }
    for (int c = 0; c < ncomps; ++c) {
        // A component without beads gets no counterpart in the engine, so the engine's components
        // can be fewer than the link's.
        if (comps[c].last < comps[c].first)
            continue;
        LatticeComponent* comp = clk_add_component(clk);
        if (!comp) {
            print_error("!can't get memory for the lattice engine");
            return refuse(clk);
        }
        IntVector first = lattice_point(comps[c].first), previous = first;
        points.push_back(first);
        for (int b = comps[c].first + 1; b <= comps[c].last; ++b) {
            IntVector p = lattice_point(b), step;
            sub_int_vector(step, p, previous);
            // Diagonal, longer and zero steps are all refused here, and the message gives the step
            // that was found.
            if (!is_unit_step(step)) {
                fprintf(stderr, "bad increment of (%d, %d, %d) seen at bead #%d\n", step.x, step.y, step.z, b);
                return refuse(clk);
            }
            if (!clk_add_edge(clk, comp, previous, p)) {
                print_error("!can't get memory for the lattice engine");
                return refuse(clk);
            }
            points.push_back(p);
            previous = p;
        }
        // The edge from the last bead back to the first. Its end needs no entry in points, since
        // the first site went in before the loop.
        if (!clk_add_edge(clk, comp, previous, first)) {
            print_error("!can't get memory for the lattice engine");
            return refuse(clk);
        }
    }
    // The points of all components are tested together, so two components sharing a site are
    // refused just like one that meets itself.
    if (!sites_distinct(points)) {
        print_error("!walk is not self-avoiding");
        return refuse(clk);
    }
    IntVector lo = rounded(low), hi = rounded(high);
    if (!clk_build(clk, true, DEFAULT_POOL_SIZE, lo, hi)) {
        // The builder says why on standard error only.
        print_error("!can't do it for one reason or another");
        return refuse(clk);
    }
    return clk;
}

// ---- writing back ----

bool bfacf_knot_usable(const LatticeKnot* clk)
{
    if (!clk) {
        print_error("!nuthin' loaded in BFACF engine");
        return false;
    }
    // The method tested is the global setting, not something stored in the knot, so a knot can
    // stop being usable when the method changes.
    if (bfacf_method == METHOD_PIVOT && clk->ncomps >= 2) {
        print_error("!pivot method is forbidden for links!");
        return false;
    }
    return true;
}

// Appends the ring or chain of comp as beads in knot coordinates; corner
// mode puts a bead at each change of direction only.
static int write_component(const LatticeKnot* clk, const LatticeComponent* comp, bool corners)
{
    int n = 0;
    // Writes past nbeads without moving it. clk_write_to_link uses the returned count to set the
    // component's range and only then advances nbeads.
    auto put = [&](const IntVector& p) {
        beads[nbeads + n++] = Vector{(double)(p.x - clk->origin.x), (double)(p.y - clk->origin.y),
                                     (double)(p.z - clk->origin.z)};
    };
    const LatticeEdge* e = comp->first;
    if (!corners) {
        // Counted by nedges, because the next pointers of a ring lead round again and never reach
        // null.
        for (int k = 0; k < comp->nedges; ++k, e = e->next)
            put(e->start);
        if (comp->flags & LATTICE_OPEN_CHAIN) {
            // A chain has one vertex more than it has edges: three edges give four beads, the last
            // being the end of the last edge.
            IntVector end;
            add_int_vector(end, comp->last->start, comp->last->increment);
            put(end);
        }
        return n;
    }
    // Start at the last corner in ring order, so the first bead is a corner
    // that the ring returns to.
    const LatticeEdge* start = comp->first;
    // For a ring running E E N W W S the turns are at the first E, N, the first W and S. The scan
    // leaves start at S, and the second pass stores the four starts S, E, N, W.
    e = comp->first;
    for (int k = 0; k < comp->nedges; ++k, e = e->next)
        if (e->direction != e->prev->direction)
            start = e;
    e = start;
    for (int k = 0; k < comp->nedges; ++k, e = e->next)
        if (e->direction != e->prev->direction)
            put(e->start);
    // Without any turn start is still the first edge, and its site becomes the only bead so that
    // the component is not empty.
    if (n == 0)
        put(start->start);
    return n;
}

void clk_write_to_link(LatticeKnot* clk)
{
    if (!clk)
        clk = clkp;
    // This also catches a null clkp, with its message.
    if (!bfacf_knot_usable(clk))
        return;
    int chains = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next)
        chains += (comp->flags & LATTICE_OPEN_CHAIN) != 0;
    // The bead count of an equilateral write-back bounds both layouts.
    if (clk->nedges + 2 >= maxbeads || clk->nedges + chains > maxbeads || clk->ncomps + 2 > maxcomps) {
        print_error("too many edges (%d) to show!", clk->nedges);
        return;
    }
    bool corners = !bfacf_equilateral;
    // Corner mode compares the first edge with the one before it, which means nothing for an open
    // chain. One such chain switches the whole write-back to a bead per vertex, and the setting
    // stays switched afterwards.
    if (corners)
        for (const LatticeComponent* comp = clk->first; comp; comp = comp->next)
            if (comp->flags & LATTICE_OPEN_CHAIN) {
                print_error("!can't handle open-ended nonequilateral!");
                bfacf_equilateral = 1;
                corners = false;
                break;
            }
    // The old link is given up only here, after the last refusal, so a refused write-back leaves
    // it whole.
    nbeads = ncomps = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        int n = write_component(clk, comp, corners);
        Component& c = comps[ncomps];
        c.first = nbeads;
        c.last = nbeads + n - 1;
        c.closed = (comp->flags & LATTICE_OPEN_CHAIN) ? 0 : 1;
        nbeads += n;
        ++ncomps;
        relink_component(ncomps - 1);
    }
    params.locdirty = 1;
    params.dirty = 1;
    knot_changed();
    // Keeps the low 32 bits of the 64-bit count: 4294967301 iterations show as 5.
    params.iteration = (int)(uint32_t)(uint64_t)clk->iterations;
    if (params.auto_colour)
        set_hue_increment();
}

// ---- NEWS walks ----

static int news_direction(char letter)
{
    // The letters are six characters with no terminator.
    const void* at = std::memchr(direction_letters, letter, LATTICE_DIRECTIONS);
    // The letters stand in the order of the direction codes, so the offset of the match is the
    // code: 'W' gives 2.
    return at ? (int)(static_cast<const char*>(at) - direction_letters) : -1;
}

// The tests work on a separate list of points, so a refused string leaves the beads alone. True
// means the string was accepted; the outcome of the three commands at the end is not reported.
bool news_string_load(const char* text)
{
    size_t length = std::strlen(text);
    if (length > (size_t)maxbeads) {
        print_error("!NEWS string of %zu letters is longer than the bead capacity (%d)", length, maxbeads);
        return false;
    }
    std::vector<IntVector> points;
    points.reserve(length + 1);
    IntVector at{0, 0, 0};
    points.push_back(at);
    for (size_t i = 0; i < length; ++i) {
        int d = news_direction(text[i]);
        if (d < 0) {
            print_error("!not a NEWS string");
            return false;
        }
        add_int_vector(at, at, unit_step[d]);
        points.push_back(at);
    }
    if (at.x != 0 || at.y != 0 || at.z != 0) {
        print_error("!knot doesn't close up");
        return false;
    }
    // An empty string closes up trivially and is caught here, as is any other walk shorter than
    // the smallest ring.
    if (length <= 3) {
        print_error("!too short of a NEWS string");
        return false;
    }
    // The closing point equals the starting one and would make the test for distinct sites fail on
    // every walk.
    points.pop_back();
    if (!sites_distinct(points)) {
        print_error("!walk is not self-avoiding");
        return false;
    }
    for (size_t i = 0; i < points.size(); ++i)
        scratch_beads[i] = Vector{(double)points[i].x, (double)points[i].y, (double)points[i].z};
    nbeads = ncomps = 0;
    std::copy(scratch_beads, scratch_beads + points.size(), beads);
    append_component((int)points.size(), 1);
    relink_components();
    run_line("centre");
    run_line("trans to lattice");
    run_line("bfacf load");
    return true;
}

bool clk_news_string(const LatticeKnot* clk, char* buffer, size_t size)
{
    if (size == 0)
        return false;
    // Emptied first, so a caller that ignores a false result still reads a valid string.
    buffer[0] = 0;
    if (!clk)
        return false;
    if (clk->ncomps >= 2) {
        std::snprintf(buffer, size, "unknown");
        return true;
    }
    const LatticeComponent* comp = clk->first;
    // One letter for each edge and the terminator must fit; a string is never cut short.
    if (!comp || (size_t)comp->nedges + 1 > size)
        return false;
    const LatticeEdge* e = comp->first;
    size_t n = 0;
    // An edge whose increment was no unit step carries direction -1, which must not index the
    // letters.
    for (int k = 0; k < comp->nedges; ++k, e = e->next)
        buffer[n++] = e->direction >= 0 && e->direction < LATTICE_DIRECTIONS ? direction_letters[e->direction] : '?';
    buffer[n] = 0;
    return true;
}

bool clk_canonical_news(char* buffer, size_t size, int achiral)
{
    if (!clk_news_string(clkp, buffer, size))
        return false;
    // Success above means clkp is not null. The hook rewrites the letters in place; a link keeps
    // its "unknown".
    if (news_canonical_form_hook && clkp->ncomps == 1)
        news_canonical_form_hook(buffer, size, achiral);
    return true;
}

void bfacf_news(const char* word, const char* word2)
{
    // A capital first letter marks a walk to be loaded, while option words are lower case. This
    // comes before the engine is tested, because loading a walk needs no knot there.
    if (word && std::isupper((unsigned char)word[0])) {
        news_string_load(word);
        return;
    }
    if (!bfacf_knot_usable(clkp))
        return;
    const char* form = word ? word : "";
    // -1 asks for the raw string; 0 and 1 are handed to the hook as its achiral argument.
    int achiral = -1;
    if (!std::strcmp(form, "canonical") || !std::strcmp(form, "standard"))
        achiral = 0;
    if (!std::strcmp(form, "acanonical") || !std::strcmp(form, "astandard"))
        achiral = 1;
    if (achiral >= 0 && !news_canonical_form_hook) {
        print_error("!bfacf option `news %s' is not available in this build", form);
        return;
    }
    // The spare 16 bytes hold the terminator, and also the word "unknown" for a link with very few
    // edges.
    std::string text((size_t)clkp->nedges + 16, '\0');
    if (!clk_news_string(clkp, text.data(), text.size()))
        return;
    // A link's text is "unknown", which has no canonical form.
    if (achiral >= 0 && clkp->ncomps == 1)
        news_canonical_form_hook(text.data(), text.size(), achiral);
    // Cut at the terminator, or the newline would follow the unused zero bytes instead of the
    // letters.
    text.resize(std::strlen(text.c_str()));
    print_message_text((text + "\n").c_str());
    // The string is a copy of its own, so the load may replace the engine's knot while it is being
    // read.
    if (word2 && is_abbrev(word2, "load"))
        news_string_load(text.c_str());
}
