// The L-system constructor: the argument forms, the rewriting of the word,
// the turtle, the lattice step reader and the text knot file it writes.
#include "tools/lsys/lsys.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "construct/lsystem_guard.h"

// Null stands for standard output. Only the protocol lines go through this stream; the knot file
// is opened separately, and nothing here closes the stream a caller sets.
static FILE* lsys_output = nullptr;

static FILE* out()
{
    return lsys_output ? lsys_output : stdout;
}

void set_lsys_output(FILE* file)
{
    lsys_output = file;
}

// Returns the status instead of exiting, so a form can end with "return lsys_fatal(...)" and the
// caller of lsys_main gets control back.
int lsys_fatal(const char* text)
{
    fprintf(out(), "%% no temp files\necho *** error: %s\n", text);
    return lsys_fatal_status;
}

// ---- reading ----

enum class LineRead { line, end, too_long };

// The next line without its newline; a line longer than limit is not kept.
static LineRead read_line(FILE* file, std::string& line, long long limit)
{
    line.clear();
    int c = getc(file);
    // The end is reported only when not one character is left, so a newline at the end of the file
    // makes no extra empty line, while an empty line in the middle still comes back as a line.
    if (c == EOF)
        return LineRead::end;
    for (; c != EOF && c != '\n'; c = getc(file)) {
        // Tested before the append, so a line of exactly limit characters is accepted. On too_long
        // the rest of the line stays unread, and the next call would start in the middle of it;
        // callers therefore stop there.
        if (static_cast<long long>(line.size()) >= limit)
            return LineRead::too_long;
        line.push_back(static_cast<char>(c));
    }
    return LineRead::line;
}

bool lsys_add_rule(LsysRules& rules, std::string_view lhs, std::string_view rule)
{
    // A left-hand side is one visible ASCII character; a blank is refused because it separates the
    // symbol from its rule in the rules file.
    if (lhs.size() != 1 || lhs[0] < '!' || lhs[0] > '~')
        return false;
    unsigned char c = static_cast<unsigned char>(lhs[0]);
    rules.rule[c] = rule;
    // Kept apart from the rule's text because an empty rule is valid and deletes its symbol, while
    // a symbol without a production is copied. A second production for the same symbol replaces
    // the first.
    rules.has_rule[c] = true;
    return true;
}

bool lsys_read_rules(FILE* file, LsysRules& rules, std::string& error)
{
    rules = LsysRules{};
    std::string line;
    LineRead got = read_line(file, line, lsys_symbol_limit);
    if (got == LineRead::end) {
        error = "the rules file holds no axiom";
        return false;
    }
    for (int number = 1; got != LineRead::end; ++number, got = read_line(file, line, lsys_symbol_limit)) {
        if (got == LineRead::too_long) {
            error = "line " + std::to_string(number) + " of the rules file is too long";
            return false;
        }
        // The first line is the axiom whatever it holds, even when empty; only the later lines are
        // productions, and among those the empty ones are skipped.
        if (number == 1) {
            rules.axiom = line;
            continue;
        }
        if (line.empty())
            continue;
        // "F F+F" gives F the rule "F+F", and "F" alone gives it the empty rule. The length test
        // comes first, so line[1] is read only where it exists.
        bool shaped = line.size() == 1 || line[1] == ' ';
        if (!shaped || !lsys_add_rule(rules, std::string_view(line).substr(0, 1),
                                      line.size() == 1 ? "" : std::string_view(line).substr(2))) {
            error = "bad production on line " + std::to_string(number) + " of the rules file";
            return false;
        }
    }
    return true;
}

// ---- rewriting ----

bool lsys_expand(const LsysRules& rules, long long generations, std::string& word,
                 std::string& error, std::vector<long long>* lengths)
{
    word = rules.axiom;
    if (static_cast<long long>(word.size()) > lsys_symbol_limit) {
        error = "the axiom is over " + std::to_string(lsys_symbol_limit) + " symbols";
        return false;
    }
    // Entry g is the length of generation g, entry 0 being the axiom. The vector ends early when
    // the rewriting stops early, which lsystem_form uses for its debug lines.
    if (lengths)
        lengths->assign(1, static_cast<long long>(word.size()));
    // What one symbol contributes to the next generation: its rule's length, or 1 when it is
    // copied. With this table the next length is known before anything is written.
    long long size_of[256];
    for (int c = 0; c < 256; ++c)
        size_of[c] = rules.has_rule[c] ? static_cast<long long>(rules.rule[c].size()) : 1;
    // Symbols written over all generations. A rule such as A to AB adds one symbol a generation,
    // so the word could stay under the symbol limit for a huge number of generations while the
    // total work climbs; this sum stops it.
    long long work = 0;
    std::string next;
    for (long long g = 1; g <= generations; ++g) {
        long long n = 0;
        bool rewrites = false;
        for (char c : word) {
            unsigned char u = static_cast<unsigned char>(c);
            n += size_of[u];
            rewrites |= rules.has_rule[u];
        }
        // No production applies: every later generation is this word.
        if (!rewrites)
            break;
        if (n > lsys_symbol_limit) {
            error = "generation " + std::to_string(g) + " is over " +
                    std::to_string(lsys_symbol_limit) + " symbols";
            return false;
        }
        work += n;
        if (work > lsys_work_limit) {
            error = "the L-system grows too slowly: over " + std::to_string(lsys_work_limit) +
                    " symbols written by generation " + std::to_string(g);
            return false;
        }
        // Sized to the n just counted, so the copying below fills it exactly without any bounds
        // test. The count and the copy must treat has_rule alike.
        next.resize(static_cast<size_t>(n));
        char* p = next.data();
        for (char c : word) {
            unsigned char u = static_cast<unsigned char>(c);
            if (rules.has_rule[u]) {
                const std::string& r = rules.rule[u];
                memcpy(p, r.data(), r.size());
                p += r.size();
            } else
                *p++ = c;
        }
        // Catches productions that give back the same word, such as F to F. Only the previous
        // generation is compared, so a word that alternates between two forms runs on until the
        // generations or the work limit end it.
        bool same = next == word;
        word.swap(next);
        if (lengths)
            lengths->push_back(n);
        if (same)
            break;
    }
    return true;
}

// ---- the turtle ----

void lsys_end_component(LsysLink& link, long long first)
{
    std::vector<Vector>& beads = link.beads;
    // The component is everything from first to the end of the beads, so it must be ended before
    // another one adds beads.
    long long count = static_cast<long long>(beads.size()) - first;
    if (count < 2) {
        // A lone bead is taken out again, leaving no beads that belong to no component.
        beads.resize(static_cast<size_t>(first));
        return;
    }
    bool closed = distance_vector(beads.back(), beads[static_cast<size_t>(first)]) <=
                  lsys_closing_distance;
    // The last bead of a closed walk repeats the first and is dropped. F+F+F+F at 90 degrees lays
    // five beads, the fifth back at the origin, and is stored as a closed component of four.
    if (closed) {
        beads.pop_back();
        --count;
    }
    link.components.push_back(LsysComponent{first, count, closed});
}

// cos and sin of an angle in degrees, exact at the quarter turns so that
// walks at right angles stay on the lattice.
static void degree_cos_sin(double degrees, double& c, double& s)
{
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below; the exact cases then cover
    // negative quarter turns and those beyond a full circle.
    double r = std::fmod(degrees, 360.0);
    if (r < 0)
        r += 360.0;
    if (r == 0) {
        c = 1, s = 0;
    } else if (r == 90) {
        c = 0, s = 1;
    } else if (r == 180) {
        c = -1, s = 0;
    } else if (r == 270) {
        c = 0, s = -1;
    } else {
        double radians = r * (M_PI / 180.0);
        c = std::cos(radians);
        s = std::sin(radians);
    }
}

// A position and three perpendicular unit directions. This is the whole state a bracket saves and
// restores.
struct Turtle {
    Vector position, heading, left, up;
};

// Turns a towards b by the angle of (c, s) in the plane of the two.
static void turn(Vector& a, Vector& b, double c, double s)
{
    // Both results are formed from the old a and b before either is stored. At 90 degrees a
    // becomes b and b becomes -a, so the pair stays perpendicular and of unit length.
    Vector a2{a.x * c + b.x * s, a.y * c + b.y * s, a.z * c + b.z * s};
    Vector b2{b.x * c - a.x * s, b.y * c - a.y * s, b.z * c - a.z * s};
    a = a2;
    b = b2;
}

void lsys_walk(std::string_view word, double delta, double alpha, LsysLink& link)
{
    link.beads.clear();
    link.components.clear();
    long long steps = 0;
    for (char c : word)
        steps += c == 'F' || c == 'G';
    // Enough for a walk of one component, which has one bead more than it has steps; each further
    // component adds another starting bead.
    link.beads.reserve(static_cast<size_t>(steps + 1));

    double cd, sd, ca, sa;
    degree_cos_sin(delta, cd, sd);
    degree_cos_sin(alpha, ca, sa);
    Turtle t{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<Turtle> stack;
    bool drawing = false;  // the component under way has its first bead
    long long first = 0;
    auto end_component = [&] {
        if (drawing)
            lsys_end_component(link, first);
        drawing = false;
    };
    for (char c : word) {
        switch (c) {
        case 'F':
        case 'G':
            // The first bead is laid only when a step is drawn, so turns and runs of f leave no
            // stray beads behind.
            if (!drawing) {
                first = static_cast<long long>(link.beads.size());
                link.beads.push_back(t.position);
                drawing = true;
            }
            add_vector(t.position, t.position, t.heading);
            link.beads.push_back(t.position);
            break;
        case 'f':
            // The component must end before the move, or the next drawn step would join beads
            // across the gap.
            end_component();
            add_vector(t.position, t.position, t.heading);
            break;
        case '+': turn(t.heading, t.left, cd, sd); break;
        case '-': turn(t.heading, t.left, cd, -sd); break;
        case '&': turn(t.heading, t.up, ca, -sa); break;
        case '^': turn(t.heading, t.up, ca, sa); break;
        case '\\': turn(t.left, t.up, ca, sa); break;
        case '/': turn(t.left, t.up, ca, -sa); break;
        // A half turn about up, done by negation so that it is exact whatever delta is.
        case '|':
            negate_self_vector(t.heading);
            negate_self_vector(t.left);
            break;
        // Saving the state does not end the component: drawing goes on from the same bead inside
        // the bracket.
        case '[': stack.push_back(t); break;
        case ']':
            // A pop with nothing pushed has no state to return to.
            if (!stack.empty()) {
                // The component ends where the branch ends, and the next step starts a new one at
                // the restored position. F[+F]F at 90 degrees gives the beads (0,0), (1,0), (1,1)
                // and then a second component (1,0), (2,0).
                end_component();
                t = stack.back();
                stack.pop_back();
            }
            break;
        // Other symbols draw nothing, so they can serve the rewriting alone.
        default: break;
        }
    }
    end_component();
}

// ---- lattice steps ----

// The unit step of a lattice letter; false for a letter that is none.
static bool lattice_step(char letter, Vector& step)
{
    // Setting this bit folds capitals onto small letters, so both cases share one table; the
    // caller tells a step from a jump by the case.
    switch (letter | 0x20) {
    case 'e': step = {1, 0, 0}; return true;
    case 'w': step = {-1, 0, 0}; return true;
    case 'n': step = {0, 1, 0}; return true;
    case 's': step = {0, -1, 0}; return true;
    case 'u': step = {0, 0, 1}; return true;
    case 'd': step = {0, 0, -1}; return true;
    default: return false;
    }
}

bool lsys_read_lattice_steps(std::string_view line, LsysLink& link, std::string& error)
{
    link.beads.clear();
    link.components.clear();
    // first is the starting bead of the current component and here the end of its walk. Jumps move
    // first, so they count from the previous component's start and not from where its walk
    // stopped.
    Vector first{0, 0, 0}, here{0, 0, 0}, step;
    bool walking = false;
    long long start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r')
            continue;
        if (!lattice_step(c, step)) {
            error = "character " + std::to_string(i + 1) + " of the lattice step line is no step";
            return false;
        }
        // lattice_step has already refused everything but the twelve letters, so this comparison
        // means a small letter. In "ENWSuENWS" the u sets the second square's start to (0, 0, 1).
        if (c >= 'a') {  // a jump to the next component's first bead
            if (walking)
                lsys_end_component(link, start);
            walking = false;
            add_vector(first, first, step);
            continue;
        }
        if (!walking) {
            start = static_cast<long long>(link.beads.size());
            here = first;
            link.beads.push_back(here);
            walking = true;
        }
        add_vector(here, here, step);
        link.beads.push_back(here);
    }
    if (walking)
        lsys_end_component(link, start);
    // Reached by an empty line and by one that holds only jumps or blanks.
    if (link.components.empty()) {
        error = "the lattice step line holds no steps";
        return false;
    }
    return true;
}

bool lsys_read_lattice_file(FILE* file, LsysLink& link, std::string& error)
{
    std::string line;
    LineRead got = read_line(file, line, lsys_symbol_limit);
    if (got == LineRead::too_long) {
        error = "the lattice step line is over " + std::to_string(lsys_symbol_limit) + " steps";
        return false;
    }
    // Only the first line of the file is used. An empty file leaves the line empty, so it gets the
    // error for a line without steps.
    return lsys_read_lattice_steps(line, link, error);
}

// ---- writing ----

// "00" to "99", for writing two digits at a time.
static constexpr auto digit_pairs = [] {
    struct Pairs {
        char text[200];
    } pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs.text[2 * i] = static_cast<char>('0' + i / 10);
        pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// A coordinate as "%f" writes it, without the sign of a value that rounds
// to zero; far faster than printf for millions of beads. The value is
// first rounded to millionths, which is what the text holds.
static bool to_millionths(double v, long long& micro)
{
    // Written as a negated comparison so that NaN fails it too. Below 1e12 the scaled value stays
    // under 1e18, which a long long holds.
    if (!(std::fabs(v) < 1e12))
        return false;
    double scaled = v * 1e6;
    // The cast cuts towards zero, so the half is added away from zero. -0.0000004 scales to -0.4,
    // becomes -0.9 and is cut to 0, which loses the minus sign.
    micro = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    return true;
}

static char* put_millionths(char* p, long long micro)
{
    if (micro < 0) {
        *p++ = '-';
        micro = -micro;
    }
    // -1234567 writes the minus sign, then whole 1 and fraction 234567 as the pairs 23, 45 and 67,
    // giving "-1.234567". Splitting into pairs keeps the leading zeros of the fraction.
    unsigned long long whole = static_cast<unsigned long long>(micro) / 1000000;
    unsigned fraction = static_cast<unsigned>(static_cast<unsigned long long>(micro) % 1000000);
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are written back in reverse; the loop body runs at least
    // once so that a whole part of 0 still prints its digit.
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (n)
        *p++ = digits[--n];
    *p++ = '.';
    memcpy(p, digit_pairs.text + 2 * (fraction / 10000), 2);
    memcpy(p + 2, digit_pairs.text + 2 * (fraction / 100 % 100), 2);
    memcpy(p + 4, digit_pairs.text + 2 * (fraction % 100), 2);
    return p + 6;
}

// A turtle step changes one or two coordinates (a plane curve keeps z at
// 0), so the text of the bead before is kept per axis and copied when the
// coordinate rounds to the same millionths.
struct CoordinateText {
    long long micro = 0;
    unsigned char length = 0;  // 0: nothing kept
    char text[32];
};

static char* put_coordinate(char* p, double v, CoordinateText& last)
{
    long long micro;
    if (!to_millionths(v, micro))
        return p + snprintf(p, 64, "%f", v);
    if (last.length && micro == last.micro) {
        // Copies the full array, a fixed size, though only length bytes count; the next write
        // overlays the rest. The caller's buffer must have that much room past p.
        memcpy(p, last.text, sizeof last.text);
        return p + last.length;
    }
    char* end = put_millionths(p, micro);
    last.micro = micro;
    last.length = static_cast<unsigned char>(end - p);
    // At most 20 characters: a sign, 12 digits, the point and 6 decimals, which fits the kept
    // text.
    memcpy(last.text, p, last.length);
    return end;
}

bool lsys_write_link(const char* name, const LsysLink& link)
{
    // One kept text per axis, carried across components as well, since it is matched by value and
    // not by position in the link.
    CoordinateText last[3];
    FILE* file = fopen(name, "w");
    if (!file)
        return false;
    std::vector<char> buffer(1 << 20);
    const size_t room = buffer.size() - 256;  // one line always fits, with a kept text's full copy
    char* p = buffer.data();
    auto flush = [&] {
        fwrite(buffer.data(), 1, static_cast<size_t>(p - buffer.data()), file);
        p = buffer.data();
    };
    for (const LsysComponent& c : link.components) {
        const char* note = c.closed ? "% closed\n" : "% open\n";
        size_t length = strlen(note);
        memcpy(p, note, length);
        p += length;
        for (long long b = c.first; b < c.first + c.count; ++b) {
            const Vector& v = link.beads[static_cast<size_t>(b)];
            p = put_coordinate(p, v.x, last[0]);
            *p++ = ' ';
            p = put_coordinate(p, v.y, last[1]);
            *p++ = ' ';
            p = put_coordinate(p, v.z, last[2]);
            *p++ = '\n';
            if (static_cast<size_t>(p - buffer.data()) > room)
                flush();
        }
    }
    flush();
    bool failed = ferror(file) != 0;
    // fclose stands first so that the file is closed even after a failed write, and its own result
    // counts because the last buffered bytes may be written only then.
    return fclose(file) == 0 && !failed;
}

// ---- the forms ----

// Only these characters reach the command lines the base name is printed
// into, so no name can split a line, redirect it or change its words.
static bool is_safe_base_name(const char* name)
{
    if (!*name)
        return false;
    for (const char* p = name; *p; ++p) {
        unsigned char u = static_cast<unsigned char>(*p);
        // strchr also matches the terminating zero, but the loop ends before u can be 0. Blanks,
        // quotes, newlines and redirection signs are outside the set.
        if (!(isalnum(u) || strchr("/._-+,:@~", u)))
            return false;
    }
    return true;
}

// The whole word as a decimal integer.
static bool read_integer(const char* word, long long& value)
{
    char* end;
    // strtoll reports overflow only through errno and never clears it, so an older error would
    // otherwise be taken for this word's. An empty word fails on end, and trailing characters on
    // *end.
    errno = 0;
    value = strtoll(word, &end, 10);
    return end != word && *end == '\0' && errno != ERANGE;
}

static bool read_real(const char* word, double& value)
{
    char* end;
    value = strtod(word, &end);
    // strtod accepts "inf" and "nan" and returns infinity for a value too large, so the finite
    // test is needed as well.
    return end != word && *end == '\0' && std::isfinite(value);
}

static int load_link(const char* base, const LsysLink& link)
{
    if (link.components.empty())
        return lsys_fatal("nothing to load: no component of 2 or more beads");
    std::string name = std::string(base) + ".txt";
    if (!lsys_write_link(name.c_str(), link))
        return lsys_fatal("can't write the knot file");
    long long beads = 0;
    for (const LsysComponent& c : link.components)
        beads += c.count;
    long long components = static_cast<long long>(link.components.size());
    // The requests for room are printed before the load line because the program must have the
    // room when it reads the file.
    if (beads > lsys_bead_room)
        fprintf(out(), "allocate beads %lld\n", beads);
    if (components > lsys_component_room)
        fprintf(out(), "allocate components %lld\n", components);
    fprintf(out(), "load %s\n", name.c_str());
    return 0;
}

// 4 GUARD PATH
static int lattice_form(const char* base, int argc, char** argv)
{
    if (argc < 6)
        return lsys_fatal("needs the path of a lattice step file");
    FILE* file = fopen(argv[5], "r");
    if (!file)
        return lsys_fatal("can't open the lattice step file");
    LsysLink link;
    std::string error;
    bool ok = lsys_read_lattice_file(file, link, error);
    fclose(file);
    if (!ok)
        return lsys_fatal(error.c_str());
    return load_link(base, link);
}

// FLAG GUARD N DELTA ALPHA [AXIOM LHS RULE ...]
static int lsystem_form(const char* base, long long pass, long long flag, int argc, char** argv)
{
    if (argc < 8)
        return lsys_fatal("needs the generations and the two angles");
    long long generations;
    double delta, alpha;
    if (!read_integer(argv[5], generations) || generations < 0)
        return lsys_fatal("bad number of generations");
    if (!read_real(argv[6], delta) || !read_real(argv[7], alpha))
        return lsys_fatal("bad angle");

    LsysRules rules;
    // On pass 0 the program is asked to write the rules and to run the tool again; a later pass
    // finds them in BASE.qvs. The generations and angles are checked on both passes.
    if (flag & lsys_flag_two_pass) {
        if (pass == 0) {
            fprintf(out(), "lsystem rules %s\n%% run again\n", base);
            return 0;
        }
        std::string name = std::string(base) + ".qvs";
        FILE* file = fopen(name.c_str(), "r");
        if (!file)
            return lsys_fatal("can't open the rules file");
        std::string error;
        bool ok = lsys_read_rules(file, rules, error);
        fclose(file);
        if (!ok)
            return lsys_fatal(error.c_str());
    } else {
        if (argc < 9)
            return lsys_fatal("no axiom given");
        rules.axiom = argv[8];
        // Productions follow the axiom as pairs from argv[9], so 11 arguments hold one production
        // and 10 leave a symbol without its rule.
        if ((argc - 9) % 2 != 0)
            return lsys_fatal("a production has no rule");
        for (int k = 9; k < argc; k += 2)
            if (!lsys_add_rule(rules, argv[k], argv[k + 1]))
                return lsys_fatal("bad production left-hand side");
    }

    std::string word, error;
    std::vector<long long> lengths;
    if (!lsys_expand(rules, generations, word, error, &lengths))
        return lsys_fatal(error.c_str());
    if (flag & lsys_flag_debug) {
        for (size_t g = 0; g < lengths.size(); ++g)
            fprintf(out(), "%% generation %zu: %lld symbols\n", g, lengths[g]);
        // A full run has generations + 1 lengths. An axiom that no production touches has one, so
        // with 5 generations asked for, the word is reported as fixed from generation 0.
        if (static_cast<long long>(lengths.size()) <= generations)
            fprintf(out(), "%% the word stays the same from generation %zu on\n",
                    lengths.size() - 1);
    }
    LsysLink link;
    lsys_walk(word, delta, alpha, link);
    if (flag & lsys_flag_debug)
        fprintf(out(), "%% %zu beads in %zu components\n", link.beads.size(),
                link.components.size());
    return load_link(base, link);
}

static int run(int argc, char** argv)
{
    if (argc < 5)
        return lsys_fatal("too few arguments");
    const char* base = argv[1];
    if (!is_safe_base_name(base))
        return lsys_fatal("unsafe temporary base name");
    long long pass, form, guard;
    if (!read_integer(argv[2], pass) || pass < 0)
        return lsys_fatal("bad pass number");
    // Compared before the form is read, so a caller with another guard gets this error whatever
    // form it names.
    if (!read_integer(argv[4], guard) || guard != lsystem_guard)
        return lsys_fatal("wrong guard number");
    if (!read_integer(argv[3], form))
        return lsys_fatal("unknown form");
    if (form == lsys_form_lattice)
        return lattice_form(base, argc, argv);
    if (form == lsys_form_unsupported)
        return lsys_fatal("form 8 is not supported");
    // The lattice and unsupported forms are taken out above; what is left is a set of flag bits,
    // bounded by both flags together.
    if (form < 0 || form > (lsys_flag_two_pass | lsys_flag_debug))
        return lsys_fatal("unknown form");
    return lsystem_form(base, pass, form, argc, argv);
}

int lsys_main(int argc, char** argv)
{
    fprintf(out(), "%% Quorvane\n");
    int status = run(argc, argv);
    // Flushed on failure too, so that the error lines have left the buffer when an in-process
    // caller looks at the output.
    fflush(out());
    return status;
}
