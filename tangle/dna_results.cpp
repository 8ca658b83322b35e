// Results of the DNA looping model: the recombination knots, the Holliday
// junction figure, remade loops, cone and fan figures, end-bead masses, the
// result files and the table of recorded values.
#include "tangle/dna_results.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/acn.h"
#include "analysis/geometry.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/load_save.h"
#include "knot/vector.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "tangle/dna_display.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_sphere.h"

namespace {

// Turns the solution kept in the `inv' and `dir' memory slots, together with dna_geometry, into
// joined knots, a junction figure, result files and CSV rows. The ldna_ functions at the end
// unpack the command words and hand them to the dna_ functions, which do the work. The pre/post
// joins, the junction, remaking and writing refuse to run until solution_found is set, and reading
// a solution back sets it. dna_loop_type travels with the link: its low bits say which knot is
// loaded, and the higher bits are added as things are built on it. A record table has to be opened
// before rows are added, and closing it prints the summary.
struct RecordTable {
    FILE* file = nullptr;
    std::string name;
    int first = 0;
    int next = 0;
    double opened = 0;
};

}  // namespace

// Nonzero from the moment all four arms are in place until dna_undo_holliday_junction() or
// dna_results_reset() clears it.
static int junction_shown = 0;
// Holds the value of params.cyl_rad from when the junction was made. It is read only while
// junction_shown is set.
static double junction_saved_radius = 0;
static RecordTable record;

constexpr double DEGREES = 180.0 / std::numbers::pi;
constexpr double RADIANS = std::numbers::pi / 180.0;

// Command lines run from here; the buffer is the executor's to tokenise.
[[gnu::format(printf, 1, 2)]] static void run_line(const char* format, ...)
{
    char line[MESSAGE_BUFFER_SIZE];
    va_list args;
    va_start(args, format);
    // A command longer than the buffer is cut to fit and still ends in a null character.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    execute_command_line(line);
}

// A model point (unit sphere) in space.
static Vector in_space(const Vector& p)
{
    const double R = dna_sphere_radius;
    const Vector& c = dna_sphere_centre;
    return Vector{c.x + R * p.x, c.y + R * p.y, c.z + R * p.z};
}

static double angle_degrees(const Vector& a, const Vector& b)
{
    double la = length_vector(a), lb = length_vector(b);
    // A zero vector has no direction, so the angle is reported as 0 instead of dividing by zero.
    if (la == 0 || lb == 0)
        return 0;
    double c = dot_vector(a, b) / (la * lb);
    // Rounding can push the cosine of two parallel vectors slightly past 1, where acos gives NaN,
    // so it is clamped to -1 .. 1 first.
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * DEGREES;
}

static double acos_degrees(double c)
{
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * DEGREES;
}

static int loop_kind()
{
    // Masks off the bits that say what was built. For example an inverse knot carrying a junction
    // has type 2 + 16 = 18, and 18 & 3 = 2 is still INVERSE.
    return dna_loop_type & DNA_LOOP_KIND_MASK;
}

// The stored knot of the current loop type back in the link, as the page's
// "inv" and "dir" buttons fetch it (a junction's decoration comes off first),
// with the loop type that was kept beside the stored knot.
static void fetch_current_knot()
{
    int kind = loop_kind();
    if (kind != INVERSE && kind != DIRECT)
        return;
    bool inverse = kind == INVERSE;
    print_message_verbose(inverse ? "\n\nFetching `inv' knot...\n" : "\n\nFetching `dir' knot...\n");
    if (dna_holliday_junction_shown())
        dna_undo_holliday_junction();
    // Cleared before the load so that the check below tests the type kept with the slot and not
    // the value left from before. The wanted kind was copied into a local at the top for the same
    // reason.
    dna_loop_type = 0;
    print_message_verbose(inverse ? "\n\nload \\inv\n" : "\n\nload \\dir\n");
    dna_memory_load(inverse ? "inv" : "dir");
    if (loop_kind() != kind)
        print_error(inverse ? "!DNA loop type is not INVERSE as expected."
                            : "!DNA loop type is not DIRECT as expected.");
    dna_status_label();
}

// Keeps `silent` as the caller had it, whatever runs in between.
namespace {
struct SilentScope {
    // The initialiser runs before the constructor body sets the flag, so this holds the caller's
    // value. Scopes can therefore nest, each putting back what it found.
    int saved = params.silent;
    SilentScope() { params.silent = 1; }
    ~SilentScope() { params.silent = saved; }
};
}  // namespace

// ---- pre- and post-recombination knots ----

// One join inside the sphere from A to B (inner points), leaving A against
// its loop's direction and arriving at B along B's.
static bool make_join(const Vector& A, const Vector& dA, const Vector& B, const Vector& dB)
{
    // A straight join has no length to solve for, so it needs just two beads in one component. Its
    // success is read from whether ncomps grew.
    if (dna_params.join_type == DNA_JOIN_LINE) {
        if (!reserve_construction(2, 1, 0))
            return false;
        int before = ncomps;
        add_segment_component(in_space(A), in_space(B));
        return ncomps > before;
    }
    // dna_make_loop() leaves its first point along the first direction and arrives at the second
    // against the second direction. Negating both makes the curve leave A inwards and reach B
    // heading outwards, in line with the loop that starts there.
    Vector minus_dA{-dA.x, -dA.y, -dA.z}, minus_dB{-dB.x, -dB.y, -dB.z};
    // The length must exceed the chord or dna_make_loop() refuses. The factor 1.3 leaves slack for
    // the bend: a chord of 0.5 gives a five-edge curve of length 0.65.
    return dna_make_loop(A, minus_dA, B, minus_dB, 5, 1.3 * distance_vector(A, B)) == 1;
}

// Steps back from a loop end, against the direction in which the loop leaves, so that a join
// starts a little short of that end. The step is in unit-sphere units, and in_space() later
// multiplies it by the sphere radius.
static Vector inner_point(const Vector& X, const Vector& dir)
{
    double s = 1.02 * params.close;
    return Vector{X.x - s * dir.x, X.y - s * dir.y, X.z - s * dir.z};
}

void dna_make_pre_post(const char* request)
{
    if (!solution_found) {
        print_error("!dna_make_pre_post(): No solution found.");
        return;
    }
    bool post = request && std::strcmp(request, "post") == 0;  // exact: the two internal requests
    // The joins need the two bare open loops. Three or more components, or a closed one among the
    // first two, mean that something was already built on the link, so the stored knot is fetched
    // again first.
    if (ncomps >= 3 || (ncomps > 0 && comps[0].closed) || (ncomps > 1 && comps[1].closed)) {
        if (loop_kind() != DIRECT && loop_kind() != INVERSE) {
            print_error("!Found value of %d. Don't know what to do, panicking...", loop_kind());
            return;
        }
        fetch_current_knot();
    }
    if (ncomps != 2) {
        print_error("!Wrong number of components, try loading `inv' or `dir' knot.");
        return;
    }
    if (dna_loop_type == 0) {
        print_error("!Can't tell if this is a DIRECT or INVERSE case, panicking...");
        return;
    }
    const DnaGeometry& g = dna_geometry;
    Vector t = inner_point(g.t0, g.dir_t), u = inner_point(g.u0, g.dir_u);
    Vector v = inner_point(g.v0, g.dir_v), w = inner_point(g.w0, g.dir_w);
    // The same four ends are paired in two ways: t with u and v with w before recombination, t
    // with w and u with v after it. The second join is not tried when the first fails.
    bool made = post ? make_join(t, g.dir_t, w, g.dir_w) && make_join(u, g.dir_u, v, g.dir_v)
                     : make_join(t, g.dir_t, u, g.dir_u) && make_join(v, g.dir_v, w, g.dir_w);
    // Runs before the failure test, so the link is put in order even when only one of the two
    // joins was added.
    relink_components();
    if (!made) {
        print_error("!the joins inside the sphere could not be made.");
        return;
    }
    dna_loop_type |= post ? DNA_POST_MADE : DNA_PRE_MADE;
    // The new pieces are still separate components here; this command is what connects them to the
    // loops.
    run_line("join all");
}

// ---- the Holliday junction ----

bool dna_holliday_junction_shown()
{
    return junction_shown != 0;
}

// An open arm of three beads from A to B through their midpoint.
static bool add_arm(const Vector& A, const Vector& B)
{
    if (!reserve_construction(3, 1, 0))
        return false;
    Vector a = in_space(A), b = in_space(B);
    // The beads are written past the current end of the array, in the room just reserved, and
    // append_component() then takes these three in as one component.
    beads[nbeads] = a;
    beads[nbeads + 1] = Vector{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    beads[nbeads + 2] = b;
    append_component(3, 0);
    relink_components();
    return true;
}

void dna_make_holliday_junction()
{
    params.hincr = 0;
    if (!solution_found) {
        print_error("!dna_make_holliday_junction(): No solution found.");
        return;
    }
    if (loop_kind() != DIRECT && loop_kind() != INVERSE) {
        print_error("!Don't know what to do, panicking...");
        return;
    }
    // Starts again from the bare stored knot, which also takes off an earlier junction. The loops
    // are then components 0 and 1 and the arms become 2 to 5, the numbers the commands below rely
    // on.
    fetch_current_knot();
    SilentScope quiet;
    dna_loop_type |= DNA_HOLLIDAY_MADE;
    run_line("colour on");
    // Gives everything an explicit radius before the arms exist, so that the later command can
    // halve the arms alone. With a radius of 0.2 the loops stay at 0.2 and the arms get 0.1.
    run_line("mcyl all %f\n", params.cyl_rad);
    junction_saved_radius = params.cyl_rad;
    const DnaGeometry& g = dna_geometry;
    // The order fixes the colours. The first two arms pair the ends as the pre-recombination joins
    // do and become components 2 and 3, red; the last two pair them as the post-recombination
    // joins do and become 4 and 5, green.
    const Vector* arms[4][2] = {{&g.t0, &g.u0}, {&g.v0, &g.w0}, {&g.u0, &g.v0}, {&g.t0, &g.w0}};
    for (auto& arm : arms)
        if (!add_arm(*arm[0], *arm[1])) {
            print_error("!no room for the junction's arms.");
            return;
        }
    run_line("mcyl 2 5 %f\n", params.cyl_rad / 2);
    run_line("colour 2 3 red");
    run_line("colour 4 5 green");
    junction_shown = 1;
}

// Takes back the radius and the colours only. The arms remain in the link until something replaces
// it, as the load in fetch_current_knot() does.
void dna_undo_holliday_junction()
{
    if (!junction_shown)
        return;
    SilentScope quiet;
    junction_shown = 0;
    params.cyl_rad = junction_saved_radius;
    run_line("mcyl off");
    run_line("colour off");
}

void dna_results_reset()
{
    // Only forgets the junction. Unlike the undo it runs no commands and leaves the cylinder
    // radius alone, and an open record table stays open.
    junction_shown = 0;
}

// ---- remaking and figures ----

void dna_remake_loops()
{
    if (!solution_found) {
        print_error("!No solution found.");
        return;
    }
    print_message("Remaking loops with new parameters, may change ACN.\n");
    // make_loop() expects a squared distance, here the square of the sphere radius. The 0 passed
    // with it skips the ACN ranges, which is why the ACN may change. The direct knot is made last
    // and so is the one left in the link.
    double d2 = dna_sphere_radius * dna_sphere_radius;
    if (!make_loop(INVERSE, 0, d2))
        print_error("!make_loop(INVERSE) failed for some reason.");
    dna_memory_save("inv");
    if (!make_loop(DIRECT, 0, d2))
        print_error("!make_loop(DIRECT) failed for some reason.");
    dna_memory_save("dir");
    dna_model_replaced();
}

static Vector scaled(const Vector& p, double s)
{
    return Vector{s * p.x, s * p.y, s * p.z};
}

static Vector plus(const Vector& a, const Vector& b)
{
    return Vector{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Replaces the link with nc random segments for the cones and nf for the fans, each running from
// an outer point to its tip on the sphere. Even ones go to v0 and u0, odd ones to t0 and w0. A
// height of zero or less selects the display's own default.
void dna_figure(int nc, int nf, double ch, double fh)
{
    delete_all_components();
    const DnaGeometry& g = dna_geometry;
    const double R = dna_sphere_radius;
    double cone = dna_params.cone_angle * RADIANS;
    for (int i = 0; i < nc; ++i) {
        const Vector& X = i % 2 == 0 ? g.v0 : g.t0;
        Vector p, q, c, d;
        // Builds a basis whose third axis is the sphere normal X, so a direction drawn in the
        // cone's own frame can be turned to point out of the sphere at this end.
        perpendicular_pair_vector(p, q, X);
        random_cone_vector(c, cone);
        from_basis_vector(d, c, p, q, X);
        double H = ch > 0 ? ch : dna_cone_height;
        Vector tip = scaled(X, R);
        // The slant length is the height divided by the cosine of half the opening angle, so a
        // segment on the cone's rim rises exactly R * H above the tip. For a cone of 60 degrees
        // and H = 1 that is R / cos 30, about 1.155 R.
        add_segment_component(plus(tip, scaled(d, R * H / std::cos(cone / 2))), tip);
    }
    double fan = dna_params.fan_angle;
    for (int i = 0; i < nf; ++i) {
        const Vector& D = i % 2 == 0 ? g.dir_v : g.dir_t;
        const Vector& X = i % 2 == 0 ? g.u0 : g.w0;
        Vector e;
        // The draw over -fan .. fan is halved, so a fan angle of 90 degrees turns the direction by
        // -45 to 45 degrees about the sphere normal.
        rotate_about_vector(e, D, X, rand_real(-fan, fan) / 2 * RADIANS);
        double F = fh > 0 ? fh : dna_fan_height;
        Vector tip = scaled(X, R);
        add_segment_component(plus(tip, scaled(e, R * F)), tip);
    }
}

// ---- masses near the loop ends ----

void dna_set_masses(const double* values, int count)
{
    for (int b = 0; b < nbeads; ++b)
        bead_masses[b] = 1.0;
    for (int c = 0; c < ncomps; ++c) {
        int k = comps[c].first, j = comps[c].last;
        for (int i = 0; i < count; ++i, ++k, --j) {
            // The two indices walk inwards and cross on a short component. With beads 10 to 14 and
            // four values the pairs are 10/14, 11/13 and 12/12, and the fourth value is skipped.
            if (k > j)
                continue;
            print_message("Setting masses of beads #%d and #%d to %f\n", k, j, values[i]);
            bead_masses[k] = bead_masses[j] = values[i];
        }
    }
    params.locdirty = params.dirty = 1;
    run_line("mass on");
}

// ---- result files ----

namespace {

// What the text report needs of one knot, measured when it is written.
struct KnotMeasures {
    double acn, writhe, length0, length1;
};

}  // namespace

static bool fetch_and_save(const char* slot, int kind, const char* missing, const char* wrong,
                           const char* file_name, KnotMeasures& m)
{
    dna_memory_load(slot);
    if (ncomps != 2) {
        print_error("%s", missing);
        return false;
    }
    if (loop_kind() != kind) {
        print_error("%s", wrong);
        return false;
    }
    // Has to come before the next line, because writhe_total is filled in by this call. The split
    // of 7 is fixed here and does not follow acn_split.
    m.acn = dna_acn_function(7);
    m.writhe = writhe_total;
    m.length0 = component_edge_stats(false, 0, nullptr, nullptr, nullptr);
    m.length1 = component_edge_stats(false, 1, nullptr, nullptr, nullptr);
    // As `save NAME`, but a name is never read as further command words.
    save_link_options(file_name, "", 0, 0, 1);
    return true;
}

static void write_vector_line(FILE* f, const char* name, const Vector& v)
{
    fprintf(f, "%s = %f %f %f\n", name, v.x, v.y, v.z);
}

static void write_report(FILE* f, const char* iname, const char* dname, const KnotMeasures& mi,
                         const KnotMeasures& md)
{
    const DnaGeometry& g = dna_geometry;
    const DnaSearchParams& s = dna_params;
    const double R = dna_sphere_radius;
    struct Named {
        const char* name;
        const Vector* v;
    };
    const Named points[] = {{"t0", &g.t0}, {"u0", &g.u0}, {"v0", &g.v0}, {"w0", &g.w0}};
    const Named dirs[] = {{"dir_t", &g.dir_t}, {"dir_u", &g.dir_u}, {"dir_v", &g.dir_v},
                          {"dir_w", &g.dir_w}};
    fprintf(f, "Point locations (on unit sphere)\n");
    for (const Named& p : points)
        write_vector_line(f, p.name, *p.v);
    fprintf(f, "\nLinear and angular distances (on unit sphere)\n");
    // Starting b at a + 1 visits each of the six pairs once. The first number is the straight
    // chord and the second the angle at the centre: points 90 degrees apart print 1.414214 and 90.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            fprintf(f, "%s to %s = %f   %f\n", points[a].name, points[b].name,
                    distance_vector(*points[a].v, *points[b].v),
                    angle_degrees(*points[a].v, *points[b].v));
    fprintf(f, "\nLoop end vectors\n");
    for (const Named& d : dirs)
        write_vector_line(f, d.name, *d.v);
    fprintf(f, "\nDirection cosines and angles\n");
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            fprintf(f, "%s to %s  %f  %f\n", dirs[a].name, dirs[b].name,
                    dot_vector(*dirs[a].v, *dirs[b].v), angle_degrees(*dirs[a].v, *dirs[b].v));

    fprintf(f, "\nUser set parameters\n");
    fprintf(f, "Arc angle t0/u0 and v0/w0 range = %f to %f\n", s.arc_least, s.arc_greatest);
    fprintf(f, "Cone angle range = %f\n", s.cone_angle);
    fprintf(f, "Fan angle range = %f\n", s.fan_angle);
    fprintf(f, "Angle between dir_t and dir_w = %f\n", angle_degrees(g.dir_t, g.dir_w));
    fprintf(f, "Angle between dir_u and dir_v = %f\n", angle_degrees(g.dir_u, g.dir_v));
    // The cosine falls as the angle grows, so the high cosine gives the low end of the range:
    // cosines of -0.5 and 0.5 print as 60 to 120 degrees.
    fprintf(f, "Angle between w0-v0 and t0-u0 (interior angle) range = %f to %f\n",
            acos_degrees(s.intangle_cos_high), acos_degrees(s.intangle_cos_low));
    fprintf(f, "Closest arc distance allowed between t0/v0, t0/w0, u0/v0, u0/w0 = %f\n",
            s.close_distance);
    fprintf(f, "Radius of utility sphere, R = %f\n", R);
    fprintf(f, "Target lengths of component 0: %f R\n", s.length0);
    fprintf(f, "Target lengths of component 1: %f R\n", s.length1);
    fprintf(f, "Number of edges = %d and %d\n", dna_chosen.edges0, dna_chosen.edges1);

    const DnaChosen& c = dna_chosen;
    fprintf(f, "\nRandomly chosen parameters\n");
    fprintf(f, "Arc angle t0/u0 and v0/w0 = %f\n", c.arc);
    fprintf(f, "Cone angle at t0 = %f\n", c.cone_t0);
    fprintf(f, "Cone angle at v0 = %f\n", c.cone_v0);
    fprintf(f, "Fan angle at u0 = %f\n", c.fan_u0);
    fprintf(f, "Fan angle at w0 = %f\n", c.fan_w0);
    fprintf(f, "Angle between w0-v0 and t0-u0 (interior angle) = %f\n",
            acos_degrees(c.intangle_cos));

    auto lengths = [&](const KnotMeasures& m) {
        fprintf(f, "length component 0 = %f R, %f\n", m.length0 / R, m.length0);
        fprintf(f, "length component 1 = %f R, %f\n", m.length1 / R, m.length1);
    };
    // The interdomainal values are those just measured on the stored knot, while the totals are
    // passed in from the results that the last trials left behind.
    auto measures = [&](const KnotMeasures& m, double total_acn, double total_writhe) {
        fprintf(f, "ACN = %f (interdomainal)\n", m.acn);
        fprintf(f, "space writhe = %f (interdomainal)\n", m.writhe);
        fprintf(f, "ACN = %f (total)\n", total_acn);
        fprintf(f, "space writhe = %f (total)\n", total_writhe);
    };
    fprintf(f, "\nI knot (inverse) %s\n", iname);
    measures(mi, dna_inverse.total_acn, dna_inverse.total_writhe);
    lengths(mi);
    fprintf(f, "\nD knot (direct) %s\n", dname);
    measures(md, dna_direct.total_acn, dna_direct.total_writhe);
    fprintf(f, "ACN = %f (post, interdomainal)\n", dna_direct.post_acn);
    fprintf(f, "space writhe = %f (post, interdomainal)\n", dna_direct.post_writhe);
    lengths(md);
}

static std::string with_suffix(const char* name, const char* suffix)
{
    // Eight bytes more than a command word, which leaves room for the longest suffix used here,
    // the four characters of `.txt'.
    char buffer[COMMAND_WORD_SIZE + 8];
    snprintf(buffer, sizeof buffer, "%s", name);
    add_suffix(suffix, buffer, sizeof buffer);
    return buffer;
}

void dna_write_solution(const char* name_given)
{
    if (!solution_found) {
        print_error("!No DNA loop solution found");
        return;
    }
    std::string name = name_given;
    std::string tname = with_suffix(name.c_str(), ".txt");
    std::string iname = with_suffix(name.c_str(), "I.k");
    std::string dname = with_suffix(name.c_str(), "D.k");
    run_line("del all");
    KnotMeasures mi{}, md{};
    if (!fetch_and_save("inv", INVERSE, "`inv' knot (inverse) not found",
                        "!DNA loop type is not INVERSE as expected.", iname.c_str(), mi))
        return;
    if (!fetch_and_save("dir", DIRECT, "`dir' knot (direct) not found",
                        "!DNA loop type is not DIRECT as expected.", dname.c_str(), md))
        return;
    FILE* f = nullptr;
    if (open_in_path(tname.c_str(), "w", &f) && f) {
        write_report(f, iname.c_str(), dname.c_str(), mi, md);
        close_file(f);
    }
    print_message("Data written to files `%s', `%s', and `%s'.\n", tname.c_str(), iname.c_str(),
                  dname.c_str());
}

static bool file_is_readable(const std::string& name)
{
    FILE* f = nullptr;
    if (!open_in_path_quietly(name.c_str(), "r", &f) || !f)
        return false;
    close_file(f);
    return true;
}

void dna_read_solution(const char* name_given)
{
    std::string name = name_given;
    // Cleared first and set again only after both knots have loaded, so a failed read leaves no
    // solution standing.
    solution_found = 0;
    dna_model_replaced();
    // Zeroed before each of the two loads, so that a value still zero afterwards shows that the
    // load set no type. The type is then taken from the file's place in the pair.
    dna_loop_type = 0;
    std::string first = name + "I.k", second = name + "D.k";
    // The older pair is read only when the newer one is not there, so that
    // the load that goes ahead reports as any load does.
    if (!file_is_readable(first)) {
        first = name + "A.k";
        second = name + "B.k";
    }
    if (!file_is_readable(first) || !load_link(first.c_str(), nullptr, 1)) {
        print_error("!Can't load either `%sI.k' or '%sA.k'.", name.c_str(), name.c_str());
        return;
    }
    if (dna_loop_type == 0) {
        dna_loop_type = INVERSE;
        print_message("Setting loop type to INVERSE.\n");
    }
    dna_memory_save("inv");
    dna_loop_type = 0;
    if (load_link(second.c_str(), nullptr, 1)) {
        if (dna_loop_type == 0) {
            dna_loop_type = DIRECT;
            print_message("Setting loop type to DIRECT.\n");
        }
        dna_memory_save("dir");
        solution_found = 1;
        // The report's edge counts are those of the loops read, not of the
        // last knot made before.
        if (ncomps >= 2) {
            // An open component has one edge fewer than beads, so last - first is the edge count:
            // beads 0 to 20 make 20 edges.
            dna_chosen.edges0 = comps[0].last - comps[0].first;
            dna_chosen.edges1 = comps[1].last - comps[1].first;
        }
    }
    if (nbeads > 0) {
        double a = length_vector(beads[0]), R = dna_sphere_radius;
        // The first bead is a loop end and so lies on the sphere, which makes its distance from
        // the origin the radius. The narrow band ignores rounding in the file: with R = 1 a
        // distance of 0.99995 changes nothing, while 1.5 becomes the new radius.
        if (a > 1.0001 * R || a < R / 1.0001) {
            dna_sphere_radius = a;
            print_message("Setting radius of utility sphere to %f.\n", a);
        }
    }
}

// ---- join type ----

void dna_set_join_type(const char* word)
{
    // A null word only reports the current setting. An unknown word prints the error, leaves the
    // setting as it was and then reports it too.
    if (word) {
        if (std::strcmp(word, "bezier") == 0)  // exact: the option's words are case-sensitive
            dna_params.join_type = DNA_JOIN_BEZIER;
        else if (std::strcmp(word, "line") == 0)  // exact: as above
            dna_params.join_type = DNA_JOIN_LINE;
        else
            print_error("!Unrecognized option.");
    }
    print_message("Join type set to `%s",
                  dna_params.join_type == DNA_JOIN_BEZIER ? "bezier'.\n" : "line'.\n");
}

// ---- the record table ----

bool dna_record_is_open()
{
    return record.file != nullptr;
}

void dna_record_open(const char* name, int first, int count)
{
    // Only one table is open at a time, so the earlier one is finished with its own summary before
    // its fields are overwritten.
    if (record.file)
        dna_record_close();
    std::string file_name = std::string(count <= 1 || !name ? "loop" : name) + ".csv";
    FILE* f = nullptr;
    if (!open_in_path(file_name.c_str(), "w", &f) || !f)
        return;
    record.file = f;
    record.name = file_name;
    // The starting number counts only when it was typed as the word after the name; otherwise
    // numbering begins at 0.
    record.first = count >= 3 ? first : 0;
    record.next = record.first;
    print_message("Recording data on file `%s' (starting at record #%d).\n", file_name.c_str(),
                  record.first);
    // The columns must stay in the order of the values in dna_record_row(). The record number
    // stands at both ends of each row.
    fputs("record, "
          "acni,swi,acni tot,swi tot,len0i,len1i,  "
          "acnd,swd,acnd tot,swd tot,acnd post,swd post,len0d,len1d,  "
          "angt,angu,angv,angw,  intang,arc,  "
          "t0-u0,t0-v0,t0-w0,u0-v0,u0-w0,v0-w0,  "
          "record\n",
          f);
    record.opened = get_time();
}

void dna_record_row()
{
    // Without an open table this does nothing, so a caller need not ask first.
    if (!record.file)
        return;
    const DnaGeometry& g = dna_geometry;
    const DnaInverseResults& i = dna_inverse;
    const DnaDirectResults& d = dna_direct;
    fprintf(record.file,
            "%d, %f,%f,%f,%f,%f,%f, %f,%f,%f,%f,%f,%f,%f,%f,  %f,%f,%f,%f, %f,%f, "
            "%f,%f,%f,%f,%f,%f,  %d\n",
            record.next, i.acn, i.writhe, i.total_acn, i.total_writhe, i.length0, i.length1,
            d.acn, d.writhe, d.total_acn, d.total_writhe, d.post_acn, d.post_writhe, d.length0,
            d.length1, angle_degrees(g.dir_t, g.t0), angle_degrees(g.dir_u, g.u0),
            angle_degrees(g.dir_v, g.v0), angle_degrees(g.dir_w, g.w0),
            acos_degrees(dna_chosen.intangle_cos), dna_chosen.arc,
            distance_vector(g.t0, g.u0), distance_vector(g.t0, g.v0),
            distance_vector(g.t0, g.w0), distance_vector(g.u0, g.v0),
            distance_vector(g.u0, g.w0), distance_vector(g.v0, g.w0), record.next);
    ++record.next;
}

void dna_record_close()
{
    if (!record.file)
        return;
    close_file(record.file);
    record.file = nullptr;
    // next is one past the last row written. Starting at 100, three rows leave it at 103, reported
    // as records #100 to #102, 3 in total.
    int rows = record.next - record.first;
    if (rows <= 0) {
        print_message("No records written.\n");
        return;
    }
    print_message("Data written (records #%d to #%d) to file `%s', (%d records total).\n",
                  record.first, record.next - 1, record.name.c_str(), rows);
    double elapsed = get_time() - record.opened;
    // Guards the division for the rate when the clock has not advanced between opening and
    // closing.
    if (elapsed > 0) {
        char when[120];
        duration_text(when, sizeof when, elapsed);
        print_message(
            "Elapsed time between file open and close is %s (%.1f records per second)\n", when,
            rows / elapsed);
    }
}

// ---- ldna options ----

// The word after the option, or the default name.
static std::string name_word(const CommandWords& w)
{
    return w.count >= 2 ? w.words[2] : "loop";
}

void ldna_write(const CommandWords& w)
{
    dna_write_solution(name_word(w).c_str());
}

void ldna_read(const CommandWords& w)
{
    dna_read_solution(name_word(w).c_str());
}

void ldna_mass(const CommandWords& w)
{
    // The option word itself is counted, so slot 0 has no argument and stays 0.0, and that is the
    // mass the end beads get. The arguments 5 and 3 give 0, 5, 3 from each end inwards. The
    // minimum size of 1 keeps the array non-empty.
    std::vector<double> values(w.count > 0 ? w.count : 1, 0.0);
    for (int k = 1; k < w.count; ++k)
        values[k] = w.doubles[k];  // word k+1 is argument k+1, whose number is doubles[k]
    dna_set_masses(values.data(), w.count);
}

void ldna_pre(const CommandWords&)
{
    dna_make_pre_post("pre");
}

void ldna_post(const CommandWords&)
{
    dna_make_pre_post("post");
}

void ldna_remake(const CommandWords&)
{
    dna_remake_loops();
}

void ldna_join(const CommandWords& w)
{
    std::string word = w.count >= 2 ? w.words[2] : "";
    // Passing null instead of an empty word lets the callee tell a plain query from an
    // unrecognised option.
    dna_set_join_type(w.count >= 2 ? word.c_str() : nullptr);
}

void ldna_figure(const CommandWords& w)
{
    // The numbers after the option are, in order, the cone count, the fan count, the cone height
    // and the fan height: 10 6 2 1.5 draws ten cone and six fan segments with heights 2 and 1.5.
    dna_figure(w.ints[1], w.ints[2], w.doubles[3], w.doubles[4]);
}

void ldna_fopen(const CommandWords& w)
{
    std::string name = w.count >= 2 ? w.words[2] : "";
    // Numbers sit one index below their words, so ints[2] belongs to the word after the name. The
    // count goes along because it tells the callee which of the two were given.
    dna_record_open(name.c_str(), w.ints[2], w.count);
}

void ldna_fclose(const CommandWords&)
{
    dna_record_close();
}
