// Satellites of the link: the tube around each component is swept once and
// sampled at quarter turns; two opposite tube lines become the new strands.
#include "construct/satellite.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "analysis/knot_changed.h"
#include "construct/commands.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/colour.h"
#include "knot/drawing_styles.h"
#include "knot/knot_file.h"
#include "knot/listing.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

static void no_head_drawing_change() {}

// Without the drawing floor the tube limits are start-up's.
static void default_tube_section_limits(int* max_sides, int* max_curve)
{
    *max_sides = 40;
    *max_curve = 60;
}

// Without the drawing floor nothing is swept, so nothing is collected.
static void no_companion_sweep() {}

void (*stop_head_drawing_hook)() = no_head_drawing_change;
void (*tube_section_limits_hook)(int* max_sides, int* max_curve) = default_tube_section_limits;
void (*companion_sweep_hook)() = no_companion_sweep;
static const Vector no_sweep_point{0, 0, 0};
const Vector* companion_sweep_point = &no_sweep_point;

static SatelliteCollector collector;

// The `Debug` value at which the collector traces each quad on the console.
constexpr int COLLECTOR_TRACE = 125765;

const SatelliteCollector& satellite_collector()
{
    return collector;
}

void reset_satellite_collector(int nsegments, int ncurve)
{
    collector = SatelliteCollector{};
    collector.stride = std::max(nsegments / 4, 1);
    collector.skip_length = (ncurve - 1) * nsegments;
    collector.side_toggle = 1;
}

static void trace(const char* mark)
{
    if (params.Debug == COLLECTOR_TRACE)
        print_message_text(mark);
}

void collect_companion_ring()
{
    SatelliteCollector& s = collector;
    if (s.stride <= 0)
        return;  // no satellite sweep under way
    if (s.skipping) {
        if (++s.skip_counter >= s.skip_length) {
            s.quad_counter = 0;
            s.skipping = 0;
        }
        trace("s");
        return;
    }
    if (s.quad_counter == params.nsegments - 1) {
        s.skipping = 1;
        s.skip_counter = 0;
    }
    int k = s.quad_counter++;
    if (k % s.stride != 0) {
        trace(" ");
        return;
    }
    const Vector& p = *companion_sweep_point;
    if (s.side_toggle == 0) {
        if (s.clasp_count < SATELLITE_CLASP_POINTS)
            s.clasp[s.clasp_count++] = p;
        trace("c");
    } else {
        // A sweep with more bands than edges (sharp joins) must not run past
        // the arrays; the build refuses such a collection.
        if (s.cindex >= maxbeads)
            s.overflowed = 1;
        else if (s.flip == 0) {
            accelerations[s.cindex] = p;
            s.a_count++;
            trace("0");
        } else {
            velocities[s.cindex] = p;
            s.v_count++;
            s.cindex++;
            trace("1");
        }
        s.flip = !s.flip;
    }
    s.side_toggle = !s.side_toggle;
}

// ---- building ----

// The link becomes the given ranges of beads written from 0 on, each a
// closed component with the record of the old first component, at rest.
static void replace_link(int n, const int (*ranges)[2], int components)
{
    Component record = comps[0];
    for (int c = 0; c < components; ++c) {
        comps[c] = record;
        comps[c].first = ranges[c][0];
        comps[c].last = ranges[c][1];
        comps[c].closed = 1;
    }
    ncomps = components;
    nbeads = n;
    std::fill(velocities, velocities + n, Vector{0, 0, 0});
    std::fill(accelerations, accelerations + n, Vector{0, 0, 0});
    relink_components();
    params.locdirty = params.dirty = 1;
}

// Beads 0 .. c-1 from line V, c .. 2c-1 from line A.
static void copy_lines(int c)
{
    std::copy(velocities, velocities + c, beads);
    std::copy(accelerations, accelerations + c, beads + c);
}

void build_double_link(int c)
{
    copy_lines(c);
    const int ranges[2][2] = {{0, c - 1}, {c, 2 * c - 1}};
    replace_link(2 * c, ranges, 2);
}

void build_cable_knot(int c)
{
    copy_lines(c);
    const int ranges[1][2] = {{0, 2 * c - 1}};
    replace_link(2 * c, ranges, 1);
}

void build_companion_knot(int c)
{
    int n = 2 * c + 12;
    std::copy(velocities, velocities + c, beads);
    // Out along one clasp line and back along the other.
    for (int j = 0; j < 6; ++j) {
        beads[c + j] = collector.clasp[2 * j];
        beads[c + 6 + j] = collector.clasp[11 - 2 * j];
    }
    for (int j = 0; j < c; ++j)
        beads[c + 12 + j] = accelerations[c - 1 - j];

    // Round off the two joints where the clasp meets the lines.
    static constexpr double weights[3] = {3.0 / 8, 2.0 / 8, 1.0 / 8};
    for (int k = 0; k < 3; ++k) {
        double w = weights[k];
        Vector d;
        sub_vector(d, beads[n - 1 - k], beads[k]);
        mult_vector(d, w, d);
        add_vector(beads[k], beads[k], d);
        sub_vector(beads[n - 1 - k], beads[n - 1 - k], d);
        sub_vector(d, beads[n / 2 - 1 - k], beads[n / 2 + k]);
        mult_vector(d, w, d);
        add_vector(beads[n / 2 + k], beads[n / 2 + k], d);
        sub_vector(beads[n / 2 - 1 - k], beads[n / 2 - 1 - k], d);
    }
    const int ranges[1][2] = {{0, n - 1}};
    replace_link(n, ranges, 1);
}

void make_single_closed_component()
{
    if (nbeads < 1) {
        ncomps = 0;
        return;
    }
    comps[0].first = 0;
    comps[0].last = nbeads - 1;
    comps[0].closed = 1;
    ncomps = 1;
    relink_components();
}

// ---- the command ----

// Order picks abbreviations: "c" is "companion".
static constexpr const char* satellite_types[] = {"companion", "double", "cable"};

static int satellite_type(const char* word)
{
    for (int t = 0; t < (int)std::size(satellite_types); ++t)
        if (is_abbrev(word, satellite_types[t]))
            return t;
    return -1;
}

static int component_edges(const Component& k)
{
    int beads_in = k.last - k.first + 1;
    return k.closed ? beads_in : beads_in - 1;
}

// nsegments rounded up to a multiple of 4 within the tube's limit.
static int quartered_sides(int nsegments, int max_sides)
{
    int sides = std::max((nsegments + 3) / 4 * 4, 4);
    while (sides > max_sides && sides > 4)
        sides -= 4;
    return sides;
}

static bool satellites_per_component(SatelliteType type, const char* type_word);

// The satellite of a link of one component, from one sweep of its tube.
static bool satellite_of_component(SatelliteType type)
{
    int saved_atw = params.atw, saved_ncurve = params.ncurve, saved_nsegments = params.nsegments;
    double saved_twist = params.twist;  // the fixer's twist is this sweep's own
    int saved_mode = knot_drawing_mode, saved_caps = params.drecaps;
    int max_sides = 40, max_curve = 60;
    tube_section_limits_hook(&max_sides, &max_curve);
    params.atw = 1;
    params.ncurve = std::clamp(params.ncurve, 3, std::max(max_curve, 3));
    params.nsegments = quartered_sides(params.nsegments, max_sides);
    int e = params.nsegments / 4;
    params.twalign = type == SatelliteType::companion ? e : type == SatelliteType::double_ ? 0 : 2 * e;
    twfix_hook(0, 0);

    reset_satellite_collector(params.nsegments, params.ncurve);
    print_message("Number of beads is %d.\n", nbeads);
    knot_drawing_mode = 1;  // smooth tubes only
    params.drecaps = 0;     // the strands follow the component's own tube, no caps
    companion_sweep_hook();
    collector.stride = 0;
    if (params.Debug == COLLECTOR_TRACE)
        print_message_text("\n");
    params.nsegments = saved_nsegments;
    params.ncurve = saved_ncurve;
    knot_drawing_mode = saved_mode;
    params.drecaps = saved_caps;
    undo_save();

    const SatelliteCollector& s = collector;
    int c = s.cindex;
    int needed = type == SatelliteType::companion ? 2 * c + 12 : 2 * c;
    bool built = false;
    // No band at all (nothing was drawn) is no satellite either.
    if (s.overflowed || c < 1 || maxbeads < needed)
        print_error("!Construction failed because of overly acute cylinder join (see manual).");
    else if (type == SatelliteType::companion && s.clasp_count < 12)
        print_error("!Not enough space to construct knot.");
    else {
        if (type == SatelliteType::double_)
            build_double_link(c);
        else if (type == SatelliteType::cable)
            build_cable_knot(c);
        else
            build_companion_knot(c);
        if (params.auto_colour)
            set_hue_increment();
        knot_changed();
        open_close_components(1, "all", nullptr, 0, 0, 0, 1);
        built = true;
    }
    print_message("Number of beads is %d.\n", nbeads);
    print_message("cindex = %d, cflip = %d, v's = %d, a's = %d.\n", s.cindex, s.flip, s.v_count,
                  s.a_count);
    if (s.v_count != s.a_count)
        print_error("!WARNING: cvcount not equal to cacount (could be bad!).");
    params.twalign = 0;
    params.atw = saved_atw;
    params.twist = saved_twist;
    return built;
}

static bool satellite_of_link(SatelliteType type, const char* type_word)
{
    if (ncomps < 1) {
        print_error("No components.");
        return false;
    }
    long long beads_needed = 2LL * nbeads;
    bool too_short = false;
    if (type == SatelliteType::companion) {
        beads_needed += 12LL * ncomps;
        for (int c = 0; c < ncomps; ++c)
            too_short |= component_edges(comps[c]) < 6;
    }
    if (too_short || beads_needed > maxbeads) {
        print_error("!Not enough space to construct knot.");
        return false;
    }
    if (type == SatelliteType::double_ && 2LL * ncomps > maxcomps - 2) {
        print_error("Too many components in link to double.");
        return false;
    }
    if (ncomps > 1)
        return satellites_per_component(type, type_word);
    return satellite_of_component(type);
}

void cmd_companion(const char* type_word)
{
    if (ncomps < 1) {
        print_error("No components.");
        return;
    }
    stop_head_drawing_hook();
    int type = satellite_type(type_word);
    if (type < 0) {
        print_error("!Unknown type.");
        return;
    }
    satellite_of_link((SatelliteType)type, type_word);
}

// companion | double | cable
void cmd_companion(CommandWords& w)
{
    cmd_companion(w.command ? w.command : w.words[0]);
}

// ---- links, one component at a time ----

static bool write_satellite_file(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        print_error("!Can't open file `%s'", path.c_str());
        return false;
    }
    bool written = write_knot_file(file, 14) != 0;  // positions as doubles: nothing moves
    written &= fclose(file) == 0;
    if (!written)
        print_error("!can't write temporary knot file `%s'", path.c_str());
    return written;
}

// The loader's reports and its placing, fitting, twist-fixing and buffer
// options are the user's loads' business, not this round trip's.
static bool read_satellite_file(const std::string& path, bool combine)
{
    NamedParams kept = params;
    params.verbose = 0;
    params.memolast = 0;
    params.afflag = params.afcentre = params.aftwist = 0;
    params.sformat = 0;
    std::string last = last_file_name ? last_file_name : "";
    int loaded = combine ? load_link("combine", path.c_str(), 2) : load_link(path.c_str(), nullptr, 1);
    set_string(&last_file_name, last.empty() ? nullptr : last.c_str());
    params.verbose = kept.verbose;
    params.memolast = kept.memolast;
    params.afflag = kept.afflag;
    params.afcentre = kept.afcentre;
    params.aftwist = kept.aftwist;
    params.sformat = kept.sformat;
    return loaded != 0;
}

static std::string numbered_file(const std::string& base, int i)
{
    char suffix[16];
    snprintf(suffix, sizeof suffix, "%02d", i);
    return base + suffix;
}

void companions_per_component(const char* type_word)
{
    int type = satellite_type(type_word);
    if (type < 0)
        print_error("!Unknown type.");
    else
        satellites_per_component((SatelliteType)type, type_word);
}

static bool satellites_per_component(SatelliteType type, const char* type_word)
{
    char base_text[1024];
    temporary_file_name(base_text, sizeof base_text);
    std::string base = base_text;
    if (!write_satellite_file(base)) {
        remove_temporary_files(base.c_str());
        return false;
    }
    std::string name = link_name ? link_name : "";
    int n = ncomps;
    double cyl_rad = params.cyl_rad, twist = params.twist;
    bool ok = true;
    for (int i = 1; i < n && ok; ++i) {
        keep_component(i, 1);
        ok = satellite_of_link(type, type_word) && write_satellite_file(numbered_file(base, i));
        ok &= read_satellite_file(base, false);
        params.cyl_rad = cyl_rad;
        params.twist = twist;
    }
    if (ok) {
        keep_component(0, 1);
        ok = satellite_of_link(type, type_word);
    }
    for (int i = 1; i < n && ok; ++i)
        ok = read_satellite_file(numbered_file(base, i), true);
    if (!ok)
        read_satellite_file(base, false);  // a failed satellite leaves the link as it was
    remove_temporary_files(base.c_str());
    set_link_name(name.empty() ? nullptr : name.c_str());
    if (!ok)
        return false;
    set_hue_increment();
    knot_changed();
    open_close_components(1, "all", nullptr, 0, 0, 0, 1);
    return true;
}
