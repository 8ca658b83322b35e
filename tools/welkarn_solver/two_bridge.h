// Fractions of rational tangles and two-bridge links, shared by the solver
// and RudeVozodura: continued fractions, Schubert's classification and the
// numerator closure of a sum of two rational tangles.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct Fraction {
    long long p = 0, q = 1;
    bool operator==(const Fraction& o) const { return p == o.p && q == o.q; }
};

// x, y with a x + b y = gcd(a, b) >= 0.
inline long long extended_gcd(long long a, long long b, long long& x, long long& y)
{
    long long x0 = 1, y0 = 0, x1 = 0, y1 = 1;
    while (b != 0) {
        long long k = a / b;
        long long r = a - k * b;
        a = b;
        b = r;
        long long t = x0 - k * x1;
        x0 = x1;
        x1 = t;
        t = y0 - k * y1;
        y0 = y1;
        y1 = t;
    }
    if (a < 0) {
        a = -a;
        x0 = -x0;
        y0 = -y0;
    }
    x = x0;
    y = y0;
    return a;
}

// x with a x = 1 (mod m), for gcd(a, m) = 1 and m > 1; 0 otherwise.
inline long long inverse_mod(long long a, long long m)
{
    long long x, y;
    if (extended_gcd(((a % m) + m) % m, m, x, y) != 1)
        return 0;
    return ((x % m) + m) % m;
}

// The fraction of N(a/b + c/d): (ad + bc)/(a'd + b'c) with ab' - a'b = 1.
// Needs gcd(a, b) = 1.
inline Fraction closure_of_sum(const Fraction& x, const Fraction& y)
{
    long long s, t;
    extended_gcd(x.p, x.q, s, t);  // a s + b t = 1: b' = s, a' = -t
    long long a1 = -t, b1 = s;
    return {x.p * y.q + x.q * y.p, a1 * y.q + b1 * y.p};
}

// Schubert: N(p/q) and N(p'/q') are the same link exactly when |p| = |p'|
// and q' = q or q q' = 1 (mod |p|), the signs of p carried into q.
inline bool same_two_bridge(const Fraction& x, const Fraction& y)
{
    long long p = std::llabs(x.p);
    if (p != std::llabs(y.p))
        return false;
    if (p <= 1)
        return true;  // the unlink of two components, or the unknot
    long long q1 = ((x.p < 0 ? -x.q : x.q) % p + p) % p;
    long long q2 = ((y.p < 0 ? -y.q : y.q) % p + p) % p;
    return q1 == q2 || (q1 * q2) % p == 1 % p;
}

// The quotients of Euclid's algorithm on p and q (both positive).
inline std::vector<long long> euclid_quotients(long long p, long long q)
{
    std::vector<long long> terms;
    while (q != 0 && terms.size() < 200) {
        terms.push_back(p / q);
        long long r = p % q;
        p = q;
        q = r;
    }
    return terms;
}

// a0 + 1/(a1 + 1/(... + 1/an)), zero and negative terms allowed.
inline Fraction continued_fraction_value(const std::vector<long long>& terms)
{
    long long p = 1, q = 0;  // the value "infinity" before the last term
    for (size_t k = terms.size(); k-- > 0;) {
        long long np = terms[k] * p + q;
        q = p;
        p = np;
    }
    return {p, q};
}

// The sum of the quotients of |p|/q, the crossing number of N(p/q) for a
// normalised fraction (0 for the unknot and the unlink).
inline long long two_bridge_crossings(const Fraction& f)
{
    long long p = std::llabs(f.p);
    if (p <= 1 || f.q == 0)
        return 0;
    long long q = ((f.q % p) + p) % p;
    if (q == 0)
        return 0;
    long long sum = 0;
    for (long long t : euclid_quotients(p, q))
        sum += t;
    return sum;
}

// p > 0, 0 <= q < p, q the smaller of q and its inverse mod p; 1/1 for the
// unknot and 0/1 for the two-component unlink.
inline Fraction normalise_two_bridge(Fraction f)
{
    if (f.p < 0) {
        f.p = -f.p;
        f.q = -f.q;
    }
    if (f.p == 0)
        return {0, 1};
    if (f.p == 1)
        return {1, 1};
    long long q = ((f.q % f.p) + f.p) % f.p;
    long long inverse = inverse_mod(q, f.p);
    if (inverse != 0 && inverse < q)
        q = inverse;
    return {f.p, q};
}

// A whole decimal number and nothing else.
inline bool parse_whole_number(const char* text, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == 0;
}
