/*
 * Finds pairs of rational tangles O and R by trial and prints the one asked for. welkarn_main
 * fills a request from the arguments; welkarn_solve_equations builds one list of candidate
 * tangles, keeps each O that fits the first equation and pairs it with each R that fits the
 * second. Solutions follow the order of the sorted candidates, and the request's index picks among
 * them, so a change to the sort changes which solution an index shows.
 */
#include "tools/welkarn_solver/welkarn_solver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "tangle/welkarn.h"

namespace {

// sum is the total of the terms that produced f, before any change of sign.
struct Candidate {
    Fraction f;
    int sum;
};

// Every continued fraction of positive terms (a first term of 0 allowed)
// whose terms sum to at most limit, and the negatives of their values.
void grow(std::vector<long long>& terms, int left, std::vector<Candidate>& out)
{
    if (!terms.empty() && (terms.size() == 1 || terms.back() >= 1)) {
        Fraction f = continued_fraction_value(terms);
        if (f.q != 0) {
            int sum = 0;
            for (long long t : terms)
                sum += (int)t;
            out.push_back({f, sum});
            if (f.p != 0)
                out.push_back({{-f.p, f.q}, sum});
        }
    }
    // Longer expansions are not tried, even when part of the sum is left.
    if (terms.size() >= 12)
        return;
    // Zero is allowed only in front, where it gives values below 1: {0, 2} is 1/2. Later terms use
    // up some of left, which ends the recursion. The pop restores terms for the caller.
    for (int t = terms.empty() ? 0 : 1; t <= left; ++t) {
        terms.push_back(t);
        grow(terms, left - t, out);
        terms.pop_back();
    }
}

std::vector<Candidate> candidates(int limit, bool unique)
{
    std::vector<Candidate> all;
    std::vector<long long> terms;
    if (limit >= 0)
        grow(terms, limit, all);
    for (Candidate& c : all)
        if (c.f.q < 0) {
            c.f.p = -c.f.p;
            c.f.q = -c.f.q;
        }
    // Small sums come first, then small numerators, and a positive value precedes its negative.
    // With repeats removed, sum 2 gives 1/2, -1/2, 2/1, -2/1.
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        if (a.sum != b.sum)
            return a.sum < b.sum;
        if (std::llabs(a.f.p) != std::llabs(b.f.p))
            return std::llabs(a.f.p) < std::llabs(b.f.p);
        if (a.f.q != b.f.q)
            return a.f.q < b.f.q;
        return a.f.p > b.f.p;
    });
    if (!unique)
        return all;
    std::vector<Candidate> once;
    // Repeats arise because a last term n can also be written n - 1, 1: {2} and {1, 1} both give
    // 2/1. The first is kept and the sorted order stays.
    std::set<std::pair<long long, long long>> seen;
    for (const Candidate& c : all)
        if (seen.insert({c.f.p, c.f.q}).second)
            once.push_back(c);
    return once;
}

bool is_zero(const Fraction& f)
{
    return f.p == 0;
}

}  // namespace

// Clamps at both ends: u1 = 10 gives 14 rather than 18, and u1 = -9 gives 0, which leaves 0/1 as
// the only candidate.
int welkarn_quotient_limit(int u1)
{
    int limit = welkarn_base_limit + u1;
    return limit < 0 ? 0 : limit > welkarn_largest_limit ? welkarn_largest_limit : limit;
}

std::vector<WelkarnSolution> welkarn_solve_equations(const WelkarnRequest& request)
{
    int limit = welkarn_quotient_limit(request.u1);
    bool unique = request.flags & welkarn_flag_unique;
    bool zero = request.flags & welkarn_flag_zero;
    Fraction u = request.flags & welkarn_flag_x ? Fraction{0, 1} : request.u;
    // Both sides go through the same closure: the target as T + 0.
    Fraction first = closure_of_sum(request.ab, {0, 1});
    Fraction second = closure_of_sum(request.zv, {0, 1});
    std::vector<Candidate> tangles = candidates(limit, unique);
    std::vector<WelkarnSolution> solutions;
    for (const Candidate& o : tangles) {
        if (!zero && is_zero(o.f))
            continue;
        // Testing O alone first means the inner loop over R runs only for those that fit.
        if (!same_two_bridge(closure_of_sum(o.f, u), first))
            continue;
        // The given R is tested as it stands, without the zero filter, and reports sum 0 because
        // no expansion produced it. The x bit switches this mode off.
        if (request.flags & welkarn_flag_fixed_r && !(request.flags & welkarn_flag_x)) {
            if (same_two_bridge(closure_of_sum(o.f, request.r), second))
                solutions.push_back({o.f, request.r, o.sum, 0});
            continue;
        }
        for (const Candidate& r : tangles) {
            if (!zero && is_zero(r.f))
                continue;
            if (same_two_bridge(closure_of_sum(o.f, r.f), second))
                solutions.push_back({o.f, r.f, o.sum, r.sum});
        }
    }
    return solutions;
}

std::string tangle_fraction_text(const Fraction& f)
{
    return "(" + std::to_string(f.p) + "/" + std::to_string(f.q) + ")";
}

int welkarn_main(int argc, char** argv, FILE* out)
{
    long long v[13];
    // A wrong argument count leaves v unset; ok is false then, and the check below stops before it
    // reads v[0].
    bool ok = argc == 16;
    for (int k = 0; ok && k < 13; ++k)
        ok = parse_whole_number(argv[3 + k], v[k]);
    if (!ok || (unsigned long long)v[0] != WELKARN_HANDSHAKE) {
        fprintf(out, "Welkarn: expected the handshake and twelve numbers\n");
        return 1;
    }
    WelkarnRequest request;
    request.ab = {v[1], v[2]};
    request.zv = {v[3], v[4]};
    request.u = {v[5], v[6]};
    request.r = {v[7], v[8]};
    request.index = (int)v[9];
    request.u1 = (int)v[10];
    request.u2 = (int)v[11];
    request.flags = (int)v[12];
    fprintf(out, "%% Quorvane\n");
    // All four fractions are checked, even a U or R that the flags leave unused. The refusal is
    // shown as a title with status 0.
    for (const Fraction* f : {&request.ab, &request.zv, &request.u, &request.r})
        if (f->p == 0 && f->q == 0) {
            fprintf(out, "tsolver new 0 1 i j\n");
            fprintf(out, "tsolver title \"0/0 is no fraction\"\n");
            return 0;
        }
    std::vector<WelkarnSolution> solutions = welkarn_solve_equations(request);
    int limit = welkarn_quotient_limit(request.u1);
    if (request.flags & welkarn_flag_debug)
        fprintf(out, "echo Welkarn: %zu solutions with quotient sums up to %d\n", solutions.size(),
                limit);
    if (request.flags & welkarn_flag_list)
        for (const WelkarnSolution& s : solutions)
            fprintf(out, "echo O = %lld/%lld R = %lld/%lld\n", s.o.p, s.o.q, s.r.p, s.r.q);
    long long a = request.ab.p, b = request.ab.q, z = request.zv.p, w = request.zv.q;
    if (solutions.empty()) {
        fprintf(out, "tsolver new 0 1 i j\n");
        fprintf(out, "tsolver title \"No solutions for N(%lld/%lld) to N(%lld/%lld) with sums up to %d\"\n",
                a, b, z, w, limit);
        return 0;
    }
    int n = (int)solutions.size();
    // Any index wraps into range, negative ones too: with n = 5, -1 picks entry 4, shown as
    // solution 5 of 5. n is not zero here, as the empty case has returned.
    int k = ((request.index % n) + n) % n;
    const WelkarnSolution& s = solutions[k];
    // Must repeat the solver's choice of U, or the titles would show an equation that was not
    // solved.
    Fraction u = request.flags & welkarn_flag_x ? Fraction{0, 1} : request.u;
    std::string ut = tangle_fraction_text(u), ot = tangle_fraction_text(s.o),
                rt = tangle_fraction_text(s.r);
    fprintf(out, "tsolver new %d 1 i j\n", n);
    fprintf(out, "tsolver title \"Solution %d of %d, i = %d\"\n", k + 1, n, request.u1);
    // The first box joins U with O, the second R with O, one for each equation.
    fprintf(out, "tsolver eqbox %s%ss %s%ss\n", ut.c_str(), ot.c_str(), rt.c_str(), ot.c_str());
    fprintf(out, "tsolver title \"N(O + %lld/%lld) = N(%lld/%lld)    N(O + R) = N(%lld/%lld)\"\n",
            u.p, u.q, a, b, z, w);
    fprintf(out, "tsolver eqbox %s %s\n", ot.c_str(), rt.c_str());
    fprintf(out, "tsolver title \"O = %lld/%lld    R = %lld/%lld\"\n", s.o.p, s.o.q, s.r.p, s.r.q);
    return 0;
}
