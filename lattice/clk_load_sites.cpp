// The engine's site lattice seen from outside: boxes and images written
// into it, region arguments, the small reports, the site points and the
// markers the lattice scans place.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "knot/arena.h"
#include "knot/vector.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_sites.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

// Writes and reads the engine's site bytes, and turns the edge pairs that lattice scans hand over
// into markers, labels, messages or a new frame for the link. Knot coordinates become lattice
// coordinates by adding the knot's origin, and go back by subtracting it. Images reach the sites
// as one column per pixel through the box fill, which does the clipping. The orientation command
// runs a scan whose callback stores the first pair in a shared record, then writes the knot back
// and moves its beads by that record. Hooks start null and are tested before they are called.
unsigned char* (*lattice_image_reader_hook)(const char* path, int* width, int* height) = nullptr;
void (*clk_draw_site_points_hook)(const IntVector* points, int count, const double colour[3]) = nullptr;
int (*recombo_scan_sites_hook)(void (*callback)(const LatticeEdge*, const LatticeEdge*)) = nullptr;
int (*clk_arc_separation_hook)(const LatticeEdge* e1, const LatticeEdge* e2) = nullptr;
void (*clk_scenery_add_eobj_at_hook)(const char* name, const Vector& point) = nullptr;
void (*clk_txt_save_state_hook)(int save) = nullptr;
void (*bfacf_build_panel_hook)() = nullptr;
void (*bfacf_update_z_widgets_hook)() = nullptr;
void (*bfacf_apply_show_hook)() = nullptr;
void (*bfacf_plot_report_hook)() = nullptr;

constexpr int MARKER_GROUP = 235 * 65536 + 255 * 256 + 122;
// The separation that is labelled "inf"; it is also used when no separation hook is set.
constexpr int INFINITE_SEPARATION = 1000000000;

// A null hook is skipped, so the wrappers below can be called without graphics.
static void call(void (*hook)())
{
    if (hook)
        hook();
}

void bfacf_build_panel()
{
    call(bfacf_build_panel_hook);
}
void bfacf_update_z_widgets()
{
    call(bfacf_update_z_widgets_hook);
}
void bfacf_apply_show()
{
    call(bfacf_apply_show_hook);
}
void bfacf_plot_report()
{
    call(bfacf_plot_report_hook);
}

// Takes lattice coordinates. site_index makes no range test, so points from outside have to pass
// here first.
static bool inside_lattice(const IntVector& p)
{
    return p.x >= 0 && p.y >= 0 && p.z >= 0 && p.x < lattice_x && p.y < lattice_y && p.z < lattice_z;
}

// ---- boxes and images ----

void lattice_fill_box(const IntVector& lo, const IntVector& hi, unsigned char value)
{
    // Without a knot, or with one that has no site bytes, there is nothing to write to.
    if (!clkp || !clkp->sites)
        return;
    const IntVector& o = clkp->origin;
    auto clip = [](long long v, int size) { return v < 0 ? 0LL : v >= size ? (long long)size - 1 : v; };
    // The sums are made in 64 bits, so region numbers near the ends of the int range do not
    // overflow when the origin is added.
    long long low[3] = {(long long)lo.x + o.x, (long long)lo.y + o.y, (long long)lo.z + o.z};
    long long high[3] = {(long long)hi.x + o.x, (long long)hi.y + o.y, (long long)hi.z + o.z};
    const int size[3] = {lattice_x, lattice_y, lattice_z};
    for (int a = 0; a < 3; ++a) {
        // A box that misses the lattice on one axis, or is reversed, writes nothing. This has to
        // precede the clipping, which would otherwise pull a box at 300..310 on to the last site,
        // 255, of a lattice of 256.
        if (high[a] < 0 || low[a] >= size[a] || low[a] > high[a])
            return;
        low[a] = clip(low[a], size[a]);
        high[a] = clip(high[a], size[a]);
    }
    for (long long z = low[2]; z <= high[2]; ++z)
        for (long long y = low[1]; y <= high[1]; ++y) {
            // site_index counts x fastest, so the sites from low x to high x are consecutive bytes
            // and one memset writes the row.
            size_t row = (size_t)lattice_x * (size_t)y + lattice_xy * (size_t)z;
            std::memset(clkp->sites + row + low[0], value, (size_t)(high[0] - low[0] + 1));
        }
}

static bool ends_with_nocase(const char* text, const char* tail)
{
    size_t n = std::strlen(text), m = std::strlen(tail);
    // Keeps n - m below from wrapping round when the text is shorter than the ending.
    if (n < m)
        return false;
    for (size_t i = 0; i < m; ++i)
        if (std::tolower((unsigned char)text[n - m + i]) != std::tolower((unsigned char)tail[i]))
            return false;
    return true;
}

// Paints the image as a prism along z: each pixel near the middle becomes a column of sites,
// filled or cleared by its red value. The result is true once the pixels were read, even if none
// of them falls on the lattice.
bool lattice_fill_image(const char* file, int a, int b, int count)
{
    if (count <= 0 || !file || !*file) {
        print_error("!needs a file name");
        return false;
    }
    // The limit d below comes from the x size alone and serves all three axes, which needs a cube.
    if (lattice_x != lattice_y || lattice_y != lattice_z) {
        print_error("!not implemented for variable size lattices yet");
        return false;
    }
    if (!clkp)
        return false;
    std::string name = file;
    // A name that already has the ending, in upper or lower case, is used unchanged.
    if (!ends_with_nocase(file, ".ppm"))
        name += ".ppm";
    int width = 0, height = 0;
    unsigned char* pixels = lattice_image_reader_hook ? lattice_image_reader_hook(name.c_str(), &width, &height)
                                                      : nullptr;
    if (!pixels)
        return false;
    // For a size of 256 this is 126, and without z numbers the columns run from -126 to 126.
    int d = lattice_x / 2 - 2;
    int zlow = 2 - lattice_x / 2, zhigh = d;
    if (count == 2) {
        // One number gives a range symmetric about zero: 20 means -20..20.
        zlow = -a;
        zhigh = a;
    } else if (count >= 3) {
        // Two numbers may come in either order.
        zlow = a < b ? a : b;
        zhigh = a < b ? b : a;
    }
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            // The middle of the image lands on knot coordinate 0: in an image 100 pixels high, row
            // 0 becomes y = -50 and row 50 becomes y = 0.
            int y = i - height / 2, x = j - width / 2;
            if (std::abs(x) > d || std::abs(y) > d)
                continue;
            // Only the first of the pixel's three bytes counts. A red value of zero clears its
            // column instead of leaving it alone.
            unsigned char red = pixels[3 * ((size_t)i * (size_t)width + (size_t)j)];
            lattice_fill_box(IntVector{x, y, zlow}, IntVector{x, y, zhigh}, red ? 1 : 0);
        }
    // The reader's buffer was allocated with malloc and belongs to this function.
    std::free(pixels);
    print_message("filled / cleared lattice with image `%s' from z = %d to z = %d\n", name.c_str(), zlow, zhigh);
    return true;
}

// ---- regions ----

bool bfacf_parse_region(const char* option, IntVector& lo, IntVector& hi, const int* ints, int count)
{
    char first = option[0];
    // No numbers were given. Only options beginning with l or s allow that, and lo and hi then
    // keep what the caller put in them.
    if (count == 1) {
        if (first != 'l' && first != 's')
            goto usage;
        return true;
    }
    if (count == 2) {
        // One number gives a cube and three give a box, both symmetric about zero once lo is set
        // below: 10 means (-10,-10,-10) to (10,10,10). Six numbers give both corners directly.
        hi = IntVector{ints[1], ints[1], ints[1]};
    } else if (count == 4) {
        hi = IntVector{ints[1], ints[2], ints[3]};
    } else if (count == 7) {
        lo = IntVector{ints[1], ints[2], ints[3]};
        hi = IntVector{ints[4], ints[5], ints[6]};
    } else {
        goto usage;
    }
    if (count != 7)
        lo = IntVector{-hi.x, -hi.y, -hi.z};
    if (params.verbose) {
        if (option[1] == 'q')
            return true;
        const char* what = nullptr;
        switch (first) {
        case 'b': what = "Creating box"; break;
        case 'c': what = "Clearing lattice"; break;
        case 'f': what = "Filling lattice"; break;
        case 'l':
        case 's': what = "Showing lattice"; break;
        }
        if (what)
            print_message("%s from (%d, %d, %d) to (%d, %d, %d)\n", what, lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    }
    // The show options take their region as typed. For the others the offset is added after the
    // message, so the message gives the numbers before the shift.
    if (first != 'l' && first != 's') {
        add_int_vector(lo, lo, bfacf_fill_offset);
        add_int_vector(hi, hi, bfacf_fill_offset);
    }
    return true;
usage:
    print_message("Usage: bfacf %s SIZE\n       bfacf %s XSIZE YSIZE ZSIZE\n       bfacf %s XMIN YMIN ZMIN XMAX YMAX ZMAX\n",
                  option, option, option);
    return false;
}

// ---- reports ----

void bfacf_info(const LatticeKnot* clk)
{
    if (!bfacf_knot_usable(clk))
        return;
    char size[32];
    size_text(size, sizeof size, (double)clk->iterations);
    print_message("number of filled lattice sites is %lld, lattice offset is (%d, %d, %d), %s iterations (%" PRId64 ")\n",
                  lattice_count_occupied(clk), clk->origin.x, clk->origin.y, clk->origin.z, size, clk->iterations);
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next)
        print_message("comp #%d: %d edges, min %d max %d\n", comp->index, comp->nedges, comp->min_nedges,
                      comp->max_nedges);
}

// Lists each edge as pool slot, id and start, in ring order. The starts are lattice coordinates,
// with the origin still in them.
void bfacf_test_dump(const LatticeKnot* clk)
{
    if (!clk) {
        print_error("!nuthin' to test!");
        return;
    }
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        std::printf("\n\n\n\n");
        std::fflush(stdout);
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            std::printf("%d:%d: %d %d %d\n", e->locpool, e->id, e->start.x, e->start.y, e->start.z);
            // Flushed after each edge, so the lines so far are out even if following a damaged
            // ring ends the program.
            std::fflush(stdout);
        }
        if (comp->next) {
            std::printf("\n\n\n");
            std::fflush(stdout);
        }
    }
}

// ---- site points ----

void bfacf_draw_marked_sites()
{
    // 6 combines bits 2 and 4; with neither set no site has to be looked at.
    if (!clkp || !clkp->sites || !clk_draw_site_points_hook || !(bfacf_show_bits & 6))
        return;
    IntVector lo, hi;
    add_int_vector(lo, bfacf_show_box[0], clkp->origin);
    add_int_vector(hi, bfacf_show_box[1], clkp->origin);
    // With both corners inside, every site between them is inside too, so the loops need no test
    // of their own. A box that sticks out draws nothing; it is not clipped.
    if (!inside_lattice(lo) || !inside_lattice(hi))
        return;
    // Static so that their memory is kept from one redraw to the next, which is why they are
    // cleared first.
    static std::vector<IntVector> occupied, empty;
    occupied.clear();
    empty.clear();
    for (int z = lo.z; z <= hi.z; ++z)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
                IntVector p{x, y, z};
                uint8_t site = clkp->sites[site_index(p)];
                IntVector knot{x - clkp->origin.x, y - clkp->origin.y, z - clkp->origin.z};
                // A byte other than 0 or 1 goes into neither list.
                if ((bfacf_show_bits & 2) && site == 1)
                    occupied.push_back(knot);
                else if ((bfacf_show_bits & 4) && site == 0)
                    empty.push_back(knot);
            }
    if (!occupied.empty())
        clk_draw_site_points_hook(occupied.data(), (int)occupied.size(), bfacf_occupied_colour);
    if (!empty.empty())
        clk_draw_site_points_hook(empty.data(), (int)empty.size(), bfacf_empty_colour);
}

// ---- scan callbacks ----

static Vector knot_point(const LatticeKnot* clk, const IntVector& p)
{
    return Vector{(double)(p.x - clk->origin.x), (double)(p.y - clk->origin.y), (double)(p.z - clk->origin.z)};
}

static Vector midpoint(const Vector& a, const Vector& b)
{
    return Vector{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

// Does nothing without graphics or without the scenery hook, so the scans can run on their own.
static void place_marker(const char* name, const Vector& point)
{
    if (graphics_enabled && clk_scenery_add_eobj_at_hook)
        clk_scenery_add_eobj_at_hook(name, point);
}

void tclasp_marker(const IntVector& site1, const IntVector& site2)
{
    if (!clkp)
        return;
    place_marker("|0", midpoint(knot_point(clkp, site1), knot_point(clkp, site2)));
}

void parsite_marker(const LatticeEdge* e1, const LatticeEdge* e2)
{
    if (!e1 || !e2 || !e1->component || !e1->component->owner)
        return;
    // The id goes to standard output whether or not a marker can be drawn.
    std::printf("%d\n", e1->id);
    // Both starts are converted with the origin of the first edge's knot, so the two edges must
    // belong to the same knot.
    const LatticeKnot* clk = e1->component->owner;
    place_marker("|0", midpoint(knot_point(clk, e1->start), knot_point(clk, e2->start)));
}

static Vector edge_midpoint(const LatticeKnot* clk, const LatticeEdge* e)
{
    IntVector end;
    // The end comes from the edge's own increment and not from the next edge's start, so it also
    // holds for the last edge of an open chain.
    add_int_vector(end, e->start, e->increment);
    return midpoint(knot_point(clk, e->start), knot_point(clk, end));
}

void recombo_site_label(const LatticeEdge* e1, const LatticeEdge* e2)
{
    if (!graphics_enabled || !e1 || !e2 || !e1->component || !e1->component->owner)
        return;
    const LatticeKnot* clk = e1->component->owner;
    // Halfway between the midpoints of the two edges, so the label does not depend on which way
    // either edge runs.
    Vector at = midpoint(edge_midpoint(clk, e1), edge_midpoint(clk, e2));
    place_marker("|1", at);
    int separation = clk_arc_separation_hook ? clk_arc_separation_hook(e1, e2) : INFINITE_SEPARATION;
    char label[32];
    if (separation == INFINITE_SEPARATION)
        std::snprintf(label, sizeof label, "inf");
    else
        std::snprintf(label, sizeof label, "%d", separation);
    char line[256];
    std::snprintf(line, sizeof line, "txt voffset 0 0 1;txt group %d;txt font 4;txt cent;txt %f %f %f %s",
                  MARKER_GROUP, at.x, at.y, at.z, label);
    // The hook gets 1 before and 0 after the command line, which changes the text group, font and
    // centring.
    if (clk_txt_save_state_hook)
        clk_txt_save_state_hook(1);
    execute_command_text(line);
    if (clk_txt_save_state_hook)
        clk_txt_save_state_hook(0);
}

namespace {
// The pair bfacf_list_site recorded last: its sites in knot coordinates and the frame u, v, w
// built on it. none_found turns false with a recorded pair.
struct OrientState {
    bool wanted, none_found, quiet;
    IntVector site1, site2;
    Vector u, v, w;
};
OrientState orient{false, true, false, {}, {}, {}, {}, {}};
}  // namespace

// Records the pair before it reports it, and a later call overwrites an earlier one. Pairs refused
// for a null pointer or a missing knot leave the record as it was.
void bfacf_list_site(const LatticeEdge* e1, const LatticeEdge* e2)
{
    if (!e1 || !e2) {
        print_error("!null pointer");
        return;
    }
    const LatticeKnot* clk = e1->component ? e1->component->owner : nullptr;
    if (!clk) {
        print_error("!no clkp");
        return;
    }
    sub_int_vector(orient.site1, e1->start, clk->origin);
    sub_int_vector(orient.site2, e2->start, clk->origin);
    IntVector u, v;
    // u runs from the start of e1 to the end of e2, and v is the step of e1 itself. With e1 from
    // (0,0,0) to (1,0,0) and e2 from (1,1,0) to (0,1,0), u is (0,1,0) and v is (1,0,0); w is their
    // cross product, perpendicular to both.
    sub_int_vector(u, e2->next->start, e1->start);
    sub_int_vector(v, e1->next->start, e1->start);
    orient.u = Vector{(double)u.x, (double)u.y, (double)u.z};
    orient.v = Vector{(double)v.x, (double)v.y, (double)v.z};
    cross_vector(orient.w, orient.u, orient.v);
    orient.none_found = false;
    if (orient.quiet)
        return;
    const char* kind = "erroneous";
    // Both directions index is_opposite, so values outside 0..5 are kept out. Perpendicular edges
    // pass the test but match neither case and stay "erroneous".
    if (e1->direction >= 0 && e2->direction >= 0 && e1->direction < 6 && e2->direction < 6) {
        if (is_opposite[e1->direction][e2->direction])
            kind = "direct";
        else if (e1->direction == e2->direction)
            kind = "inverted";
    }
    print_message("edge (%d, %d, %d) --> (%d, %d, %d) in %s repeat\n", orient.site1.x, orient.site1.y,
                  orient.site1.z, orient.site2.x, orient.site2.y, orient.site2.z, kind);
}

void orient_site_once(const LatticeEdge* e1, const LatticeEdge* e2)
{
    // A scan may offer many pairs. The first one recorded clears none_found, and later ones are
    // then ignored.
    if (orient.none_found)
        bfacf_list_site(e1, e2);
}

void bfacf_orient_site()
{
    orient.wanted = true;
    // Set again for each run, since an earlier successful one left it false and the callback would
    // then accept no pair.
    orient.none_found = true;
    if (recombo_scan_sites_hook)
        recombo_scan_sites_hook(orient_site_once);
    if (orient.none_found) {
        print_message("can't find a suitable site\n");
    } else {
        // The beads must hold the engine's knot before they are moved, because the recorded site
        // and frame are in that knot's coordinates.
        clk_write_to_link(clkp);
        const Vector shift{(double)orient.site1.x, (double)orient.site1.y, (double)orient.site1.z};
        for (int b = 0; b < nbeads; ++b) {
            Vector p;
            // The first site is moved to the origin before the change of basis, so the new frame
            // is centred on it. The difference goes through p, as the bead itself receives the
            // result.
            sub_vector(p, beads[b], shift);
            to_basis_vector(beads[b], p, orient.u, orient.v, orient.w);
        }
        params.locdirty = 1;
        params.dirty = 1;
    }
    orient.wanted = false;
}

// ---- fallback coordinate loader ----

bool clk_load_coords_fallback(const char* name)
{
    std::size_t n = std::strlen(name);
    // The command below loads a name ending in .txt. Refusing such names here keeps a failed
    // second try from starting another one.
    if (n >= 4 && !strcasecmp(name + n - 4, ".txt"))
        return false;
    // A name longer than 255 characters is stored cut short.
    std::snprintf(clk_last_knot_name, sizeof clk_last_knot_name, "%s", name);
    print_message("couldn't find `%s', so looking for %s_coords.txt in standard directory...\n", name, name);
    char line[600];
    // For the name 3_1 the command is "bfacf load bfacf/initial/3_1_coords.txt".
    std::snprintf(line, sizeof line, "bfacf load bfacf/initial/%s_coords.txt", name);
    execute_command_text(line);
    // True says that the second try was made, not that it found a knot.
    return true;
}
