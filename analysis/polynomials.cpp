// The homfly and alexander commands: crossing files written from the
// projection, the outside programs run on them without a shell, their
// answers printed and recorded.
#include "analysis/polynomials.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "analysis/commands.h"
#include "analysis/crossings.h"
#include "analysis/polynomial_io.h"
#include "analysis/recording.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/programs.h"
#include "runtime/strings.h"

// ---- the crossing passages of the projection ----

// Along each component from its first bead, each edge's crossings in chain
// order; crossing numbers are the list's ids.
bool link_gauss_diagram(GaussDiagram& d)
{
    // The check comes before the list is built, so on failure d is left as the caller passed it.
    if (!check_link_for_crossings())
        return false;
    build_crossing_list();
    d = GaussDiagram{};
    // Crossing ids index this array directly, so they have to lie in 0 .. ncrossings-1. The
    // passages stored below carry the same ids.
    d.signs.assign(ncrossings, 0);
    for (const Crossing* c = crossings.head; c; c = c->next)
        d.signs[c->id] = c->sign;
    for (int comp = 0; comp < ncomps; ++comp) {
        std::vector<Passage> walk;
        // Edge b starts at bead b. A closed component has one more edge, from its last bead back
        // to the first, which an open one lacks: beads 0..4 give edges 0..4 when closed and 0..3
        // when open.
        int last = comps[comp].closed ? comps[comp].last : comps[comp].last - 1;
        // A crossing sits on the chains of both its edges, so the whole walk meets it twice. Only
        // the visit from its over_edge counts as the over passage, which gives each crossing one
        // over and one under.
        for (int b = comps[comp].first; b <= last; ++b)
            for (const Crossing* c = edge_crossings[b]; c; c = next_crossing_on_edge(c, b))
                walk.push_back(Passage{c->id, c->over_edge == b});
        d.components.push_back(std::move(walk));
    }
    // The diagram holds only ids and signs and no pointers into the list, so the list can go as
    // soon as the walk is done.
    free_crossing_list();
    return true;
}

// ---- running the programs ----

// Lines of a program's output, whole, whatever their length.
static bool read_program_line(FILE* stream, std::string& line)
{
    // The newline stays in the line, and a last line without one is still delivered. False
    // therefore means the stream ended with nothing left to read.
    line.clear();
    int c;
    while ((c = getc(stream)) != EOF) {
        line += (char)c;
        if (c == '\n')
            return true;
    }
    return !line.empty();
}

// Gives the full path under which the path search can open name in this mode, or "" when it
// cannot. The file is opened only to learn that path and is closed again at once; callers reopen
// it by the path or run it.
static std::string found_path(const char* name, const char* mode, bool quietly)
{
    FILE* file = nullptr;
    // While this flag is set the search leaves the path it found in message_buffer. It is cleared
    // before either return so that later searches do not overwrite the buffer, and the result is a
    // copy because messages reuse that buffer.
    copy_found_path = 1;
    int found = quietly ? open_in_path_quietly(name, mode, &file) : open_in_path(name, mode, &file);
    copy_found_path = 0;
    if (!found)
        return "";
    fclose(file);
    return message_buffer;
}

static bool write_text_file(const std::string& path, const std::string& text)
{
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return false;
    bool ok = fputs(text.c_str(), file) >= 0;
    // Buffered text may only reach the disk at the close, so a failing fclose counts as a failed
    // write. It stands first in the test so that the file is closed even when fputs has failed.
    return fclose(file) == 0 && ok;
}

// ---- homfly ----

namespace {

enum { HOMFLY_PLAIN = 0, HOMFLY_MATHEMATICA = 1, HOMFLY_ONELINE = 2 };

char* homfly_executable = nullptr;
int homfly_output_mode = HOMFLY_PLAIN;
bool homfly_local = false;
// Prefix of the files that keep knots on which the program failed; null means none are kept.
char* homfly_savebad_name = nullptr;
// Number put after the prefix and raised with each save: with the prefix "bad" the files are
// bad0.k, bad1.k and so on. The savebad option sets it back to 0.
int homfly_savebad_counter = 0;
int homfly_fixed = 0;

// The settings that "option push" stores and "option pop" brings back. There is one slot and not a
// stack: a second push replaces the first, and pop leaves the slot filled, so it can be repeated.
struct HomflyPushSlot {
    int projection;
    int output_mode;
    int fixed;
};
// A pop without an earlier push selects these values.
HomflyPushSlot homfly_pushed{PROJECTION_Z, HOMFLY_PLAIN, 0};

// Called when the program's first line is not the expected heading. With a savebad prefix set, it
// saves the current knot by running an ordinary save command.
void homfly_crash_report()
{
    alert("Auxilary program `homfly' may have crashed,                  remove core file?", "Yes",
          "No");
    print_message("You will probably want to remove the file `core'.\n");
    if (homfly_savebad_name) {
        // Built in a local string because execute_command_line is handed a writable buffer.
        std::string line =
            "save " + std::string(homfly_savebad_name) + std::to_string(homfly_savebad_counter) + ".k";
        ++homfly_savebad_counter;
        execute_command_line(line.data());
    }
}

// Prints the answer in the chosen output mode. Only the plain mode also records the lines; the
// other two are for the message output alone.
void print_homfly_lines(const std::vector<std::string>& lines)
{
    if (homfly_output_mode == HOMFLY_MATHEMATICA) {
        print_message("CForm [Factor [");
        for (const std::string& l : lines)
            print_message_text(l.c_str());
        print_message("]]\n");
    } else if (homfly_output_mode == HOMFLY_ONELINE) {
        // Joins the lines into one between two @ signs: "a\n" and "b\n" come out as "@ab@\n". The
        // loop takes each line by value because it strips the newline from its own copy.
        std::string joined = "@";
        for (std::string l : lines) {
            std::erase(l, '\n');
            joined += l;
        }
        joined += "@\n";
        print_message_text(joined.c_str());
    } else
        for (const std::string& l : lines) {
            print_message_text(l.c_str());
            if (data_file_open)
                record_string_value('h', l.c_str());
        }
}

// Writes the crossing file, runs the program on it and prints the answer. A null file_name means a
// temporary file that is removed at the end; a named file is kept and reported.
void compute_homfly(const char* file_name)
{
    if (!check_link_for_crossings())
        return;
    // Declared outside the branch because file_name may point into it until the end, where that
    // same pointer tells a temporary file from a named one.
    char temporary[400];
    if (!file_name) {
        temporary_file_name(temporary, sizeof temporary);
        file_name = temporary;
    }
    std::string path = found_path(file_name, "w", true);
    if (path.empty()) {
        print_message("can't open temporary file `%s'\n", file_name);
        return;
    }
    GaussDiagram d;
    link_gauss_diagram(d);
    // This mark is recorded ahead of the answer's own 'h' records, before it is known whether the
    // program will answer.
    if (data_file_open)
        record_string_value('h', "!");
    if (!write_text_file(path, homfly_input_text(d))) {
        print_message("can't open temporary file `%s'\n", file_name);
        return;
    }
    std::vector<std::string> lines;
    bool answered = true;
    // A one-component diagram with at most two crossings is always the unknot, since the simplest
    // real knot, the trefoil, needs three. The component test matters: two crossings are enough to
    // link two rings.
    bool unknot = d.signs.size() <= 2 && ncomps == 1;
    if (unknot) {
        if (params.Debug)
            print_message("Knot is the unknot, not calling homfly calc.\n");
        lines.push_back("1\n");
    } else {
        // The local option takes the program from the current directory; otherwise it is looked
        // for at RESOURCE_FOLDER/platform_name/name, with "." when no resource folder is set.
        std::string program = homfly_local ? "./" + std::string(homfly_executable)
                                           : std::string(folders[RESOURCE_FOLDER] ? folders[RESOURCE_FOLDER] : ".") +
                                                 "/" + platform_name + "/" + homfly_executable;
        if (params.Debug)
            print_message("Trying command:\n%s -stdin -quiet -qv < %s\n", program.c_str(), path.c_str());
        // argv needs writable character pointers, so the words live in these strings, which must
        // outlast the start_program call.
        std::string a0 = program, a1 = "-stdin", a2 = "-quiet", a3 = "-qv";
        char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
        FILE* output = nullptr;
        int pid = start_program(program.c_str(), argv, path.c_str(), nullptr, &output);
        if (pid < 0) {
            print_error("!can't open pipe!");
            // Failures only clear answered and fall through, so that the temporary file is still
            // removed below.
            answered = false;
        } else {
            std::string line;
            // A good answer opens with a heading line that starts with "The poly". It is checked
            // and dropped, and only the lines after it are the polynomial. No output at all, or
            // any other first line, is treated as a crash.
            if (!read_program_line(output, line) || line.compare(0, 8, "The poly") != 0) {
                finish_program(pid, output);
                homfly_crash_report();
                answered = false;
            } else {
                while (read_program_line(output, line))
                    lines.push_back(line);
                finish_program(pid, output);
            }
        }
    }
    if (answered) {
        // In plain mode the unknot's answer is recorded as "1" without the newline that the lines
        // in the vector carry. The other modes still go through print_homfly_lines to get their
        // wrapping.
        if (unknot && homfly_output_mode == HOMFLY_PLAIN) {
            print_message_text("1\n");
            if (data_file_open)
                record_string_value('h', "1");
        } else
            print_homfly_lines(lines);
    }
    // Compares pointers, not text: they are equal only when no name was given and the local buffer
    // was used.
    if (file_name == temporary)
        unlink(path.c_str());
    else
        print_message("crossing data written to file `%s'\n", file_name);
}

// option reset | push | pop | fixed N | mathematica | oneline | local | savebad [NAME]
void homfly_option(const char* word, const char* name, int value, int count)
{
    // Order picks abbreviations.
    static const char* const options[] = {"reset",       "push",    "pop",   "fixed",
                                          "mathematica", "oneline", "local", "savebad"};
    // A bare "option" without a word acts as reset.
    int k = 0;
    if (count > 0) {
        // -1 stands for no match and leads to the error in the default case. The search stops at
        // the first word that fits, so an abbreviation common to push and pop means push.
        k = -1;
        for (int i = 0; i < 8 && k < 0; ++i)
            if (is_abbrev(word, options[i]))
                k = i;
    }
    switch (k) {
    case 0:
        homfly_output_mode = HOMFLY_PLAIN;
        homfly_fixed = 0;
        break;
    case 1: homfly_pushed = {crossing_projection_index(), homfly_output_mode, homfly_fixed}; break;
    case 2:
        select_crossing_projection(homfly_pushed.projection);
        homfly_output_mode = homfly_pushed.output_mode;
        homfly_fixed = homfly_pushed.fixed;
        break;
    case 3: homfly_fixed = value; break;
    case 4: homfly_output_mode = HOMFLY_MATHEMATICA; break;
    case 5: homfly_output_mode = HOMFLY_ONELINE; break;
    case 6:
        // Printed before the flag flips, so the old value decides: turning the option off reads
        // "not using `homfly' program from local directory".
        if (homfly_local)
            print_message("not ");
        homfly_local = !homfly_local;
        print_message("using `homfly' program from local directory (enter command again to toggle "
                      "this option)\n");
        break;
    case 7:
        // count includes the word savebad itself, so a prefix is present from 2 up. Without one
        // the name becomes null and saving stops.
        set_string(&homfly_savebad_name, count >= 2 ? name : nullptr);
        homfly_savebad_counter = 0;
        if (homfly_savebad_name)
            print_message("bad knots causing `homfly' to crash will be saved as `%s*.k'\n",
                          homfly_savebad_name);
        else
            print_message("not saving bad knots\n");
        break;
    default: print_error("!unknown option `%s'", word);
    }
}

}  // namespace

// homfly [FILE] | option WORD [NAME] | projection P | executable NAME
void cmd_homfly(CommandWords& w)
{
    if (!homfly_executable)
        set_string(&homfly_executable, "homfly");
    const char* word1 = w.count >= 1 ? w.words[1] : "";
    const char* word2 = w.count >= 2 ? w.words[2] : "";
    const char* word3 = w.count >= 3 ? w.words[3] : "";
    // Words count from 1 but ints from 0, so ints[2] is the number that belongs to words[3]. The
    // count passed on leaves out the word "option".
    if (is_abbrev(word1, "option"))
        homfly_option(word2, word3, w.count >= 3 ? w.ints[2] : 0, w.count - 1);
    else if (is_abbrev(word1, "projection"))
        set_crossing_projection(word2, w.count - 1);
    else if (is_abbrev(word1, "executable")) {
        if (w.count == 2) {
            set_string(&homfly_executable, word2);
            if (params.verbose)
                print_message("HOMFLY executable set to `%s'\n", homfly_executable);
        }
    } else {
        // An own copy of the word, because compute_homfly may run a further command through the
        // crash report while it still uses the name.
        std::string name = word1;
        compute_homfly(w.count >= 1 ? name.c_str() : nullptr);
    }
}

// ---- alexander ----

namespace {

// Null means temporary files that are removed after each computation. Once the scratch option has
// set a name, files of that name are used and kept.
char* alex_scratch_name = nullptr;
bool alex_use_mathematica = false;
char* maple_executable = nullptr;
char* mathematica_executable = nullptr;
bool algebra_paths_known = false;
// Set at the start of each alexander call and cleared only where a computation succeeds or an
// executable option is handled, so an early return counts as a failure unless it clears it.
bool last_alexander_failed = false;

// On the first use: the environment, else the stand-in on the execute path.
void find_algebra_programs()
{
    if (algebra_paths_known)
        return;
    // Set before the search, so the lookup happens once per run even when it finds nothing.
    algebra_paths_known = true;
    if (!maple_executable)
        set_string(&maple_executable, getenv("QUORVANE_MAPLE_LOCATION"));
    if (!mathematica_executable)
        set_string(&mathematica_executable, getenv("QUORVANE_MATHEMATICA_LOCATION"));
    if (maple_executable && mathematica_executable)
        return;
    std::string stand_in = found_path("QV-algebra", "x", true);
    if (stand_in.empty())
        return;
    if (!maple_executable)
        set_string(&maple_executable, stand_in.c_str());
    if (!mathematica_executable)
        set_string(&mathematica_executable, stand_in.c_str());
}

// maple [PATH [linux]] | mathematica [PATH [linux]]
void set_algebra_executable(const char* word1, const char* word2, const char* word3, int count)
{
    // The two names part at the third letter, "map" against "mat", so that letter decides.
    // Abbreviations shorter than three letters cannot be told apart and get the error.
    char which = (char)tolower((unsigned char)(strlen(word1) >= 3 ? word1[2] : '\0'));
    if (which != 't' && which != 'p') {
        print_error("!Unknown option, choose one of (maple mathematica).");
        return;
    }
    bool mathematica = which == 't';
    const char* name = mathematica ? "Mathematica" : "Maple";
    char** path = mathematica ? &mathematica_executable : &maple_executable;
    if (count <= 1) {
        if (*path)
            print_message("Current %s executable is `%s'.\n", name, *path);
        else
            print_message("No %s executable location set.\n", name);
        return;
    }
    // The third word limits the setting to one platform. A setting for another platform is passed
    // over without a message.
    if (count >= 3) {
        // exact: the platform word, in exact case for Mathematica
        bool matches = mathematica ? strcmp(word3, "linux") == 0 : strcasecmp(word3, "linux") == 0;
        if (!matches)
            return;
    }
    set_string(path, word2);
    if (params.verbose)
        print_message("Setting %s executable to `%s'.\n", name, *path);
}

// Runs a program with its input and output both tied to files. Gives -1 when it could not be
// started, else the status from finish_program; callers take 0 alone as success.
int run_alexander_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input, const std::string& output)
{
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    // Pointers are taken only after words has its final size, since a growing vector would move
    // the strings they point into. The closing null marks the end of the arguments.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int pid = start_program(program.c_str(), argv.data(), input.c_str(), output.c_str(), nullptr);
    return pid < 0 ? -1 : finish_program(pid, nullptr);
}

// The last line that begins with an integer; the largest int when it is
// larger.
bool last_integer_line(FILE* file, int& result)
{
    bool found = false;
    std::string line;
    while (read_program_line(file, line)) {
        print_message_text(line.c_str());
        const char* p = line.c_str();
        // A sign counts only with a digit right behind it, so a line such as "- done" is passed
        // over. Every line is shown to the user, whether it holds a number or not.
        if (!isdigit((unsigned char)*p) && !((*p == '-' || *p == '+') && isdigit((unsigned char)p[1])))
            continue;
        errno = 0;
        long long v = strtoll(p, nullptr, 10);
        // Out-of-range values are clamped, not wrapped: 3000000000 becomes INT_MAX. On ERANGE
        // strtoll returns its own largest or smallest value, so the sign of v still tells which
        // end applies.
        if (errno == ERANGE || v > INT_MAX)
            v = v < 0 ? INT_MIN : INT_MAX;
        else if (v < INT_MIN)
            v = INT_MIN;
        result = (int)v;
        found = true;
    }
    return found;
}

// The polynomial or its value once the input file A is written; false on
// any failure.
bool alexander_from_file(bool numeric, int value, bool calling, const std::string& a,
                         const std::string& b, int& result)
{
    std::string converter = found_path("QV-alex", "x", false);
    if (converter.empty())
        return false;
    // In numeric mode the converter does all the work: it writes its output to file b, and the
    // value is read back from there. No algebra program is needed.
    if (numeric) {
        if (run_alexander_program(converter, {"-numeric", std::to_string(value)}, a, b) != 0)
            return false;
        FILE* file = fopen(b.c_str(), "r");
        if (!file) {
            print_error("!can't open temporary file!");
            return false;
        }
        bool found = last_integer_line(file, result);
        fclose(file);
        return found;
    }
    const char* flag = alex_use_mathematica ? "-mathm" : "-maple";
    if (run_alexander_program(converter, {flag}, a, b) != 0)
        return false;
    // With a polynomial there is no single number to return, so 1 just means success.
    result = 1;
    // Stopping here still counts as success: the algebra program's input is ready in file b.
    if (!calling) {
        print_message(alex_use_mathematica ? "not calling Mathematica\n" : "not calling Maple\n");
        return true;
    }
    // Cannot be null here, because compute_alexander has refused the polynomial mode when the
    // selected program has no path.
    std::string program = alex_use_mathematica ? mathematica_executable : maple_executable;
    if (params.Debug) {
        printf("opening pipe with >> %s < %s <<.\n", program.c_str(), b.c_str());
        print_message("opening pipe with >> %s < %s <<.\n", program.c_str(), b.c_str());
    }
    std::string a0 = program;
    char* argv[] = {a0.data(), nullptr};
    FILE* output = nullptr;
    int pid = start_program(program.c_str(), argv, b.c_str(), nullptr, &output);
    if (pid < 0) {
        print_error("!can't open pipe!");
        return false;
    }
    std::string line;
    // Only lines that start with the eight letters "Quorvane" are results, and they are shown
    // without that prefix. The rest is read and dropped, so the program's output is taken to its
    // end before finish_program.
    while (read_program_line(output, line))
        if (line.compare(0, 8, "Quorvane") == 0)
            print_message_text(line.c_str() + 8);
    return finish_program(pid, output) == 0;
}

int compute_alexander(bool numeric, int value)
{
    if (ncomps != 1) {
        print_error("!must be a proper knot");
        return 0;
    }
    if (!comps[0].closed) {
        print_error("not defined for open-ended knots");
        return 0;
    }
    // Only the polynomial mode needs an algebra program, so a value can be computed with none
    // installed.
    if (!numeric) {
        bool mathematica = alex_use_mathematica;
        if (!(mathematica ? mathematica_executable : maple_executable)) {
            if (mathematica) {
                print_error("!Mathematica executable cannot be found.");
                print_message("Use command `alex mathematica the-executable' or use button on "
                              "`Comp' panel.\n");
            } else {
                print_error("!Maple executable cannot be found.");
                print_message("Use command `alex maple the-executable' or use button on `Comp' "
                              "panel.\n");
            }
            return 0;
        }
    } else if (params.verbose > 1)
        print_message("computing absolute value of Alexander polynomial evaluated at %d\n", value);

    // Above debug level 3 the files are prepared but the algebra program is not started.
    bool calling = params.Debug <= 3;
    std::string a, b, base;
    if (alex_scratch_name) {
        std::string s = alex_scratch_name;
        a = s + "-A.txt";
        b = s + "-B.txt";
        // A scratch name that starts with '*' also means do not call the algebra program. The star
        // becomes '_' in the file names: "*x" gives "_x-A.txt" and "_x-B.txt".
        if (s[0] == '*') {
            a[0] = b[0] = '_';
            calling = false;
        }
    } else {
        char temporary[400];
        temporary_file_name(temporary, sizeof temporary);
        base = temporary;
        a = base + "A";
        b = base + "B";
    }

    int result = 0;
    bool ok = false;
    GaussDiagram d;
    std::string a_path;
    // The order matters: the input file is opened only for a link that can have a crossing list,
    // and the diagram is built only once there is a place to write it.
    if (check_link_for_crossings() && !(a_path = found_path(a.c_str(), "w", false)).empty() &&
        link_gauss_diagram(d)) {
        ArcPresentation knot;
        // A knot with at most two crossings is trivial and its polynomial is 1, so no program is
        // run. The input file is still written, empty, so that it does not hold an older knot.
        if (d.signs.size() <= 2) {
            write_text_file(a_path, "");
            if (numeric)
                print_message("1\n");
            else
                print_message(alex_use_mathematica ? " poly is {1}\n Det = 1\n" : " poly is [1]\n Det = 1\n");
            result = 1;
            ok = true;
        } else if (!arc_presentation_of(d, knot))
            print_error("!This can't happen!");
        else if (write_text_file(a_path, alexander_input_text(knot))) {
            // File B goes beside file A: the name at the end of A's path is replaced by B's. With
            // a = "k-A.txt" found as "dir/k-A.txt", B becomes "dir/k-B.txt".
            std::string b_path = a_path.substr(0, a_path.size() - a.size()) + b;
            ok = alexander_from_file(numeric, value, calling, a_path, b_path, result);
        }
    }
    if (!base.empty())
        remove_temporary_files(base.c_str());
    else if (alex_scratch_name && params.verbose)
        print_message("scratch files `%s' and `%s' created\n", a.c_str(), b.c_str());
    // Returns with last_alexander_failed still set by alexander(), which is how a caller tells
    // this 0 from a value.
    if (!ok)
        return 0;
    if (numeric && data_file_open) {
        record_int_value('D', result);
        record_int_value('E', result);
    }
    last_alexander_failed = false;
    return result;
}

// id FILE: "|A(-1)| |A(-2)| recording" into the file.
void alexander_id(const char* name, int count)
{
    if (count < 1) {
        print_error("!needs a filename!");
        return;
    }
    // Messages are silenced for both computations, and the former setting comes back whether or
    // not the file could be opened.
    int silent = params.silent;
    params.silent = 1;
    bool recording = data_file_open;
    FILE* file = nullptr;
    if (open_in_path(name, "w", &file)) {
        // Each value gets its own statement because the order in which function arguments are
        // evaluated is not fixed. A computation that fails puts 0 in the file.
        int at_minus_one = compute_alexander(true, -1);
        int at_minus_two = compute_alexander(true, -2);
        fprintf(file, "%d %d %d\n", at_minus_one, at_minus_two, recording ? 1 : 0);
        fclose(file);
    }
    params.silent = silent;
}

}  // namespace

int alexander(const char* word1, const char* word2, const char* word3, int value, int value_kind,
              int count)
{
    // Taken as failed until something succeeds, so the error returns below need not set it.
    last_alexander_failed = true;
    find_algebra_programs();
    if (count >= 1) {
        // Order picks abbreviations.
        if (is_abbrev_nocase(word1, "maple") || is_abbrev_nocase(word1, "mathematica")) {
            set_algebra_executable(word1, word2, word3, count);
            last_alexander_failed = false;
            return 1;
        }
        if (is_abbrev_nocase(word1, "use")) {
            if (count >= 2 && is_abbrev_nocase(word2, "maple"))
                alex_use_mathematica = false;
            else if (count >= 2 && is_abbrev_nocase(word2, "mathematica"))
                alex_use_mathematica = true;
            else
                print_error("!Unknown option, choose one of:  maple  mathematica ");
            return 0;
        }
        if (is_abbrev_nocase(word1, "quote"))
            return 0;
        if (is_abbrev_nocase(word1, "id")) {
            std::string name = word2;
            alexander_id(name.c_str(), count - 1);
            return 0;
        }
        if (is_abbrev_nocase(word1, "scratch")) {
            set_string(&alex_scratch_name, count == 2 ? word2 : "_QV-alex");
            return 0;
        }
    }
    // A value counts only as the sole argument and when it was read as an integer. Anything else
    // not matched above asks for the polynomial.
    bool numeric = count == 1 && (value_kind & WORD_INTEGER);
    if (numeric && value == 0) {
        print_error("!value should be non-zero");
        return 0;
    }
    return compute_alexander(numeric, value);
}

bool alexander_failed()
{
    return last_alexander_failed;
}

bool is_knotted()
{
    // Must be followed at once by alexander_failed(), as a failed call returns 0, which would
    // otherwise pass for a value other than 1.
    int value = alexander("-1", "", "", -1, WORD_INTEGER, 1);
    if (alexander_failed()) {
        print_error("!no Alexander value: not taken as knotted");
        return false;
    }
    // The trefoil, t^2-t+1, gives 1+1+1 = 3 at t = -1 and is reported as knotted. A value of 1
    // does not prove that the knot is trivial, since some knots have it too.
    return value != 1;
}

// alexander [V] | maple|mathematica [PATH [linux]] | use maple|mathematica |
//   quote | id FILE | scratch [NAME]
void cmd_alexander(CommandWords& w)
{
    std::string word1 = w.count >= 1 ? w.words[1] : "";
    std::string word2 = w.count >= 2 ? w.words[2] : "";
    std::string word3 = w.count >= 3 ? w.words[3] : "";
    // ints[0] and kinds[0] describe words[1], the first argument; without arguments both are
    // passed as 0.
    alexander(word1.c_str(), word2.c_str(), word3.c_str(), w.count >= 1 ? w.ints[0] : 0,
              w.count >= 1 ? w.kinds[0] : 0, w.count);
}
