// The knot catalogue the build generates into the home's basic/: every
// entry in both namings loads with its table row's component count, shows
// at least its crossing number in projection and has the linking numbers of
// its planar diagram code (negated for a mirrored "_" file); each knot's
// |Alexander polynomial at -1| is the determinant of its code's colouring
// matrix and of its braid word's reduced Burau matrix; the numbered
// folders hold their counts of one-component knots of at least C crossings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "knot/catalogue.h"
#include "runtime/programs.h"
#include "tests/support/knot_diagrams.h"
#include "tests/support/test_folder.h"

namespace {

// The program's output for the lines, with the prompts taken out.
std::string run_program(const TestFolder& folder, const std::string& lines)
{
    std::string script = folder.write("script.qvs", lines);
    std::string log = folder.path("program.log");
    const char* argv[] = {QV_PROGRAM, "-nographics", "-stdin", nullptr};
    int pid = start_program(QV_PROGRAM, const_cast<char* const*>(argv), script.c_str(), log.c_str(),
                            nullptr);
    EXPECT_EQ(finish_program(pid, nullptr), 0);
    std::string out = read_file(log);
    const std::string prompt = "Quorvane> ";
    for (size_t at; (at = out.find(prompt)) != std::string::npos;)
        out.erase(at, prompt.size());
    return out;
}

// What one loaded file showed: components, projection crossings and the
// linking numbers by component pair.
struct Shown {
    int components = 0;
    int crossings = -1;
    std::map<std::pair<int, int>, int> linking;
    bool errors = false;
};

// Sections "@@ NAME" of the output, each from `load', `open', `xing' and,
// for links, `lnknumber'.
std::map<std::string, Shown> read_sections(const std::string& out)
{
    std::map<std::string, Shown> shown;
    std::istringstream in(out);
    std::string line;
    Shown* current = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("@@ ", 0) == 0) {
            current = &shown[line.substr(3)];
            continue;
        }
        if (!current)
            continue;
        if (line.find("***") != std::string::npos)
            current->errors = true;
        for (size_t at = 0; (at = line.find("Component #", at)) != std::string::npos; ++at)
            ++current->components;
        int row;
        char colon;
        std::istringstream words(line);
        if (current->crossings < 0 && (words >> row) && words.eof()) {
            current->crossings = row;
            continue;
        }
        std::istringstream table(line);
        // The diagonal is each component's own writhe, no invariant.
        if ((table >> row >> colon) && colon == ':')
            for (int column = row, value; table >> value; ++column)
                if (column != row)
                    current->linking[{row, column}] = value;
    }
    return shown;
}

// Linking numbers of the components of a diagram: half the sum of the signs
// of the crossings between them.
std::map<std::pair<int, int>, int> diagram_linking(const GaussDiagram& d)
{
    std::vector<int> under_of(d.signs.size(), -1), over_of(d.signs.size(), -1);
    for (size_t c = 0; c < d.components.size(); ++c)
        for (const Passage& p : d.components[c])
            (p.over ? over_of : under_of)[(size_t)p.crossing] = (int)c;
    std::map<std::pair<int, int>, int> twice;
    for (size_t x = 0; x < d.signs.size(); ++x) {
        int a = std::min(under_of[x], over_of[x]), b = std::max(under_of[x], over_of[x]);
        if (a != b)
            twice[{a, b}] += d.signs[x];
    }
    std::map<std::pair<int, int>, int> lk;
    for (int a = 0; a < (int)d.components.size(); ++a)
        for (int b = a + 1; b < (int)d.components.size(); ++b)
            lk[{a, b}] = twice[{a, b}] / 2;
    return lk;
}

int writhe_of(const GaussDiagram& d)
{
    int w = 0;
    for (int s : d.signs)
        w += s;
    return w;
}

// |det| of an integer matrix by fraction-free elimination (exact at each
// step, small numbers for table knots).
long long integer_determinant(std::vector<std::vector<long long>> m)
{
    size_t n = m.size();
    long long sign = 1, previous = 1;
    for (size_t k = 0; k < n; ++k) {
        size_t pivot = k;
        while (pivot < n && m[pivot][k] == 0)
            ++pivot;
        if (pivot == n)
            return 0;
        if (pivot != k) {
            std::swap(m[pivot], m[k]);
            sign = -sign;
        }
        for (size_t i = k + 1; i < n; ++i) {
            for (size_t j = k + 1; j < n; ++j)
                m[i][j] = (m[i][j] * m[k][k] - m[i][k] * m[k][j]) / previous;
            m[i][k] = 0;
        }
        previous = m[k][k];
    }
    return std::llabs(sign * m[n - 1][n - 1]);
}

// The knot's determinant from its colouring matrix: a row per crossing,
// 2 at the arc over it, -1 at the arcs ending and starting under it; any
// first minor.
long long colouring_determinant(const GaussDiagram& d)
{
    const std::vector<Passage>& walk = d.components.at(0);
    size_t n = d.signs.size();
    std::vector<int> over_arc(n), in_arc(n), out_arc(n);
    int arc = 0;
    for (const Passage& p : walk)
        if (!p.over)
            ++arc;
    int arcs = arc;
    arc = 0;
    for (const Passage& p : walk) {
        if (p.over) {
            over_arc[(size_t)p.crossing] = arc % arcs;
        } else {
            in_arc[(size_t)p.crossing] = arc % arcs;
            out_arc[(size_t)p.crossing] = (arc + 1) % arcs;
            ++arc;
        }
    }
    std::vector<std::vector<long long>> m(n, std::vector<long long>((size_t)arcs, 0));
    for (size_t x = 0; x < n; ++x) {
        m[x][(size_t)over_arc[x]] += 2;
        m[x][(size_t)in_arc[x]] -= 1;
        m[x][(size_t)out_arc[x]] -= 1;
    }
    m.pop_back();
    for (std::vector<long long>& row : m)
        row.pop_back();
    return integer_determinant(m);
}

// Polynomials in t by ascending powers.
using Poly = std::vector<long long>;

Poly poly_trim(Poly p)
{
    while (!p.empty() && p.back() == 0)
        p.pop_back();
    return p;
}

Poly poly_mul(const Poly& a, const Poly& b)
{
    if (a.empty() || b.empty())
        return {};
    Poly r(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            r[i + j] += a[i] * b[j];
    return poly_trim(r);
}

Poly poly_sub(Poly a, const Poly& b)
{
    a.resize(std::max(a.size(), b.size()), 0);
    for (size_t i = 0; i < b.size(); ++i)
        a[i] -= b[i];
    return poly_trim(a);
}

// a / b where b divides a exactly.
Poly poly_exact_div(Poly a, const Poly& b)
{
    a = poly_trim(a);
    if (a.empty())
        return {};
    Poly q(a.size() - b.size() + 1, 0);
    for (size_t k = q.size(); k-- > 0;) {
        q[k] = a[k + b.size() - 1] / b.back();
        for (size_t j = 0; j < b.size(); ++j)
            a[k + j] -= q[k] * b[j];
    }
    EXPECT_TRUE(poly_trim(a).empty());
    return poly_trim(q);
}

using PolyMatrix = std::vector<std::vector<Poly>>;

Poly poly_determinant(PolyMatrix m)
{
    size_t n = m.size();
    Poly previous = {1};
    bool negate = false;
    for (size_t k = 0; k < n; ++k) {
        size_t pivot = k;
        while (pivot < n && m[pivot][k].empty())
            ++pivot;
        if (pivot == n)
            return {};
        if (pivot != k) {
            std::swap(m[pivot], m[k]);
            negate = !negate;
        }
        for (size_t i = k + 1; i < n; ++i) {
            for (size_t j = k + 1; j < n; ++j)
                m[i][j] = poly_exact_div(
                    poly_sub(poly_mul(m[i][j], m[k][k]), poly_mul(m[i][k], m[k][j])), previous);
            m[i][k] = {};
        }
        previous = m[k][k];
    }
    Poly d = m[n - 1][n - 1];
    if (negate)
        for (long long& c : d)
            c = -c;
    return d;
}

// |Alexander polynomial at -1| of the closed braid from the reduced Burau
// matrices: det(I - B(t)) = (1 + t + ... + t^(s-1)) A(t). Each inverse
// generator's matrix is taken times t, so everything stays polynomial.
long long burau_determinant(int strands, const std::vector<int>& word)
{
    size_t n = (size_t)strands - 1;
    if (n == 0)
        return 1;
    PolyMatrix product(n, std::vector<Poly>(n));
    for (size_t i = 0; i < n; ++i)
        product[i][i] = {1};
    int inverses = 0;
    for (int g : word) {
        bool inverse = g < 0;
        inverses += inverse;
        int i = std::abs(g);  // the block's rows and columns are i-1, i, i+1 (from 1)
        // clang-format off
        const Poly direct[3][3] = {{{1}, {0, 1}, {}}, {{}, {0, -1}, {}}, {{}, {1}, {1}}};
        const Poly inverted[3][3] = {{{0, 1}, {0, 1}, {}}, {{}, {-1}, {}}, {{}, {1}, {0, 1}}};
        // clang-format on
        PolyMatrix g_matrix(n, std::vector<Poly>(n));
        for (size_t r = 0; r < n; ++r)
            g_matrix[r][r] = inverse ? Poly{0, 1} : Poly{1};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                int row = i - 2 + r, column = i - 2 + c;  // from 0
                if (row >= 0 && row < (int)n && column >= 0 && column < (int)n)
                    g_matrix[(size_t)row][(size_t)column] =
                        poly_trim(inverse ? inverted[r][c] : direct[r][c]);
            }
        PolyMatrix next(n, std::vector<Poly>(n));
        for (size_t r = 0; r < n; ++r)
            for (size_t c = 0; c < n; ++c) {
                Poly minus;  // minus the entry, as poly_sub builds it
                for (size_t k = 0; k < n; ++k)
                    minus = poly_sub(minus, poly_mul(product[r][k], g_matrix[k][c]));
                next[r][c] = poly_sub({}, minus);
            }
        product = next;
    }
    // det(t^m I - t^m B) = t^(m n) det(I - B), m the number of inverses; the
    // power of t is only a sign at -1.
    Poly tm(inverses + 1, 0);
    tm.back() = 1;
    for (size_t r = 0; r < n; ++r)
        product[r][r] = poly_sub(tm, product[r][r]);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            if (r != c)
                product[r][c] = poly_sub({}, product[r][c]);
    Poly d = poly_determinant(product);
    Poly sum((size_t)strands, 1);
    Poly a = poly_exact_div(d, sum);
    long long value = 0, power = 1;
    for (long long c : a) {
        value += c * power;
        power = -power;
    }
    return std::llabs(value);
}

// The braid words of knot_braids.txt by name.
std::map<std::string, std::pair<int, std::vector<int>>> table_braid_words()
{
    std::ifstream in(std::string(QV_CATALOGUE_FOLDER) + "/knot_braids.txt");
    std::map<std::string, std::pair<int, std::vector<int>>> words;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        int strands;
        fields >> name >> strands;
        std::vector<int> word;
        for (int g; fields >> g;)
            word.push_back(g);
        words[name] = {strands, word};
    }
    return words;
}

std::string dots_to_underscores(std::string name)
{
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

std::string entry_lines(const std::string& file, const std::string& tag, bool link)
{
    return "echo @@ " + tag + "\nload " + file + "\nopen\nxing\n" + (link ? "lnknumber\n" : "");
}

TEST(GeneratedCatalogue, EveryEntryInBothNamingsHasItsTableInvariants)
{
    std::map<std::string, TableKnot> rows;
    for (TableKnot& k : table_planar_diagrams(10))
        rows[k.name] = std::move(k);
    ASSERT_EQ(rows.size(), 379u);
    std::string lines = "verbose = 0\n";
    std::vector<std::string> names;
    for (int n = 1; n <= CATALOG_ENTRIES; ++n) {
        int crossings, index, components;
        char name[CATALOG_NAME_SIZE];
        ASSERT_TRUE(catalog_index_to_name(n, &crossings, &index, &components, name, sizeof name));
        names.push_back(name);
        for (const std::string& file : {std::string(name), dots_to_underscores(name)})
            lines += entry_lines(std::string(QV_HOME_BASIC) + "/" + file, file, components > 1);
    }
    TestFolder folder;
    std::map<std::string, Shown> shown = read_sections(run_program(folder, lines + "quit\n"));
    ASSERT_EQ(shown.size(), 2u * CATALOG_ENTRIES);
    for (int n = 1; n <= CATALOG_ENTRIES; ++n) {
        int crossings, index, components;
        catalog_index_to_name(n, &crossings, &index, &components, nullptr, 0);
        const std::string& name = names[(size_t)n - 1];
        auto row = rows.find(name);
        bool drawn = row != rows.end();  // the unknot and the unlinks are circles
        if (drawn) {
            EXPECT_EQ(row->second.components, components) << name;
        }
        for (bool mirrored : {false, true}) {
            std::string file = mirrored ? dots_to_underscores(name) : name;
            const Shown& s = shown[file];
            SCOPED_TRACE(file);
            EXPECT_FALSE(s.errors);
            EXPECT_EQ(s.components, components);
            EXPECT_GE(s.crossings, crossings);
            if (components == 1)
                continue;
            std::map<std::pair<int, int>, int> expected;
            if (drawn) {
                expected = diagram_linking(row->second.diagram);
                if (mirrored && writhe_of(row->second.diagram) < 0)
                    for (auto& [pair, value] : expected)
                        value = -value;
            } else {
                for (int a = 0; a < components; ++a)
                    for (int b = a + 1; b < components; ++b)
                        expected[{a, b}] = 0;
            }
            EXPECT_EQ(s.linking, expected);
        }
    }
}

TEST(GeneratedCatalogue, EachKnotsAlexanderValueAtMinusOneIsItsDeterminant)
{
    // The trefoil's and the figure eight's colouring matrices first.
    ASSERT_EQ(colouring_determinant(gauss_of_planar_diagram("X6,4,1,3 X4,2,5,1 X2,6,3,5")), 3);
    ASSERT_EQ(colouring_determinant(
                  gauss_of_planar_diagram("X8,6,1,5 X4,2,5,1 X2,7,3,8 X6,3,7,4")),
              5);
    std::string lines = "verbose = 0\n";
    std::map<std::string, long long> expected;
    for (const TableKnot& k : table_planar_diagrams(10)) {
        if (k.components != 1)
            continue;
        // A mirror image has the same determinant.
        for (const std::string& file : {k.name, dots_to_underscores(k.name)}) {
            expected[file] = colouring_determinant(k.diagram);
            lines += "echo @@ " + file + "\nload " + std::string(QV_HOME_BASIC) + "/" + file +
                     "\nalexander -1\n";
        }
    }
    ASSERT_EQ(expected.size(), 2u * 249);
    // Independently, from the braid words.
    ASSERT_EQ(burau_determinant(2, {1, 1, 1}), 3);
    ASSERT_EQ(burau_determinant(3, {-1, 2, -1, 2}), 5);
    std::map<std::string, std::pair<int, std::vector<int>>> braids = table_braid_words();
    for (const auto& [file, determinant] : expected) {
        if (file.find('_') != std::string::npos)
            continue;
        auto braid = braids.find(file);
        ASSERT_NE(braid, braids.end()) << file;
        EXPECT_EQ(burau_determinant(braid->second.first, braid->second.second), determinant)
            << file;
    }
    TestFolder folder;
    std::string out = run_program(folder, lines + "quit\n");
    std::istringstream in(out);
    std::map<std::string, long long> shown;
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.rfind("@@ ", 0) == 0)
            name = line.substr(3);
        else if (!name.empty() && !line.empty() && !shown.count(name))
            shown[name] = std::atoll(line.c_str());
    }
    EXPECT_EQ(shown, expected);
}

TEST(GeneratedCatalogue, NumberedFoldersHoldTheirCountsOfKnots)
{
    struct FolderFile {
        std::string file;
        int crossings;
        bool past_the_end;  // one past the count, which must be missing
    };
    std::vector<FolderFile> files;
    for (char family : {'c', 'd'})
        for (int c = CD_CATALOG_FIRST; c <= CD_CATALOG_LAST; ++c) {
            int count = cd_catalog_count(family, c);
            for (int i = 0; i <= count; ++i)
                files.push_back({std::string(1, family) + std::to_string(c) + "/" +
                                     std::to_string(i) + ".k",
                                 c, i == count});
        }
    std::string lines = "verbose = 0\n";
    for (const FolderFile& f : files)
        lines += entry_lines(std::string(QV_HOME_BASIC) + "/" + f.file, f.file, false);
    TestFolder folder;
    std::map<std::string, Shown> shown = read_sections(run_program(folder, lines + "quit\n"));
    ASSERT_EQ(shown.size(), files.size());
    for (const FolderFile& f : files) {
        const Shown& s = shown[f.file];
        SCOPED_TRACE(f.file);
        if (f.past_the_end) {
            EXPECT_TRUE(s.errors);
            continue;
        }
        EXPECT_FALSE(s.errors);
        EXPECT_EQ(s.components, 1);
        EXPECT_GE(s.crossings, f.crossings);
    }
}

}  // namespace
