// The `test` experiment bench: one word picks one of some sixty small
// experiments, most of them a few calls into the rest of the program.
#include "analysis/test_command.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/acn.h"
#include "analysis/commands.h"
#include "analysis/crossings.h"
#include "analysis/forces.h"
#include "analysis/geometry.h"
#include "analysis/knot_codes.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/bounds.h"
#include "knot/clearance.h"
#include "knot/memory.h"
#include "knot/vector.h"
#include "knot/view_matrix.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Runs one small experiment picked from a table by the first word typed after `test`. cmd_test
// copies its words and points args at the copy, and the experiments read their arguments through
// word, int_arg and real_arg, which give an empty or zero value for a missing one. Experiments
// work by running command lines or by writing the shared bead arrays directly, after which they
// flag the link as moved. Services from higher layers arrive through hook pointers that start null
// and are tested before use. Trial logs, counters and totals live in file statics, so they carry
// over from one command to the next.
void (*test_view_rotation_hook)(const char* name, int count, double angle) = nullptr;
void (*test_view_rows_hook)(const Vector& a, const Vector& b) = nullptr;
void (*test_unproject_hook)(Vector& world, const Vector& window) = nullptr;
bool (*test_write_png_hook)(FILE* file, const unsigned char* rgb, int width, int height) = nullptr;
void (*test_cursor_hook)() = nullptr;
void (*test_clk_embed_hook)() = nullptr;
void (*test_649_hook)() = nullptr;
bool (*test_load_pam_hook)(const char* name, int* width, int* height) = nullptr;
bool (*test_read_mrc_hook)(const char* name, int* nx, int* ny, int* nz) = nullptr;

// Multiplying by this turns degrees into radians; dividing radians by it gives degrees.
constexpr double DEGREE = std::numbers::pi / 180.0;

// The experiment's own copy of its words: most experiments run command
// lines, which overwrite the shared record.
static const CommandWords* args;

// Arguments count from 1, and word 1 is the experiment's own name, so its first real argument is
// word 2. The result points into the copy held by cmd_test and lasts only while that experiment
// runs.
static const char* word(int k)
{
    return k <= args->count ? args->words[k] : "";
}
// The number arrays start at the first argument while words keeps one entry ahead of it, hence k -
// 1 here and plain k in word(). In `test raw 2 0.5`, int_arg(2) reads ints[1], which is 2. k must
// be at least 1.
static int int_arg(int k)
{
    return k <= args->count ? args->ints[k - 1] : 0;
}
static double real_arg(int k)
{
    return k <= args->count ? args->doubles[k - 1] : 0.0;
}
static int arg_count()
{
    return args->count;
}

static void run_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The finished line holds at most 599 characters; vsnprintf cuts anything longer before the
// command runs. Several commands may be joined with semicolons.
static void run_line(const char* format, ...)
{
    char line[600];
    va_list list;
    va_start(list, format);
    vsnprintf(line, sizeof line, format, list);
    va_end(list);
    execute_command_line(line);
}

// Needed after writing bead positions or adding components directly, since no command has run that
// could have set these flags.
static void mark_link_moved()
{
    params.locdirty = 1;
    params.dirty = 1;
}

static void redraw_view()
{
    if (graphics_up() && post_view_redisplay_hook)
        post_view_redisplay_hook();
}

// Both ends of the bead range belong to the component, hence the + 1. A component that does not
// exist counts as 0 beads, so callers may ask about component 1 before knowing whether there is
// one.
static int component_size(int c)
{
    return c < ncomps ? comps[c].last - comps[c].first + 1 : 0;
}

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only the difference of two readings means anything.
static double millis_now()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---- shared pure pieces ----

void format_with_commas(char* text, size_t size, double n)
{
    char digits[64];
    // std::round takes halves away from zero, so 2.5 prints as 3; the format alone would round it
    // to the even 2.
    snprintf(digits, sizeof digits, "%.0f", std::round(n));
    const char* d = digits[0] == '-' ? digits + 1 : digits;
    std::string out = digits[0] == '-' ? "-" : "";
    size_t len = strlen(d);
    for (size_t i = 0; i < len; ++i) {
        // A comma goes in wherever the digits still to come form whole groups of three. For
        // 1234567 that is before index 1 (6 left) and index 4 (3 left), giving 1,234,567. The sign
        // was split off earlier so that it does not count as a digit.
        if (i > 0 && (len - i) % 3 == 0)
            out += ',';
        out += d[i];
    }
    snprintf(text, size, "%s", out.c_str());
}

// Reduces a code to digits and minus signs with single blanks between the runs, so that two
// spellings can be compared with strcmp. Commas, tabs and bars all count as separators: "  4, 6 |
// -2 " becomes "4 6 -2".
void normalise_dt_code(char* out, size_t size, const char* code)
{
    if (size == 0)
        return;
    size_t n = 0;
    bool pending_blank = false;
    for (const char* p = code; *p; ++p) {
        bool keep = (*p >= '0' && *p <= '9') || *p == '-';
        if (!keep) {
            // A separator is only remembered here and written when the next kept character
            // arrives. That drops trailing blanks, and the test on n drops leading ones.
            pending_blank = n > 0;
            continue;
        }
        // Keeping n + 1 below size leaves room for the terminator; once the buffer is full the
        // remaining characters are dropped.
        if (pending_blank && n + 1 < size)
            out[n++] = ' ';
        pending_blank = false;
        if (n + 1 < size)
            out[n++] = *p;
    }
    out[n] = '\0';
}

// diagram_test_line pastes the accepted text into a command line, where a semicolon would start
// another command, so anything beyond digits, minus signs, blanks, tabs and bars is refused. An
// empty code passes.
bool is_plain_dt_code(const char* code)
{
    for (const char* p = code; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '-' || *p == ' ' || *p == '\t' || *p == '|'))
            return false;
    return true;
}

// Reads one header number, skipping blanks and # comments before it. It fails at end of file, on a
// character that is not a digit, on a value above 1000000, or when no blank follows the digits.
static bool read_ppm_number(FILE* file, int& value)
{
    int c = fgetc(file);
    while (c != EOF && (isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n')
                c = fgetc(file);
        c = fgetc(file);
    }
    if (c == EOF || !isdigit(c))
        return false;
    long v = 0;
    while (c != EOF && isdigit(c)) {
        v = v * 10 + (c - '0');
        // Testing after every digit stops a long run of digits before v can overflow.
        if (v > 1000000)
            return false;
        c = fgetc(file);
    }
    value = (int)v;
    // Exactly one character after the digits is consumed. Pixel bytes start right after the blank
    // that follows the third number, and skipping further blanks could swallow pixels whose value
    // happens to be 10 or 32.
    return c != EOF && isspace(c);  // one blank ends the header's last number
}

bool read_ppm_image(const char* name, PpmImage& image)
{
    // On success the caller owns image.pixels and must free it. Every failure leaves the image in
    // this default state, so a caller can release a whole set without knowing which of them
    // loaded.
    image = PpmImage{};
    FILE* file = nullptr;
    if (!open_in_path_quietly(name, "rb", &file))
        return false;
    char magic[2] = {0, 0};
    int w = 0, h = 0, m = 0;
    // The && chain reads the header in file order and stops at the first bad field. A maxval of at
    // most 255 means one byte per sample, and the product is taken in 64 bits because two sides of
    // 1000000 would overflow an int.
    bool ok = fread(magic, 1, 2, file) == 2 && magic[0] == 'P' && magic[1] == '6' &&
              read_ppm_number(file, w) && read_ppm_number(file, h) && read_ppm_number(file, m) &&
              w > 0 && h > 0 && m >= 1 && m <= 255 && (long long)w * h <= 100000000LL;
    if (ok) {
        size_t bytes = (size_t)w * h * 3;
        image.pixels = (unsigned char*)malloc(bytes);
        // A file that ends before the last pixel counts as a failure, and the buffer is freed
        // below.
        ok = image.pixels && fread(image.pixels, 1, bytes, file) == bytes;
    }
    fclose(file);
    if (!ok) {
        free(image.pixels);
        image = PpmImage{};
        return false;
    }
    image.width = w, image.height = h, image.maxval = m;
    return true;
}

// Picks the pixel whose mean of red, green and blue lies nearest the target. The strict comparison
// gives a tie to the lower index: with greys 40, 120 and 136 and target 128 the differences are
// 88, 8 and 8, so the answer is 1.
int bracket_choice(const unsigned char* const pixel[3], int target)
{
    int best = 0;
    double best_difference = 99999;
    for (int k = 0; k < 3; ++k) {
        double grey = (pixel[k][0] + pixel[k][1] + pixel[k][2]) / 3.0;
        double difference = std::fabs(grey - target);
        if (difference < best_difference) {
            best_difference = difference;
            best = k;
        }
    }
    return best;
}

// The result is in radians. Rounding can push the cosine of nearly parallel vectors just past 1,
// where acos gives NaN, hence the clamp. Neither vector may have zero length, because the lengths
// are divided by.
static double angle_between(const Vector& a, const Vector& b)
{
    double la = length_vector(a), lb = length_vector(b);
    double c = dot_vector(a, b) / (la * lb);
    return std::acos(std::clamp(c, -1.0, 1.0));
}

// Counts how many of n random directions fall within 10 degrees of each of nine reference
// directions, at polar angles 0, 10 and so on to 80 with azimuth 0. Neighbouring caps overlap, so
// one direction can add to several counts, and one far from azimuth 0 may add to none.
void direction_histogram(int n, int counts[9])
{
    Vector reference[9];
    for (int k = 0; k < 9; ++k) {
        unit_spherical_vector(reference[k], 10 * k * DEGREE, 0);
        counts[k] = 0;
    }
    for (int i = 0; i < n; ++i) {
        // The polar angle itself is drawn evenly, so directions crowd towards the pole. Bead
        // placement in test_vor draws z evenly instead, which spreads points evenly over the
        // sphere.
        double polar = rand_real(0, std::numbers::pi / 2);
        double azimuth = rand_real(0, 2 * std::numbers::pi);
        Vector d;
        unit_spherical_vector(d, polar, azimuth);
        for (int k = 0; k < 9; ++k)
            if (angle_between(d, reference[k]) <= 10 * DEGREE)
                ++counts[k];
    }
}

// The fourth corner is the origin. The absolute value makes the order of the three corners
// irrelevant; the three unit axis vectors give 1/6.
double tetrahedron_volume(const Vector& a, const Vector& b, const Vector& c)
{
    Vector bc;
    cross_vector(bc, b, c);
    return std::fabs(dot_vector(a, bc)) / 6.0;
}

// Blends each row linearly: f = 0 gives the a rows and f = 1 the b rows, and f is not limited to
// that range. The rows are not renormalised here: halfway from (1, 0, 0) to (0, 1, 0) is (0.5,
// 0.5, 0), of length about 0.707.
void blend_frames(Vector& row0, Vector& row1, const Vector& a1, const Vector& a2,
                  const Vector& b1, const Vector& b2, double f)
{
    Vector p, q;
    mult_vector(p, 1 - f, a1);
    mult_vector(q, f, b1);
    add_vector(row0, p, q);
    mult_vector(p, 1 - f, a2);
    mult_vector(q, f, b2);
    add_vector(row1, p, q);
}

// ---- cell wire file ----

int write_cell_file(const char* typed, int s)
{
    // The extra 8 bytes leave room for the suffix after a word of full size.
    char name[COMMAND_WORD_SIZE + 8];
    snprintf(name, sizeof name, "%s", typed);
    add_suffix(".eobj", name, sizeof name);
    FILE* file = nullptr;
    if (!open_in_path(name, "w", &file))
        return 0;
    print_message("components per slice is %d\n", s);
    // The bead count comes first and then one line per bead, so the numbers in the `s` lines below
    // are bead indices starting at 0.
    fprintf(file, "# cell\n%d\n", nbeads);
    for (int b = 0; b < nbeads; ++b)
        fprintf(file, "%f %f %f\n", beads[b].x, beads[b].y, beads[b].z);
    for (int c = 0; c < ncomps; ++c) {
        fputs("s", file);
        for (int b = comps[c].first; b <= comps[c].last; ++b)
            fprintf(file, " %d", b);
        fputs("\n", file);
    }
    // Slices of s components each: the rings across them, then the lines
    // along them.
    int slices = s >= 1 ? ncomps / s : 0;
    if (s >= 1)
        print_message("number of slices is %d\n", slices);
    // The cross lines are written only when the components divide evenly into slices. Their
    // arithmetic also relies on every component having as many beads as component 0, stored one
    // after another.
    if (s >= 1 && s * slices == ncomps && ncomps > 0) {
        int n = component_size(0);
        for (int k = 0; k < slices; ++k) {
            const Component& c = comps[s * k];
            for (int j = c.first; j <= c.last; ++j) {
                fputs("s ", file);
                // Joins bead j of the slice's first component to the matching bead in each of its
                // other components by stepping n at a time. With s = 2 and n = 4 the first line
                // holds 0 and 4.
                for (int m = 0; m < s; ++m)
                    fprintf(file, " %d", j + m * n);
                fputs("\n", file);
            }
        }
        // Joins matching beads of successive slices, s * n beads apart. With s = 2, n = 4 and four
        // components the first of these lines holds 0 and 8.
        for (int i = 0; i < s * n; ++i) {
            fputs("s ", file);
            for (int m = 0; m < slices; ++m)
                fprintf(file, " %d", i + m * s * n);
            fputs("\n", file);
        }
    } else {
        print_error("!does not computer, panicking1");
    }
    close_file(file);
    // A return of 1 says that the file could be opened. It is also returned after the complaint
    // above, when the file holds just the beads and one line per component.
    return 1;
}

// ---- the experiments ----

static void not_available()
{
    print_error("!command `test %s' is not available in this build", word(1));
}

// An experiment whose owner stands above this floor.
static void run_test_hook(void (*hook)())
{
    if (hook)
        hook();
    else
        not_available();
}

// test pam NAME
static void test_pam()
{
    if (!test_load_pam_hook) {
        not_available();
        return;
    }
    int width = 0, height = 0;
    if (arg_count() >= 2 && test_load_pam_hook(word(2), &width, &height))
        print_message("good load of PAM of size %dx%d\n", width, height);
    else
        print_error("!test failed");
}

// The sample map does not ship; any map of that name found on the read path is used.
static void test_mrc()
{
    if (!test_read_mrc_hook) {
        not_available();
        return;
    }
    int nx = 0, ny = 0, nz = 0;
    const char* name = arg_count() >= 2 ? word(2) : "sample.mrc";
    if (test_read_mrc_hook(name, &nx, &ny, &nz))
        print_message("good load of MRC of size %dx%dx%d\n", nx, ny, nz);
    else
        print_error("!test failed");
}

static void test_cell()
{
    if (arg_count() < 2) {
        print_error("!too few arguments, %d more required", 2 - arg_count());
        return;
    }
    // A missing third word reads as 0, which makes write_cell_file leave out the slice lines and
    // print its complaint.
    write_cell_file(word(2), int_arg(3));
}

// Turns the view according to how far a point lies from the centre. Words 2 and 3 are fractions
// with 0.5 as the middle, word 4 scales them and word 5 is the radius of a dead zone. With 1.0,
// 0.5, 20 and 4 the point is (10, 0), 6 beyond the zone, so the j rotation gets 6 and the i
// rotation 0.
static void test_rotate()
{
    Vector p{(real_arg(2) - 0.5) * real_arg(4), (real_arg(3) - 0.5) * real_arg(4), 0};
    double rho, phi, z;
    to_cylindrical_vector(p, rho, phi, z);
    double d = rho - real_arg(5);
    if (d <= 0)
        return;
    // Keeps the direction but shortens the radius to the part outside the dead zone, so the
    // rotation grows from zero at its edge and does not jump.
    cylindrical_vector(p, d, phi, z);
    if (test_view_rotation_hook) {
        test_view_rotation_hook("j", 2, p.x);
        test_view_rotation_hook("i", 2, p.y);
    }
}

// ---- batch trials ----

static int trial_segments = 100;
static double trial_radius = 10.0;
static int trial_views = 500;
// Stays open between commands, from `test data NAME` until `test data close`; null means that no
// log is open.
static FILE* trial_log;
static std::string trial_log_name;
// Number of the next row. It runs on through successive runs into one file and returns to 0 when a
// new file is opened.
static int trial_row;

static void print_trial_parameters()
{
    print_message("Nsegs = %d, Radius = %.2f, Views = %d\n\t", trial_segments, trial_radius,
                  trial_views);
}

static void run_trial_command(int& echoed, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Runs one command of a trial and echoes it to standard error while fewer than nine have been
// echoed. The caller owns the counter, so it covers one whole run: three trials without graphics,
// or two and the first command of a third with the extra display command.
static void run_trial_command(int& echoed, const char* format, ...)
{
    char line[200];
    va_list list;
    va_start(list, format);
    vsnprintf(line, sizeof line, format, list);
    va_end(list);
    if (echoed < 9) {
        fprintf(stderr, "%s\n", line);
        ++echoed;
    }
    execute_command_line(line);
}


static void run_trials(int n)
{
    if (!trial_log) {
        print_error("!Data file not opened.");
        return;
    }
    if (n < 1 || n > 10000) {
        print_error("!Absurd value of %d for number of trials.", n);
        return;
    }
    print_message("Doing %d trials with parameters ", n);
    print_trial_parameters();
    // Silences the commands of every trial. Nothing between here and the restoring line returns
    // early, so the user's setting comes back.
    int saved_verbose = params.verbose;
    params.verbose = 0;
    int echoed = 0;
    for (int t = 0; t < n; ++t) {
        run_trial_command(echoed, "unknot %d", trial_segments);
        run_trial_command(echoed, "jitter 1.0e19");
        run_trial_command(echoed, "fitto sphere %f", trial_radius);
        if (graphics_up())
            run_trial_command(echoed, "disp t");
        double length = ncomps > 0 ? component_edge_stats(false, 0, nullptr, nullptr, nullptr) : 0;
        double acn = acn_brute_force(trial_views, false);
        double bridges = average_bridge_number(trial_views, 0);
        // The three parameters are repeated on each row because they can change between runs that
        // append to the same file.
        fprintf(trial_log, "%d, %f, %f, %f, %d, %f, %d\n", trial_row++, length, acn, bridges,
                trial_segments, trial_radius, trial_views);
        print_percent(t + 1, n);
    }
    // The log stays open after the run, so the flush is what hands the rows to the system now.
    fflush(trial_log);
    params.verbose = saved_verbose;
}

static void test_data()
{
    // The number of words after `data` selects the action: none prints the parameters, one closes
    // the log or names a new one, two start a run, and three or more set segments, radius and
    // views. A single word that abbreviates `close` is always taken as that command and never as a
    // file name.
    int after = arg_count() - 1;
    if (after <= 0) {
        print_trial_parameters();
    } else if (after == 1) {
        if (is_abbrev(word(2), "close")) {
            if (!trial_log) {
                print_error("!no data file opened");
                return;
            }
            close_file(trial_log);
            trial_log = nullptr;
            print_message("Data file `%s' closed.\n", trial_log_name.c_str());
        } else if (trial_log) {
            print_error("!You must do a `test data close' first!");
        } else {
            std::string name = std::string(word(2)) + ".csv";
            FILE* file = nullptr;
            if (!open_in_path_quietly(name.c_str(), "w", &file)) {
                print_error("!Can't open file `%s' for output!", name.c_str());
                return;
            }
            // The statics change only once the file is open, so a failed open leaves no log behind
            // and keeps the row number.
            trial_log = file;
            trial_log_name = name;
            trial_row = 0;
            print_message("File `%s' opened to receive data!\n", name.c_str());
            print_trial_parameters();
        }
    } else if (after == 2) {
        if (is_abbrev(word(2), "run"))
            run_trials(int_arg(3));
        else
            print_error("!Unknown test `data %s'", word(2));
    } else {
        trial_segments = int_arg(2);
        trial_radius = real_arg(3);
        trial_views = int_arg(4);
        print_trial_parameters();
    }
}

// ---- force-law checks ----

static void test_elec()
{
    double start = millis_now();
    for (int k = 0; k < 10; ++k)
        electric_repulsion();
    // This is the total for all ten calls, cut to whole milliseconds.
    print_message("%d ms\n", (int)(millis_now() - start));
}

static void test_falloff()
{
    zero_velocities_and_forces();
    sum_bead_forces();
    // Both force passes leave their results in accelerations, so the first set is copied before
    // the array is cleared for the second.
    std::vector<Vector> first(accelerations, accelerations + nbeads);
    for (int b = 0; b < nbeads; ++b)
        accelerations[b] = Vector{0, 0, 0};
    electric_repulsion();
    double min = 1e8, max = -1e8;
    int min_bead = -1, max_bead = -1;
    for (int b = 0; b < nbeads; ++b) {
        double second = length_vector(accelerations[b]);
        // A bead without electric force would mean dividing by zero. If every bead is skipped, the
        // report shows the starting limits and bead -1.
        if (second == 0)
            continue;
        double ratio = length_vector(first[b]) / second;
        if (ratio < min)
            min = ratio, min_bead = b;
        if (ratio > max)
            max = ratio, max_bead = b;
    }
    print_message("min = %f for bead %d, max = %f for bead %d.\n", min, min_bead, max, max_bead);
}

// kind 0 electric (f1 / f2), 1 spring, 2 rest-length spring (f2 / f1).
static void test_force_falloff(int kind)
{
    execute_command_text("knot");
    execute_command_text("ago 2");
    if (nbeads < 2) {
        print_error("!test failed");
        return;
    }
    double f[2];
    for (int k = 0; k < 2; ++k) {
        // The pair is set 1 apart and then 2 apart, so the base-2 logarithm of the force ratio is
        // the exponent of the law.
        beads[0] = Vector{0, 0, 0};
        beads[1] = Vector{k + 1.0, 0, 0};
        Vector force;
        if (kind == 0)
            electric_force(0, 1, force);
        else if (kind == 1)
            spring_force(0, 1, force);
        else
            rest_length_spring_force(0, 1, force);
        f[k] = length_vector(force);
    }
    mark_link_moved();
    // The ratio is turned over for the springs, whose force grows with distance. An inverse-square
    // force gives 4 and a logarithm of 2; one proportional to distance gives 2 and a logarithm of
    // 1.
    double ratio = kind == 0 ? f[0] / f[1] : f[1] / f[0];
    double log2_ratio = std::log2(ratio);
    print_message("f1 / f2 = %f, log_2 (%f) = %f, %f\n", ratio, ratio, log2_ratio,
                  std::pow(2.0, log2_ratio));
}

// Takes the result when the parameter number is outside 0 to 9, so the pointer in test_parameter
// is always valid.
static double spare_parameter;

static void test_parameter()
{
    int i = int_arg(2);
    double* const numbered[10] = {&params.par0, &params.par1, &params.par2, &params.par3,
                                  &params.par4, &params.par5, &params.par6, &params.par7,
                                  &params.par8, &params.par9};
    double* p = i >= 0 && i <= 9 ? numbered[i] : &spare_parameter;
    // Two table rows share this function, and the fourth letter typed tells them apart: `parm`
    // steps with wrap-around, while `para` or a bare `par` scales and shifts.
    if (strlen(word(1)) > 3 && word(1)[3] == 'm') {
        int modulus = int_arg(4);
        // Adding the modulus before taking the remainder lets a step go backwards: from 0 with
        // step -1 and modulus 4, (0 - 1 + 4) % 4 is 3. A missing or zero modulus leaves the
        // parameter alone.
        if (modulus != 0)
            *p = (double)(((int)*p + int_arg(3) + modulus) % modulus);
    } else {
        *p = *p * real_arg(3) + real_arg(4);
        // The division applies only when a nonzero fifth word is given. Missing words read as 0,
        // so a multiplier of 0 and an addend of 5 simply set the parameter to 5.
        if (arg_count() > 4 && real_arg(5) != 0)
            *p /= real_arg(5);
    }
}

static void test_format()
{
    char text[64];
    for (double x = 1.08; x < 1.4e9; x *= 1.4) {
        format_with_commas(text, sizeof text, x);
        printf("%f  %s\n", x, text);
    }
    fflush(stdout);
}

// ---- segments around the utility sphere ----

static Vector fan_point;
static Vector fan_axis;

static void test_fan()
{
    const Vector& centre = utility_sphere_centre;
    Vector a, b;
    // An empty link draws a fresh point and axis, which are kept for the calls that follow;
    // deleting all components is therefore what starts a new fan.
    if (ncomps == 0) {
        Vector u;
        random_unit_vector(u);
        mult_vector(fan_point, utility_sphere_radius, u);
        random_unit_vector(fan_axis);
        add_vector(b, fan_point, centre);
        add_vector(a, b, fan_axis);
    } else {
        Matrix4 turn;
        rotation_matrix4(turn, rand_real(-real_arg(2) / 2, real_arg(2) / 2), fan_axis);
        Vector v;
        transform_vector(v, turn, fan_point);
        add_vector(b, fan_point, centre);
        add_vector(a, v, b);
    }
    add_segment_component(a, b);
    add_vector(fan_point, fan_point, centre);
    mark_link_moved();
}

static void test_cone()
{
    // The segment ends at the +z pole of the utility sphere, and the random cone vector places its
    // other end relative to that pole.
    Vector top{utility_sphere_centre.x, utility_sphere_centre.y,
               utility_sphere_centre.z + utility_sphere_radius};
    Vector w, a;
    random_cone_vector(w, real_arg(2) * DEGREE);
    add_vector(a, top, w);
    add_segment_component(a, top);
    mark_link_moved();
}

static void test_temp()
{
    for (int a = 0; a <= 180; a += 10) {
        double c = std::cos(a * DEGREE);
        // The last column maps the cosine from -1..1 onto 0..1 before taking the angle, so 0 to
        // 180 degrees is squeezed into 0 to 90: 90 gives 60 and 180 gives 90.
        printf("%d  %f %f\n", a, std::acos(c) / DEGREE, std::acos((c + 1) / 2) / DEGREE);
    }
    fflush(stdout);
}

// Half the shorter side is returned so that a square reaching from -1 to 1 fits inside the window:
// a 640 by 480 view gives 320, 240 and 240.
static void window_centre(double& x, double& y, double& half_side)
{
    const WindowRecord& view = windows[VIEW_WINDOW];
    x = view.width / 2.0;
    y = view.height / 2.0;
    half_side = std::min(view.width, view.height) / 2.0;
}

static void test_depth()
{
    if (!graphics_up() || !test_unproject_hook)
        return;
    // Space is reserved before the old link is deleted, so a refusal leaves that link in place.
    if (!reserve_construction(201, 1, 1))
        return;
    delete_all_components();
    double cx, cy, half;
    window_centre(cx, cy, half);
    for (int n = 0; n <= 200; ++n) {
        Vector world;
        test_unproject_hook(world, Vector{cx, cy, n / 200.0});
        // Plots unprojected z against window depth: depth 0 lands at x = -10, 0.5 at 0 and 1 at
        // 10. The coordinates go into beads 0 to 200 first, and append_component then makes a
        // component of them.
        beads[n] = Vector{(n - 100) / 10.0, world.z, 0};
    }
    append_component(201, 0);
    mark_link_moved();
    execute_command_text("fitto npy 10.0");
}

// ---- the DT-code there-and-back test ----

constexpr int DIAGRAM_LINE_SIZE = 222;  // up to 221 characters
constexpr int DIAGRAM_CODE_SIZE = 20000;

static FILE* diagram_file;
static int diagram_passes, diagram_fails;

// May be called with no file open. Clearing the pointer prevents a second fclose and makes
// diagram_test_line report the end.
static void stop_diagram_test()
{
    if (diagram_file)
        fclose(diagram_file);
    diagram_file = nullptr;
}

// One line of the file; false at its end or after a bad line.
static bool diagram_test_line()
{
    char line[DIAGRAM_LINE_SIZE];
    if (!diagram_file || !fgets(line, sizeof line, diagram_file)) {
        stop_diagram_test();
        return false;
    }
    // A buffer with no newline before the end of the file means the line was too long; the rest of
    // it is read away and the test stops. A short last line that merely lacks its newline has
    // already set end-of-file and is accepted.
    if (!strchr(line, '\n') && !feof(diagram_file)) {
        int c;
        while ((c = fgetc(diagram_file)) != EOF && c != '\n') {
        }
        print_error("!bad input");
        stop_diagram_test();
        return false;
    }
    strip_newlines(line);
    int a, b, used = 0;
    // The %n stores how many characters were consumed and does not count in the return value, so 2
    // is a full match and used marks where the code starts. A blank line fails here and ends the
    // test.
    if (sscanf(line, "%d%d%n", &a, &b, &used) != 2) {
        print_error("!bad input");
        stop_diagram_test();
        return false;
    }
    const char* target_code = line + used;
    while (*target_code == ' ' || *target_code == '\t')
        ++target_code;
    if (!is_plain_dt_code(target_code)) {
        print_error("!bad input");
        stop_diagram_test();
        return false;
    }
    run_line("txt right;txt font 4;txt c -40 %d", a);
    run_line("txt left;txt font 3;txt c -45 %d", b);
    run_line("diagram %s", target_code);

    static char code[DIAGRAM_CODE_SIZE];
    // The buffer is static and still holds the previous line's code, so it is emptied first; if
    // nothing is written into it, the comparison sees an empty result and not an old one.
    code[0] = '\0';
    dowker_code_into(code, sizeof code);
    static char target[DIAGRAM_LINE_SIZE], result[DIAGRAM_CODE_SIZE];
    // Both codes go through the same reduction, so differences in commas, bars or spacing do not
    // count as a failure.
    normalise_dt_code(target, sizeof target, target_code);
    normalise_dt_code(result, sizeof result, code);

    run_line("txt lineskip -22;txt font 4;txt centre;txt c 30 \"%s\";txt font 3;txt c a result",
             result);
    run_line("txt font 4;txt centre;txt c a \"%s\"", target);
    execute_command_text("txt font 3");
    execute_command_text("txt c a target");
    int safe = configuration_is_safe() ? 1 : 0;
    // A pass needs both the same code back and a configuration that is clear of itself. A failure
    // writes both codes to standard error, so they can be compared after the display has moved on.
    if (strcmp(target, result) == 0 && safe) {
        ++diagram_passes;
    } else {
        ++diagram_fails;
        fprintf(stderr, "\n%d %d: safe is %d\n%s\n%s\n\n", a, b, safe, target, result);
    }
    run_line("txt font 4;txt left;txt 10 20 \"%d pass\"", diagram_passes);
    run_line("txt right;txt -10 20 \"%d fail\"", diagram_fails);
    execute_command_text("disp t");
    return true;
}

static void test_diagram()
{
    if (!graphics_up()) {
        print_error("!nuthin' yet");
        return;
    }
    if (arg_count() < 2) {
        print_error("!too few arguments, %d more required", 1);
        return;
    }
    // Closes a file left open by an earlier test before the pointer to it is replaced.
    stop_diagram_test();
    FILE* file = nullptr;
    if (!open_in_path(word(2), "r", &file))
        return;
    diagram_file = file;
    diagram_passes = diagram_fails = 0;
    execute_command_text("<init-diagram-test.qvs");
    // No idle-function service in this build: the lines run one after another.
    while (diagram_test_line()) {
    }
}

// ---- spheres through beads ----

static void test_tesp()
{
    if (nbeads < 4) {
        print_error("!test failed");
        return;
    }
    Vector centre;
    double radius;
    circumsphere_vector(centre, radius, beads);
    print_message("Sphere of radius %.3f at (%.3f, %.3f, %.3f)\n", radius, centre.x, centre.y,
                  centre.z);
    double d[4];
    // Recomputes the distance from the centre to each of the four beads; all of them should agree
    // with the radius printed above.
    for (int k = 0; k < 4; ++k)
        d[k] = distance_vector(centre, beads[k]);
    print_message("Checking: %f %f %f %f\n", d[0], d[1], d[2], d[3]);
}

static void test_sphere()
{
    if (nbeads < 5)
        return;
    // Each bead from the fifth on becomes the centre of the sphere through the four before it.
    // Centres are written in place and feed later ones: bead 4 comes from beads 0 to 3, and bead 5
    // from beads 1 to 4 with the new bead 4 among them.
    for (int k = 0; k + 4 < nbeads; ++k) {
        double radius;
        circumsphere_vector(beads[k + 4], radius, beads + k);
    }
    mark_link_moved();
}

static void test_xing()
{
    if (!check_link_for_crossings())
        return;
    build_crossing_list();
    int edges = nbeads;
    for (int e = 0; e < edges; ++e) {
        if (edge_crossing_counts[e] == 0)
            continue;
        printf("edge %d:", e);
        // A crossing lies on the lists of both its edges, so it is printed twice, once with o and
        // the over strand's parameter and once with u and the under strand's.
        for (Crossing* c = edge_crossings[e]; c; c = next_crossing_on_edge(c, e))
            printf(" %d%s(%+d) %.4f", c->id, c->over_edge == e ? "o" : "u", c->sign,
                   c->over_edge == e ? c->over_param : c->under_param);
        printf("\n");
    }
    fflush(stdout);
    free_crossing_list();
}

static void test_link()
{
    int target = int_arg(2);
    auto near_target = [target](int c) {
        int n = component_size(c);
        // The check on ncomps matters for small targets: a missing component has size 0, which a
        // target of 4 would accept as lying within 0 to 8.
        return ncomps > c && n >= target - 4 && n <= target + 4;
    };
    int rounds = 0;
    // Repeats until each of the first two components is within 4 beads of the target. The cap of
    // 10000 rounds amounts to 250 million trials.
    while (!(near_target(0) && near_target(1)) && rounds < 10000) {
        int complaints = complaint_count;
        execute_command_text("bfacf step 25000");
        ++rounds;
        if (complaint_count != complaints)
            break;  // a refused step would refuse every later one too
    }
    print_message("did %d iterations, %d trials\n", rounds, rounds * 25000);
}

static void test_yikes()
{
    for (int c = 0; c < ncomps; ++c)
        if (component_size(c) <= 3) {
            execute_command_text("exit f");
            // Returning at once keeps the loop from looking at the components again after the exit
            // command has run.
            return;
        }
}

// Numbers the recorded pairs; it runs on from call to call and is not reset.
static int separated_pairs;

static void test_948()
{
    if (ncomps != 2 || nbeads > 11)
        return;
    Vector high, low, centre[2];
    double radius[2];
    // Measuring a component means cutting the link down to it, so the whole link is saved first
    // and loaded again before the second one. This overwrites whatever was stored under `tmp`.
    if (!memory_save("tmp"))
        return;
    for (int c = 0; c < 2; ++c) {
        if (c > 0)
            memory_load_replace("tmp");
        keep_component(c, 1);
        knot_bounds_and_centre(high, low, centre[c], &radius[c]);
    }
    // Records when the two bounding spheres do not overlap; spheres that just touch count as
    // separated.
    if (distance_vector(centre[0], centre[1]) >= radius[0] + radius[1])
        run_line("~record %d", separated_pairs++);
}

static void test_local()
{
    // Shows the sign of remainders for negative numbers: C++ division truncates towards zero, so
    // -5 % 2 is -1.
    for (int i = -5; i < 5; ++i)
        print_message("%d:%d ", i, i % 2);
    print_message_text("\n");
    for (int i = 0; i < 14; ++i) {
        print_message("%d: ", i);
        for (int j = 0; j < 14; ++j) {
            // The second remainder makes the offset non-negative: for i = 13 and j = 0, -13
            // becomes 1. Offsets up to 4 or from 10 on are within four places either way round a
            // ring of 14, so each row lists nine numbers.
            int d = ((j - i) % 14 + 14) % 14;
            if (d <= 4 || d >= 10)
                print_message("%d ", j);
        }
        print_message_text("\n");
    }
}

static void test_midpoint()
{
    Vector a, b, m;
    // The || stops at the first point that fails, so message_buffer is not touched by a second
    // lookup before it is printed.
    if (!bead_point_vector(a, real_arg(2)) || !bead_point_vector(b, real_arg(3))) {
        print_error_text(message_buffer);
        return;
    }
    midpoint_vector(m, a, b);
    print_message("%f %f %f\n", m.x, m.y, m.z);
}

static void test_unproject()
{
    if (!graphics_up() || !test_unproject_hook)
        return;
    double cx, cy, half;
    window_centre(cx, cy, half);
    for (int b = 0; b < nbeads; ++b) {
        // Bead x and y are read as -1 to 1 across the largest centred square of the window, and z
        // as the depth. The point is built separately because the hook writes its answer into the
        // same bead.
        Vector window{cx + beads[b].x * half, cy + beads[b].y * half, beads[b].z};
        test_unproject_hook(beads[b], window);
    }
    mark_link_moved();
}

static void test_project()
{
    if (!graphics_up() || !project_to_window_hook)
        return;
    for (int b = 0; b < nbeads; ++b) {
        Vector window;
        project_to_window_hook(beads[b], window);
        print_message("%f %f %f  ", window.x, window.y, window.z);
    }
    print_message_text("\n");
}

// ---- planets ----

static bool read_sky_position(FILE* file, double& ra_hours, double& dec_degrees, double& distance,
                              double parts[6])
{
    char line[256];
    if (!fgets(line, sizeof line, file))
        return false;
    char dec_word[64];
    // The declination's degrees are read as text because the sign has to survive a value of -0,
    // which as a number does not compare below zero.
    if (sscanf(line, "%lf %lf %lf %63s %lf %lf %lf", &parts[0], &parts[1], &parts[2], dec_word,
               &parts[4], &parts[5], &distance) != 7)
        return false;
    parts[3] = atof(dec_word);
    ra_hours = parts[0] + parts[1] / 60 + parts[2] / 3600;
    double sign = dec_word[0] == '-' ? -1 : 1;
    // The sign applies to the whole angle and not just to its degrees: -5 30 0 is -5.5, and -0 30
    // 0 is -0.5.
    dec_degrees = sign * (std::fabs(parts[3]) + parts[4] / 60 + parts[5] / 3600);
    return true;
}

static void test_tetra()
{
    FILE* file = nullptr;
    if (!open_in_path_quietly("loc", "r", &file))
        return;
    static const char* const names[3] = {"Mercury:", "Venus:", "Mars:"};
    Vector p[3];
    for (int k = 0; k < 3; ++k) {
        double ra, dec, dist, parts[6];
        if (!read_sky_position(file, ra, dec, dist, parts)) {
            close_file(file);
            return;
        }
        print_message("%s\n", names[k]);
        print_message("RA: %.0fh%.0fm%.1fs (%f)   DEC: %.0fd%.0fm%.1fs (%f)   DIST: %.8f\n",
                      parts[0], parts[1], parts[2], ra, parts[3], parts[4], parts[5], dec, dist);
        // An hour of right ascension is 15 degrees, and theta is measured from the pole, so 6h at
        // declination 0 gives 90 degrees for both angles.
        double phi = ra * 15 * DEGREE, theta = (90 - dec) * DEGREE;
        print_message("phi = %f, theta = %f\n\n", phi, theta);
        spherical_vector(p[k], dist, theta, phi);
    }
    close_file(file);
    // The origin, from which the three distances are measured, is the tetrahedron's fourth corner.
    print_message("%f cubic AU\n", tetrahedron_volume(p[0], p[1], p[2]));
}

static void test_pitch()
{
    if (ncomps != 1) {
        print_error("!can't do it");
        return;
    }
    int n = component_size(0);
    execute_command_text("dupl");
    // Commands return nothing here, so the component count and size show whether the duplicate was
    // really made.
    if (ncomps != 2 || component_size(1) != n)
        return;
    double slope = std::tan(real_arg(2) * DEGREE);
    int first = comps[1].first;
    // All edge lengths are measured before any bead moves, because lowering one bead would change
    // the length of the edge leading to it.
    std::vector<double> lengths(n);
    for (int i = 0; i < n; ++i)
        lengths[i] = distance_vector(beads[first + i], beads[next_bead[first + i]]);
    for (int i = 0; i < n; ++i)
        beads[first + i].z -= slope * lengths[i];
    mark_link_moved();
    execute_command_text("shift -1 1");
}

// ---- rays through a rotated triad ----

static void skip_line(FILE* file)
{
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
}

static void test_rays()
{
    FILE* file = nullptr;
    if (!open_in_path_quietly("rtriad.k", "r", &file))
        return;
    Vector t[3];
    for (Vector& v : t) {
        // Each vector has one line of other text above it. The call after fscanf finishes the
        // number line, so that this one skips the next heading.
        skip_line(file);
        if (fscanf(file, "%lf%lf%lf", &v.x, &v.y, &v.z) != 3) {
            close_file(file);
            return;
        }
        skip_line(file);
    }
    close_file(file);
    print_message("rotated triad: (%f, %f, %f), (%f, %f, %f), (%f, %f, %f)\n", t[0].x, t[0].y,
                  t[0].z, t[1].x, t[1].y, t[1].z, t[2].x, t[2].y, t[2].z);
    if (!open_in_path_quietly("rays.dat", "r", &file))
        return;
    // The link is deleted only once both files have been opened, but before the ray is parsed, so
    // a malformed ray leaves the link empty.
    execute_command_text("delete all");
    char kind = 0;
    Vector d;
    // The %c takes the very first byte, blanks included, so the kind letter has to open the file.
    bool ok = fscanf(file, "%c%lf%lf%lf", &kind, &d.x, &d.y, &d.z) == 4;
    close_file(file);
    if (!ok)
        return;
    Vector td, e, from, to;
    from_basis_vector(td, d, t[0], t[1], t[2]);
    // The drawn line is centred on the ray's point expressed in the triad and runs along the third
    // triad vector, 1.08 times that vector to each side.
    mult_vector(e, 1.08, t[2]);
    sub_vector(from, td, e);
    add_vector(to, td, e);
    run_line("line %f %f %f %f %f %f", from.x, from.y, from.z, to.x, to.y, to.z);
    if (kind == 'n') {
        print_message_text("normal crossing\n");
        execute_command_text("colour all green");
        execute_command_text("mcyl 0 .07");
    } else if (kind == 'i') {
        print_message_text("isolated clasp\n");
        execute_command_text("colour all red");
        execute_command_text("mcyl 0 .07");
    } else {
        print_message_text("error!!!");
    }
}

static int raw_counter;

static void test_raw()
{
    int axis = int_arg(2);
    if (axis < 0 || axis > 2)
        return;
    // Values arrive one coordinate per call. The counter moves on only after a z, so x, y and z
    // sent in turn reach the same bead, and after 22 beads it starts again at bead 0.
    int b = raw_counter % 22;
    if (b < nbeads) {
        // Maps 0 to 1 onto -10 to 10, so 0.75 becomes 5.
        double value = (real_arg(3) - 0.5) * 20;
        (axis == 0 ? beads[b].x : axis == 1 ? beads[b].y : beads[b].z) = value;
        mark_link_moved();
    }
    if (axis == 2)
        ++raw_counter;
}

static void test_view()
{
    if (arg_count() < 13) {
        print_error("!too few arguments, %d more required", 13 - arg_count());
        return;
    }
    auto axis = [](int k) { return Vector{real_arg(k), real_arg(k + 1), real_arg(k + 2)}; };
    // The fraction can be typed as one number or as a step and a total: 3 and 10 give 0.3. With
    // neither it is 0, which yields the first frame.
    double f = real_arg(15) != 0 ? real_arg(14) / real_arg(15) : real_arg(14);
    if (params.verbose > 1)
        print_message("Interpolating orientation matrix by %f\n", f);
    Vector row0, row1;
    blend_frames(row0, row1, axis(2), axis(5), axis(8), axis(11), f);
    if (test_view_rows_hook)
        test_view_rows_hook(row0, row1);
}

static void test_mac()
{
    print_message_text("started from command line: ");
    print_message_text("yes\n");
    char folder[4096];
    if (!getcwd(folder, sizeof folder))
        folder[0] = '\0';
    print_message("start directory: %s\n", folder);
}

static void test_vor()
{
    if (arg_count() > 1) {
        int counts[9];
        direction_histogram(int_arg(2), counts);
        for (int k = 0; k < 9; ++k)
            printf("%d %d\n", 10 * k, counts[k]);
        fflush(stdout);
        return;
    }
    for (int b = 0; b < nbeads; ++b) {
        // Equal bands of z cover equal areas of a sphere, so an even z with an even azimuth
        // spreads the beads evenly over the unit sphere.
        double z = rand_real(-1, 1);
        double azimuth = rand_real(0, 2 * std::numbers::pi);
        double r = std::sqrt(std::max(0.0, 1 - z * z));
        beads[b] = Vector{r * std::cos(azimuth), r * std::sin(azimuth), z};
    }
    mark_link_moved();
    redraw_view();
}

// ---- exposure bracketing ----

static void test_bracket()
{
    int target = int_arg(2);
    PpmImage images[3];
    bool found = true;
    for (int k = 0; k < 3 && found; ++k) {
        char name[16];
        snprintf(name, sizeof name, "%d.ppm", k);
        found = read_ppm_image(name, images[k]);
    }
    // Called on each way out once loading has been tried. Images that did not load hold their
    // default, and free accepts null.
    auto release = [&images] {
        for (PpmImage& image : images)
            free(image.pixels);
    };
    if (!found) {
        release();
        return;
    }
    // One offset indexes all three pixel arrays and the output carries a single header, so size
    // and maxval must agree.
    for (int k = 1; k < 3; ++k)
        if (images[k].width != images[0].width || images[k].height != images[0].height ||
            images[k].maxval != images[0].maxval) {
            print_error("!test failed");
            release();
            return;
        }
    int width = images[0].width, height = images[0].height;
    long long count = (long long)width * height;
    std::vector<unsigned char> out((size_t)count * 3);
    for (long long i = 0; i < count; ++i) {
        const unsigned char* pixel[3] = {images[0].pixels + 3 * i, images[1].pixels + 3 * i,
                                         images[2].pixels + 3 * i};
        // The three bytes are copied from one image as a unit, so colours from different exposures
        // are not mixed within a pixel.
        memcpy(&out[3 * i], pixel[bracket_choice(pixel, target)], 3);
        if (i % 50000 == 0)
            print_percent((double)i, (double)count);
    }
    int maxval = images[0].maxval;
    release();
    FILE* file = nullptr;
    if (!open_in_path("out.ppm", "wb", &file))
        return;
    fprintf(file, "P6\n%d %d\n%d\n", width, height, maxval);
    fwrite(out.data(), 1, out.size(), file);
    close_file(file);
    // The PPM is already on disk at this point; only the PNG, named after the target as in
    // 128.png, needs the hook.
    if (!test_write_png_hook)
        return;
    char png_name[32];
    snprintf(png_name, sizeof png_name, "%d.png", target);
    if (!open_in_path(png_name, "wb", &file))
        return;
    bool written = test_write_png_hook(file, out.data(), width, height);
    close_file(file);
    if (!written)
        print_error("!test failed");
}

static void test_gpos()
{
    std::vector<int> edges;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // The last bead of an open component starts no edge, while in a closed one it starts the
        // edge back to the first bead.
        int last = k.closed ? k.last : k.last - 1;
        for (int b = k.first; b <= last; ++b)
            edges.push_back(b);
    }
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            Vector a, b;
            sub_vector(a, beads[next_bead[edges[i]]], beads[edges[i]]);
            sub_vector(b, beads[next_bead[edges[j]]], beads[edges[j]]);
            // Edges of zero length have no direction, and angle_between would divide by zero.
            if (length_vector(a) == 0 || length_vector(b) == 0)
                continue;
            print_message("%d %d %.15f\n", edges[i], edges[j], angle_between(a, b) / DEGREE);
        }
}

static void test_rrr()
{
    for (int b = 0; b < nbeads; ++b) {
        double x = rand_gaussian();
        double y = rand_gaussian();
        double z = rand_gaussian();
        beads[b] = Vector{x, y, z};
    }
    mark_link_moved();
}

static void test_dir()
{
    const char* name = arg_count() >= 2 ? word(2) : ".";
    DIR* folder = opendir(name);
    if (!folder) {
        fprintf(stderr, "no directory `%s'\n", name);
        return;
    }
    std::vector<std::string> entries;
    // Names are copied out because the next readdir call may reuse its record.
    while (dirent* entry = readdir(folder))
        entries.push_back(entry->d_name);
    closedir(folder);
    std::sort(entries.begin(), entries.end());  // readdir's order is the file system's
    printf("Directory stream is now open");
    for (const std::string& entry : entries)
        printf(" %s", entry.c_str());
    printf("\n\nreaddir() found a total of %i files\n", (int)entries.size());
    printf("\nDirectory stream is now closed\n");
    fflush(stdout);
}

// ---- the spending counter ----

static double waste_bills = 100, waste_value = 100, waste_total;
// Steps taken since the last reset. It is raised at the end of waste_step, so a value of 2 is seen
// during the third step.
static int waste_steps;
static double waste_last_time;

static void waste_step()
{
    if (waste_steps == 2)
        execute_command_text("txt on");
    if (waste_steps == 5)
        execute_command_text("<waste-clear.qvs");
    double rate = waste_bills * waste_value;
    waste_total += rate;
    double now = elapsed_seconds(nullptr);
    // The first step has no earlier time to measure from, and a rate of 0 cannot be divided by; in
    // those cases the three captions are blanked.
    if (waste_total > 0 && waste_steps > 0 && rate > 0) {
        char total[64], duration[64];
        format_with_commas(total, sizeof total, waste_total);
        // Estimates the time left as seconds per step times the steps still needed. At 10000 a
        // step, with 1000000 spent and 2 seconds since the last step, 99900 steps remain, or
        // 199800 seconds.
        duration_text(duration, sizeof duration, (now - waste_last_time) * (1e9 - waste_total) / rate);
        run_line("txt c -60 \"Congratulations!  You've wasted $%s of the public's funds!\"", total);
        execute_command_text("txt c -90 \"Spending at this rate, you will successfully waste\"");
        run_line("txt c -120 \"ONE BILLION DOLLARS in about %s!\"", duration);
    } else {
        execute_command_text("txt c -60 \" \"");
        execute_command_text("txt c -90 \" \"");
        execute_command_text("txt c -120 \" \"");
    }
    ++waste_steps;
    waste_last_time = now;
}

static void test_waste()
{
    const char* w = word(2);
    // Each branch tests the count first because a missing word reads as an empty string; a bare
    // `test waste` therefore falls through and takes a step.
    if (arg_count() >= 2 && is_abbrev(w, "nbills")) {
        waste_bills = real_arg(3);
    } else if (arg_count() >= 2 && is_abbrev(w, "value")) {
        waste_value = real_arg(3);
    } else if (arg_count() >= 2 && is_abbrev(w, "clear")) {
        // Only the total is zeroed here. The step count goes on, so unlike `reset` this does not
        // replay the opening steps.
        waste_total = 0;
    } else if (arg_count() >= 2 && is_abbrev(w, "reset")) {
        waste_steps = 0;
        waste_total = 0;
        waste_step();
    } else {
        waste_step();
    }
}

// ---- the table ----

namespace {
// Lambdas that capture nothing convert to this plain pointer, which lets a row fix an argument, as
// the three force-law rows do with their kind.
struct TestRow {
    const char* word;
    void (*run)();  // none: the experiment is not in this build
};
}  // namespace

// Order matters: the first row the typed word abbreviates runs.
// clang-format off
static const TestRow test_rows[] = {
    {"select",    nullptr},
    {"drag",      nullptr},
    {"cell",      test_cell},
    {"rotate",    test_rotate},
    {"data",      test_data},
    {"elec",      test_elec},
    {"falloff",   test_falloff},
    {"pelec",     [] { test_force_falloff(0); }},
    {"parmod",    test_parameter},
    {"paradjust", test_parameter},
    {"pmech",     [] { test_force_falloff(1); }},
    {"amech",     [] { test_force_falloff(2); }},
    {"format",    test_format},
    {"bezier",    nullptr},
    {"fan",       test_fan},
    {"cone",      test_cone},
    {"temp",      test_temp},
    {"nxings",    nullptr},
    {"depth",     test_depth},
    {"diagram",   test_diagram},
    {"tesp",      test_tesp},
    {"sphere",    test_sphere},
    {"xing",      test_xing},
    {"scale",     [] { params.scale *= real_arg(2); redraw_view(); }},
    {"link",      test_link},
    {"tanmag",    [] { params.tanmag *= real_arg(2); }},
    {"yikes",     test_yikes},
    {"9.48",      test_948},
    {"par3",      [] { params.par3 *= real_arg(2); }},
    {"openal",    [] { print_message_text("not used (24 Oct 2011)\n"); }},
    {"local",     test_local},
    {"midpoint",  test_midpoint},
    {"icos",      [] {}},  // its work waits on a switch that nothing sets
    {"clkembed",  [] { run_test_hook(test_clk_embed_hook); }},
    {"unproject", test_unproject},
    {"project",   test_project},
    {"tetra",     test_tetra},
    {"freeglut",  [] { print_message_text("oldglut\n"); }},
    {"video",     [] {}},  // the movie writer has nothing to try
    {"pitch",     test_pitch},
    {"rays",      test_rays},
    {"raw",       test_raw},
    {"view",      test_view},
    {"cursor",    [] { run_test_hook(test_cursor_hook); }},
    {"mac",       test_mac},
    {"bug",       nullptr},
    {"pam",       test_pam},
    {"vor",       test_vor},
    {"bracket",   test_bracket},
    {"mrc",       test_mrc},
    {"gpos",      test_gpos},
    {"rrr",       test_rrr},
    {"649",       [] { run_test_hook(test_649_hook); }},
    {"psize",     [] { print_message("pointer size is %d bits\n", (int)(8 * sizeof(void*))); }},
    {"osc",       [] {}},
    {"dir",       test_dir},
    {"waste",     test_waste},
};
// clang-format on

// test WORD [ARGUMENTS]
void cmd_test(CommandWords& w)
{
    CommandWords copy = w;
    // An experiment may run a command line that is itself a `test`, so the outer arguments are
    // kept and put back at the end. No path returns in between.
    const CommandWords* outer = args;
    args = &copy;
    if (graphics_up() && make_view_current_hook)
        make_view_current_hook();
    // Done before any experiment runs, so that those measuring forces work from the current
    // parameters.
    update_force_constants();
    const char* typed = word(1);
    const TestRow* row = nullptr;
    // A short word can fit several rows, and the earlier one wins: `f` runs falloff, although
    // format, fan and freeglut begin with the same letter.
    for (const TestRow& r : test_rows)
        if (is_abbrev(typed, r.word)) {
            row = &r;
            break;
        }
    if (!row)
        print_error("!Unknown test `%s'", typed);
    else if (!row->run)
        not_available();
    else
        row->run();
    args = outer;
}
