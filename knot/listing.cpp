// Listing and naming the link: coords, information, name and the knot-name
// label that pictures carry.
#include "knot/listing.h"


#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <string>

#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/commands.h"
#include "knot/vector.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Prints or writes the bead coordinates, counts and extent of the link held in the shared bead and
// component arrays, and keeps the link's name and the numbers of its picture label. The coordinate
// command first decides between a graph listing, a file and messages, because the ring arrays it
// walks may be absent. The summary computes the bounds once and hands the same values to the text,
// the record hook and the caller's pointers. The label switch and its parameters change together
// in one setter, which loading also calls to turn the label off.
int knot_name_label = 0;

// ---- coords ----

// Degrees between the edge into the bead and the edge out of it; an edge of
// length zero stays unnormalised and so counts as perpendicular.
static double bend_degrees(int b)
{
    Vector out, in;
    sub_vector(out, beads[next_bead[b]], beads[b]);
    sub_vector(in, beads[b], beads[prev_bead[b]]);
    normalize_vector(out, out);
    normalize_vector(in, in);
    // Rounding can leave the product of two unit vectors just outside -1 to 1, where acos yields
    // NaN. A straight run gives 1 and so 0 degrees, a right-angle turn 90, a full reversal 180.
    double c = std::clamp(dot_vector(out, in), -1.0, 1.0);
    return std::acos(c) * 57.29577951308232;
}

// Walks each component's bead range through the ring arrays, so it must not run while those are
// null; cmd_coords checks that. Components count from 0 here, but from 1 in the file written by
// write_coords.
static void list_coords()
{
    print_message_text("\n");
    for (int c = 0; c < ncomps; c++) {
        print_message("Component %d:\n", c);
        for (int b = comps[c].first; b <= comps[c].last; b++) {
            const Vector& p = beads[b];
            print_message("%3d <-- %3d --> %3d   loc = (%.3f, %.3f, %.3f)  %.3f bend %f\n",
                          prev_bead[b], b, next_bead[b], p.x, p.y, p.z,
                          distance_vector(p, beads[next_bead[b]]), bend_degrees(b));
        }
    }
    print_message_text("\n");
}

// Null until set, so cmd_coords tests it before the call.
int (*print_graph_hook)(const char* path, int to_file) = nullptr;

static void write_coords(const char* file_name)
{
    FILE* file;
    if (!open_in_path(file_name, "w", &file))
        return;
    for (int c = 0; c < ncomps; c++) {
        fprintf(file, "Component %d of %d:\n", c + 1, ncomps);
        for (int b = comps[c].first; b <= comps[c].last; b++)
            fprintf(file, "%f %f %f\n", beads[b].x, beads[b].y, beads[b].z);
    }
    // Buffered output can still fail while the file is closed, so the confirmation waits for the
    // result.
    if (!close_file(file))
        return;
    print_message("data output to file `%s'\n", file_name);
}

// coords [FILE]
void cmd_coords(CommandWords& w)
{
    // Without rings (graph mode, or its arrays after HVA was cleared) the
    // beads are a graph's vertices.
    if (graph_mode || !prev_bead || !next_bead) {
        // The hook gets a null path and 0 when no file was named, otherwise the file name and 1.
        if (print_graph_hook)
            print_graph_hook(w.count >= 1 ? w.words[1] : nullptr, w.count >= 1);
        else
            print_error("!the graph listing is not available in this build");
        return;
    }
    // The count leaves out the command word, so the first argument is words[1].
    if (w.count >= 1)
        write_coords(w.words[1]);
    else
        list_coords();
}

// ---- information ----

void (*record_real_hook)(char letter, double value) = nullptr;

namespace {
struct LinkExtent {
    Vector low, high, centre;
    double radius;
};
}  // namespace

static LinkExtent link_extent()
{
    LinkExtent e;
    // The high corner is passed before the low one, the reverse of their order in LinkExtent.
    knot_bounds_and_centre(e.high, e.low, e.centre, &e.radius);
    return e;
}

// Standard output goes through the messages (records, redirection, the
// console); any other file gets the text as it is.
[[gnu::format(printf, 2, 3)]] static void information_text(FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[512];
    // A va_list is used up by one vsnprintf, so the first try works on a copy and leaves args for
    // a second pass over longer text.
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    std::string text;
    // vsnprintf returns the full length without the terminator: 511 characters still fit the 512
    // bytes, 512 do not. The string is made one longer for the terminator, then cut back to n.
    if (n >= (int)sizeof small) {
        text.resize((size_t)n + 1);
        vsnprintf(text.data(), text.size(), format, args);
        text.resize((size_t)n);
    } else if (n > 0)
        text.assign(small, (size_t)n);
    va_end(args);
    if (file == stdout)
        print_message_text(text.c_str());
    else
        fputs(text.c_str(), file);
}

// For an empty link this prints a message and returns before the pointers are written, so callers
// must give their variables a value beforehand. A null file means standard output and a null
// prefix means none.
void cmd_information(const char* first_word, FILE* file, const char* prefix, double* centre_x,
                     double* centre_y, double* radius)
{
    if (ncomps == 0 || nbeads <= 0) {
        print_message_text("nothing loaded\n");
        return;
    }
    if (!file)
        file = stdout;
    if (!prefix)
        prefix = "";
    LinkExtent e = link_extent();
    // The volume of the box around the beads, not of the tube drawn along them.
    double volume = (e.high.x - e.low.x) * (e.high.y - e.low.y) * (e.high.z - e.low.z);
    // With 10 beads, ncurve 4 and nsegments 8 there are 40 rings and 320 polygons.
    int rings = params.ncurve * nbeads;
    int polygons = params.nsegments * params.ncurve * nbeads;

    // The short form is a single line of 16 numbers, five counts and then eleven reals, and
    // ignores the prefix.
    if (first_word && is_abbrev(first_word, "short")) {
        information_text(file, "%d %d ", ncomps, nbeads);
        information_text(file, "%d %d %d ", params.nsegments, rings, polygons);
        const double values[11] = {e.low.x,    e.high.x,   e.low.y,    e.high.y,
                                   e.low.z,    e.high.z,   e.centre.x, e.centre.y,
                                   e.centre.z, e.radius,   volume};
        // Blank-separated, as the counts before them: run together, the
        // numbers could not be read back.
        for (int k = 0; k < 11; ++k)
            information_text(file, k < 10 ? "%.4g " : "%.4g\n", values[k]);
    } else {
        information_text(file, "%s Number of components = %d,  Number of beads = %d.\n", prefix,
                         ncomps, nbeads);
        information_text(file,
                         "%s Number of sections: short direction (nseg) = %d,  int (ncur * "
                         "nbeads) = %d\n",
                         prefix, params.nsegments, rings);
        information_text(file, "%s Total number of polygons (nseg * ncur * nbeads) = %d.\n",
                         prefix, polygons);
        information_text(file,
                         "%s Link extent: x (%.4g, %.4g), y (%.4g, %.4g), z (%.4g, %.4g).\n%s "
                         "Centre of mass = (%.4g, %.4g, %.4g), R = %.4g, V = %.4g\n",
                         prefix, e.low.x, e.high.x, e.low.y, e.high.y, e.low.z, e.high.z,
                         prefix, e.centre.x, e.centre.y, e.centre.z, e.radius, volume);
    }
    // Both forms of the summary record the values, whatever file the text went to.
    if (record_real_hook) {
        record_real_hook('V', volume);
        record_real_hook('R', e.radius);
    }
    if (centre_x)
        *centre_x = e.centre.x;
    if (centre_y)
        *centre_y = e.centre.y;
    if (radius)
        *radius = e.radius;
}

// information [short]
void cmd_information(CommandWords& w)
{
    cmd_information(w.count >= 1 ? w.words[1] : nullptr, stdout, "  ");
}

// ---- name ----

void set_link_name(const char* text)
{
    set_string(&link_name, text);
}

// name [reset | init | NAME]
void cmd_name(CommandWords& w)
{
    if (w.count == 0) {
        if (link_name)
            print_message("%s\n", link_name);
        else
            print_message_text("knot is not named\n");
        return;
    }
    static constexpr const char* clearing[] = {"reset", "init"};
    // The keywords are tried before the word is taken as a name, so a word that is_abbrev accepts
    // for either one clears the name and cannot become it.
    for (const char* keyword : clearing)
        if (is_abbrev(w.words[1], keyword)) {
            set_link_name(nullptr);
            return;
        }
    set_link_name(w.words[1]);
}

// ---- the knot-name label ----

void set_knot_name_numbers(int first, int second, int third, int count)
{
    // The second argument changes meaning with the count: (5, 1, 0, 2) gives number 5 with
    // subscript 1, while (6, 3, 2, 3) gives number 6 with superscript 3 and subscript 2. Turning
    // the label off leaves the three parameters as they were.
    switch (count) {
    case 0: knot_name_label = 0; break;
    case 2:
        knot_name_label = 1;
        params.nmnum = first;
        params.nmsb = second;
        params.nmsp = 0;
        break;
    case 3:
        knot_name_label = 1;
        params.nmnum = first;
        params.nmsp = second;
        params.nmsb = third;
        break;
    default:
        knot_name_label = 0;
        print_error("illegal number (%d) of parameters", count);
        break;
    }
}
