// The bfacf options that check, measure and confine the engine's knot.
#include "lattice/obstacles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "knot/arena.h"
#include "lattice/bfacf_command.h"
#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_sites.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Turns single bfacf command lines into edits and reports on the engine's knot, clkp, and on the
// site lattice around it, where walls and knot sites are marked 1 and cleared sites 0. Handlers
// view the line through Line, check for a knot or region where they need one, then call the
// lattice routines. An edit that may zero the knot's own sites has to be followed by marking them
// again, either at once through refill_now or later by setting bfacf_refill_needed. Compound
// options are built by running other bfacf lines as text.
void (*clk_rasterize_link_hook)(unsigned char* cube, int n, int samples, int half_width, unsigned char value,
                                double scale) = nullptr;
bool (*clk_rasterize_object_hook)(int id, unsigned char value, unsigned char* lattice, int side,
                                  const int offset[3]) = nullptr;
bool (*clk_write_csv_hook)(const LatticeKnot* clk, const char* file) = nullptr;
int (*bfacf_music_on_hook)() = nullptr;

// The value by which clk_site_separation reports an endless distance; the distance option tests
// for it so that "inf" is printed and not the number.
constexpr int INFINITE_SEPARATION = 1000000000;
constexpr int WALL_HALF_HEIGHT = 54;  // the moving wall spans y and z from -54 to 54
constexpr int SIDE_WALL_REACH = 30;

namespace {
// Argument 0 is the option word, argument i its i-th following word.
struct Line {
    // Held by reference, so a Line must not outlive the command words it was made from.
    const CommandWords& w;
    int count() const { return w.count; }
    // The three accessors share one index: in "distance 1 2 3 4 5 6", num(1) is 1 and count() is
    // 7, as the option word counts too. An index at or past the count gives "" or zero, so a
    // handler that must tell a missing argument from a typed 0 has to test count() first.
    const char* word(int i) const { return i < w.count ? w.words[i + 1] : ""; }
    int num(int i) const { return i < w.count ? w.ints[i] : 0; }
    double real(int i) const { return i < w.count ? w.doubles[i] : 0.0; }
};
}  // namespace

static void not_available(const char* option)
{
    print_error("!bfacf option `%s' is not available in this build", option);
}

// Most lattice edits show at once and end auto-centring.
static void lattice_edited()
{
    params.dirty = 1;
    bfacf_auto_centre = 0;
}

// The knot's sites are marked again now, and recentring stops for it.
static void refill_now()
{
    // Without a knot nothing changes, not even the redraw flag, so callers that want a redraw in
    // that case set it themselves.
    if (!clkp)
        return;
    clk_mark_sites(clkp, 1);
    clkp->recentre = 0;
    // The marking above has just done what a pending refill would do, so the request is dropped.
    bfacf_refill_needed = 0;
    params.dirty = 1;
}

static bool cubic_lattice()
{
    // The rasterisers are given one side length, lattice_x, for all three axes, so their callers
    // must stop here when the sides differ.
    if (lattice_x == lattice_y && lattice_y == lattice_z)
        return true;
    print_error("!not implemented for variable size lattices yet");
    return false;
}

// ---- information ----

// qvinfo FILE
void bfacf_qvinfo_option(const CommandWords& w)
{
    Line a{w};
    if (!bfacf_knot_usable(clkp))
        return;
    if (a.count() < 2) {
        print_error("!needs a filename");
        return;
    }
    if (!clk_write_csv_hook) {
        not_available("qvinfo");
        return;
    }
    if (clk_write_csv_hook(clkp, a.word(1)))
        print_message("detailed knot path information written to file `%s'\n", a.word(1));
    else
        print_error("!couldn't write to file `%s'", a.word(1));
}

// distance X1 Y1 Z1 X2 Y2 Z2
void bfacf_distance_option(const CommandWords& w)
{
    Line a{w};
    if (a.count() != 7) {
        print_error("!requires six coordinate values");
        return;
    }
    IntVector p{a.num(1), a.num(2), a.num(3)}, q{a.num(4), a.num(5), a.num(6)};
    int d = clk_site_separation(clkp, p, q);
    // The two negative results tell which end has no edge: -1 stands for the first point and -2
    // for the second, and the message names that point.
    if (d == -1 || d == -2) {
        const IntVector& missing = d == -1 ? p : q;
        print_error("!no edge starting at (%d, %d, %d)", missing.x, missing.y, missing.z);
    } else if (d == INFINITE_SEPARATION) {
        print_message("inf\n");
    } else {
        print_message("%d\n", d);
    }
}

// check
void bfacf_check_option(const CommandWords&)
{
    if (!bfacf_knot_usable(clkp))
        return;
    print_message(clk_check_lattice(clkp) ? "lattice checks out\n" : "oh oh\n");
    execute_command_text("bfacf fill");  // the check emptied the knot's sites
}

// statistics
void bfacf_statistics_option(const CommandWords&)
{
    if (!bfacf_knot_usable(clkp))
        return;
    int c[4];
    clk_edge_shapes(clkp, c[0], c[1], c[2], c[3]);
    double total = c[0] + c[1] + c[2] + c[3];
    double share[4];
    // A total of zero would divide by zero, so all shares are then 0. With counts 1, 2, 4 and 1
    // the total is 8 and the shares are 12.5, 25, 50 and 12.5 percent.
    for (int k = 0; k < 4; ++k)
        share[k] = total > 0 ? 100.0 * c[k] / total : 0;
    print_message("case 1: %d (%.1f%%), case 2: %d (%.1f%%), case 3: %d (%.1f%%), case 4: %d (%.1f%%)\n", c[0],
                  share[0], c[1], share[1], c[2], share[2], c[3], share[3]);
}

void bfacf_stos_option(const CommandWords&)
{
    print_message("%f\n", clk_steps_per_stick());
}

void bfacf_vtos_option(const CommandWords&)
{
    print_message("%f\n", clk_box_fill_percent());
}

// ---- fills and clears ----

// fill
void bfacf_fill_alone_option(const CommandWords&)
{
    refill_now();
    // Still asks for a redraw when there is no knot, where refill_now returns early.
    params.dirty = 1;
}

static void corner_sites(uint8_t value)
{
    if (!clkp)
        return;
    clk_mark_corner_sites(clkp, value);
    // Runs after the corner sites are written, so the knot's own sites end up as 1 even when the
    // value written was 0.
    refill_now();
}

// fill 0moves
void bfacf_fill_0moves_option(const CommandWords&)
{
    corner_sites(1);
}

// clear 0moves
void bfacf_clear_0moves_option(const CommandWords&)
{
    corner_sites(0);
}

static void tube(uint8_t value, const char* option)
{
    bfacf_auto_centre = 0;
    if (!cubic_lattice() || !clkp)
        return;
    if (!clk_rasterize_link_hook) {
        not_available(option);
        return;
    }
    // The rasteriser centres the link in the cube; the knot sits at its
    // origin, which a recentring moves off the centre.
    const double shift[3] = {(double)clkp->origin.x - lattice_x / 2, (double)clkp->origin.y - lattice_x / 2,
                             (double)clkp->origin.z - lattice_x / 2};
    // Moves the global beads in place, so the call with 1 before rasterising must be paired with
    // the call with -1 after it; a return between the two would leave the link displaced.
    auto move_link = [&](double sign) {
        for (int i = 0; i < nbeads; ++i) {
            beads[i].x += sign * shift[0];
            beads[i].y += sign * shift[1];
            beads[i].z += sign * shift[2];
        }
    };
    move_link(1);
    clk_rasterize_link_hook(clkp->sites, lattice_x, 10, round_to_int(params.cyl_rad), value, 1.0);
    move_link(-1);
    // Clearing the tube can wipe the sites of the knot inside it, while filling only adds marks,
    // so just the clear asks for a refill.
    if (value == 0)
        bfacf_refill_needed = 1;
}

// fill tube
void bfacf_fill_tube_option(const CommandWords&)
{
    tube(1, "fill tube");
}

// clear tube
void bfacf_clear_tube_option(const CommandWords&)
{
    tube(0, "clear tube");
}

// object N [fill]
void bfacf_object_option(const CommandWords& w)
{
    Line a{w};
    if (!cubic_lattice())
        return;
    lattice_edited();
    if (!clkp)
        return;
    if (!clk_rasterize_object_hook) {
        not_available("object");
        return;
    }
    const int offset[3] = {clkp->origin.x, clkp->origin.y, clkp->origin.z};
    // The object is cleared from the lattice unless the word fill follows: "object 3" writes 0 and
    // "object 3 fill" writes 1.
    uint8_t value = a.count() >= 3 && is_abbrev(a.word(2), "fill") ? 1 : 0;
    clk_rasterize_object_hook(a.num(1), value, clkp->sites, lattice_x, offset);
    bfacf_refill_needed = 1;
}

// fill|clear sphere R X Y Z, or fill|clear REGION
static void fill_or_clear(const Line& a, uint8_t value)
{
    if (a.count() >= 2 && is_abbrev(a.word(1), "sphere")) {
        if (!bfacf_knot_usable(clkp))
            return;
        char message[200];
        // The word sphere is argument 1, so the radius is argument 2 and the centre 3 to 5, one
        // place later than in the sphere option.
        lattice_fill_sphere(clkp, value, message, sizeof message, a.real(2), a.real(3), a.real(4), a.real(5));
        print_message("%s", message);
    } else {
        IntVector lo, hi;
        // A region that does not parse ends the command before any site, refill request or
        // auto-centring flag changes.
        if (!bfacf_parse_region(a.word(0), lo, hi, a.w.ints, a.count()))
            return;
        lattice_fill_box(lo, hi, value);
    }
    if (value == 0)
        bfacf_refill_needed = 1;
    lattice_edited();
}

void bfacf_fill_option(const CommandWords& w)
{
    fill_or_clear(Line{w}, 1);
}

void bfacf_clear_option(const CommandWords& w)
{
    fill_or_clear(Line{w}, 0);
}

// image FILE [Z | Z1 Z2]
void bfacf_image_option(const CommandWords& w)
{
    Line a{w};
    // The last argument is how many words follow the option word, file name included: 1 for no
    // level, 2 for one and 3 for two. It lets the callee tell a missing level from a typed 0.
    lattice_fill_image(a.word(1), a.num(2), a.num(3), a.count() - 1);
    lattice_edited();
}

// ---- slabs, spheres, boxes ----

// ldslab [H]: the link loaded between a floor at z = -1 and a ceiling at H + 1
void bfacf_ldslab_option(const CommandWords& w)
{
    Line a{w};
    if (ncomps != 1 || nbeads < 1) {
        print_error("!nuthin' loaded");
        return;
    }
    int h = a.count() >= 2 ? a.num(1) : 2;
    double low = beads[0].z, high = beads[0].z;
    for (int i = 1; i < nbeads; ++i) {
        low = beads[i].z < low ? beads[i].z : low;
        high = beads[i].z > high ? beads[i].z : high;
    }
    // The height is rounded before the test, so a link 2.3 high still fits a slab of height 2.
    int height = round_to_int(high - low);
    if (height > h) {
        print_error("!knot is too tall (%d) to fit in slab of height %d", height, h);
        return;
    }
    // Puts the lowest bead at z = 0, directly above the floor at -1. This has to precede the load,
    // which takes the link as it then stands.
    for (int i = 0; i < nbeads; ++i)
        beads[i].z -= low;
    params.locdirty = params.dirty = 1;
    bfacf_auto_centre = 0;
    char line[200];
    // The order matters: the knot is loaded first, old obstacles are cleared next, and the box
    // comes last so that the clear cannot wipe its walls. The box option also marks the knot again
    // after emptying the inside. For H = 2 the walls lie at z = -1 and z = 3, leaving levels 0 to
    // 2 free.
    execute_command_text("bfacf load");
    snprintf(line, sizeof line, "bfacf clear 124 124 %d", h + 2);
    execute_command_text(line);
    snprintf(line, sizeof line, "bfacf box -124 -124 -1 124 124 %d", h + 1);
    execute_command_text(line);
}

// The plane z = level over x and y from lo to hi := 1.
static void fill_plane(int lo_x, int lo_y, int hi_x, int hi_y, int level)
{
    lattice_fill_box(IntVector{lo_x, lo_y, level}, IntVector{hi_x, hi_y, level}, 1);
}

// fitslab
void bfacf_fitslab_option(const CommandWords&)
{
    if (!bfacf_knot_usable(clkp))
        return;
    IntVector min, max;
    clk_bounding_box(min, max, clkp);
    // Clipped to the lattice: the planes cover all of it.
    int reach = lattice_x > lattice_y ? lattice_x : lattice_y;
    // The planes lie one site outside the knot. For a knot from z = -1 to z = 3 they are at -2 and
    // 4, and the reported height is 4.
    fill_plane(-reach, -reach, reach, reach, min.z - 1);
    fill_plane(-reach, -reach, reach, reach, max.z + 1);
    print_message("knot extends from z = %d to z = %d and fits in slab of height %d\n", min.z, max.z, max.z - min.z);
}

// sphere R X Y Z: a shell one site thick around the sphere
void bfacf_sphere_option(const CommandWords& w)
{
    Line a{w};
    if (!bfacf_knot_usable(clkp))
        return;
    double r = a.real(1), x = a.real(2), y = a.real(3), z = a.real(4);
    char message[200];
    if (params.verbose) {
        lattice_sphere_message(message, sizeof message, 1, r, x, y, z);
        print_message("%s", message);
        print_message("dilating lattice\n");
        lattice_sphere_message(message, sizeof message, 0, r, x, y, z);
        print_message("%s", message);
    }
    // A crossing is only reported; the command goes on, and the refill below marks the knot's
    // sites again whether or not the shell touched them.
    int crossing = lattice_sphere_shell(clkp, r, x, y, z);
    if (crossing > 0)
        print_error("!knot path intersects sphere boundary (%d sites)", crossing);
    if (params.verbose)
        print_message("refilling knot paths\n");
    refill_now();
    lattice_edited();
}

// box REGION: a hollow box with walls one site thick
void bfacf_box_option(const CommandWords& w)
{
    Line a{w};
    IntVector lo, hi;
    if (!bfacf_parse_region(a.word(0), lo, hi, a.w.ints, a.count()))
        return;
    lattice_fill_box(lo, hi, 1);
    // The solid block must be filled first, then hollowed one site in from each face. A box from 0
    // to 4 on every axis keeps walls at 0 and 4 and clears 1 to 3. This also empties the knot's
    // sites inside, hence the immediate refill.
    lattice_fill_box(IntVector{lo.x + 1, lo.y + 1, lo.z + 1}, IntVector{hi.x - 1, hi.y - 1, hi.z - 1}, 0);
    refill_now();
    lattice_edited();
}

// invert
void bfacf_invert_option(const CommandWords&)
{
    if (!bfacf_knot_usable(clkp))
        return;
    lattice_invert(clkp);
    // Inverting flips the knot's own sites as well, so they need marking again.
    bfacf_refill_needed = 1;
    params.dirty = 1;
}

// dilate [curb]
void bfacf_dilate_option(const CommandWords& w)
{
    Line a{w};
    if (!bfacf_knot_usable(clkp))
        return;
    if (a.count() == 2 && is_abbrev(a.word(1), "curb")) {
        print_message("dilating, avoiding the knot\n");
        // The value 3 sets the knot's sites apart from ordinary filled sites while the lattice
        // grows. The second marking puts them back to 1, the value the other options use.
        clk_mark_sites(clkp, 3);
        lattice_dilate(clkp);
        clk_mark_sites(clkp, 1);
    } else {
        lattice_dilate(clkp);
    }
    params.dirty = 1;
}

// ---- walls and curbs ----

// wall action COMMAND | wall [2]
void bfacf_wall_option(const CommandWords& w)
{
    Line a{w};
    if (a.count() == 3 && is_abbrev(a.word(1), "action")) {
        set_string(&bfacf_wall_action, a.word(2));
        print_message("wall action set to `%s'\n", bfacf_wall_action);
        return;
    }
    if (!clkp)
        return;
    IntVector min, max;
    clk_bounding_box(min, max, clkp);
    // The wall stands one site beyond the knot's largest x but never below 0: a largest x of 7
    // gives 8, and -5 gives 0.
    int x = max.x + 1 > 0 ? max.x + 1 : 0;
    if (x != bfacf_wall_x)
        print_message("moved wall to x = %d\n", x);
    bfacf_wall_x = x;
    lattice_fill_box(IntVector{x, -WALL_HALF_HEIGHT, -WALL_HALF_HEIGHT}, IntVector{x + 2, WALL_HALF_HEIGHT,
                     WALL_HALF_HEIGHT}, 1);
    if (a.count() >= 2 && a.num(1) == 2) {
        // Each side wall fills from one site beyond the knot out to the reach and is skipped when
        // the knot leaves no room. With a largest y of 12 the upper one covers y from 13 to 30.
        if (max.y + 1 <= SIDE_WALL_REACH)
            lattice_fill_box(IntVector{0, max.y + 1, -2}, IntVector{SIDE_WALL_REACH, SIDE_WALL_REACH, 2}, 1);
        if (min.y - 1 > -SIDE_WALL_REACH)
            lattice_fill_box(IntVector{0, -SIDE_WALL_REACH, -2}, IntVector{SIDE_WALL_REACH, min.y - 1, 2}, 1);
    }
    lattice_edited();
    // The wall is at 0 just when the whole knot has negative x, which is what triggers the action.
    if (x == 0 && bfacf_wall_action) {
        // Once: cleared before it runs, so it may set a new one.
        char* action = bfacf_wall_action;
        bfacf_wall_action = nullptr;
        execute_command_text(action);
        free(action);
    }
}

// smbox [M]
void bfacf_smbox_option(const CommandWords& w)
{
    Line a{w};
    if (!clkp)
        return;
    int m = a.count() >= 2 ? a.num(1) : 1;
    IntVector min, max;
    clk_bounding_box(min, max, clkp);
    char line[200];
    // The box option does the drawing, hollowing and refilling. With the default margin of 1, a
    // knot spanning 0 to 4 gets walls at -1 and 5, so its whole bounding box stays inside them.
    snprintf(line, sizeof line, "bfacf box %d %d %d %d %d %d", min.x - m, min.y - m, min.z - m, max.x + m,
             max.y + m, max.z + m);
    execute_command_text(line);
}

// squish REGION: planes just below and just above the knot
void bfacf_squish_option(const CommandWords& w)
{
    Line a{w};
    if (!clkp)
        return;
    IntVector lo, hi;
    if (!bfacf_parse_region(a.word(0), lo, hi, a.w.ints, a.count()))
        return;
    IntVector min, max;
    clk_bounding_box(min, max, clkp);
    // Only the x and y limits of the region are used; the levels come from the knot's bounding
    // box, whatever z range was typed.
    fill_plane(lo.x, lo.y, hi.x, hi.y, min.z - 1);
    fill_plane(lo.x, lo.y, hi.x, hi.y, max.z + 1);
    bfacf_show_box[0] = IntVector{lo.x, lo.y, min.z - 1};
    bfacf_show_box[1] = IntVector{hi.x, hi.y, max.z + 1};
    lattice_edited();
}

// curb init | curb | curb SIDE D
void bfacf_curb_option(const CommandWords& w)
{
    Line a{w};
    if (a.count() == 2 && is_abbrev(a.word(1), "init")) {
        // Done before the knot check, so curbs can be reset with nothing loaded.
        for (int& c : bfacf_curbs)
            c = NO_CURB;
        return;
    }
    if (!bfacf_knot_usable(clkp))
        return;
    if (a.count() == 1) {
        print_message("curbs at: ");
        // The six curbs are two runs of x, y, z, so k % 3 gives the axis letter: entries 1 and 4
        // both print as y.
        for (int k = 0; k < 6; ++k)
            if (bfacf_curbs[k] != NO_CURB)
                print_message("%c=%d ", "xyz"[k % 3], bfacf_curbs[k]);
        print_message("\n");
        return;
    }
    int moved = 0;
    if (!lattice_place_curb(clkp, a.word(1), a.num(2), bfacf_curbs, moved)) {
        print_error("!unknown option `%s'", a.word(1));
        return;
    }
    lattice_edited();
    // A curb that did not move stays silent. Otherwise the note depends on the movement: moved = 3
    // plays 2 * 3 + 74 = 80.
    if (moved && bfacf_music_on_hook && bfacf_music_on_hook()) {
        char line[40];
        snprintf(line, sizeof line, "play %d", 2 * moved + 74);
        execute_command_text(line);
    }
}

// fcoffset [X Y Z]
void bfacf_fcoffset_option(const CommandWords& w)
{
    Line a{w};
    // The offset changes only when exactly three numbers follow; with any other count the current
    // one is just printed.
    if (a.count() == 4)
        bfacf_fill_offset = IntVector{a.num(1), a.num(2), a.num(3)};
    print_message("fill/clear offset set to (%d, %d, %d)\n", bfacf_fill_offset.x, bfacf_fill_offset.y,
                  bfacf_fill_offset.z);
}
