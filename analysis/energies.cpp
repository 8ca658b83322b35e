// Knot energies and the energy command.
#include "analysis/energies.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/acn.h"
#include "analysis/commands.h"
#include "analysis/forces.h"
#include "analysis/geometry.h"
#include "analysis/recording.h"
#include "analysis/relax.h"
#include "analysis/safety.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/bounds.h"
#include "knot/clearance.h"
#include "knot/kernels.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Evaluates one selectable energy of the current link and prints it, optionally also writing it to
// a record file and the open data file. The command picks a model from a table, which stores its
// function in energy_model; evaluation then calls through that pointer and formats the result with
// a pre-parsed format. Models read the global beads, component tables and params directly. Those
// built on edge iterators add up through file-level sums that must be zeroed before each run. The
// two combined models also depend on four shared coefficients, set when the model is chosen.
EnergyFunction energy_model = md_energy;

// Weights of e squared, md squared, e and md, in that order, shared by both combined models. While
// they are all zero, those models give 0 for finite terms.
static double energy_coefficients[4] = {0, 0, 0, 0};
// Null means no recording; every open, close and write tests or updates this one handle.
static FILE* energy_record_file = nullptr;

// ---- the format ----

// A format split where its one conversion stands, "%%" already resolved in
// the literal parts, so that only the conversion reaches printf.
struct EnergyFormat {
    // Kept only to be reported back; printing uses the three split parts.
    std::string text;  // as the user gave it
    std::string before;
    std::string conversion;
    std::string after;
};

// Split by hand, so the four parts must agree with what parse_energy_format would make of the
// text.
static EnergyFormat energy_format = {"E = %f", "E = ", "%f", ""};

// At most this many digits of width and of precision.
constexpr int MAX_FORMAT_DIGITS = 3;

// Skips a possibly empty digit run. It only ever clears ok, so one flag can cover width and
// precision in turn.
static const char* skip_digits(const char* p, bool& ok)
{
    int n = 0;
    while (*p >= '0' && *p <= '9')
        ++p, ++n;
    if (n > MAX_FORMAT_DIGITS)
        ok = false;
    return p;
}

// Splits the format and accepts it only with exactly one floating conversion. "E = %5.2f%%" gives
// before "E = ", conversion "%5.2f" and after "%". On failure out may be partly filled, so callers
// should parse into a temporary.
static bool parse_energy_format(const char* format, EnergyFormat& out)
{
    out = EnergyFormat{format, "", "", ""};
    int conversions = 0;
    for (const char* p = format; *p;) {
        // Literal text goes before the conversion until one has been accepted, and after it from
        // then on.
        std::string& literal = conversions ? out.after : out.before;
        if (*p != '%') {
            literal += *p++;
            continue;
        }
        if (p[1] == '%') {
            literal += '%';
            p += 2;
            continue;
        }
        const char* start = p++;
        // The test for the terminator is needed because strchr also finds the closing null of its
        // string, which would carry p past the end.
        while (*p && strchr("-+ #0", *p))
            ++p;
        bool ok = true;
        p = skip_digits(p, ok);
        if (*p == '.')
            p = skip_digits(p + 1, ok);
        // An l before a floating conversion has no effect in printf, so the argument stays a
        // double.
        if (*p == 'l')
            ++p;
        // The count rises only after the other tests pass, so it counts valid conversions; a
        // second one is refused. Types such as %s, %d or %n and a * width fail here, which matters
        // because the only argument passed later is one double.
        if (!ok || !*p || !strchr("fFeEgGaA", *p) || ++conversions > 1)
            return false;
        ++p;
        out.conversion.assign(start, p);
    }
    return conversions == 1;
}

// A refused format leaves the current one untouched, since the global is assigned only after a
// full parse.
bool set_energy_format(const char* format)
{
    EnergyFormat parsed;
    if (!parse_energy_format(format, parsed))
        return false;
    energy_format = parsed;
    return true;
}

// The pointer refers to the global string, so a later successful set_energy_format can invalidate
// it.
const char* current_energy_format()
{
    return energy_format.text.c_str();
}

static void format_with(const EnergyFormat& format, char* text, size_t size, double value)
{
    // A width such as 999 exceeds this buffer; snprintf then cuts the number at 511 characters.
    char number[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The conversion is one checked floating conversion.
    snprintf(number, sizeof number, format.conversion.c_str(), value);
#pragma GCC diagnostic pop
    // The literal parts are passed as arguments, not as a format, so a percent sign in them prints
    // as itself.
    snprintf(text, size, "%s%s%s", format.before.c_str(), number, format.after.c_str());
}

void format_energy_value(char* text, size_t size, double value)
{
    format_with(energy_format, text, size, value);
}

// ---- the record file ----

static void close_record_file_with_message()
{
    if (!energy_record_file)
        return;
    fclose(energy_record_file);
    energy_record_file = nullptr;
    print_message("Record file closed.\n");
}

void close_energy_record_file()
{
    if (energy_record_file)
        fclose(energy_record_file);
    energy_record_file = nullptr;
}

// With a name (n of at least 1) it switches recording to that file, closing any open one first.
// Without a name it toggles: an open file is closed, otherwise the default file is started.
void energy_record_file_command(const char* name, int n)
{
    if (n >= 1)
        close_record_file_with_message();
    else if (energy_record_file) {
        close_record_file_with_message();
        return;
    } else
        name = "knot-energy.data";
    FILE* file = nullptr;
    // By now any earlier file is closed, so a failed open leaves recording off.
    if (!open_in_path(name, "w", &file) || !file)
        return;
    energy_record_file = file;
    print_message("Recording knot energy values on file `%s'.\n", name);
}

// ---- pair terms ----

static double edge_length(int b)
{
    return distance_vector(beads[b], beads[next_bead[b]]);
}

// l1 l2 / r^2 of the edges starting at beads a and b.
static double md_term(int a, int b)
{
    Vector e, f;
    double r = segment_distance(beads[a], beads[next_bead[a]], beads[b], beads[next_bead[b]], e, f);
    // Lengths 1 and 1 at distance 2 give 1 / 4 = 0.25. Scaling the whole link leaves the term
    // unchanged, as lengths and distance grow alike.
    double l = edge_length(a) * edge_length(b);
    // Handled apart because dividing by zero would give NaN when an edge also has no length; such
    // a pair counts as 0.
    if (r == 0)
        return l == 0 ? 0 : HUGE_VAL;  // edges that meet: no finite energy
    return l / (r * r);
}

// Running total for the pair callbacks, which have no argument to carry it. Both MD sums use it,
// so one must finish before the other starts.
static double pair_sum = 0;

static void add_md_term(int b1, int, int b2, int)
{
    pair_sum += md_term(b1, b2);
}

double md_energy()
{
    pair_sum = 0;
    for_each_edge_pair(add_md_term);
    return pair_sum;
}

double md_between_energy()
{
    pair_sum = 0;
    for_each_edge_pair_between(add_md_term);
    return pair_sum;
}

// Every bead starts an edge, an open component's ring link included.
double md_old_energy()
{
    if (!next_bead)
        return 0;
    // Takes each unordered pair once and leaves out edges that share a bead, whose distance is
    // zero. A unit square keeps its two opposite pairs, each 1 * 1 / 1, for an energy of 2.
    double sum = 0;
    for (int i = 0; i < nbeads; ++i)
        for (int j = i + 1; j < nbeads; ++j)
            if (i != next_bead[j] && i != prev_bead[j])
                sum += md_term(i, j);
    return sum;
}

// clang-format off
static const double md_norm_table[] = {  // n = 4 .. 18
    2.0, 5.0, 7.0, 9.155849, 11.029436, 12.9518, 14.750776, 16.570953,
    18.325663, 20.091496, 21.81831, 23.548096, 25.259939, 26.968111, 28.667725,
};
// clang-format on

double md_norm_correction(int n)
{
    // Tested from the largest range down, so each test needs just a lower bound: a line from 201,
    // a quartic for 19 to 200, the table for 4 to 18, and 0 below 4.
    if (n >= 201)
        return 1.6450707307 * n - 0.10798721548;
    if (n >= 19) {
        double x = n;
        return -5.88831e-9 * x * x * x * x + 3.00773e-6 * x * x * x - 5.56206e-4 * x * x +
               1.69009 * x - 1.54393;
    }
    // n = 4 reads entry 0 and n = 18 reads entry 14, the last of the 15.
    if (n >= 4)
        return md_norm_table[n - 4];
    return 0;
}

double md_norm_energy()
{
    // The correction takes the bead count of the whole link, not of each component.
    return md_energy() - md_norm_correction(nbeads);
}

double shortest_energy()
{
    // A percentage that rises as the edges approach: with close at 0.5 and a least distance of
    // 0.25 it is 200.
    return params.close / min_segment_distance() * 100;
}

double size_energy()
{
    Vector high, low;
    knot_bounding_box(high, low);
    return distance_vector(high, low);
}

double nbeads_energy()
{
    return nbeads;
}

double ncomps_energy()
{
    return ncomps;
}

// The segment-pair energy of every ordered pair of beads' edges; with trace
// the pairs (0, 5) and (5, 0) show their details.
static double symm_sum(bool trace)
{
    if (!next_bead)
        return 0;
    double sum = 0;
    for (int i = 0; i < nbeads; ++i)
        for (int j = 0; j < nbeads; ++j) {
            // Only an edge with itself is skipped. Neighbours are included, and each unordered
            // pair is evaluated twice, once in either order.
            if (i == j)
                continue;
            bool traced = trace && ((i == 0 && j == 5) || (i == 5 && j == 0));
            if (trace) {
                if (traced) {
                    printf(i == 0 ? "\n\n0 5:" : "\n5 0:");
                    fflush(stdout);
                }
                // Set before each call, so debugging is on for the two traced pairs and off for
                // the rest.
                params.Debug = traced ? 1022 : 0;
            }
            // The call must have somewhere to put these vectors; only its return value is used
            // here.
            Vector out_c, out_d;
            double e = segment_pair_force(beads[i], beads[next_bead[i]], beads[j],
                                          beads[next_bead[j]], out_c, out_d, true);
            if (traced) {
                printf("value is %f\n", e);
                fflush(stdout);
            }
            sum += e;
        }
    if (trace)
        params.Debug = 0;
    return sum;
}

double symm_energy()
{
    return symm_sum(false);
}

double symm_trace_energy()
{
    return symm_sum(true);
}

// The largest, over the beads of either of two components, of the bead's
// edge's distance to the nearest edge of the other component.
double maxmin_energy()
{
    if (ncomps != 2 || !next_bead)
        return 0;
    double largest = 0;
    // Both directions are needed because the measure is not symmetric: if one side's largest
    // nearest distance is 3 and the other's is 2, the result is 3.
    for (int c = 0; c < 2; ++c) {
        const Component& own = comps[c];
        const Component& other = comps[1 - c];
        // The last bead of an open component starts no real edge, so its link back to the first is
        // not a target.
        int other_last = other.closed ? other.last : other.last - 1;
        for (int k = own.first; k <= own.last; ++k) {
            double nearest = HUGE_VAL;
            for (int m = other.first; m <= other_last; ++m) {
                Vector e, f;
                double d = segment_distance(beads[k], beads[next_bead[k]], beads[m],
                                            beads[next_bead[m]], e, f);
                if (d < nearest)
                    nearest = d;
            }
            // An open component of one bead has no edge to measure against, so nearest stays
            // infinite; the guard keeps that out of the maximum.
            if (nearest != HUGE_VAL && nearest > largest)
                largest = nearest;
        }
    }
    return largest;
}

static double edge_sum = 0;

// The iterator hands over four beads and the bend is taken at the third. The absolute value keeps
// bends above and below params.bangle from cancelling.
static void add_bend_term(int, int, int c, int)
{
    edge_sum += std::fabs(bead_bend_angle(c) - params.bangle);
}

double angle_energy()
{
    edge_sum = 0;
    for_each_edge_next(add_bend_term);
    return edge_sum;
}

double length_energy()
{
    if (!next_bead)
        return 0;
    double sum = 0;
    // Covers every bead's edge, including the link from an open component's last bead to its
    // first. With a spring length of 1, edges of 0.9 and 1.1 add 0.2.
    for (int i = 0; i < nbeads; ++i)
        sum += std::fabs(edge_length(i) - params.spring_length);
    return sum;
}

double thickness_energy()
{
    return knot_length() / knot_thickness();
}

double athickness_energy()
{
    return knot_thickness();
}

double ithickness_energy()
{
    return thickness_inverse();
}

// Radians between the bead's edges to its next and its previous bead.
static double bead_angle(int b)
{
    Vector to_next, to_prev;
    sub_vector(to_next, beads[next_bead[b]], beads[b]);
    sub_vector(to_prev, beads[prev_bead[b]], beads[b]);
    double ln = length_vector(to_next), lp = length_vector(to_prev);
    if (ln == 0 || lp == 0)
        return 0;
    double cosine = dot_vector(to_next, to_prev) / (ln * lp);
    // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
    return std::acos(cosine > 1 ? 1 : cosine < -1 ? -1 : cosine);
}

double eek_energy()
{
    if (!next_bead)
        return 0;
    // Lengths and angles are never negative, so the first bead replaces both starting maxima.
    double l_max = -102.2, a_max = -102.2, l_min = 1e9, a_min = 1e9;
    for (int b = 0; b < nbeads; ++b) {
        double l = edge_length(b), a = bead_angle(b);
        l_max = l > l_max ? l : l_max;
        l_min = l < l_min ? l : l_min;
        a_max = a > a_max ? a : a_max;
        a_min = a < a_min ? a : a_min;
    }
    if (l_min == 0 || a_min == 0)
        return HUGE_VAL;  // a zero edge or a folded bead: as uneven as it gets
    // Zero when all edges and all angles are equal. Lengths from 1 to 1.1 with equal angles give
    // (1.1 - 1) * 1000 = 100.
    return (l_max / l_min * a_max / a_min - 1) * 1000;
}

double avxingnum_energy()
{
    return average_crossing_number();
}

double cubic_energy()
{
    if (!next_bead)
        return 0;
    double sum = 0;
    // Signed offset from the rounded integer; it is squared below, so the sign does not matter.
    auto off = [](double x) { return x - round_to_int(x); };
    for (int b = 0; b < nbeads; ++b) {
        const Vector& p = beads[b];
        double l = edge_length(b);
        // An edge under 0.5 would round to 0 and a collapsed one would cost almost nothing, so it
        // gets the full offset of 1. An edge of 0.3 therefore adds 3, while one of 1.2 adds 3 *
        // 0.04 = 0.12.
        double g = l < 0.5 ? 1 : off(l);
        sum += off(p.x) * off(p.x) + off(p.y) * off(p.y) + off(p.z) * off(p.z) + 3 * g * g;
    }
    return sum;
}

static double combined_with_md(double e)
{
    const double* k = energy_coefficients;
    double md = md_energy();
    // With coefficients 0, 0, 1, 2, e = 3 and md = 10 the result is 3 + 20 = 23.
    return k[0] * e * e + k[1] * md * md + k[2] * e + k[3] * md;
}

double ang_md_energy()
{
    return combined_with_md(angle_energy());
}

double length_md_energy()
{
    return combined_with_md(length_energy());
}

void set_energy_coefficients(double a, double b, double c, double d)
{
    energy_coefficients[0] = a;
    energy_coefficients[1] = b;
    energy_coefficients[2] = c;
    energy_coefficients[3] = d;
}

// ---- the command ----

namespace {
// One selectable model. Rows are tried from the top and the first match wins, so the table's order
// settles an abbreviation that fits several words.
struct ModelRow {
    const char* word;
    const char* synonym;  // or none
    EnergyFunction model;
    const char* chosen;   // what choosing it prints, or none
};
}  // namespace

// clang-format off
static const ModelRow models[] = {
    {"MD",         nullptr, md_energy,          nullptr},
    {"MDnorm",     nullptr, md_norm_energy,     nullptr},
    {"MDold",      nullptr, md_old_energy,      nullptr},
    {"MDhu",       nullptr, md_between_energy,  nullptr},
    {"shortest",   nullptr, shortest_energy,    nullptr},
    {"size",       nullptr, size_energy,        nullptr},
    {"nbeads",     nullptr, nbeads_energy,      nullptr},
    {"ncomps",     nullptr, ncomps_energy,      nullptr},
    {"symm",       "se",    symm_energy,        nullptr},
    {"dsymm",      "dse",   symm_energy,        nullptr},
    {"tsymm",      "tse",   symm_trace_energy,  nullptr},
    {"maxmin",     nullptr, maxmin_energy,      nullptr},
    {"angle",      nullptr, angle_energy,       nullptr},
    {"length",     nullptr, length_energy,      nullptr},
    {"thickness",  nullptr, thickness_energy,   "energy is total length / knot thickness\n"},
    {"athickness", nullptr, athickness_energy,  "energy is absolute knot thickness\n"},
    {"ithickness", nullptr, ithickness_energy,  "energy is 1.0 / absolute knot thickness\n"},
    {"eek",        nullptr, eek_energy,         nullptr},
    {"avxingnum",  nullptr, avxingnum_energy,   nullptr},
    {"cubic",      nullptr, cubic_energy,       nullptr},
    {"angMD",      nullptr, ang_md_energy,      nullptr},
    {"lengthMD",   nullptr, length_md_energy,   nullptr},
};
// clang-format on
static_assert(std::size(models) == 22);

static const EnergyFormat tex_format = {"E_{MD} = %.1f", "E_{MD} = ", "%.1f", ""};

// The model runs once and that same value goes to all outputs. The record line keeps its own fixed
// layout of iteration and value, whatever format is passed.
static void evaluate_and_print(const EnergyFormat& format)
{
    double v = energy_model();
    if (energy_record_file) {
        fprintf(energy_record_file, "%d %f\n", params.iteration, v);
        // Flushed per line, so the values so far can be read from the file while recording goes
        // on.
        fflush(energy_record_file);
    }
    char text[1024];
    format_with(format, text, sizeof text, v);
    print_message("%s\n", text);
    if (data_file_open)
        record_real_value('e', v);
}

// The coefficients of angMD and lengthMD from argument words 3 to 6.
static void read_coefficients(const CommandWords& w)
{
    double k[4] = {0, 0, 0, 0};
    int numbers = 0;
    // kinds and doubles count arguments from 0, while words counts from 1. In "energy model angMD
    // 1 0 0 2" the count is 6, and the first coefficient is words[3] but doubles[2].
    for (int i = 0; i < 4; ++i)
        if (i + 2 < w.count && (w.kinds[i + 2] & (WORD_REAL | WORD_INTEGER))) {
            k[i] = w.doubles[i + 2];
            ++numbers;
        }
    // Words that are missing or not numbers leave zeros in their places, and these are still
    // stored after the error.
    if (numbers < 4)
        print_error("!needs four values");
    set_energy_coefficients(k[0], k[1], k[2], k[3]);
}

static bool choose_model(const CommandWords& w)
{
    const char* word = w.count >= 2 ? w.words[2] : "";
    for (const ModelRow& row : models) {
        if (!is_abbrev(word, row.word) && !(row.synonym && is_abbrev(word, row.synonym)))
            continue;
        energy_model = row.model;
        if (row.chosen)
            print_message("%s", row.chosen);
        // Points at the global array, so the messages below show the values read_coefficients has
        // just stored.
        const double* k = energy_coefficients;
        if (row.model == ang_md_energy) {
            read_coefficients(w);
            print_message("E = (%f) * E_a ^2 + (%f) * E_MD ^2 + (%f) * E_a + (%f) * E_MD\n", k[0],
                          k[1], k[2], k[3]);
        } else if (row.model == length_md_energy) {
            read_coefficients(w);
            print_message("E = (%f) * E_L ^2 + (%f) * E_MD ^2 + (%f) * E_L + (%f) * E_MD\n", k[0],
                          k[1], k[2], k[3]);
        }
        return true;
    }
    print_error("!Unknown energy model (choose from: MD MDnorm MDhu shortest thickness athickness "
                "ithickness size symm maxmin nbeads ncomps angle length angMD lengthMD avxingnum "
                "eek cubic).");
    // Reached with energy_model unchanged, and the caller then skips the evaluation.
    return false;
}

void cmd_energy(CommandWords& w)
{
    const char* word = w.count >= 1 ? w.words[1] : "";
    if (is_abbrev(word, "print"))
        evaluate_and_print(energy_format);
    else if (is_abbrev(word, "file")) {
        std::string name = w.count >= 2 ? w.words[2] : "";
        // The file name is optional, so the count is passed without the word "file"; 0 asks for
        // the toggle.
        energy_record_file_command(name.c_str(), w.count - 1);
    } else if (is_abbrev(word, "model")) {
        if (choose_model(w))
            evaluate_and_print(energy_format);
    } else if (is_abbrev(word, "format")) {
        // Without a format word nothing is changed and the current format is just reported.
        if (w.count >= 2 && !set_energy_format(w.words[2])) {
            print_error("!bad energy format");
            return;
        }
        print_message("energy format string set to >%s<\n", current_energy_format());
    } else if (is_abbrev(word, "-TeX"))
        evaluate_and_print(tex_format);
    else
        evaluate_and_print(energy_format);
}
