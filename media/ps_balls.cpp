// Balls-and-sticks psout: one disc per bead and every edge cut into short
// sticks, so the painter's order by depth holds where sticks pass each other.
#include "media/ps_balls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "construct/graph.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "knot/vector.h"
#include "media/eps_header.h"
#include "media/postscript.h"
#include "media/ps_options.h"
#include "media/surface_writers.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// More pieces than this for the longest stick is refused like a limit of 0.
constexpr double MAX_STICK_PIECES = 65536;

// Counts stick fragments of the collecting pass for the closing message. Discs are not included,
// so it can be smaller than ps_fragment_count.
static int64_t stick_pieces = 0;


static bool cylinders_alone()
{
    return knot_drawing_mode == DRAW_CYLINDERS;
}

static StickEnd projected(int b)
{
    const Vector& p = scratch_beads[b];
    return {p.x, p.y, p.z};
}

// Calls visit(i, j) for every stick of the link, in writing order.
template <typename Visit>
static void for_each_stick(Visit visit)
{
    // A graph has no bead order to follow, so the pairs are tested with i < j and an edge is
    // visited once.
    if (graph_mode) {
        for (int i = 0; i < nbeads; ++i)
            for (int j = i + 1; j < nbeads; ++j)
                if (graph_adjacent(i, j))
                    visit(i, j);
        return;
    }
    for (int c = 0; c < ncomps; ++c) {
        const Component& comp = comps[c];
        // A closed component also has the stick leaving its last bead. With beads 0 to 4 that
        // makes five sticks, against four when it is open.
        int end = comp.closed ? comp.last : comp.last - 1;
        for (int b = comp.first; b <= end; ++b)
            visit(b, next_bead[b]);
    }
}

// Length in link units after the cut at one end, computed as in add_stick so that the check before
// the export measures what will really be subdivided.
static double shortened_length(int i, int j)
{
    double dx = beads[i].x - beads[j].x, dy = beads[i].y - beads[j].y,
           dz = beads[i].z - beads[j].z;
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    return length == 0 ? 0 : length - 0.8 * params.bead_radius;
}

// Serves both passes. Counting raises ps_fragment_count, which sizes the array; collecting stores
// and raises ps_fragment_index. The index advances even when the slot is out of range, so a
// disagreement between the passes shows up as unequal totals instead of a write past the end.
static void store_fragment(const PsFragment& frag)
{
    if (ps_collecting && ps_fragments && ps_fragment_index < ps_fragment_count)
        ps_fragments[ps_fragment_index] = frag;
    if (ps_collecting)
        ++ps_fragment_index;
    else
        ++ps_fragment_count;
}

void add_bead_fragment(int bead, int component)
{
    PsFragment frag{};
    StickEnd e = projected(bead);
    frag.sort_key = e.key;
    frag.values[0] = e.x;
    frag.values[1] = e.y;
    // Marks a disc; sticks use 0 and 1. The component number in frag_kind later picks the bdN
    // procedure.
    frag.stick_piece = 2;
    frag.frag_kind = component;
    store_fragment(frag);
}

// Halves the stick until a piece is shorter than params.pssdl, recursing into the half at a and
// looping on the half at b. Length 1 with a limit of 0.3 goes 0.5, 0.25 and gives four pieces. The
// length is in link units while the ends are page coordinates, so the limit does not depend on the
// page scale. A limit of 0 or less would never end the loop.
void subdivide_stick(int first, double length, StickEnd a, StickEnd b)
{
    while (length >= params.pssdl) {
        length /= 2;
        StickEnd m{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.key + b.key) / 2};
        subdivide_stick(first, length, a, m);
        // Only the piece touching the original end a keeps the flag; it is written with cc and the
        // rest with uc.
        first = 0;
        a = m;
    }
    if (ps_collecting)
        ++stick_pieces;
    PsFragment frag{};
    // A piece sorts by the depth of its middle, which is why long sticks have to be cut before
    // sorting.
    frag.sort_key = (a.key + b.key) / 2;
    frag.values[0] = a.x, frag.values[1] = a.y, frag.values[2] = b.x, frag.values[3] = b.y;
    frag.stick_piece = first ? 0 : 1;
    store_fragment(frag);
}

void add_stick(int i, int j)
{
    double dx = beads[i].x - beads[j].x, dy = beads[i].y - beads[j].y,
           dz = beads[i].z - beads[j].z;
    double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0)
        return;
    // The end with the smaller key is drawn in by 0.8 bead radius. For length 2 and radius 0.5, a
    // is 1.6 and t is 0.8, so that end lands at 80% of the way from the far end.
    double a = length - 0.8 * params.bead_radius;
    StickEnd ei = projected(i), ej = projected(j);
    StickEnd near_end = ei.key < ej.key ? ei : ej;  // bead j on equal keys
    StickEnd far_end = ei.key < ej.key ? ej : ei;
    // The nudge puts the pieces of a level stick just below the key of discs at the same depth,
    // instead of tying with them.
    near_end.key -= 0.00001;
    double t = a / length;
    near_end = {far_end.x + (near_end.x - far_end.x) * t, far_end.y + (near_end.y - far_end.y) * t,
                far_end.key + (near_end.key - far_end.key) * t};
    subdivide_stick(1, a, near_end, far_end);
}

void collect_beads_and_sticks()
{
    if (!cylinders_alone()) {
        // Progress is printed in the collecting pass only, otherwise each message would appear
        // twice.
        if (ps_collecting)
            print_message("Writing raw beads ... ");
        if (graph_mode) {
            for (int b = 0; b < nbeads; ++b)
                add_bead_fragment(b, 0);
        } else {
            for (int c = 0; c < ncomps; ++c)
                for (int b = comps[c].first; b <= comps[c].last; ++b)
                    add_bead_fragment(b, c);
        }
    }
    if (knot_drawing_mode == DRAW_BEADS)
        return;
    if (ps_collecting)
        print_message("Done!\nWriting raw cylinders ... ");
    for_each_stick([](int i, int j) { add_stick(i, j); });
}

// True when the longest stick keeps to MAX_STICK_PIECES pieces.
static bool stick_pieces_bounded()
{
    if (knot_drawing_mode == DRAW_BEADS)
        return true;
    double longest = 0;
    for_each_stick([&](int i, int j) { longest = std::max(longest, shortened_length(i, j)); });
    // Halving n times gives 2^n pieces. A length below 65536 limits needs at most 16 halvings, so
    // the bound holds exactly.
    return longest < MAX_STICK_PIECES * params.pssdl;
}

// The header's box grows over the bead discs and the sticks' round ends.
static void balls_marks_extent(double box[4])
{
    // Without discs only the stick radius counts. The corners are rounded outwards to whole
    // points, so no mark is shaved off.
    double bead = cylinders_alone() ? 0 : params.bead_radius * ps_scale + 0.5;  // the rim
    double stick = params.cyl_rad * ps_scale;
    double reach = std::max(bead, stick);
    for (int b = 0; b < nbeads; ++b) {
        const Vector& p = scratch_beads[b];
        box[0] = std::min(box[0], std::floor(p.x - reach));
        box[1] = std::min(box[1], std::floor(p.y - reach));
        box[2] = std::max(box[2], std::ceil(p.x + reach));
        box[3] = std::max(box[3], std::ceil(p.y + reach));
    }
}

namespace {
// Every way out frees the array and closes the file.
struct BallsExport {
    ~BallsExport()
    {
        ps_collecting = 0;
        free_ps_fragments();
        if (export_file)
            close_file(export_file);
        export_file = nullptr;
    }
};
}  // namespace

void write_balls_and_sticks(const char* file, int count, double limit)
{
    export_file = nullptr;
    free_ps_fragments();
    // A limit given on the command stays in params.pssdl for later exports.
    if (count > 1)
        params.pssdl = limit;
    char name[1024];
    snprintf(name, sizeof name, "%s", count == 0 || !file || !*file ? "psout" : file);
    add_suffix(ps_extension, name, sizeof name);
    // Checked before the file is opened, so a refused limit leaves an existing picture untouched.
    // The test reads beads, not scratch_beads, which are not projected yet.
    if (params.pssdl <= 0 || !stick_pieces_bounded()) {
        print_error("!Bad value for subdivision limit.");
        params.pssdl = 0.2;
        return;
    }
    if (!open_in_path(name, "w", &export_file) || !export_file) {
        export_file = nullptr;
        return;
    }
    // From here on a plain return is enough, since the destructor frees the fragments and closes
    // the file.
    BallsExport guard;
    stick_pieces = 0;

    build_ps_axes(false);
    reset_ps_extent();
    for (int b = 0; b < nbeads; ++b)
        grow_ps_extent(dot_vector(ps_axis_x, beads[b]), dot_vector(ps_axis_y, beads[b]));
    if (!cylinders_alone())
        grow_ps_extent_margin(2 * params.bead_radius);
    if (apply_phantom_extent(true) < 0)
        return;
    if (!set_ps_page_geometry(false))
        return;
    update_bounding_box();
    double bead_points = params.bead_radius * ps_scale;

    // Projected beads: page x, y and the depth key in place of z.
    for (int b = 0; b < nbeads; ++b) {
        double x, y, depth;
        ps_page_point(beads[b], x, y, depth);
        // Overwrites scratch_beads with page positions, which both collecting passes and
        // balls_marks_extent read. A depth of 0.5 becomes key 600.
        scratch_beads[b] = {x, y, 400 + 400 * depth};
    }
    double box[4] = {(double)round_to_int(ps_llx), (double)round_to_int(ps_lly),
                     (double)round_to_int(ps_urx), (double)round_to_int(ps_ury)};
    balls_marks_extent(box);
    // The offsets send the link's centre to the page position: scale 50, centre 2 and page x 300
    // give offset 200, and 50 * 2 + 200 is 300 again.
    PsPageMap map{ps_scale, ps_page_x - ps_centre_x * ps_scale, ps_page_y - ps_centre_y * ps_scale,
                  0, 0, 0, {ps_llx, ps_lly, ps_urx, ps_ury}};
    ps_decorations_extent(box, map);

    FILE* f = export_file;
    const char* slash = strrchr(name, '/');
    write_eps_header(f, slash ? slash + 1 : name, (int)box[0], (int)box[1], (int)box[2],
                     (int)box[3]);
    if (params.pszinfo)
        fputs("\n% Begin mergeinclude\n\n", f);
    fputs("\n\n% Begin definitions\n\n", f);
    fprintf(f, "%% Page size: %s  %.0f x %.0f (in PostScript points)\n\n", ps_page_name,
            ps_page_width, ps_page_height);
    write_ps_bbox_block(f);
    fprintf(f, "\n%% Scaled by %f\n", ps_scale);
    fprintf(f, "/beadR %f def\n", bead_points);
    fprintf(f, "/cylR %f def\n\n", params.cyl_rad * ps_scale);
    write_ps_conversion_block(f);
    copy_file_to_stream(folders[RESOURCE_FOLDER], "ps/balls-n-sticks.ps", f);
    if (!cylinders_alone()) {
        fputs("% The following are provided for convenience      if you want to\n"
              "% customize the appearance of different beads.\n\n",
              f);
        // Graph beads are all stored with component 0, so bd0 must exist whatever ncomps is.
        if (graph_mode)
            fputs("/bd0 {bd} def\n", f);
        for (int c = 0; c < ncomps; ++c)
            fprintf(f, "/bd%d {bd} def\n", c);
        fputs("\n % End bd definitions\n\n", f);
    }
    fputs("% End definitions\n\n", f);
    if (params.pszinfo)
        fputs("\n% End mergeinclude\n\n", f);
    fputs("\n\ngsave\n\n% Begin data\n\n", f);
    // Written after the gsave, so the clip covers all the data and ends with the closing grestore.
    write_clip_list(f, PS_CLIP);
    write_clip_list(f, PS_EOCLIP);

    // First pass counts, second fills. Nothing that affects the sticks may change in between.
    ps_collecting = 0;
    ps_fragment_count = 0;
    collect_beads_and_sticks();
    if (!allocate_ps_fragments(ps_fragment_count))
        return;
    ps_collecting = 1;
    ps_fragment_index = 0;
    stick_pieces = 0;
    collect_beads_and_sticks();
    ps_collecting = 0;
    if (ps_fragment_index != ps_fragment_count) {
        print_message("psout_index and psout_nfragments differ! (%lld, %lld)\n",
                      (long long)ps_fragment_index, (long long)ps_fragment_count);
        return;
    }
    print_message("Done!\n");
    if (params.pssort) {
        print_message("Sorting ... ");
        sort_fragments();
    } else {
        print_message("\n*** NOT sorting *** -- ");
    }
    for (int64_t k = 0; k < ps_fragment_count; ++k) {
        const PsFragment& frag = ps_fragment_in_order(k);
        const double* v = frag.values;
        if (frag.stick_piece == 2)
            fprintf(f, "%.2f %.2f bd%d", v[0], v[1], frag.frag_kind);
        else
            fprintf(f, "%.2f %.2f %.2f %.2f %s", v[0], v[1], v[2], v[3],
                    frag.stick_piece == 0 ? "cc" : "uc");
        write_ps_line_end(f, frag.sort_key);
    }
    // The frame comes after the fragments so that it lies on top of them.
    write_clip_list(f, PS_FRAME);
    fputs("% End data\n", f);
    fputs(params.badEPSF ? "grestore % showpage\n" : "grestore showpage\n", f);
    print_message("Number of fragments = %lld.\n", (long long)stick_pieces);
    print_message("PostScript written to `%s'.\n", name);
}
