// Decorations of the PostScript picture: captured clip paths and frames, the fancy
// background and the tangle-holder circles, all in the link's x and y through toPS.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/vector.h"
#include "media/ps_options.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Keeps the decoration settings made by psoption and writes them as PostScript around the picture.
// The option functions change three shared globals, the write functions turn these into PostScript
// text, and ps_decorations_extent reads them again to enlarge the bounding box. A change in what
// is drawn therefore needs the same change in the extent. Clip and frame paths are copies taken
// when the command is given, while the background fill reads the current beads. The written text
// leaves scaling to toPS and psScale in the output; the extent does that arithmetic here through
// PsPageMap.
ClipList ps_clip_lists[3] = {};
FancySettings ps_fancy = {};
TholderSettings ps_tholders = {};

// ---- clip lists ----

void empty_clip_list(int index)
{
    // Also used on half-allocated lists, since free accepts null. The kind is left as it is, so a
    // list can be on and empty, which writes nothing.
    ClipList& list = ps_clip_lists[index];
    free(list.points);
    free(list.colours);
    free(list.widths);
    free(list.lengths);
    list.points = list.colours = nullptr;
    list.widths = nullptr;
    list.lengths = nullptr;
    list.path_count = 0;
}

// A snapshot: later changes of the link leave the list alone.
static void capture_link(int index)
{
    empty_clip_list(index);
    ClipList& list = ps_clip_lists[index];
    int total = 0;
    // An empty component has last below first and adds 0.
    for (int c = 0; c < ncomps; ++c)
        total += std::max(0, comps[c].last - comps[c].first + 1);
    list.lengths = static_cast<int*>(calloc(ncomps, sizeof(int)));
    // At least one element is asked for, because calloc of size 0 may return null and would look
    // like a failure.
    list.points = static_cast<Vector*>(calloc(std::max(total, 1), sizeof(Vector)));
    if (index == PS_FRAME) {
        list.colours = static_cast<Vector*>(calloc(ncomps, sizeof(Vector)));
        list.widths = static_cast<double*>(calloc(ncomps, sizeof(double)));
    }
    // After a failure the list is emptied but its kind stays on, which the writer treats as
    // nothing to draw.
    if (!list.lengths || !list.points || (index == PS_FRAME && (!list.colours || !list.widths))) {
        empty_clip_list(index);
        print_error("!can't get memory for the clip path");
        return;
    }
    // The paths are packed one after another with no separator. Components of 4 and 3 beads fill
    // points 0 to 3 and 4 to 6, and readers find the second path by adding up the lengths.
    int k = 0;
    for (int c = 0; c < ncomps; ++c) {
        const Component& comp = comps[c];
        list.lengths[c] = std::max(0, comp.last - comp.first + 1);
        if (index == PS_FRAME) {
            list.widths[c] = comp.radius;
            list.colours[c] = {comp.colour[0], comp.colour[1], comp.colour[2]};
        }
        for (int b = comp.first; b <= comp.last; ++b)
            list.points[k++] = beads[b];
    }
    // Set last, so a capture that fails never shows paths without their arrays.
    list.path_count = ncomps;
}

// psoption clip|eoclip|frame circle|path|plpath|sphere|off|linewidth W|colour C
void clip_option(CommandWords& w)
{
    const char* w1 = w.words[1];
    const char* w2 = w.words[2];
    // Any first word other than clip or eoclip means the frame.
    int index = is_abbrev(w1, "clip") ? PS_CLIP : is_abbrev(w1, "eoclip") ? PS_EOCLIP : PS_FRAME;
    ClipList& list = ps_clip_lists[index];
    ClipList& frame = ps_clip_lists[PS_FRAME];
    if (is_abbrev(w2, "circle") || is_abbrev(w2, "sphere")) {
        // No circular clip path is drawn: the list is on and empty.
        list.kind = 2;
        empty_clip_list(index);
    } else if (is_abbrev(w2, "path") || is_abbrev(w2, "plpath")) {
        // Refused before the list is touched, so an earlier capture stays in force.
        if (ncomps < 1 || nbeads < 3) {
            print_error("!current knot not suitable");
            return;
        }
        list.kind = 2;
        capture_link(index);
    } else if (is_abbrev(w2, "off")) {
        // The captured points stay allocated, but turning the list on again takes a new path
        // command, which captures afresh.
        list.kind = 0;
    } else if (is_abbrev(w2, "linewidth")) {
        // Width and colour go to the frame even after clip or eoclip, as only the frame has these
        // arrays. They change paths already captured; a new capture starts again from the
        // component's radius and colour.
        for (int p = 0; p < frame.path_count; ++p)
            frame.widths[p] = w.doubles[2];
    } else if (is_abbrev(w2, "colour") || is_abbrev(w2, "color")) {
        double rgb[3];
        // The count leaves out words[0], and doubles[k] belongs to words[k + 1]. A colour name
        // makes the count 3, while an RGB triple makes it 5 with its values in doubles 2 to 4.
        if (w.count == 3) {
            int r, g, b;
            int saved = params.silent;  // our own message says what is wrong
            params.silent = 1;
            int ok = parse_colour_ints(w.words[3], &r, &g, &b, &rgb[0], &rgb[1], &rgb[2]);
            params.silent = saved;
            if (!ok) {
                print_error("!badly formed colour, use either a colour name or a RGB triple");
                return;
            }
        } else if (w.count == 5) {
            rgb[0] = w.doubles[2], rgb[1] = w.doubles[3], rgb[2] = w.doubles[4];
        } else {
            print_error("!badly formed colour, use either a colour name or a RGB triple");
            return;
        }
        for (int p = 0; p < frame.path_count; ++p)
            frame.colours[p] = {rgb[0], rgb[1], rgb[2]};
    } else {
        print_error("!unknown option `%s', use one of: circle path plpath sphere colour linewidth",
                    w2);
    }
}

// Leaves the path open, so the caller decides about closepath. With n of 0 it writes nothing.
static void write_points(FILE* file, const Vector* points, int n)
{
    for (int k = 0; k < n; ++k)
        fprintf(file, "%f %f toPS %s", points[k].x, points[k].y, k == 0 ? "moveto\n" : "lineto\n");
}

void write_clip_list(FILE* file, int index)
{
    const ClipList& list = ps_clip_lists[index];
    if (list.kind == 0 || list.path_count == 0)
        return;
    // Only the frame has its own gsave. A clip must outlast this block to act on what follows, so
    // the caller has to end it with a grestore.
    if (index == PS_CLIP)
        fputs("\n\n% clip begin\n\n\nnewpath\n\n", file);
    else if (index == PS_FRAME)
        fputs("\n\n% frame begin\n\ngsave\n\n", file);
    else
        fputs("\n\n% eoclip begin\n\n\nnewpath\n\n", file);
    const Vector* points = list.points;
    for (int p = 0; p < list.path_count; ++p) {
        int n = list.lengths[p];
        // Frame paths are stroked one by one because width and colour differ between them. Clip
        // paths gather in one path, so that a single clip or eoclip takes them together.
        if (index == PS_FRAME) {
            const Vector& c = list.colours[p];
            fprintf(file, "newpath\n%f psScale mul setlinewidth %f %f %f setrgbcolor\n",
                    list.widths[p], c.x, c.y, c.z);
            write_points(file, points, n);
            fputs("closepath\n\nstroke\n\n", file);
        } else {
            write_points(file, points, n);
            fputs("closepath\n", file);
        }
        points += n;
    }
    if (index == PS_CLIP)
        fputs("\nclip\n\n", file);
    else if (index == PS_FRAME)
        fputs("grestore\n\n", file);
    else
        fputs("\neoclip\n\n", file);
    fputs("% clip/frame end\n\n", file);
}

// ---- fancy background ----

void reset_fancy_settings()
{
    // The command count survives the reset, otherwise the experimental notice would start over.
    int commands = ps_fancy.commands;
    // The negative red of bbox means that the box is not filled, while obbox at 0 is a black
    // outline. Neither shows until draw includes FANCY_BBOX.
    ps_fancy = FancySettings{
        .draw = FANCY_KNOT,
        .fill = {1, 0, 0},
        .eofill = {0, 1, 0},
        .circle = {0, 0, 0},
        .bbox = {-1, 0, 0},
        .obbox = {0, 0, 0},
        .circle_scale = 1.02,
        .circle_offset = 1.02,
        .box_width = 2,
        .commands = commands,
    };
}

// psoption fancy fill|eofill|circle|bbox|obbox COLOUR | circle size S O | draw N
void fancy_option(CommandWords& w)
{
    const char* w2 = w.words[2];
    // Order picks the abbreviations: "f" is fill, "e" eofill, "o" obbox.
    static const char* const colour_words[] = {"fill", "eofill", "circle", "bbox", "obbox"};
    // Must keep the order of colour_words, as both are indexed by which.
    double* colours[] = {ps_fancy.fill, ps_fancy.eofill, ps_fancy.circle, ps_fancy.bbox,
                         ps_fancy.obbox};
    int which = -1;
    for (int k = 0; k < 5 && which < 0; ++k)
        if (is_abbrev(w2, colour_words[k]))
            which = k;
    // Tested before the colours because size would otherwise be read as a colour name. S is
    // words[4] and so doubles[3].
    if (which == 2 && is_abbrev(w.words[3], "size")) {
        ps_fancy.circle_scale = w.doubles[3];
        ps_fancy.circle_offset = w.doubles[4];
        print_message("circle radius = %f * link_radius + %f\n", ps_fancy.circle_scale,
                      ps_fancy.circle_offset);
    } else if (which >= 0) {
        double* colour = colours[which];
        bool changed = true;
        // Fewer than five words means a colour name. One that cannot be parsed leaves the old
        // colour and prints nothing.
        if (w.count < 5) {
            double r, g, b;
            int saved = params.silent;
            params.silent = 1;
            changed = parse_colour_rgb(w.words[3], &r, &g, &b);
            params.silent = saved;
            if (changed)
                colour[0] = r, colour[1] = g, colour[2] = b;
        } else {
            colour[0] = w.doubles[2], colour[1] = w.doubles[3], colour[2] = w.doubles[4];
        }
        if (changed && params.verbose)
            print_message("%s colour set to (%f, %f, %f)\n", w2, colour[0], colour[1], colour[2]);
    } else if (is_abbrev(w2, "draw")) {
        // The number is a sum of FANCY_ bits and replaces the whole mask, so a value without
        // FANCY_KNOT drops that bit.
        ps_fancy.draw = round_to_int(w.doubles[2]);
        static const struct { int bit; const char* word; } bits[] = {
            {FANCY_BBOX, "bbox "}, {FANCY_CIRCLE, "circle "}, {FANCY_FILL, "fill "},
            {FANCY_EOFILL, "eofill "}, {FANCY_KNOT, "knot "},
        };
        // All five words together need 38 characters, which fits; a longer table needs a larger
        // buffer.
        char text[80] = "drawing: ";
        for (const auto& b : bits)
            if (ps_fancy.draw & b.bit)
                strcat(text, b.word);
        print_message("%s\n", text);
    }
    // Unknown words count too. The notice appears for the first three commands.
    if (ps_fancy.commands++ < 3)
        print_message("  *** Note: this psoption is experimental, usage may change without "
                      "notice\n");
}

// Paints from back to front: box, circle, then the fill of the link, so later parts cover earlier
// ones.
void write_background(FILE* file)
{
    if (params.pszinfo)
        fputs("\n% Begin mergeinclude\n\n", file);
    fputs("\n\n% Begin background\n\n", file);
    const FancySettings& f = ps_fancy;
    // Stops after three corners; the users add the fourth, then closepath and their own fill or
    // stroke.
    static const char* const box_path =
        "newpath\nbbox_llx bbox_lly moveto\nbbox_urx bbox_lly lineto\nbbox_urx bbox_ury lineto\n";
    if (f.draw & FANCY_BBOX) {
        if (f.bbox[0] >= 0) {
            fprintf(file, "\ngsave 0 setlinewidth %f %f %f setrgbcolor\n", f.bbox[0], f.bbox[1],
                    f.bbox[2]);
            fputs(box_path, file);
            fputs("bbox_llx bbox_ury lineto\nclosepath\nfill\ngrestore\n\n", file);
        }
        if (f.obbox[0] >= 0) {
            fprintf(file, "\ngsave %f setlinewidth %f %f %f setrgbcolor\n", f.box_width,
                    f.obbox[0], f.obbox[1], f.obbox[2]);
            fputs(box_path, file);
            fputs("bbox_llx bbox_ury lineto\nclosepath\nstroke\ngrestore\n\n", file);
        }
    }
    if (f.draw & FANCY_CIRCLE) {
        fprintf(file, "\ngsave\n%f %f %f setrgbcolor\nnewpath\nQV_xcofm QV_ycofm toPS moveto\n",
                f.circle[0], f.circle[1], f.circle[2]);
        // The radius is worked out in link units and then scaled. A link radius of 10 with the
        // default settings gives 10 * 1.02 + 1.02 = 11.22.
        fprintf(file,
                "QV_xcofm QV_ycofm toPS QV_linkrad %f mul %f add psScale mul 0 360 arc fill\n"
                "grestore\n\n",
                f.circle_scale, f.circle_offset);
    }
    // All components go into one path, so the winding and even-odd rules see the crossings between
    // components as well.
    if (f.draw & (FANCY_FILL | FANCY_EOFILL)) {
        fputs("\nnewpath\n\n", file);
        for (int c = 0; c < ncomps; ++c) {
            const Component& comp = comps[c];
            if (comp.last < comp.first)
                continue;
            write_points(file, beads + comp.first, comp.last - comp.first + 1);
            // An open component gets no closepath; PostScript's fill closes it implicitly.
            if (comp.closed)
                fputs("closepath\n\n", file);
        }
        // A part not wanted is written with a leading % and becomes a PostScript comment. With
        // both fills on, gsave and grestore keep the path, which fill would otherwise consume, and
        // eofill then paints over it. The fill colour remains where the winding rule fills and the
        // even-odd rule does not.
        bool both = (f.draw & FANCY_FILL) && (f.draw & FANCY_EOFILL);
        char outer = both ? ' ' : '%';
        char fill = (f.draw & FANCY_FILL) ? ' ' : '%';
        char eofill = (f.draw & FANCY_EOFILL) ? ' ' : '%';
        fprintf(file, "%c gsave\n%c %f %f %f setrgbcolor fill\n%c grestore\n", outer, fill,
                f.fill[0], f.fill[1], f.fill[2], outer);
        fprintf(file, "%c %f %f %f setrgbcolor eofill\n", eofill, f.eofill[0], f.eofill[1],
                f.eofill[2]);
    }
    fputs("\n\n% End background\n\n", file);
    if (params.pszinfo)
        fputs("\n% End mergeinclude\n\n", file);
}

// ---- tangle-holder circles ----

static void tholder_defaults()
{
    // The counts become 1, never 0, because they are divisors when a holder picks its entry.
    TholderSettings& t = ps_tholders;
    t.output = 0;
    t.fill_flag = 0;
    t.ncolours = t.nfills = t.nwidths = t.ndashes = t.nscales = 1;
    t.colours[0][0] = t.colours[0][1] = t.colours[0][2] = 0;
    // A red of 2 lies outside the colour range and marks a holder without fill;
    // write_tholder_fills tests for it.
    t.fills[0][0] = 2, t.fills[0][1] = 0, t.fills[0][2] = 0;
    t.widths[0] = 0.22;
    t.dashes[0] = 0;
    t.scales[0] = 1;
}

// A word that is no colour still takes its place in the list, so the following ones keep their
// holders. It turns into no fill for fills and into black for outlines. One valid fill colour sets
// fill_flag, and only init clears it again.
static int read_tholder_colours(const CommandWords& w, double (*list)[3], bool fill)
{
    // Two of the counted words are tholders and the option name; the rest are values. The caller
    // makes sure there is at least one, and those beyond THOLDER_MAX_VALUES are dropped.
    int n = std::min(w.count - 2, THOLDER_MAX_VALUES);
    int saved = params.silent;
    params.silent = 1;
    for (int k = 0; k < n; ++k) {
        double r, g, b;
        if (parse_colour_rgb(w.words[3 + k], &r, &g, &b)) {
            list[k][0] = r, list[k][1] = g, list[k][2] = b;
            if (fill)
                ps_tholders.fill_flag = 1;
        } else if (fill) {
            list[k][0] = 2, list[k][1] = 0, list[k][2] = 0;
        } else {
            list[k][0] = list[k][1] = list[k][2] = 0;
        }
    }
    params.silent = saved;
    print_message("using %d colour%s\n", n, n > 1 ? "s" : "");
    return n;
}

static int read_tholder_numbers(const CommandWords& w, double* list, const char* what)
{
    int n = std::min(w.count - 2, THOLDER_MAX_VALUES);
    for (int k = 0; k < n; ++k)
        list[k] = w.doubles[2 + k];
    print_message("using %d %s%s\n", n, what, n > 1 ? "s" : "");
    return n;
}

// psoption tholders init|on|off|colour C...|fillcolour C...|linewidth W...|scale S...|dash D...
void tholder_option(CommandWords& w)
{
    TholderSettings& t = ps_tholders;
    const char* w2 = w.words[2];
    // An option that needs values but has none falls through to the unknown option message.
    bool values = w.count >= 3;
    bool known = true;
    // Without an option word the command only reports whether output is on.
    if (w.count < 2) {
        known = true;
    } else if (is_abbrev(w2, "init")) {
        tholder_defaults();
        // Returns without the status line.
        return;
    } else if (is_abbrev(w2, "none") || is_abbrev(w2, "no") || is_abbrev(w2, "off")) {
        t.output = 0;
    } else if (is_abbrev(w2, "yes") || is_abbrev(w2, "on")) {
        t.output = 1;
    } else if (values && (is_abbrev(w2, "colour") || is_abbrev(w2, "color"))) {
        t.ncolours = read_tholder_colours(w, t.colours, false);
    } else if (values && (is_abbrev(w2, "fillcolour") || is_abbrev(w2, "fillcolor"))) {
        t.nfills = read_tholder_colours(w, t.fills, true);
    } else if (values && (is_abbrev(w2, "linewidth") || is_abbrev(w2, "width"))) {
        t.nwidths = read_tholder_numbers(w, t.widths, "line width");
    } else if (values && is_abbrev(w2, "scale")) {
        t.nscales = read_tholder_numbers(w, t.scales, "scale");
    } else if (values && (is_abbrev(w2, "linedash") || is_abbrev(w2, "dash"))) {
        t.ndashes = read_tholder_numbers(w, t.dashes, "line dash");
    } else {
        known = false;
    }
    if (!known) {
        print_error("!unknown option `%s', choose from:\n     init|on|off\n     colour COLOUR1 "
                    "COLOUR2 ...\n     linewidth|width LINEWIDTH1 LINEWIDTH2 ...\n     "
                    "linedash|dash LINEDASH1 LINEDASH2 ...\n     scale SCALE1 SCALE2 ...\n     "
                    "fillcolour COLOUR1 COLOUR2 ...",
                    w2);
        return;
    }
    print_message("tholder output is %s", t.output ? "on\n" : "off\n");
}

// Both hooks stay null until some other module sets them. Holders count as absent unless both are
// there.
int (*tangle_box_count_hook)() = nullptr;
void (*tangle_box_circle_hook)(int i, double& radius, Vector& centre) = nullptr;

struct HolderCircle {
    double radius;  // view units, before psScale
    double x, y;
};

static int holder_count()
{
    return tangle_box_count_hook && tangle_box_circle_hook ? tangle_box_count_hook() : 0;
}

// Call it only when holder_count is above 0, as the hook is not tested here. Scales repeat in
// turn: with three scales, holder 4 takes scales[1].
static HolderCircle holder_circle(int i)
{
    double radius = 0;
    Vector centre{};
    tangle_box_circle_hook(i, radius, centre);
    return {radius * ps_tholders.scales[i % ps_tholders.nscales], centre.x, centre.y};
}

void write_tholder_fills(FILE* file)
{
    int n = holder_count();
    if (n <= 0 || !ps_tholders.fill_flag)
        return;
    // The procedure takes radius, x, y and three colour values from the stack. The colour is used
    // first, then the centre as the new origin, and the roll moves the remaining radius behind the
    // 0 0 that arc expects.
    fputs("\n\n% Tangle holders\n\n/tholderFill {\n  gsave\n  setrgbcolor\n  0 setlinewidth\n"
          "  toPS translate\n  psScale mul 0 0 3 2 roll 0 360 arc closepath fill\n  grestore\n"
          "} def\n\n",
          file);
    for (int i = 0; i < n; ++i) {
        const double* fill = ps_tholders.fills[i % ps_tholders.nfills];
        // Skips holders marked as unfilled; i still advances, so the others keep their colours.
        if (fill[0] > 1.1)
            continue;
        HolderCircle c = holder_circle(i);
        fprintf(file, "%f  %f %f  %f %f %f tholderFill\n", c.radius, c.x, c.y, fill[0], fill[1],
                fill[2]);
    }
    fputs("\n\n", file);
}

void write_tholder_outlines(FILE* file)
{
    int n = holder_count();
    if (n <= 0)
        return;
    // Like tholderFill, with width and dash on top of the stack. The dash is saved by name, and
    // setdash runs only when it is above 0, so 0 gives a solid line. Width and dash are in link
    // units and scaled here.
    fputs("\n\n% Tangle holders\n\n/tholder {\n  gsave\n  dup /tholderDash exch def\n"
          "  0 gt {[tholderDash psScale mul] 0 setdash} if\n  psScale mul setlinewidth\n"
          "  setrgbcolor\n  toPS translate\n"
          "  psScale mul 0 0 3 2 roll 0 360 arc closepath stroke\n  grestore\n} def\n\n",
          file);
    const TholderSettings& t = ps_tholders;
    for (int i = 0; i < n; ++i) {
        // Each list repeats at its own length: with two colours and three widths, holder 4 gets
        // colours[0] and widths[1].
        HolderCircle c = holder_circle(i);
        const double* colour = t.colours[i % t.ncolours];
        fprintf(file, "%f  %f %f  %f %f %f  %f %f tholder\n", c.radius, c.x, c.y, colour[0],
                colour[1], colour[2], t.widths[i % t.nwidths], t.dashes[i % t.ndashes]);
    }
    fputs("\n\n", file);
}

// ---- extent of the decorations ----

static void grow_box(double box[4], double x, double y, double margin)
{
    // The box is left, bottom, right, top and can only grow, so the order of the calls does not
    // matter.
    box[0] = std::min(box[0], x - margin);
    box[1] = std::min(box[1], y - margin);
    box[2] = std::max(box[2], x + margin);
    box[3] = std::max(box[3], y + margin);
}

// Each point grows by the reach of its mitred join (PostScript's default
// limit of 10 bevels the sharper ones).
void ps_grow_by_stroke(double box[4], const double* xy, int n, double half_width)
{
    // Finds the nearest point in one direction that lies elsewhere, treating the path as closed.
    // Repeated points would otherwise give an edge of length 0 and no angle.
    auto distinct = [&](int from, int step) {
        for (int k = 1; k < n; ++k) {
            // The remainder of a negative number is negative in C++, hence the second step: from 0
            // with step -1 and n of 5, -1 becomes 4.
            int j = ((from + step * k) % n + n) % n;
            if (xy[2 * j] != xy[2 * from] || xy[2 * j + 1] != xy[2 * from + 1])
                return j;
        }
        return from;
    };
    for (int k = 0; k < n; ++k) {
        double reach = half_width;
        int a = distinct(k, -1), c = distinct(k, 1);
        double bx = xy[2 * k], by = xy[2 * k + 1];
        double ux = xy[2 * a] - bx, uy = xy[2 * a + 1] - by;
        double vx = xy[2 * c] - bx, vy = xy[2 * c + 1] - by;
        double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu > 0 && lv > 0) {
            // Rounding can push the cosine slightly past 1, where acos would return NaN.
            double cosine = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0);
            double s = std::sin(std::acos(cosine) / 2);
            // The mitre tip lies half_width / sin(angle / 2) from the point. A right angle with
            // half width 1 reaches 1.414, and a straight run reaches just 1. At 0.1 or less the
            // join is bevelled and stays within half_width.
            if (s > 0.1)
                reach = half_width / s;
        }
        grow_box(box, bx, by, reach);
    }
}

static void grow_by_world_stroke(double box[4], const Vector* points, int n, double half_width,
                                 const PsPageMap& map)
{
    // The points are moved to page units first, so half_width must already be in page units too.
    std::vector<double> xy(2 * (size_t)n);
    for (int k = 0; k < n; ++k) {
        xy[2 * k] = map.scale * points[k].x + map.xoff;
        xy[2 * k + 1] = map.scale * points[k].y + map.yoff;
    }
    ps_grow_by_stroke(box, xy.data(), n, half_width);
}

void ps_decorations_extent(double box[4], const PsPageMap& map)
{
    const ClipList& frame = ps_clip_lists[PS_FRAME];
    // Clip paths are left out because they put no ink on the page.
    if (frame.kind != 0) {
        const Vector* points = frame.points;
        for (int p = 0; p < frame.path_count; ++p) {
            // The frame width is in link units: 0.2 at scale 50 is 10 points, half of it on either
            // side.
            grow_by_world_stroke(box, points, frame.lengths[p], std::fabs(frame.widths[p]) * map.scale / 2,
                           map);
            points += frame.lengths[p];
        }
    }
    const FancySettings& f = ps_fancy;
    if (f.draw != FANCY_KNOT) {
        if ((f.draw & FANCY_BBOX) && f.bbox[0] >= 0) {
            grow_box(box, map.hires[0], map.hires[1], 0);
            grow_box(box, map.hires[2], map.hires[3], 0);
        }
        if ((f.draw & FANCY_BBOX) && f.obbox[0] >= 0) {
            // The outline is centred on the box, so its square corners stick out by half the width
            // times the root of 2, or 1.414 for width 2. This width is not scaled, matching the
            // plain setlinewidth in write_background.
            double reach = f.box_width / 2 * std::sqrt(2.0);
            grow_box(box, map.hires[0], map.hires[1], reach);
            grow_box(box, map.hires[2], map.hires[3], reach);
        }
        if (f.draw & FANCY_CIRCLE) {
            // The same radius formula as in the written circle; the two must stay in step.
            double r = std::fabs((map.linkrad * f.circle_scale + f.circle_offset) * map.scale);
            grow_box(box, map.scale * map.cofm_x + map.xoff, map.scale * map.cofm_y + map.yoff, r);
        }
        // A filled polygon never leaves the box around its corners, so the beads without a margin
        // suffice.
        if (f.draw & (FANCY_FILL | FANCY_EOFILL))
            for (int b = 0; b < nbeads; ++b)
                grow_box(box, map.scale * beads[b].x + map.xoff, map.scale * beads[b].y + map.yoff,
                         0);
    }
    if (ps_tholders.output) {
        int n = holder_count();
        for (int i = 0; i < n; ++i) {
            HolderCircle c = holder_circle(i);
            // The outline's outer edge is the radius plus half the line width. The fill has no
            // stroke and stays within it.
            double r = std::fabs(c.radius * map.scale) +
                       std::fabs(ps_tholders.widths[i % ps_tholders.nwidths]) * map.scale / 2;
            grow_box(box, map.scale * c.x + map.xoff, map.scale * c.y + map.yoff, r);
        }
    }
}
