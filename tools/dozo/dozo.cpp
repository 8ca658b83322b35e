/*
 * Numbers the two-bridge links by crossing count and writes a requested window of that list to a
 * fraction file. dozo_main checks the arguments, dozo_window walks the crossing numbers up from 0,
 * and each crossing number's list comes from continued fractions reduced by dozo_canonical. An
 * index has meaning only through this order, so changing the sort or the canonical form renumbers
 * links.
 */
#include "tools/dozo/dozo.h"

#include <algorithm>
#include <string>

#include "tools/rude_vozodura/rude_vozodura.h"

Fraction dozo_canonical(const Fraction& f)
{
    Fraction n = normalise_two_bridge(f);
    // 0/1 and 1/1 leave here, so p - q is formed only for p of 2 or more.
    if (n.p <= 1)
        return n;
    // The mirror image is N(p/-q): the same link here.
    Fraction mirror = normalise_two_bridge({n.p, n.p - n.q});
    // For 7/3 the mirror is 7/4, the same link as 7/2 since 4 * 2 is 1 modulo 7, so the answer is
    // 7/2.
    return mirror.q < n.q ? mirror : n;
}

// Every p/q > 1 with crossing sum c is one continued fraction of positive
// terms adding to c whose last term is at least 2.
static void add_compositions(int left, std::vector<long long>& terms, std::vector<Fraction>& out)
{
    if (left >= 2) {
        terms.push_back(left);
        out.push_back(dozo_canonical(continued_fraction_value(terms)));
        terms.pop_back();
    }
    // Stopping at left - 2 keeps at least 2 for the last term: 3 gives {3} and {1, 2}, both the
    // trefoil.
    for (int t = 1; t < left - 1; ++t) {
        terms.push_back(t);
        add_compositions(left - t, terms, out);
        terms.pop_back();
    }
}

std::vector<Fraction> dozo_links_of_crossings(int c)
{
    std::vector<Fraction> links;
    if (c == 0)
        return {{0, 1}, {1, 1}};
    std::vector<long long> terms;
    add_compositions(c, terms, links);
    auto before = [](const Fraction& a, const Fraction& b) { return a.p != b.p ? a.p < b.p : a.q < b.q; };
    std::sort(links.begin(), links.end(), before);
    // Different compositions reach the same link, and unique drops only neighbours, so the sort
    // must come first.
    links.erase(std::unique(links.begin(), links.end()), links.end());
    return links;
}

std::vector<Fraction> dozo_window(long long first, long long count)
{
    std::vector<Fraction> window;
    if (first < 0 || count <= 0)
        return window;
    long long last = std::min(first + count, dozo_index_limit);
    long long index = 0;  // of the first link of crossing number c
    // Lists before the window are built too, because only their lengths tell where a link's index
    // falls.
    for (int c = 0; index < last; ++c) {
        std::vector<Fraction> links = dozo_links_of_crossings(c);
        for (const Fraction& f : links) {
            if (index >= first && index < last)
                window.push_back(f);
            ++index;
        }
    }
    return window;
}

int dozo_main(int argc, char** argv, FILE* out)
{
    long long count = 0, first = 0;
    if (argc < 5 || !parse_whole_number(argv[3], count) || !parse_whole_number(argv[4], first) ||
        count < 1 || count > dozo_count_limit || first < 0) {
        fprintf(out, "dozo: expected COUNT (1 to %lld) and FIRST (0 or more)\n", dozo_count_limit);
        return 1;
    }
    fprintf(out, "%% Quorvane\n");
    std::vector<Fraction> window = dozo_window(first, count);
    if ((long long)window.size() < count)
        fprintf(out, "echo dozo: the list ends at index %lld\n", dozo_index_limit);
    std::string file = std::string(argv[1]) + "-dozo.frac";
    if (!write_fraction_file(file, window)) {
        fprintf(out, "echo dozo: cannot write %s\n", file.c_str());
        return 0;
    }
    fprintf(out, "tsolver dozo \"%s\" %zu\n", file.c_str(), window.size());
    return 0;
}
