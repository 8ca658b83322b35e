// The exchange files of the polynomial programs and the evaluator of the
// algebra scripts. Everything read here comes from outside and is checked
// before use.
#include "analysis/polynomial_io.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

namespace {

constexpr long MAX_FILE_INTEGER = 1000000000;
// Limits the passages of all components together, and separately the crossings of an Alexander
// input.
constexpr long MAX_PASSAGES = 4000000;

// Whitespace-separated integers of an exchange file.
struct IntegerReader {
    // Reading is bounded by end, so the text needs no terminating zero. p moves forward even when
    // a read fails, so a failed reader is not to be retried.
    const char* p;
    const char* end;

    void skip_blanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
    bool at_end()
    {
        skip_blanks();
        return p == end;
    }
    // Reads one integer with an optional sign and tells whether it lies in low .. high. An
    // out-of-range number is still stored in value, so callers must go by the result.
    bool next(long& value, long low, long high)
    {
        skip_blanks();
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        if (p == end || !isdigit((unsigned char)*p))
            return false;
        long v = 0;
        while (p < end && isdigit((unsigned char)*p)) {
            v = v * 10 + (*p++ - '0');
            if (v > MAX_FILE_INTEGER)
                return false;
        }
        // A number has to end at a blank or at the end of the text, so "12x" is refused instead of
        // being read as 12.
        if (p < end && !(*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            return false;
        value = negative ? -v : v;
        return value >= low && value <= high;
    }
};

}  // namespace

std::string read_whole_stream(FILE* stream)
{
    std::string text;
    char buffer[65536];
    size_t n;
    // fread returns 0 at the end and on an error alike, so after a read error the text holds what
    // came before it.
    while ((n = fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, n);
    return text;
}

// ---- HOMFLY input ----

std::string homfly_input_text(const GaussDiagram& d)
{
    // The layout is the component count, then for each component its passage count and pairs of
    // crossing and 1 (over) or -1 (under), then one line of crossing and sign each. One component
    // passing over and then under crossing 0 of sign 1 gives the numbers 1, 2, 0 1, 0 -1, 0 1.
    std::string text = std::to_string(d.components.size()) + "\n\n";
    for (const auto& comp : d.components) {
        text += std::to_string(comp.size()) + "\n\n";
        for (const Passage& p : comp)
            text += std::to_string(p.crossing) + (p.over ? " 1  " : " -1  ");
        text += "\n\n";
    }
    for (size_t x = 0; x < d.signs.size(); ++x)
        text += std::to_string(x) + " " + std::to_string(d.signs[x]) + "\n";
    return text;
}

// The passages come before the crossing lines that number them, so they are first held with the
// ids of the file and translated at the end. On failure error is set and d may be partly filled.
bool parse_homfly_input(const char* text, size_t length, GaussDiagram& d, std::string& error)
{
    IntegerReader in{text, text + length};
    d = GaussDiagram{};
    long ncomps;
    if (!in.next(ncomps, 0, 100000)) {
        error = "bad number of components";
        return false;
    }
    std::vector<std::vector<std::pair<long, bool>>> raw(ncomps);
    long total = 0;
    for (auto& comp : raw) {
        long count;
        // The limit shrinks by what earlier components used, which bounds the memory reserved
        // below for the whole file.
        if (!in.next(count, 0, MAX_PASSAGES - total)) {
            error = "bad number of passages";
            return false;
        }
        total += count;
        comp.reserve(count);
        for (long i = 0; i < count; ++i) {
            long id, flag;
            if (!in.next(id, 0, MAX_FILE_INTEGER) || !in.next(flag, -1, 1) || flag == 0) {
                error = "bad passage";
                return false;
            }
            comp.push_back({id, flag > 0});
        }
    }
    // A crossing is passed twice, so the file needs no crossing count: 6 passages mean that
    // exactly 3 crossing lines follow.
    if (total % 2) {
        error = "odd number of passages";
        return false;
    }
    std::unordered_map<long, int> number;
    for (long k = 0; k < total / 2; ++k) {
        long id, sign;
        if (!in.next(id, 0, MAX_FILE_INTEGER) || !in.next(sign, -1, 1) || sign == 0) {
            error = "bad crossing line";
            return false;
        }
        // Crossings are renumbered from 0 in the order of their lines: ids 7 and 3 become 0 and 1.
        // The size is taken before the sign is appended, so the index matches its place in
        // d.signs.
        if (!number.emplace(id, (int)d.signs.size()).second) {
            error = "crossing " + std::to_string(id) + " given twice";
            return false;
        }
        d.signs.push_back((int)sign);
    }
    if (!in.at_end()) {
        error = "text after the crossings";
        return false;
    }
    // With n crossings there are 2n passages and 2n places in these two tables. Once no place is
    // taken twice, all of them are filled, so a crossing lacking one of its passages needs no
    // separate check.
    std::vector<char> over_seen(d.signs.size(), 0), under_seen(d.signs.size(), 0);
    for (const auto& comp : raw) {
        std::vector<Passage> seq;
        seq.reserve(comp.size());
        for (const auto& [id, over] : comp) {
            auto found = number.find(id);
            if (found == number.end()) {
                error = "crossing " + std::to_string(id) + " has no sign";
                return false;
            }
            char& seen = over ? over_seen[found->second] : under_seen[found->second];
            if (seen) {
                error = "crossing " + std::to_string(id) + " passed twice the same way";
                return false;
            }
            seen = 1;
            seq.push_back(Passage{found->second, over});
        }
        d.components.push_back(std::move(seq));
    }
    return true;
}

// ---- Alexander input ----

bool arc_presentation_of(const GaussDiagram& d, ArcPresentation& knot)
{
    // Crossings are renumbered from 1 in the order the walk passes under them, and 0 in number
    // means not passed under yet. Only a diagram of one component has such a presentation; for
    // others the result is false.
    knot = ArcPresentation{};
    if (d.components.size() != 1)
        return false;
    const auto& walk = d.components[0];
    int n = (int)d.signs.size();
    std::vector<int> number(n, 0);
    std::vector<int> under_crossings;
    for (const Passage& p : walk)
        if (!p.over) {
            if (number[p.crossing])
                return false;
            under_crossings.push_back(p.crossing);
            number[p.crossing] = (int)under_crossings.size();
        }
    // All n crossings must have been passed under, and a walk of 2n passages then leaves exactly n
    // over passages.
    if ((int)under_crossings.size() != n || (int)walk.size() != 2 * n)
        return false;
    // The arc over a crossing is named by the next crossing the walk passes
    // under after it.
    std::vector<int> next_under(walk.size(), 0);
    // Going backwards, following holds the nearest under passage ahead. The second round starts
    // with the first under crossing of the walk and so closes the loop. For under 0, over 1, under
    // 1, over 0 the last passage gets 0 in the first round and 1 in the second.
    int following = 0;
    for (int round = 0; round < 2; ++round)
        for (size_t i = walk.size(); i-- > 0;) {
            // Stored before following is updated, so an under passage does not name itself.
            next_under[i] = following;
            if (!walk[i].over)
                following = number[walk[i].crossing];
        }
    // Both lists are indexed by the new crossing number less 1, while the arc names stored in
    // over_arc count from 1.
    knot.over_arc.assign(n, 0);
    knot.signs.assign(n, 0);
    for (size_t i = 0; i < walk.size(); ++i)
        if (walk[i].over) {
            int k = number[walk[i].crossing];
            knot.over_arc[k - 1] = next_under[i];
            knot.signs[k - 1] = d.signs[walk[i].crossing];
        }
    return true;
}

std::string alexander_input_text(const ArcPresentation& knot)
{
    // A blank line and the number of crossings come first, then an arc and a sign per line. Arcs
    // {1, 2} with signs {1, -1} give 2, then 1 1, then 2 -1.
    std::string text = "\n" + std::to_string(knot.over_arc.size()) + "\n";
    for (size_t k = 0; k < knot.over_arc.size(); ++k)
        text += std::to_string(knot.over_arc[k]) + " " + std::to_string(knot.signs[k]) + "\n";
    return text;
}

bool parse_alexander_input(const char* text, size_t length, ArcPresentation& knot,
                           std::string& error)
{
    IntegerReader in{text, text + length};
    knot = ArcPresentation{};
    long n;
    if (!in.next(n, 0, MAX_PASSAGES)) {
        error = "bad number of crossings";
        return false;
    }
    for (long k = 0; k < n; ++k) {
        long arc, sign;
        // Arc names run from 1 to the number of crossings. Repeats are accepted, since one arc may
        // pass over several crossings.
        if (!in.next(arc, 1, n) || !in.next(sign, -1, 1) || sign == 0) {
            error = "bad crossing " + std::to_string(k + 1);
            return false;
        }
        knot.over_arc.push_back((int)arc);
        knot.signs.push_back((int)sign);
    }
    if (!in.at_end()) {
        error = "text after the crossings";
        return false;
    }
    return true;
}

// ---- algebra scripts ----

// The statements after the matrix, without blanks; both dialects compute
// the determinant, divide out the power of t, make the leading coefficient
// positive and print the polynomial and its absolute value at -1.
namespace {

enum class Step { ignore, determinant, lowest_power, leading_sign, print_poly, print_det };

struct ScriptLine {
    AlgebraDialect dialect;
    const char* text;  // as written, one statement per line
    Step step;
};

// alexander_script writes these statements in table order and run_algebra_script recognises
// scripts by them, so changing a text changes both what is written and what is accepted. The
// determinant row of the Maple dialect also marks where the matrix goes.
constexpr ScriptLine script_lines[] = {
    {AlgebraDialect::maple, "with(LinearAlgebra):", Step::ignore},
    {AlgebraDialect::maple, "p := Determinant(A):", Step::determinant},
    {AlgebraDialect::maple, "p := expand(p/t^ldegree(p, t)):", Step::lowest_power},
    {AlgebraDialect::maple, "p := expand(signum(lcoeff(p, t))*p):", Step::leading_sign},
    {AlgebraDialect::maple, "printf(\"Quorvane poly is [%a]\\n\", sort(p, t, descending)):",
     Step::print_poly},
    {AlgebraDialect::maple, "printf(\"Quorvane Det = %d\\n\", abs(eval(p, t = -1))):",
     Step::print_det},
    {AlgebraDialect::mathematica, "p = Expand[Det[a]];", Step::determinant},
    {AlgebraDialect::mathematica, "p = Expand[p/t^Exponent[p, t, Min]];", Step::lowest_power},
    {AlgebraDialect::mathematica, "p = Expand[p*Sign[Coefficient[p, t, Exponent[p, t]]]];",
     Step::leading_sign},
    {AlgebraDialect::mathematica, "Print[\"Quorvane poly is {\", InputForm[p], \"}\"];",
     Step::print_poly},
    {AlgebraDialect::mathematica, "Print[\"Quorvane Det = \", Abs[p /. t -> -1]];",
     Step::print_det},
};

// Blanks inside quoted strings go too, which does no harm to matching because both sides are
// stripped in the same way.
std::string without_blanks(const std::string& s)
{
    std::string r;
    for (char c : s)
        if (!isspace((unsigned char)c))
            r += c;
    return r;
}

// A cursor over a statement without blanks.
struct ScriptParser {
    // Only a reference, so the statement must outlive the parser.
    const std::string& s;
    size_t max_terms;  // degree + 1
    size_t at = 0;
    // Raised by expression and by factor, so each pair of parentheses costs two levels. The limit
    // of 200 keeps a deeply nested input from exhausting the stack.
    int depth = 0;
    // Once set it stays set and the polynomials returned mean nothing; whoever calls expression
    // must test it afterwards.
    bool failed = false;

    // Catches what the checks on products and powers do not see, such as a lone t when the
    // greatest degree is 0.
    void check_degree(const IntPoly& p)
    {
        if (p.size() > max_terms)
            failed = true;
    }

    // Moves the cursor only on a match, so alternatives can be tried one after another.
    bool take(const char* word)
    {
        size_t n = strlen(word);
        if (s.compare(at, n, word) != 0)
            return false;
        at += n;
        return true;
    }
    // Takes no sign, so negative indices and negative exponents are refused.
    bool integer(long& value, long high)
    {
        size_t start = at;
        long v = 0;
        while (at < s.size() && isdigit((unsigned char)s[at])) {
            v = v * 10 + (s[at++] - '0');
            if (v > high)
                return false;
        }
        value = v;
        return at > start;
    }
    // Big integers are spelt out whole.
    bool big_integer(mpz_class& value)
    {
        size_t start = at;
        while (at < s.size() && isdigit((unsigned char)s[at]))
            ++at;
        if (at == start || at - start > 2000)
            return false;
        value.set_str(s.substr(start, at - start), 10);
        return true;
    }

    // Terms are added from left to right, so a-b-c means (a-b)-c. The sum is padded to the longer
    // operand first, and trimmed after each step so that cancelled leading terms do not count
    // towards the degree.
    IntPoly expression()
    {
        if (++depth > 200) {
            failed = true;
            return {};
        }
        IntPoly sum = product();
        while (!failed && at < s.size() && (s[at] == '+' || s[at] == '-')) {
            bool minus = s[at++] == '-';
            IntPoly next = product();
            if (sum.size() < next.size())
                sum.resize(next.size());
            for (size_t k = 0; k < next.size(); ++k)
                sum[k] += minus ? -next[k] : next[k];
            trim_int_poly(sum);
        }
        --depth;
        return sum;
    }
    IntPoly product()
    {
        IntPoly p = factor();
        while (!failed && take("*")) {
            IntPoly next = factor();
            // The product has p.size() + next.size() - 1 coefficients, tested before the work is
            // done. With max_terms 5, t^2*t^2 gives 3 + 3 = 6 and passes, while t^2*t^3 gives 7
            // and fails.
            if (!failed && p.size() + next.size() > max_terms + 1)
                failed = true;
            if (!failed)
                p = multiply_int_polys(p, next);
        }
        return p;
    }
    IntPoly factor()
    {
        if (++depth > 200 || failed) {
            failed = true;
            return {};
        }
        IntPoly p;
        // The minus applies to a whole factor including its power, so -t^2 is -(t^2).
        if (take("-")) {
            p = factor();
            for (mpz_class& c : p)
                c = -c;
        } else {
            p = primary();
            if (take("^")) {
                long k;
                // A number's power is bounded like a spelt-out one: about 2000 digits.
                size_t bits = p.size() == 1 ? mpz_sizeinbase(p[0].get_mpz_t(), 2) : 0;
                // k is read first, as the later tests use it. For a polynomial the degree times k
                // must stay below max_terms: with max_terms 5, t^4 passes and t^5 fails. For a
                // number the estimate is in bits: 2 has two bits, so 2^6700 is the greatest power
                // of it allowed.
                if (!integer(k, 100000) || (p.size() > 1 && (p.size() - 1) * k >= max_terms) ||
                    (bits > 1 && (bits - 1) * (size_t)k > 6700)) {
                    failed = true;
                    return {};
                }
                IntPoly base = p;
                // Starting from 1 makes any base to the power 0 equal to 1.
                p = IntPoly{1};
                for (long i = 0; i < k && !failed; ++i)
                    p = multiply_int_polys(p, base);
            }
        }
        --depth;
        return p;
    }
    IntPoly primary()
    {
        if (take("t"))
            return IntPoly{0, 1};
        // Coefficients are stored from the constant term upwards, so {0, 1} above is t. Nothing
        // here multiplies without a sign: in 2t the t is left over and the caller refuses the
        // entry.
        if (take("(")) {
            IntPoly p = expression();
            if (!take(")"))
                failed = true;
            return p;
        }
        mpz_class c;
        if (!big_integer(c)) {
            failed = true;
            return {};
        }
        IntPoly p{c};
        trim_int_poly(p);
        return p;
    }
};

// "A := Matrix(R, C, {(i, j) = e, ...}):" or
// "a = SparseArray[{{i, j} -> e, ...}, {R, C}];", blanks removed.
bool parse_matrix(const std::string& line, AlgebraDialect dialect, PolyMatrix& m, int max_size,
                  int max_degree, std::string& error)
{
    ScriptParser in{line, (size_t)max_degree + 1};
    bool maple = dialect == AlgebraDialect::maple;
    long rows = 0, columns = 0;
    if (maple) {
        if (!in.take("A:=Matrix(") || !in.integer(rows, max_size) || !in.take(",") ||
            !in.integer(columns, max_size) || !in.take(",{")) {
            error = "bad matrix";
            return false;
        }
    } else if (!in.take("a=SparseArray[{")) {
        error = "bad matrix";
        return false;
    }
    std::vector<std::pair<std::pair<long, long>, IntPoly>> entries;
    const char* close = maple ? "}" : "}";
    // An empty list is accepted and leaves every entry of the matrix zero.
    if (!in.take(close)) {
        do {
            long i, j;
            // The indices get only a loose bound here, because the second dialect states the size
            // after the entries. The exact range is checked once both are known.
            if (!in.take(maple ? "(" : "{") || !in.integer(i, MAX_FILE_INTEGER) || !in.take(",") ||
                !in.integer(j, MAX_FILE_INTEGER) || !in.take(maple ? ")=" : "}->")) {
                error = "bad matrix entry";
                return false;
            }
            IntPoly e = in.expression();
            in.check_degree(e);
            if (in.failed) {
                error = "bad matrix entry";
                return false;
            }
            entries.push_back({{i, j}, std::move(e)});
        } while (in.take(","));
        if (!in.take(close)) {
            error = "bad matrix entry";
            return false;
        }
    }
    if (maple) {
        if (!in.take(")")) {
            error = "bad matrix";
            return false;
        }
    } else if (!in.take(",{") || !in.integer(rows, max_size) || !in.take(",") ||
               !in.integer(columns, max_size) || !in.take("}]")) {
        error = "bad matrix";
        return false;
    }
    if (in.at < line.size() && (line[in.at] == ':' || line[in.at] == ';'))
        ++in.at;
    // Nothing may follow the one optional terminator, and the matrix must be square for its
    // determinant to exist.
    if (in.at != line.size() || rows != columns) {
        error = "bad matrix";
        return false;
    }
    m = PolyMatrix{};
    m.size = (int)rows;
    m.rows.resize(m.size);
    // Sorting by row and column brings equal positions together, so comparing each entry with the
    // one before it finds a position given twice.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < entries.size(); ++k) {
        auto [i, j] = entries[k].first;
        if (i < 1 || j < 1 || i > rows || j > columns ||
            (k > 0 && entries[k - 1].first == entries[k].first)) {
            error = "bad matrix entry";
            return false;
        }
        // Scripts count rows and columns from 1, the matrix from 0.
        add_to_poly_matrix(m, (int)i - 1, (int)j - 1, entries[k].second);
    }
    return true;
}

bool is_comment(const std::string& line, AlgebraDialect dialect)
{
    // Reads the first character, so the line must not be empty; run_algebra_script skips blank
    // lines beforehand.
    if (dialect == AlgebraDialect::maple)
        return line[0] == '#';
    // The length test keeps the star of "(*)" from serving as both the opening and the closing
    // mark.
    return line.size() >= 4 && line.compare(0, 2, "(*") == 0 &&
           line.compare(line.size() - 2, 2, "*)") == 0;
}

}  // namespace

std::string alexander_script(const ArcPresentation& knot, AlgebraDialect dialect)
{
    PolyMatrix m = alexander_matrix(knot);
    bool maple = dialect == AlgebraDialect::maple;
    int n = (int)knot.over_arc.size();
    std::string text = maple ? "# " : "(* ";
    text += "Alexander polynomial of a knot diagram of " + std::to_string(n) + " crossings";
    text += maple ? "\n" : " *)\n";
    std::string entries;
    // Only stored entries are written, with indices from 1; both dialects take the positions left
    // out as zero.
    for (int i = 0; i < m.size; ++i)
        for (const auto& [j, e] : m.rows[i]) {
            if (!entries.empty())
                entries += ", ";
            std::string value = int_poly_text(e);
            if (maple)
                entries += "(" + std::to_string(i + 1) + ", " + std::to_string(j + 1) + ") = " + value;
            else
                entries += "{" + std::to_string(i + 1) + ", " + std::to_string(j + 1) + "} -> " + value;
        }
    std::string size = std::to_string(m.size);
    bool first = true;
    for (const ScriptLine& line : script_lines) {
        if (line.dialect != dialect)
            continue;
        // In Maple the matrix follows the package line and stands directly before the determinant;
        // in the other dialect it precedes the first statement.
        if (maple && line.step == Step::determinant)
            text += "A := Matrix(" + size + ", " + size + ", {" + entries + "}):\n";
        if (!maple && first)
            text += "a = SparseArray[{" + entries + "}, {" + size + ", " + size + "}];\n";
        first = false;
        text += line.text;
        text += "\n";
    }
    return text;
}

// Runs the script line by line with one matrix and one polynomial p as its state. A statement is
// looked up in script_lines, and the first unknown one must be the matrix. Output is appended, so
// after a failure it can hold what earlier lines printed.
bool run_algebra_script(const char* text, size_t length, std::string& output, std::string& error,
                        int max_size, int max_degree)
{
    std::string script(text, length);
    bool dialect_known = false;
    AlgebraDialect dialect = AlgebraDialect::maple;
    PolyMatrix matrix;
    bool have_matrix = false, have_poly = false;
    IntPoly p;
    size_t start = 0;
    int line_number = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        std::string line = script.substr(start, end - start);
        start = end + 1;
        ++line_number;
        // A carriage return counts as a blank, so files with either kind of line ending are read
        // alike.
        std::string bare = without_blanks(line);
        if (bare.empty())
            continue;
        // The first line that is not blank settles the dialect for the whole script. The comment
        // that alexander_script puts on top is enough: "#" means Maple, "(*" the other.
        if (!dialect_known) {
            dialect_known = true;
            dialect = bare[0] == '#' || bare.find(":=") != std::string::npos
                          ? AlgebraDialect::maple
                          : AlgebraDialect::mathematica;
        }
        if (is_comment(bare, dialect))
            continue;
        const ScriptLine* known = nullptr;
        for (const ScriptLine& s : script_lines)
            if (s.dialect == dialect && without_blanks(s.text) == bare)
                known = &s;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_number) + ": " + why;
            return false;
        };
        if (!known) {
            std::string why;
            // A script has one matrix, so a later unknown statement is an error and not a second
            // matrix.
            if (have_matrix)
                return fail("cannot evaluate `" + line + "'");
            if (!parse_matrix(bare, dialect, matrix, max_size, max_degree, why))
                return fail(why);
            have_matrix = true;
            continue;
        }
        switch (known->step) {
        case Step::ignore:
            break;
        case Step::determinant:
            if (!have_matrix)
                return fail("no matrix");
            p = poly_matrix_determinant(matrix);
            have_poly = true;
            break;
        case Step::lowest_power:
        case Step::leading_sign:
        case Step::print_poly:
        case Step::print_det:
            if (!have_poly)
                return fail("no polynomial");
            // Since the index is the power of t, dropping the low zeros divides by that power: {0,
            // 0, -1, 3, -1} becomes {-1, 3, -1}. The sign step turns it into {1, -3, 1}, whose
            // value at -1 is 1 + 3 + 1 = 5.
            if (known->step == Step::lowest_power) {
                size_t low = 0;
                while (low < p.size() && sgn(p[low]) == 0)
                    ++low;
                p.erase(p.begin(), p.begin() + low);
            } else if (known->step == Step::leading_sign) {
                // The zero polynomial may have no coefficients, so emptiness is tested before the
                // last one is read.
                if (!p.empty() && sgn(p.back()) < 0)
                    for (mpz_class& c : p)
                        c = -c;
            } else if (known->step == Step::print_poly) {
                bool maple = dialect == AlgebraDialect::maple;
                output += std::string("Quorvane poly is ") + (maple ? "[" : "{") + int_poly_text(p) +
                          (maple ? "]" : "}") + "\n";
            } else {
                mpz_class value = abs(evaluate_int_poly(p, -1));
                output += "Quorvane Det = " + value.get_str() + "\n";
            }
            break;
        }
    }
    return true;
}
