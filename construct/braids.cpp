// Braids: parsing braid words, laying their strands, closing them, and
// writing them as TeX macros.
#include "construct/braids.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "analysis/knot_changed.h"
#include "construct/commands.h"
#include "construct/rotation.h"
#include "construct/warp.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/component_edit.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

static char braid_quality = 'l';
static int braid_closed = 0;

void reset_braid_options()
{
    braid_quality = 'l';
    braid_closed = 0;
}

// ---- crossing pieces ----

namespace {
struct PieceTables {
    std::vector<Vector> a, b, c;  // left at +z, right at -z, straight on
    char quality = 0;             // 0: not built
    Vector hspace, vspace;        // between neighbouring strands; one generator
};
}  // namespace

static PieceTables pieces;

// clang-format off
static const Vector luxo_a[] = {
    {5.000056, 4.6, 0}, {5.000056, 3.500025, 0}, {4.70005, 2.249975, 0.10005},
    {3.899938, 1.000069, 0.199956}, {2.499956, 0, 0.600013}, {1.099975, -1.000069, 0.199956},
    {0.300006, -2.249975, 0.10005}, {0, -3.500025, 0}, {0, -4.6, 0}};
static const Vector luxo_b[] = {
    {-5, 4.6, 0.000013}, {-5, 3.500025, 0.000013}, {-4.699994, 2.249975, -0.100038},
    {-3.900025, 1.000069, -0.199944}, {-2.500044, 0, -0.6}, {-1.100062, -1.000069, -0.199944},
    {-0.29995, -2.249975, -0.100038}, {0.000056, -3.500025, 0.000013},
    {0.000056, -4.6, 0.000013}};
static const Vector luxo_c[] = {{0, 4.6, 0}, {0, 2.3, 0}, {0, 0, 0}, {0, -2.3, 0}, {0, -4.6, 0}};
static const Vector cheapo_a[] = {{5.000056, 4.6, 0}, {2.499956, 0, 0.600013}, {0, -4.6, 0}};
static const Vector cheapo_b[] = {{-5, 4.6, 0.000013}, {-2.500044, 0, -0.6},
                                  {0.000056, -4.6, 0.000013}};
static const Vector cheapo_c[] = {{0, 4.6, 0}, {0, -4.6, 0}};
// clang-format on

// The longest table of either quality.
constexpr int MAX_PIECE_POINTS = 9;

template <size_t N>
static std::vector<Vector> shifted(const Vector (&points)[N])
{
    std::vector<Vector> out(N);
    for (size_t k = 0; k < N; ++k)
        sub_vector(out[k], points[k], points[0]);
    return out;
}

static void build_piece_tables(char quality)
{
    if (pieces.quality == quality)
        return;
    if (quality == 'c') {
        pieces.a = shifted(cheapo_a);
        pieces.b = shifted(cheapo_b);
        pieces.c = shifted(cheapo_c);
    } else {  // luxo, and super, which lays the luxo pieces
        pieces.a = shifted(luxo_a);
        pieces.b = shifted(luxo_b);
        pieces.c = shifted(luxo_c);
    }
    pieces.quality = quality;
    const Vector& last_a = pieces.a.back();
    const Vector& last_b = pieces.b.back();
    sub_vector(pieces.hspace, last_b, last_a);
    mult_vector(pieces.hspace, 0.5, pieces.hspace);
    add_vector(pieces.vspace, last_a, last_b);
    mult_vector(pieces.vspace, 0.5, pieces.vspace);
}

static int braid_bead_limit()
{
    return maxbeads - MAX_PIECE_POINTS - 2;
}

// The strands a generator letter needs; 0 for a character that is none.
static int strands_needed(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 2;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 2;
    return c == '0' ? 1 : 0;
}

// The generator index of a letter (a and A 0); -2 for '0', which crosses nothing.
static int generator_index(char c)
{
    return c == '0' ? -2 : strands_needed(c) - 2;
}

// The piece strand position p takes at a generator with index d, and its new position.
static const std::vector<Vector>& piece_at(int& p, int d)
{
    if (p == d) {
        ++p;
        return pieces.b;
    }
    if (p == d + 1) {
        --p;
        return pieces.a;
    }
    return pieces.c;
}

// The strand loop the laying and the counting share: each strand's first
// bead, then the beads of its pieces; the check stands before every letter.
template <typename First, typename Piece>
static bool walk_strands(int strings, const std::string& word, First first, Piece piece,
                         long long& beads_so_far)
{
    const long long limit = braid_bead_limit();
    for (int i = 0; i < strings; ++i) {
        int p = i;
        first(i);
        ++beads_so_far;
        for (char letter : word) {
            if (beads_so_far > limit)
                return false;
            int start = p;
            const std::vector<Vector>& points = piece_at(p, generator_index(letter));
            piece(start, points, letter);
            beads_so_far += (long long)points.size() - 1;
        }
    }
    return true;
}

// Beads the strands would take; LLONG_MAX when laying them would pass the limit.
static long long braid_bead_count(int strings, const std::string& expanded)
{
    build_piece_tables(braid_quality);
    long long total = 0;
    if (!walk_strands(strings, expanded, [](int) {}, [](int, const std::vector<Vector>&, char) {},
                      total))
        return LLONG_MAX;
    return total;
}

int braid_to_knot(int strings, int letters, const std::string& expanded)
{
    build_piece_tables(braid_quality);
    const int limit = braid_bead_limit();
    Vector origin, across;
    mult_vector(across, strings - 1, pieces.hspace);
    mult_vector(origin, letters, pieces.vspace);
    add_vector(origin, origin, across);
    mult_vector(origin, -0.5, origin);
    if (params.Debug) {
        printf("hspace is %.3f %.3f %.3f\n", pieces.hspace.x, pieces.hspace.y, pieces.hspace.z);
        printf("vspace is %.3f %.3f %.3f\n", pieces.vspace.x, pieces.vspace.y, pieces.vspace.z);
        printf("origin is %.3f %.3f %.3f\n", origin.x, origin.y, origin.z);
    }
    if (strings > maxcomps - COMPONENT_SLACK) {
        print_error("Too many strings in braid to make knot.");
        return 0;
    }
    // Counted before anything is deleted, so a refusal keeps the link.
    if (braid_bead_count(strings, expanded) == LLONG_MAX) {
        print_error("!Too many beads in braid. Limit is %d.", limit);
        return 0;
    }
    delete_all_components();
    long long written = 0;
    Vector position{0, 0, 0};
    auto first = [&](int i) {
        Vector& b = beads[nbeads];
        mult_vector(b, i, pieces.hspace);
        add_vector(b, b, origin);
        position = b;
        comps[ncomps].first = nbeads;
        comps[ncomps].last = nbeads;
        comps[ncomps].closed = 0;
        ++nbeads;
        ++ncomps;
    };
    auto piece = [&](int, const std::vector<Vector>& points, char letter) {
        bool inverse = letter >= 'A' && letter <= 'Z';
        for (size_t k = 1; k < points.size(); ++k) {
            Vector step = points[k];
            if (inverse)
                step.z = -step.z;
            add_vector(beads[nbeads], position, step);
            ++nbeads;
        }
        position = beads[nbeads - 1];
        comps[ncomps - 1].last = nbeads - 1;
    };
    walk_strands(strings, expanded, first, piece, written);
    relink_components();
    knot_changed();
    return 1;
}

// ---- the braid word ----

std::string braid_preprocess(std::string& word)
{
    for (char& c : word) {
        if (c == '@')
            c = '^';
        else if (c == ']')
            c = ')';
        else if (c == '[')
            c = '(';
    }
    std::string out;
    out.reserve(word.size() * 2);
    for (size_t k = 0; k < word.size(); ++k) {
        char c = word[k];
        out += c;
        if (k + 1 == word.size())
            break;
        char n = word[k + 1];
        if (c != '(' && c != '^' && c != '*' && n != '^' && n != '*' &&
            (n == '(' || isalpha((unsigned char)n)))
            out += '*';
    }
    return out;
}

namespace {

enum class Token { generator, number, star, caret, open, close, other, end };

// Nesting of parentheses the parser follows; deeper words overflow its stack.
constexpr int MAX_BRAID_NESTING = 1000;

// A parsed part of the word: its expansion, unless that is longer than the
// cap, when only its (saturated) length is kept.
struct Expansion {
    std::string text;
    long long length = 0;
};

// Recursive descent over the language
//   braid: expr;  expr: GENERATOR | expr '*' expr | '(' expr ')' | expr '^' number;
//   number: NUMBER | number NUMBER
// with '^' binding tighter than '*', both to the left. The parser owns
// every string it makes.
struct BraidParser {
    const char* text;
    size_t at = 0;
    bool caret_mark = false;  // digits after '^' are numbers
    Token token = Token::end;
    char value = 0;
    long long cap;  // longer expansions are only counted
    int depth = 0;
    const char* error = nullptr;

    void advance()
    {
        while (text[at] == ' ' || text[at] == '\t')
            ++at;
        char c = text[at];
        if (!c) {
            token = Token::end;
            return;
        }
        ++at;
        value = c;
        if (isalpha((unsigned char)c)) {
            caret_mark = false;
            token = Token::generator;
        } else if (isdigit((unsigned char)c)) {
            token = caret_mark ? Token::number : Token::generator;
            value = caret_mark ? (char)(c - '0') : c;
        } else if (c == '^') {
            caret_mark = true;
            token = Token::caret;
        } else {
            caret_mark = false;
            token = c == '*' ? Token::star : c == '(' ? Token::open : c == ')' ? Token::close
                                                                               : Token::other;
        }
    }

    bool fail(const char* message)
    {
        if (!error)
            error = message;
        return false;
    }

    void append(Expansion& left, Expansion&& right) const
    {
        long long length = std::min(left.length + right.length, cap + 1);
        if (length > cap)
            left.text.clear();
        else
            left.text += right.text;
        left.length = length;
    }

    void repeat(Expansion& e, long long times) const
    {
        if (e.length == 0 || times == 0) {
            e = Expansion{};
            return;
        }
        if (e.length > cap || times > cap || e.length * times > cap) {
            e.text.clear();
            e.length = cap + 1;
            return;
        }
        std::string one = std::move(e.text);
        e.text.clear();
        e.text.reserve(one.size() * times);
        for (long long k = 0; k < times; ++k)
            e.text += one;
        e.length = (long long)e.text.size();
    }

    bool primary(Expansion& out)
    {
        if (token == Token::generator) {
            out.text.assign(1, value);
            out.length = 1;
            advance();
            return true;
        }
        if (token != Token::open)
            return fail("parse error");
        if (++depth > MAX_BRAID_NESTING)
            return fail("parser stack overflow");
        advance();
        if (!expr(out))
            return false;
        if (token != Token::close)
            return fail("parse error");
        --depth;
        advance();
        return true;
    }

    bool term(Expansion& out)
    {
        if (!primary(out))
            return false;
        while (token == Token::caret) {
            advance();
            if (token != Token::number)
                return fail("parse error");
            long long times = 0;
            while (token == Token::number) {
                times = std::min(times * 10 + value, cap + 1);  // saturated: no overflow
                advance();
            }
            repeat(out, times);
        }
        return true;
    }

    bool expr(Expansion& out)
    {
        if (!term(out))
            return false;
        while (token == Token::star) {
            advance();
            Expansion right;
            if (!term(right))
                return false;
            append(out, std::move(right));
        }
        return true;
    }

    bool braid(Expansion& out)
    {
        advance();
        if (!expr(out))
            return false;
        return token == Token::end || fail("parse error");
    }
};

}  // namespace

// The braid rule: the expanded word becomes strands.
static int build_braid(const Expansion& e, int strings_option)
{
    const int limit = braid_bead_limit();
    if (e.length > limit) {  // every letter lays at least one bead
        print_error("!Too many beads in braid. Limit is %d.", limit);
        return 0;
    }
    int strings = 0;
    for (char c : e.text) {
        int need = strands_needed(c);
        if (!need) {
            print_error("!Syntax error in braid word.");
            return 0;
        }
        strings = std::max(strings, need);
    }
    strings = std::max(strings, strings_option);
    int letters = (int)e.text.size();
    if (!braid_to_knot(strings, letters, e.text))
        return 0;
    if (params.verbose) {
        print_message("%d string braid with %d generators (%d beads)\n", strings, letters, nbeads);
        print_message("%s\n", e.text.c_str());
    }
    return 1;
}

int braid_word_build(char quality, int strings, bool tex, const char* tex_file,
                     const char* tex_macro, std::string& word)
{
    braid_quality = quality;
    std::string original = word;
    std::string text = braid_preprocess(word);
    if (params.Debug) {
        print_message("quality = %c, nstr = %d ", quality, strings);
        if (tex)
            print_message("TeXfile = %s, TeXmacro = %s", tex_file, tex_macro);
        print_message("\nBraid word: %s\n", original.c_str());
        print_message("Preprocessed: %s\n", text.c_str());
    }
    BraidParser parser{.text = text.c_str(), .cap = std::max(braid_bead_limit(), 0)};
    Expansion expanded;
    int built = 0;
    if (parser.braid(expanded))
        built = build_braid(expanded, strings);
    else
        print_message(" *** Braid error: %s\n", parser.error);
    if (tex)
        braid_write_tex(word, tex_file, tex_macro);
    return built;
}

// ---- TeX ----

void braid_write_tex(const std::string& word, const char* file_name, const char* macro)
{
    char name[1024];
    snprintf(name, sizeof name, "%s", file_name);
    add_suffix(".tex", name, sizeof name);
    FILE* file;
    if (!open_in_path(name, "a", &file))
        return;
    fprintf(file, "\\def\\%s{$ ", macro);
    char before = 0;  // the last letter
    for (size_t k = 0; k < word.size(); ++k) {
        char c = word[k];
        char next = k + 1 < word.size() ? word[k + 1] : 0;
        if (c == '(' || c == '[')
            fputs("(", file);
        else if (c == ')' || c == ']')
            fputs(")", file);
        else if (c == '*')
            fputs(" \\relax ", file);
        else if (isalpha((unsigned char)c)) {
            fprintf(file, "\\sigma_{%d}", tolower((unsigned char)c) - 'a' + 1);
            if (isupper((unsigned char)c) && next != '^')
                fputs("^{-1} ", file);
            before = c;
        } else if (c == '^') {
            fputs("^{", file);
            if (isupper((unsigned char)before))
                fputs("-", file);
            while (k + 1 < word.size() && isdigit((unsigned char)word[k + 1]))
                fputc(word[++k], file);
            fputs("}", file);
        }
    }
    fputs(" $}\n", file);
    if (!close_file(file))
        return;
    print_message("TeX written to file `%s'.\n", name);
}

// ---- the command ----

// Order picks abbreviations.
static constexpr const char* braid_options[] = {"-luxo",    "-cheapo", "-super", "-closed",
                                                "-open",    "-strings", "-TeX",  "-tex"};

// braid [-luxo|-cheapo|-super] [-closed|-open] [-strings N] [-TeX FILE MACRO] WORD...
void cmd_braid(CommandWords& w)
{
    undo_save();
    int k = 1;
    int strings = -1;
    bool tex = false;
    char tex_file[COMMAND_WORD_SIZE] = "", tex_macro[COMMAND_WORD_SIZE] = "";
    char quality = braid_quality;
    for (; k <= w.count && w.words[k][0] == '-'; ++k) {
        if (params.Debug)
            print_message("%s\n", w.words[k]);
        int option = -1;
        for (int o = 0; o < (int)std::size(braid_options) && option < 0; ++o)
            if (is_abbrev(w.words[k], braid_options[o]))
                option = o;
        switch (option) {
        case 0: quality = 'l'; break;
        case 1: quality = 'c'; break;
        case 2: quality = 's'; break;
        case 3: braid_closed = 1; break;
        case 4: braid_closed = 0; break;
        case 5: {
            ++k;
            double n = w.doubles[k - 1];
            strings = n > INT_MAX ? INT_MAX : n < -1 ? -1 : (int)n;
            break;
        }
        case 6:
        case 7:
            tex = true;
            snprintf(tex_file, sizeof tex_file, "%s", w.words[k + 1]);
            snprintf(tex_macro, sizeof tex_macro, "%s", w.words[k + 2]);
            k += 2;
            break;
        default:
            print_error("!unknown option `%s', choose from: -luxo, -cheapo, -TeX texfile, "
                        "-strings Nstrings",
                        w.words[k]);
            return;
        }
    }
    if (k > w.count) {
        print_error("!not enough arguments");
        return;
    }
    std::string word = w.words[k];
    for (++k; k <= w.count; ++k) {
        word += '*';
        word += w.words[k];
    }
    if (!braid_word_build(quality, strings, tex, tex_file, tex_macro, word))
        return;
    if (braid_closed) {
        rotate_about_axis("z", 0, "", 2, 90);
        wrap_link("y", 2, 5);
        join_all_components();
    }
    if (params.auto_colour)
        set_hue_increment();
    else
        colour_components_hook(0);
    params.dirty = 1;
}
