// Exact knot polynomials: Z[t] arithmetic, sparse fraction-free
// determinants, the Alexander polynomial of an arc presentation and the
// HOMFLY polynomial of a Gauss diagram.
#include "analysis/polynomial_math.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

// ---- Z[t] ----

void trim_int_poly(IntPoly& p)
{
    // The zero polynomial is the empty vector, and a trimmed polynomial ends in a nonzero
    // coefficient. Degree comparisons, emptiness tests and the division by a leading coefficient
    // below all rest on this form.
    while (!p.empty() && sgn(p.back()) == 0)
        p.pop_back();
}

IntPoly multiply_int_polys(const IntPoly& a, const IntPoly& b)
{
    // Zero has no coefficients, so the size formula below does not hold for it; with both factors
    // empty it would wrap around to a huge size.
    if (a.empty() || b.empty())
        return {};
    // Coefficient i of a times coefficient j of b lands at i + j, so sizes 2 and 3 give 4 slots,
    // for powers 0 to 3.
    IntPoly r(a.size() + b.size() - 1);
    for (size_t i = 0; i < a.size(); ++i) {
        if (sgn(a[i]) == 0)
            continue;
        for (size_t j = 0; j < b.size(); ++j)
            mpz_addmul(r[i + j].get_mpz_t(), a[i].get_mpz_t(), b[j].get_mpz_t());
    }
    trim_int_poly(r);
    return r;
}

// Expects a trimmed polynomial: {1, 0} is also the constant 1 but is not recognised.
static bool is_one(const IntPoly& p)
{
    return p.size() == 1 && p[0] == 1;
}

// Long division from the highest power down. The caller must know that b divides a over the
// integers and that b is trimmed; a remainder is neither detected nor reported.
IntPoly divide_int_polys_exactly(const IntPoly& a, const IntPoly& b)
{
    if (is_one(b))
        return a;
    if (a.empty() || b.empty() || a.size() < b.size())
        return {};
    IntPoly rest = a;
    size_t nb = b.size();
    IntPoly q(a.size() - nb + 1);
    mpz_srcptr lead = b.back().get_mpz_t();
    // Each round clears the highest coefficient left. For (t^2 - 1) / (t - 1) the rest starts as
    // {-1, 0, 1}; k = 1 gives q[1] = 1 and leaves {-1, 1, 0}, then k = 0 gives q[0] = 1 and leaves
    // zeros, so the quotient is t + 1.
    for (size_t k = q.size(); k-- > 0;) {
        mpz_class& top = rest[k + nb - 1];
        if (sgn(top) == 0)
            continue;
        // mpz_divexact is correct only when the division leaves no remainder, which is why the
        // exactness precondition matters here.
        mpz_divexact(q[k].get_mpz_t(), top.get_mpz_t(), lead);
        for (size_t j = 0; j < nb; ++j)
            mpz_submul(rest[k + j].get_mpz_t(), q[k].get_mpz_t(), b[j].get_mpz_t());
    }
    trim_int_poly(q);
    return q;
}

// Picks one representative among the multiples by a sign and a power of t: nonzero constant term,
// positive leading coefficient. For example -t^3 + 3t^2 - t becomes t^2 - 3t + 1.
void normalise_int_poly(IntPoly& p)
{
    trim_int_poly(p);
    if (p.empty())
        return;
    size_t low = 0;
    // Needs no bounds check: after trimming, a nonempty polynomial has a nonzero coefficient to
    // stop at.
    while (sgn(p[low]) == 0)
        ++low;
    p.erase(p.begin(), p.begin() + low);
    if (sgn(p.back()) < 0)
        for (mpz_class& c : p)
            c = -c;
}

mpz_class evaluate_int_poly(const IntPoly& p, long value)
{
    mpz_class result = 0;
    // Horner's rule from the leading coefficient down. For t^2 - 3t + 1 at -1 the result runs 1,
    // -4, 5.
    for (size_t k = p.size(); k-- > 0;) {
        result *= value;
        result += p[k];
    }
    return result;
}

// "c*x^k" terms joined with their signs; power 1 is the bare variable.
static void append_term(std::string& text, const mpz_class& c, const std::string& monomial)
{
    bool negative = sgn(c) < 0;
    mpz_class size = abs(c);
    // A minus sign is written even before the first term, a plus only between terms.
    if (negative)
        text += '-';
    else if (!text.empty())
        text += '+';
    // A constant term shows its size even when that is 1; with a variable present a coefficient of
    // 1 is left out.
    if (monomial.empty())
        text += size.get_str();
    else if (size == 1)
        text += monomial;
    else
        text += size.get_str() + "*" + monomial;
}

// Power 0 gives an empty string, which append_term takes as a constant term. Negative powers come
// out as "v^-2".
static std::string power_text(const char* variable, int k)
{
    if (k == 0)
        return "";
    if (k == 1)
        return variable;
    return std::string(variable) + "^" + std::to_string(k);
}

std::string int_poly_text(const IntPoly& p)
{
    std::string text;
    // Highest power first, so {1, -3, 1} becomes "t^2-3*t+1".
    for (size_t k = p.size(); k-- > 0;)
        if (sgn(p[k]) != 0)
            append_term(text, p[k], power_text("t", (int)k));
    return text.empty() ? "0" : text;
}

// ---- sparse fraction-free determinant ----

void add_to_poly_matrix(PolyMatrix& m, int row, int column, const IntPoly& entry)
{
    // Rows are created on first use, so a matrix may be passed with just its size set.
    if ((int)m.rows.size() < m.size)
        m.rows.resize(m.size);
    auto& r = m.rows[row];
    // Each row stays sorted by column with one entry per column and no zero entries. The
    // determinant searches and merges rows by that order and counts entries as nonzeros.
    auto at = std::lower_bound(r.begin(), r.end(), column,
                               [](const std::pair<int, IntPoly>& e, int c) { return e.first < c; });
    if (at != r.end() && at->first == column) {
        IntPoly& sum = at->second;
        if (sum.size() < entry.size())
            sum.resize(entry.size());
        for (size_t k = 0; k < entry.size(); ++k)
            sum[k] += entry[k];
        // Adding can cancel high coefficients or the whole entry; an entry that becomes zero has
        // to leave the row, or it could later be picked as a pivot.
        trim_int_poly(sum);
        if (sum.empty())
            r.erase(at);
    } else if (!entry.empty()) {
        IntPoly e = entry;
        trim_int_poly(e);
        if (!e.empty())
            r.insert(at, {column, e});
    }
}

namespace {

using SparseRow = std::vector<std::pair<int, IntPoly>>;

// One matrix row during elimination. Its entries may lag behind the current step; stamp tells by
// how much, and bring_up_to supplies the factor still owed.
struct EliminationRow {
    SparseRow entries;
    int stamp = 0;  // the entries are those after this many steps, save for scaling
    bool active = true;
};

// Parity from the cycles: a cycle of even length is an odd permutation and flips the sign. {1, 0,
// 2} has cycles of lengths 2 and 1, so its sign is -1.
int permutation_sign(const std::vector<int>& order)
{
    std::vector<char> seen(order.size(), 0);
    int sign = 1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (seen[i])
            continue;
        size_t length = 0;
        for (size_t j = i; !seen[j]; j = order[j]) {
            seen[j] = 1;
            ++length;
        }
        if (length % 2 == 0)
            sign = -sign;
    }
    return sign;
}

}  // namespace

// Bareiss elimination: after step k every entry is a (k+1)-minor, so each
// division is exact. A row that the pivot column misses only gains the
// factor p_k / p_(k-1) in a step; that factor is applied when the row is
// next needed, telescoped, so each step touches only the rows it changes.
// Pivots are chosen for the least fill (Markowitz), then the lowest degree.
IntPoly poly_matrix_determinant(const PolyMatrix& m)
{
    int n = m.size;
    // The empty determinant is 1, which makes the Alexander polynomial of a presentation with no
    // or one crossing 1.
    if (n == 0)
        return {1};
    std::vector<EliminationRow> rows(n);
    // Number of entries per column among the active rows; every change to a row below has to keep
    // it in step, since the pivot cost reads it.
    std::vector<int> column_count(n, 0);
    for (int i = 0; i < n && i < (int)m.rows.size(); ++i) {
        rows[i].entries = m.rows[i];
        for (auto& e : rows[i].entries)
            ++column_count[e.first];
    }
    // pivots[k] is the pivot of step k. The leading 1 stands for step 0, so the first step has a
    // divisor too.
    std::vector<IntPoly> pivots{IntPoly{1}};
    std::vector<int> row_order(n), column_order(n);

    // The owed factors p_(s+1)/p_s, ..., p_k/p_(k-1) collapse to p_k / p_s with s the row's stamp.
    // Multiplying before dividing keeps the division exact.
    auto bring_up_to = [&](EliminationRow& row, int step) {
        if (row.stamp == step)
            return;
        for (auto& e : row.entries)
            e.second = divide_int_polys_exactly(multiply_int_polys(e.second, pivots[step]),
                                                pivots[row.stamp]);
        row.stamp = step;
    };

    for (int step = 1; step <= n; ++step) {
        int best_row = -1, best_index = -1;
        long best_cost = 0;
        size_t best_degree = 0;
        for (int i = 0; i < n; ++i) {
            if (!rows[i].active)
                continue;
            long row_fill = (long)rows[i].entries.size() - 1;
            for (int k = 0; k < (int)rows[i].entries.size(); ++k) {
                const auto& e = rows[i].entries[k];
                // Upper bound on the entries this pivot can create: a row of 3 entries and a
                // column found in 2 active rows cost 2 * 1 = 2.
                long cost = row_fill * (column_count[e.first] - 1);
                // Size is degree plus one. A lagging row shows the size of its unscaled entry, so
                // this is just a tie-breaker; the determinant does not depend on the pivot choice.
                size_t degree = e.second.size();
                if (best_row < 0 || cost < best_cost || (cost == best_cost && degree < best_degree)) {
                    best_row = i;
                    best_index = k;
                    best_cost = cost;
                    best_degree = degree;
                }
            }
        }
        // No active row has an entry left although steps remain, so the matrix is singular and the
        // determinant zero.
        if (best_row < 0)
            return {};  // a zero column remains
        EliminationRow& pivot_row = rows[best_row];
        // The update formula holds only if the pivot row and the changed row are both at step - 1.
        // Scaling happens in place, so best_index still points at the chosen entry.
        bring_up_to(pivot_row, step - 1);
        int c = pivot_row.entries[best_index].first;
        IntPoly pivot = pivot_row.entries[best_index].second;
        const IntPoly& previous = pivots[step - 1];
        for (int i = 0; i < n; ++i) {
            EliminationRow& row = rows[i];
            if (!row.active || i == best_row)
                continue;
            auto hit = std::lower_bound(
                row.entries.begin(), row.entries.end(), c,
                [](const std::pair<int, IntPoly>& e, int col) { return e.first < col; });
            // This row is left untouched with its old stamp, which records the factor it now owes.
            if (hit == row.entries.end() || hit->first != c)
                continue;
            bring_up_to(row, step - 1);
            hit = std::lower_bound(
                row.entries.begin(), row.entries.end(), c,
                [](const std::pair<int, IntPoly>& e, int col) { return e.first < col; });
            IntPoly factor = hit->second;
            // The old entries leave the counts here; the merge adds the surviving and the new ones
            // back.
            for (auto& e : row.entries)
                --column_count[e.first];
            SparseRow merged;
            merged.reserve(row.entries.size() + pivot_row.entries.size());
            size_t a = 0, b = 0;
            const SparseRow& own = row.entries;
            const SparseRow& top = pivot_row.entries;
            while (a < own.size() || b < top.size()) {
                // Column n lies past every real column, so a side that has run out never supplies
                // the minimum.
                int ca = a < own.size() ? own[a].first : n;
                int cb = b < top.size() ? top[b].first : n;
                int col = std::min(ca, cb);
                // The new entry is (pivot * own - factor * top) / previous, with a missing entry
                // taken as zero. For the integer matrix {2, 3}, {4, 5} with pivot 2, the second
                // row becomes (2 * 5 - 4 * 3) / 1 = -2, which is already the determinant.
                IntPoly value;
                if (ca == col)
                    value = multiply_int_polys(pivot, own[a].second);
                if (cb == col) {
                    IntPoly product = multiply_int_polys(factor, top[b].second);
                    if (value.size() < product.size())
                        value.resize(product.size());
                    for (size_t k = 0; k < product.size(); ++k)
                        value[k] -= product[k];
                    trim_int_poly(value);
                }
                if (ca == col)
                    ++a;
                if (cb == col)
                    ++b;
                // The pivot column cancels to zero by construction, and other cancelled entries
                // are dropped too, so rows hold nonzeros only.
                if (col == c || value.empty())
                    continue;
                merged.push_back({col, divide_int_polys_exactly(value, previous)});
                ++column_count[col];
            }
            row.entries = std::move(merged);
            row.stamp = step;
        }
        for (auto& e : pivot_row.entries)
            --column_count[e.first];
        pivot_row.active = false;
        row_order[step - 1] = best_row;
        column_order[step - 1] = c;
        pivots.push_back(std::move(pivot));
    }
    // The last pivot is the full n by n minor with rows and columns in pivot order; the signs of
    // the two orders bring it back to the original arrangement.
    IntPoly det = pivots[n];
    if (permutation_sign(row_order) * permutation_sign(column_order) < 0)
        for (mpz_class& x : det)
            x = -x;
    return det;
}

// ---- Alexander polynomial ----

// A walk passes under crossing k from arc k to arc k + 1. A positive
// crossing gives the row (1 - t) over + t in - out, a negative one
// (1 - t) over - in + t out (Fox derivatives of the Wirtinger relations,
// the second times -t).
PolyMatrix alexander_matrix(const ArcPresentation& knot)
{
    int n = (int)knot.over_arc.size();
    PolyMatrix m;
    // The last relation and the last arc's column are left out: the Alexander polynomial is a
    // minor of order n - 1.
    m.size = n > 0 ? n - 1 : 0;
    m.rows.resize(m.size);
    const IntPoly one_minus_t{1, -1}, t{0, 1}, minus_one{-1}, minus_t{0, -1}, one{1};
    // Arcs count from 1 and columns from 0. Entries for arc n fall outside the minor and are
    // ignored.
    auto add = [&](int row, int arc, const IntPoly& entry) {
        if (row < m.size && arc - 1 < m.size)
            add_to_poly_matrix(m, row, arc - 1, entry);
    };
    for (int k = 1; k <= n - 1; ++k) {
        int in = k, out = k % n + 1;
        // The over arc may be the same as the arc going in or out, so entries are summed rather
        // than set: over and in equal at a positive crossing give (1 - t) + t = 1.
        add(k - 1, knot.over_arc[k - 1], one_minus_t);
        if (knot.signs[k - 1] > 0) {
            add(k - 1, in, t);
            add(k - 1, out, minus_one);
        } else {
            add(k - 1, in, minus_one);
            add(k - 1, out, t);
        }
    }
    return m;
}

// The minor is determined only up to sign and powers of t, hence the normalising. With over arcs
// 3, 1, 2 and positive signs the rows are {t, -1} and {1 - t, t}, giving t^2 - t + 1.
IntPoly alexander_polynomial(const ArcPresentation& knot)
{
    IntPoly p = poly_matrix_determinant(alexander_matrix(knot));
    normalise_int_poly(p);
    return p;
}

// ---- Gauss diagrams ----

namespace {

// A passage as crossing * 2 + 1 for over, + 0 for under.
struct SkeinState {
    // Passages in walking order, each component cyclic. An empty component is a circle without
    // crossings and still counts.
    std::vector<std::vector<int>> components;
    std::vector<int> signs;  // by crossing number; removed crossings keep theirs
};

struct Place {
    int component = -1, index = -1;
};

void find_places(const SkeinState& s, std::vector<Place>& over, std::vector<Place>& under)
{
    // Indexed by crossing number; crossings no longer in the diagram keep the place -1, -1.
    over.assign(s.signs.size(), Place{});
    under.assign(s.signs.size(), Place{});
    for (int c = 0; c < (int)s.components.size(); ++c)
        for (int i = 0; i < (int)s.components[c].size(); ++i) {
            int p = s.components[c][i];
            (p & 1 ? over : under)[p >> 1] = Place{c, i};
        }
}

bool adjacent(const SkeinState& s, const Place& a, const Place& b)
{
    if (a.component != b.component)
        return false;
    // Components are cyclic, so the last passage and the first are neighbours as well.
    int length = (int)s.components[a.component].size();
    return (a.index + 1) % length == b.index || (b.index + 1) % length == a.index;
}

// One pass of loops and bigons whose crossings are all distinct; true when
// anything was removed.
bool simplify_pass(SkeinState& s, std::vector<char>& removed)
{
    // Places are taken once, and passages are erased only after the scan, so the indices stay
    // valid throughout the pass.
    std::vector<Place> over, under;
    find_places(s, over, under);
    bool any = false;
    for (auto& comp : s.components) {
        int length = (int)comp.size();
        // The length test keeps a lone passage from being compared with itself and taken for a
        // loop.
        for (int i = 0; i < length && length >= 2; ++i) {
            int a = comp[i], b = comp[(i + 1) % length];
            int x = a >> 1, y = b >> 1;
            // A crossing takes part in one removal per pass; whatever becomes adjacent through it
            // is found in the next pass.
            if (removed[x] || removed[y])
                continue;
            // The over and under passage of one crossing follow each other: a loop that can be
            // untwisted.
            if (x == y) {
                removed[x] = 1;
                any = true;
                continue;
            }
            // A bigon comes apart only if one strand runs over, or under, both crossings and their
            // signs are opposite.
            if ((a & 1) != (b & 1) || s.signs[x] == s.signs[y])
                continue;
            // The places of the other strand's passages, which must be neighbours too for the two
            // crossings to bound a bigon.
            const Place& px = (a & 1) ? under[x] : over[x];
            const Place& py = (a & 1) ? under[y] : over[y];
            if (adjacent(s, px, py)) {
                removed[x] = removed[y] = 1;
                any = true;
            }
        }
    }
    if (!any)
        return false;
    // Components that lose all passages stay as empty vectors; dropping them would change the
    // number of circles and so the polynomial.
    for (auto& comp : s.components)
        std::erase_if(comp, [&](int p) { return removed[p >> 1] != 0; });
    return true;
}

void simplify_state(SkeinState& s)
{
    std::vector<char> removed(s.signs.size(), 0);
    // Removals can create new loops and bigons. Each pass that returns true removes at least one
    // crossing, so the loop ends.
    while (simplify_pass(s, removed)) {
    }
}

// Crossings renumbered by first appearance, so equal diagrams meet in the cache.
std::string state_key(const SkeinState& s)
{
    std::vector<int> number(s.signs.size(), -1);
    std::vector<int> order;
    std::string key;
    auto put = [&](int v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    for (const auto& comp : s.components) {
        // A negative number opens each component and passages are never negative, so the
        // boundaries are unambiguous and empty components show in the key.
        put(-1 - (int)comp.size());
        for (int p : comp) {
            int x = p >> 1;
            if (number[x] < 0) {
                number[x] = (int)order.size();
                order.push_back(x);
            }
            put(number[x] * 2 + (p & 1));
        }
    }
    for (int x : order)
        key += s.signs[x] > 0 ? '+' : '-';
    return key;
}

// Adds sign * v^dv * z^dz * p to sum; only whether sign is positive matters. Terms that cancel are
// erased, so sum keeps no zero coefficients.
void add_scaled(HomflyPoly& sum, const HomflyPoly& p, int sign, int dv, int dz)
{
    for (const auto& [power, c] : p) {
        mpz_class& slot = sum[{power.first + dv, power.second + dz}];
        if (sign > 0)
            slot += c;
        else
            slot -= c;
        if (sgn(slot) == 0)
            sum.erase({power.first + dv, power.second + dz});
    }
}

HomflyPoly multiply_homfly(const HomflyPoly& a, const HomflyPoly& b)
{
    HomflyPoly r;
    for (const auto& [pa, ca] : a)
        for (const auto& [pb, cb] : b) {
            mpz_class& slot = r[{pa.first + pb.first, pa.second + pb.second}];
            slot += ca * cb;
        }
    std::erase_if(r, [](const auto& term) { return sgn(term.second) == 0; });
    return r;
}

// (v^-1 - v) / z to the power k: the unlink of k + 1 components.
HomflyPoly unlink_value(int k)
{
    // k = 0 gives 1, the unknot; k = 2 gives v^-2 z^-2 - 2 z^-2 + v^2 z^-2.
    HomflyPoly result{{{0, 0}, 1}};
    const HomflyPoly delta{{{-1, -1}, 1}, {{1, -1}, -1}};
    for (int i = 0; i < k; ++i)
        result = multiply_homfly(result, delta);
    return result;
}

struct SkeinSolver {
    std::unordered_map<std::string, HomflyPoly> cache;

    HomflyPoly solve(SkeinState s)
    {
        // Simplifying before the lookup shrinks the skein tree and lets more diagrams share a
        // cached result. The state is taken by value because this changes it.
        simplify_state(s);
        std::string key = state_key(s);
        auto found = cache.find(key);
        if (found != cache.end())
            return found->second;
        HomflyPoly result = expand(s);
        cache.emplace(std::move(key), result);
        return result;
    }

    // Walks the components from their first passages; the first crossing
    // met first from below is changed or smoothed. Without one the diagram
    // descends: each component lies over the later ones and over itself
    // ahead, an unlink.
    HomflyPoly expand(const SkeinState& s)
    {
        // A crossing is judged by its first passage alone; the second is skipped through seen.
        std::vector<char> seen(s.signs.size(), 0);
        int bad = -1;
        for (const auto& comp : s.components) {
            for (int p : comp) {
                int x = p >> 1;
                if (seen[x])
                    continue;
                seen[x] = 1;
                if (!(p & 1)) {
                    bad = x;
                    break;
                }
            }
            if (bad >= 0)
                break;
        }
        if (bad < 0)
            return unlink_value((int)s.components.size() - 1);

        // Switching lets the walk meet this crossing from above, so the first bad crossing moves
        // further along; smoothing removes a crossing. Together they make the recursion end.
        SkeinState switched = s;
        for (auto& comp : switched.components)
            for (int& p : comp)
                if ((p >> 1) == bad)
                    p ^= 1;
        // Exchanging over and under reverses the crossing's sign; the bigon test and the skein
        // relation both read it.
        switched.signs[bad] = -s.signs[bad];
        HomflyPoly other = solve(std::move(switched));
        HomflyPoly smooth = solve(smoothed(s, bad));
        HomflyPoly result;
        // P+ = v^2 P- + v z P0;  P- = v^-2 P+ - v^-1 z P0
        if (s.signs[bad] > 0) {
            add_scaled(result, other, 1, 2, 0);
            add_scaled(result, smooth, 1, 1, 1);
        } else {
            add_scaled(result, other, 1, -2, 0);
            add_scaled(result, smooth, -1, -1, 1);
        }
        return result;
    }

    // The oriented smoothing at crossing x: a strand arriving at x leaves
    // along the other strand, splitting a component or joining two.
    static SkeinState smoothed(const SkeinState& s, int x)
    {
        // The scan order guarantees ca <= cb, and ia < ib within one component; the slicing and
        // erasing below rely on it. Crossing x must have both its passages in the state.
        std::vector<std::pair<int, int>> at;
        for (int c = 0; c < (int)s.components.size(); ++c)
            for (int i = 0; i < (int)s.components[c].size(); ++i)
                if ((s.components[c][i] >> 1) == x)
                    at.push_back({c, i});
        SkeinState r;
        r.signs = s.signs;
        r.components = s.components;
        auto [ca, ia] = at[0];
        auto [cb, ib] = at[1];
        if (ca == cb) {
            const auto& seq = s.components[ca];
            // One component splits into the passages between the two visits and the rest. From {x,
            // a, x, b} the outer part is {b} and the inner one {a}; either may be empty.
            std::vector<int> outer(seq.begin(), seq.begin() + ia);
            outer.insert(outer.end(), seq.begin() + ib + 1, seq.end());
            std::vector<int> inner(seq.begin() + ia + 1, seq.begin() + ib);
            r.components[ca] = std::move(outer);
            r.components.insert(r.components.begin() + ca + 1, std::move(inner));
        } else {
            const auto& a = s.components[ca];
            const auto& b = s.components[cb];
            // Follow a up to x, go once round b from just after x, then finish a: {p, x, q} and
            // {r, x, s} join to {p, s, r, q}.
            std::vector<int> joined(a.begin(), a.begin() + ia);
            joined.insert(joined.end(), b.begin() + ib + 1, b.end());
            joined.insert(joined.end(), b.begin(), b.begin() + ib);
            joined.insert(joined.end(), a.begin() + ia + 1, a.end());
            r.components[ca] = std::move(joined);
            // cb is greater than ca, so erasing it does not shift the joined component.
            r.components.erase(r.components.begin() + cb);
        }
        return r;
    }
};

// Crossing numbers index signs directly, so each one used by a passage must lie within d.signs.
SkeinState state_of(const GaussDiagram& d)
{
    SkeinState s;
    s.signs = d.signs;
    for (const auto& comp : d.components) {
        std::vector<int> seq;
        for (const Passage& p : comp)
            seq.push_back(p.crossing * 2 + (p.over ? 1 : 0));
        s.components.push_back(std::move(seq));
    }
    return s;
}

}  // namespace

void simplify_gauss_diagram(GaussDiagram& d)
{
    SkeinState s = state_of(d);
    simplify_state(s);
    // Surviving crossings get consecutive numbers by first appearance and their signs follow in
    // the same order, so the result has no gaps.
    std::vector<int> number(s.signs.size(), -1);
    GaussDiagram r;
    for (const auto& comp : s.components) {
        std::vector<Passage> seq;
        for (int p : comp) {
            int x = p >> 1;
            if (number[x] < 0) {
                number[x] = (int)r.signs.size();
                r.signs.push_back(s.signs[x]);
            }
            seq.push_back(Passage{number[x], (p & 1) != 0});
        }
        r.components.push_back(std::move(seq));
    }
    d = std::move(r);
}

HomflyPoly homfly_polynomial(const GaussDiagram& d)
{
    // A diagram without components gives zero; the solver would otherwise treat it as an unlink of
    // no circles and return 1.
    if (d.components.empty())
        return {};
    SkeinSolver solver;
    return solver.solve(state_of(d));
}

std::string homfly_text(const HomflyPoly& p)
{
    std::vector<std::pair<std::pair<int, int>, mpz_class>> terms(p.begin(), p.end());
    // Lowest power of z first and, within it, the highest power of v: "-v^3*z^-1+v*z^-1+v*z".
    std::sort(terms.begin(), terms.end(), [](const auto& a, const auto& b) {
        if (a.first.second != b.first.second)
            return a.first.second < b.first.second;
        return a.first.first > b.first.first;
    });
    std::string text;
    for (const auto& [power, c] : terms) {
        if (sgn(c) == 0)
            continue;
        std::string v = power_text("v", power.first), z = power_text("z", power.second);
        std::string monomial = v.empty() ? z : z.empty() ? v : v + "*" + z;
        append_term(text, c, monomial);
    }
    return text.empty() ? "0" : text;
}

// z = t^-1/2 (t - 1), so z^j = t^(-j/2) (t - 1)^j: every term is taken
// times t^((J - j) / 2) (t - 1)^(j - j_min) with J the largest and j_min
// the smallest power of z, and the factor (t - 1)^(-j_min) divided out.
IntPoly alexander_from_homfly(const HomflyPoly& p)
{
    // Setting v = 1 merges all terms with the same power of z; those that cancel must go before
    // the lowest and highest powers are read.
    std::map<int, mpz_class> conway;
    for (const auto& [power, c] : p)
        conway[power.second] += c;
    std::erase_if(conway, [](const auto& term) { return sgn(term.second) == 0; });
    if (conway.empty())
        return {};
    int low = conway.begin()->first, high = conway.rbegin()->first;
    IntPoly sum;
    const IntPoly t_minus_one{-1, 1};
    // For 1 + z^2 the constant is shifted by (2 - 0) / 2 to t and z^2 becomes (t - 1)^2, so the
    // sum is t^2 - t + 1.
    for (const auto& [j, c] : conway) {
        IntPoly term{c};
        for (int k = 0; k < j - std::min(low, 0); ++k)
            term = multiply_int_polys(term, t_minus_one);
        // Inserting zeros at the front multiplies by a power of t. The halving is exact when all
        // powers of z have the same parity, as in a HOMFLY polynomial.
        term.insert(term.begin(), (high - j) / 2, mpz_class(0));
        if (sum.size() < term.size())
            sum.resize(term.size());
        for (size_t k = 0; k < term.size(); ++k)
            sum[k] += term[k];
    }
    trim_int_poly(sum);
    // With no negative power of z left the divisor stays 1 and the division returns the sum
    // unchanged.
    IntPoly divisor{1};
    for (int k = 0; k < -std::min(low, 0); ++k)
        divisor = multiply_int_polys(divisor, t_minus_one);
    sum = divide_int_polys_exactly(sum, divisor);
    normalise_int_poly(sum);
    return sum;
}
