// Dowker-Thistlethwaite and extended Gauss codes: the walk along the link
// through the crossing list, the `dowker', `gauss' and `abn' commands and
// the code files.
#include "analysis/knot_codes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/crossings.h"
#include "analysis/recording.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Turns the crossing list of the current projection into Dowker-Thistlethwaite or extended Gauss
// codes and counts the bridges on the way. Commands and callable entry points reach compute_code,
// which checks the link and sets up a Pass; run_code_pass then builds the list, labels the
// crossings by walking the link, prints the code on a second, identical walk and frees the list.
// File-level state decides which code is made and where it goes, so an entry point that needs a
// temporary setting makes it before the pass and undoes it after. The average bridge number
// repeats such passes over turned copies of the beads.
constexpr int NO_CROSSING_LIMIT = 1000111000;
// From this many crossings on a text target receives nothing.
constexpr int TEXT_TARGET_CROSSINGS = 989;

unsigned char dt_mode = 1;
unsigned char lk_tw_wr_mode = 0;
int dt_bridges = 0;

// Factor of 1 or -1 applied to each DT number as it is printed; the stored labels do not change
// with it.
static int dt_convention = 1;
// The sentinel stands for no limit: the closing report mentions the limit only when this differs
// from it.
static int dt_max_crossings = NO_CROSSING_LIMIT;
static int dt_noblank = 0;
// The first two restart when code files are opened, the parity count when they are closed. A pass
// that is refused for its size or its parity is computed but not written.
static int dt_codes_computed = 0, dt_codes_written = 0, dt_bad_parity_count = 0;
static int abn_default_views = 1022;

namespace {
struct CodeFile {
    FILE* file = nullptr;
    std::string name;
};
// A caller's buffer that collects output during one pass. The memory stays the caller's, so the
// target must be cleared before the call returns.
struct TextTarget {
    char* text = nullptr;
    size_t capacity = 0;
};
}  // namespace

static CodeFile codes_file, lengths_file, signs_file;
static TextTarget dt_text_target, dt_caption_target;
static unsigned char dt_quiet = 0, dt_no_record = 0;

// Appends as much of the piece as fits and keeps the text terminated. The end is found by
// scanning, so the buffer must hold a terminated string before the first piece. With capacity 5
// and "ab" inside, used is 2 and room is 2, so "xyz" leaves "abxy".
static void append_to_target(TextTarget& target, const char* piece)
{
    if (!target.text || target.capacity == 0)
        return;
    size_t used = strnlen(target.text, target.capacity - 1);
    size_t room = target.capacity - 1 - used;
    size_t n = std::min(room, std::strlen(piece));
    std::memcpy(target.text + used, piece, n);
    target.text[used + n] = '\0';
}

static bool recording_codes()
{
    return data_file_open && !dt_no_record;
}

// ---- code files ----

static void close_code_file(CodeFile& f)
{
    if (f.file)
        close_file(f.file);
    // The null pointer marks the file as closed, both for the writers that test it and for a
    // second close.
    f.file = nullptr;
}

static void report_code_files(const char* verb)
{
    // An open lengths file is what tells the three DT files from the single Gauss file, so this
    // has to run while the files are still open.
    if (lengths_file.file)
        print_message("%s dowker / length / orientation to files `%s' / `%s' / `%s'\n", verb,
                      codes_file.name.c_str(), lengths_file.name.c_str(),
                      signs_file.name.c_str());
    else
        print_message("%s extended gauss codes to the file `%s'\n", verb, codes_file.name.c_str());
}

static void forget_code_files()
{
    close_code_file(codes_file);
    close_code_file(lengths_file);
    close_code_file(signs_file);
}

static bool open_code_file(CodeFile& f, const std::string& name)
{
    f.name = name;
    return open_in_path(name.c_str(), "w", &f.file) != 0;
}

static void open_code_files(const char* word2, const char* word3, const char* word4, int count)
{
    // Files still open from an earlier command are closed first; otherwise their handles would be
    // overwritten.
    forget_code_files();
    dt_codes_computed = dt_codes_written = 0;
    if (!dt_mode) {
        std::string name = count >= 2 ? word2 : "gauss";
        // "tref" becomes "tref.egc", while "tref.txt" stays as it is.
        if (!has_suffix(".txt", name.c_str()) && !has_suffix(".egc", name.c_str()))
            name += ".egc";
        if (!open_code_file(codes_file, name)) {
            print_error("!Couldn't open one or more output files");
            return;
        }
        report_code_files("writing");
        return;
    }
    std::string names[3];
    // The count includes the word "open" itself, so 4 means three explicit names. Otherwise one
    // base name yields all three: "tref" gives dowker_tref, crossings_tref and orient_tref, each
    // then ending in .txt.
    if (count == 4) {
        names[0] = word2, names[1] = word3, names[2] = word4;
    } else {
        std::string base = count >= 2 ? word2 : "knot";
        names[0] = "dowker_" + base, names[1] = "crossings_" + base, names[2] = "orient_" + base;
    }
    for (std::string& name : names)
        if (!has_suffix(".txt", name.c_str()))
            name += ".txt";
    if (!open_code_file(codes_file, names[0]) || !open_code_file(lengths_file, names[1]) ||
        !open_code_file(signs_file, names[2])) {
        print_error("!Couldn't open one or more output files");
        // A failure on the second or third file must also close those already opened, or later
        // passes would write an incomplete set.
        forget_code_files();
        return;
    }
    report_code_files("writing");
}

static void close_code_files()
{
    if (!codes_file.file) {
        print_error("!no data file(s) opened");
        return;
    }
    // The crossing counts were written on one line with blanks between them; this ends that line.
    if (lengths_file.file)
        fputc('\n', lengths_file.file);
    // Reported before the files are forgotten, because the wording depends on which handles are
    // open.
    report_code_files("wrote");
    forget_code_files();
    if (dt_max_crossings != NO_CROSSING_LIMIT && dt_codes_computed > 0)
        print_message("DTC/ECG number of xings limit was %d, wrote %d of %d codes calculated "
                      "(%.1f%%)\n",
                      dt_max_crossings, dt_codes_written, dt_codes_computed,
                      100.0 * dt_codes_written / dt_codes_computed);
    if (dt_bad_parity_count > 0 && dt_codes_computed > 0)
        print_message("%d of %d codes had bad parity sums (%.3f%%)\n", dt_bad_parity_count,
                      dt_codes_computed, 100.0 * dt_bad_parity_count / dt_codes_computed);
    dt_bad_parity_count = 0;
}

// ---- the pass ----

namespace {
struct Pass {
    bool info = false;
    FILE* output = nullptr;
    std::string output_name;
};
}  // namespace

// The walk: components in order, edges from the first bead on, crossings
// along each edge; every crossing is met twice.
static void label_passages()
{
    // The position runs on across components, while a Gauss number is given at the first visit and
    // kept at the second. An alternating trefoil that starts with an over-passage meets crossings
    // 1 2 3 1 2 3 at positions 1 to 6, so crossing 1 gets over label 1 and under label -4. The
    // minus sign marks the under-passage.
    int position = 1, gauss = 1;
    for (int c = 0; c < ncomps; ++c)
        for (int e = comps[c].first; e <= comps[c].last; ++e)
            for (Crossing* x = edge_crossings[e]; x; x = next_crossing_on_edge(x, e)) {
                if (x->gauss_number == 0)
                    x->gauss_number = gauss++;
                if (x->over_edge == e)
                    x->over_label = position;
                else
                    x->under_label = -position;
                ++position;
            }
}

// In the projection of one closed curve, the loop from a crossing back to itself meets the rest of
// the curve an even number of times, so its two labels are one odd and one even. An even sum, such
// as 2 + 4, means crossings were missed or miscounted.
static bool parity_is_sound()
{
    for (const Crossing* x = crossings.head; x; x = x->next)
        if ((std::abs(x->under_label) + std::abs(x->over_label)) % 2 == 0)
            return false;
    return true;
}

// A piece of the code (or a separator) to every place that shows the code.
static void emit_code_text(const Pass& pass, const char* text)
{
    if (pass.output)
        fputs(text, pass.output);
    if (codes_file.file)
        fputs(text, codes_file.file);
    if (!dt_quiet)
        print_message_text(text);
    // Does nothing unless an entry point has set a text target for this pass.
    append_to_target(dt_text_target, text);
    if (recording_codes())
        record_string_value('d', text);
}

// Prints one passage; k is its index within the component, from 0. A DT entry is the other label
// of the same crossing, so the trefoil with labels 1/-4, 3/-6 and 5/-2 prints "-4 -6 -2" under the
// positive convention. A Gauss entry reads like "a1+": over or under, crossing number, sign.
static void print_passage(const Pass& pass, const Crossing* x, bool over, int k)
{
    char piece[32];
    if (dt_mode)
        snprintf(piece, sizeof piece, "%d ",
                 dt_convention * (over ? x->under_label : x->over_label));
    else
        snprintf(piece, sizeof piece, "%c%d%c", over ? 'a' : 'b', x->gauss_number,
                 x->sign < 1 ? '-' : '+');
    // Every second passage is left out, since in a sound knot its crossing has already been or
    // will be printed from its partner position. Returning here also keeps the signs file in step,
    // with one sign for each number printed. The info form shows every passage.
    if (dt_mode && k % 2 == 1 && !pass.info)
        return;
    emit_code_text(pass, piece);
    if (signs_file.file)
        fprintf(signs_file.file, "%d ", x->sign);
    if (pass.info) {
        char line[200];
        snprintf(line, sizeof line, " %d  %d %d  %f %f  %f %f %f  %f\n", x->sign, x->under_edge,
                 x->over_edge, x->under_param, x->over_param, x->x, x->y, x->mean_z,
                 x->label_angle);
        if (pass.output)
            fputs(line, pass.output);
        if (!dt_quiet)
            print_message_text(line);
    }
}

// The code, walking as the labelling did; bridges are the changes from an
// over- to an under-passage, the whole walk taken as one cycle.
static void print_code(const Pass& pass)
{
    bool any = false, first_over = false, previous_over = false;
    for (int c = 0; c < ncomps; ++c) {
        if (c > 0)
            emit_code_text(pass, "|");
        // Restarts for each component, so the skipping of DT entries counts from the component's
        // own first passage.
        int k = 0;
        for (int e = comps[c].first; e <= comps[c].last; ++e)
            for (const Crossing* x = edge_crossings[e]; x; x = next_crossing_on_edge(x, e)) {
                bool over = x->over_edge == e;
                if (!any)
                    first_over = over;
                else if (previous_over && !over)
                    ++dt_bridges;
                any = true;
                previous_over = over;
                print_passage(pass, x, over, k++);
            }
    }
    if (!dt_quiet)
        print_message("\n");
    // Closes the cycle: a walk that ends over and began under has one more change at the seam.
    // Under, over, over has no change inside the walk but counts as one bridge.
    if (any && !first_over && previous_over)
        ++dt_bridges;
    if (!dt_quiet)
        print_message("Crossing number is %d   Bridge number is %d   (%s-projection)\n",
                      ncrossings, dt_bridges, crossing_projection_name());
}

// Each way out of a pass comes through here, so that the list is freed and the pass's own file
// closed exactly once.
static void finish_pass(Pass& pass)
{
    free_crossing_list();
    if (pass.output) {
        close_file(pass.output);
        pass.output = nullptr;
    }
}

// Runs one pass from building the list to freeing it. The link must already have been checked. The
// bridge count is left in dt_bridges for callers to read afterwards.
static void run_code_pass(Pass& pass)
{
    build_crossing_list();
    ++dt_codes_computed;
    // An oversized projection ends the pass before anything is written, so the code files get no
    // line for it and stay aligned with one another.
    if (ncrossings > dt_max_crossings) {
        print_error("!number of crossings (%d) exceeds maximum allowed (%d)", ncrossings,
                    dt_max_crossings);
        finish_pass(pass);
        return;
    }
    // With a text target and this many crossings, labelling and printing are skipped, but the line
    // ends and the crossing count below still go to the open files.
    if (!(ncrossings >= TEXT_TARGET_CROSSINGS && dt_text_target.text)) {
        if (dt_mode && pass.output)
            fprintf(pass.output, "found %d crossings using `%s' projection\n", ncrossings,
                    crossing_projection_name());
        // Has to precede the parity test and the printing, since both read the labels.
        label_passages();
        // Only for one component: with several, the two passages of a crossing may lie on
        // different components, and the parity rule need not hold for them.
        if (ncomps == 1 && !parity_is_sound()) {
            ++dt_bad_parity_count;
            if (params.duc)
                execute_command_text("save __badknot-parity");
            print_error("!xing had bad parity labelling");
            finish_pass(pass);
            return;
        }
        // The crossing labels of the text objects are placed here; the text
        // objects are not in this build.
        if (recording_codes())
            record_string_value('d', "!");
        // print_code only adds to this count, so it starts from zero on each pass.
        dt_bridges = 0;
        // This goes to the code file alone, in place of the blank line a crossingless knot would
        // otherwise leave there.
        if (!dt_mode && ncrossings == 0 && codes_file.file && ncomps == 1 && dt_noblank) {
            fputs("a1+b1+", codes_file.file);
            ++dt_codes_written;
        } else {
            print_code(pass);
            ++dt_codes_written;
            if (dt_caption_target.text)
                snprintf(dt_caption_target.text, dt_caption_target.capacity,
                         "%d crossing%c   writhe %d", ncrossings, ncrossings == 1 ? ' ' : 's',
                         crossing_writhe);
        }
    }
    if (codes_file.file)
        fputc('\n', codes_file.file);
    if (signs_file.file)
        fputc('\n', signs_file.file);
    if (lengths_file.file)
        fprintf(lengths_file.file, "%d ", ncrossings);
    // The info form has already ended its last line after each passage, so only the plain code
    // needs a newline.
    if (pass.output) {
        if (!pass.info)
            fputc('\n', pass.output);
        print_message("Dowker code written to file `%s'.\n", pass.output_name.c_str());
    }
    finish_pass(pass);
}

const char* (*entangling_password_hook)() = nullptr;

// The computation of the dowker command: [-info | -pinfo [FILE]] | [-diagram] | [FILE]
static void compute_code(const char* word1, const char* word2, int count)
{
    if (!check_link_for_crossings())
        return;
    Pass pass;
    bool pinfo = false;
    // A word that abbreviates both options counts as -info, because pinfo is set only when -info
    // does not match.
    if (count >= 1 && (is_abbrev(word1, "-info") || is_abbrev(word1, "-pinfo"))) {
        pass.info = true;
        pinfo = !is_abbrev(word1, "-info");
        if (count == 2)
            pass.output_name = word2;
    } else if (count == 1 && !is_abbrev(word1, "-diagram")) {
        pass.output_name = word1;
    }
    if (!pass.output_name.empty()) {
        if (!open_in_path(pass.output_name.c_str(), "w", &pass.output))
            return;
        // Only DT output carries the counts line; a Gauss file starts directly with the code.
        if (dt_mode) {
            fprintf(pass.output, "%d %d\n", nbeads, ncomps);
            if (pinfo) {
                // the game's password: readable by its owner only
                fchmod(fileno(pass.output), 0600);
                // The order matters: the permissions are narrowed first and the password is
                // written after that.
                const char* password = entangling_password_hook ? entangling_password_hook() : "a";
                fprintf(pass.output, "%s\n", password);
            }
        }
    }
    run_code_pass(pass);
}

static void compute_code_mode(const char* word2)
{
    // The mode decides how many code files were opened and what they hold, so it may not change
    // while they are open.
    if (codes_file.file) {
        print_error("!operation not allowed whilst writing to data file(s)");
        return;
    }
    if (is_abbrev(word2, "gauss")) {
        dt_mode = 0;
    } else if (is_abbrev(word2, "lktwwr")) {
        dt_mode = 0;
        lk_tw_wr_mode = 1;
        print_message("computing Lk=Tw+Wr\n");
        return;
    } else {
        dt_mode = 1;
    }
    print_message(dt_mode ? "computing DT codes\n" : "computing extended gauss codes\n");
}

// Keywords are tried in turn, and whatever matches none is handed on as an option or output file
// name. A file whose name matches a keyword can therefore not be written this way. The count
// covers the keyword, so count >= 2 means it has an argument.
static void dowker_body(const char* word1, const char* word2, const char* word3,
                        const char* word4, int value2, int count)
{
    if (is_abbrev(word1, "projection")) {
        set_crossing_projection(word2, count - 1);
    } else if (is_abbrev(word1, "open")) {
        open_code_files(word2, word3, word4, count);
    } else if (is_abbrev(word1, "close")) {
        close_code_files();
    } else if (is_abbrev(word1, "convention")) {
        if (count >= 2) {
            if (word2[0] == '-')
                dt_convention = -1;
            else if (word2[0] == '+')
                dt_convention = 1;
            else {
                print_error("!unknown option, choose one of:  +  -");
                return;
            }
        }
        print_message("DT code convention is %s", dt_convention == 1 ? "positive\n" : "negative\n");
    } else if (is_abbrev(word1, "noblank")) {
        if (count >= 2)
            dt_noblank = value2;
        print_message("%swriting blank lines for zero-crossing knots\n", dt_noblank ? "not " : "");
    } else if (is_abbrev(word1, "maxxings")) {
        if (count >= 2)
            dt_max_crossings = value2;
        print_message("DT/gauss max number of xings is %d\n", dt_max_crossings);
    } else if (is_abbrev(word1, "compute")) {
        compute_code_mode(word2);
    } else {
        compute_code(word1, word2, count);
    }
}

// dowker [projection P | open [BASE | A B C] | close | convention +|- | noblank V |
//         maxxings N | compute [gauss | lktwwr] | -info [FILE] | -pinfo [FILE] | -diagram | FILE]
void cmd_dowker(CommandWords& w)
{
    // Words are numbered from 1 but integers from 0, so ints[1] is the numeric value of words[2].
    dowker_body(w.words[1], w.words[2], w.words[3], w.words[4], w.count >= 2 ? w.ints[1] : 0,
                w.count);
}

// gauss: the same forms, for extended Gauss codes
void cmd_gauss(CommandWords& w)
{
    dt_mode = 0;
    dowker_body(w.words[1], w.words[2], w.words[3], w.words[4], w.count >= 2 ? w.ints[1] : 0,
                w.count);
    dt_mode = 1;
}

// Silences the pass twice over: params.silent for ordinary messages and dt_quiet for the code
// text. The targets are cleared before returning, so that no later pass writes into the caller's
// buffers, and the earlier silent setting is put back.
void dowker_code_to_string(char* text, size_t text_capacity, char* caption,
                           size_t caption_capacity)
{
    if (text && text_capacity)
        text[0] = '\0';
    int silent = params.silent;
    params.silent = 1;
    dt_text_target = {text, text ? text_capacity : 0};
    dt_caption_target = {caption, caption ? caption_capacity : 0};
    dt_quiet = 1;
    compute_code("", "", 0);
    dt_text_target = {};
    dt_caption_target = {};
    dt_quiet = 0;
    params.silent = silent;
    // In this mode a single blank replaces the code; it needs two bytes with its terminator.
    if (lk_tw_wr_mode && text && text_capacity >= 2)
        std::strcpy(text, " ");
}

void dowker_code_into(char* text, size_t text_capacity)
{
    if (text && text_capacity)
        text[0] = '\0';
    dt_text_target = {text, text ? text_capacity : 0};
    compute_code("", "", 0);
    dt_text_target = {};
}

// Suppresses only the recording to the data file; printing and open code files work as usual.
void dowker_code_no_record()
{
    dt_no_record = 1;
    compute_code("", "", 0);
    dt_no_record = 0;
}

// ---- average bridge number ----

double average_bridge_number(int views, int quiet_limit)
{
    // Also keeps the division at the end away from zero.
    if (views <= 0)
        return 0;
    int projection = crossing_projection_index();
    select_crossing_projection(PROJECTION_Z);
    int silent = params.silent;
    // With a limit of 10, 5 views print each code while 1022 run silently.
    if (views > quiet_limit)
        params.silent = 1;
    // At least one element is requested, so that a null result means failure even without beads.
    Vector* saved = static_cast<Vector*>(std::malloc(sizeof(Vector) * (size_t)std::max(nbeads, 1)));
    if (!saved) {
        print_error("!Can't get memory!!!  This is bad!!!!");
        params.silent = silent;
        select_crossing_projection(projection);
        return 0;
    }
    std::memcpy(saved, beads, sizeof(Vector) * (size_t)nbeads);
    double sum = 0;
    for (int view = 0; view < views; ++view) {
        Vector d, u, v;
        random_unit_vector(d);
        perpendicular_pair_vector(u, v, d);
        if (!params.silent)
            print_message("Projection direction: %f %f %f\n", d.x, d.y, d.z);
        // Expresses each bead in the frame u, v, d, which makes the z projection look along d. The
        // coordinates come from the saved copy, not from the last view, so rounding errors do not
        // build up over many views.
        for (int i = 0; i < nbeads; ++i)
            beads[i] = Vector{dot_vector(u, saved[i]), dot_vector(v, saved[i]),
                              dot_vector(d, saved[i])};
        dowker_code_no_record();
        if (!params.silent) {
            execute_command_text("disp t");
            execute_command_text("nap .2");
            print_message("\n");
        }
        sum += dt_bridges;
    }
    // The beads, the silent flag and the projection must all be restored, since the passes worked
    // on the live link.
    std::memcpy(beads, saved, sizeof(Vector) * (size_t)nbeads);
    std::free(saved);
    params.dirty = 1;
    params.silent = silent;
    select_crossing_projection(projection);
    return sum / views;
}

// abn [VIEWS [QUIET_LIMIT]] | nviews N
void cmd_abn(CommandWords& w)
{
    if (w.count >= 1 && is_abbrev(w.words[1], "nviews")) {
        abn_default_views = w.count >= 2 ? w.ints[1] : 0;
        print_message("Default number of views set to %d.\n", abn_default_views);
        return;
    }
    int views = w.count > 0 ? w.ints[0] : abn_default_views;
    if (!check_link_for_crossings())
        return;
    // The bridge count treats the whole walk as one cycle, which is meaningful only for one
    // component.
    if (ncomps != 1) {
        print_error("!Must be a proper knot");
        return;
    }
    int limit = w.count >= 2 ? w.ints[1] : 10;
    double average = average_bridge_number(views, limit);
    print_message("Average bridge number (%d views) is %f\n", views, average);
    if (data_file_open)
        record_real_value('b', average);
}
