/*
 * Moves between two-bridge links by single crossing changes and prints the result as command
 * lines. distance_one_neighbours makes the single steps; path_to_unknot repeats them greedily,
 * while shortest_path gathers them into a graph and searches that. rude_vozodura_main reads the
 * arguments, then either prints a series of links to build or writes the neighbours to a file and
 * names it in a tsolver line. Links are compared by their numbers, so they must be normalised
 * before they are compared or used as keys.
 */
#include "tools/rude_vozodura/rude_vozodura.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <queue>

#include "tangle/paths.h"

// Lowers each quotient in turn and evaluates the changed continued fraction. For 7/2 the quotients
// are 3 and 2: {1, 2} gives 3/2, and {3, 0} gives 1/0, which normalises to 1/1.
std::vector<Fraction> distance_one_neighbours(const Fraction& knot)
{
    Fraction parent = normalise_two_bridge(knot);
    std::vector<Fraction> children;
    // The unlink (p = 0) and the unknot (p = 1) give no children here, so steps away from them are
    // known only from the other end.
    if (parent.p <= 1 || parent.q == 0)
        return children;
    std::vector<long long> terms = euclid_quotients(parent.p, parent.q);
    for (size_t k = 0; k < terms.size(); ++k) {
        std::vector<long long> changed = terms;
        changed[k] -= 2;  // one crossing of that twist changed
        Fraction child = normalise_two_bridge(continued_fraction_value(changed));
        if (child == parent || std::find(children.begin(), children.end(), child) != children.end())
            continue;
        children.push_back(child);
    }
    return children;
}

// Each step must lower the crossing number, so no link can recur. The walk also ends when no
// neighbour is lower, so a caller can't take the last entry for the unknot unchecked. From 7/2,
// with 5 crossings, it goes straight to 1/1 and passes over 3/2, which has 3.
std::vector<Fraction> path_to_unknot(const Fraction& from)
{
    std::vector<Fraction> path{normalise_two_bridge(from)};
    while (path.size() < 1000) {
        const Fraction& here = path.back();
        long long crossings = two_bridge_crossings(here);
        if (crossings == 0)
            break;
        // Points into next, not into path, and so stays valid until the copy is appended. On a tie
        // the first in quotient order wins.
        const Fraction* best = nullptr;
        long long best_crossings = crossings;
        std::vector<Fraction> next = distance_one_neighbours(here);
        for (const Fraction& f : next)
            if (two_bridge_crossings(f) < best_crossings) {
                best = &f;
                best_crossings = two_bridge_crossings(f);
            }
        if (!best)
            break;
        path.push_back(*best);
    }
    return path;
}

// Collects edges downwards from both ends, then searches them breadth first from the start. The
// result is the shortest path within the edges collected; equal ends give a path of one link.
std::vector<Fraction> shortest_path(const Fraction& from, const Fraction& to)
{
    Fraction start = normalise_two_bridge(from), goal = normalise_two_bridge(to);
    // A crossing change undone is one too: the search walks both ways.
    std::map<std::pair<long long, long long>, std::pair<long long, long long>> parent;
    std::map<std::pair<long long, long long>, std::vector<Fraction>> edges;
    auto key = [](const Fraction& f) { return std::make_pair(f.p, f.q); };
    // Storing the edge at both ends lets the search climb from the unknot, which has no children
    // of its own. Repeated edges do not matter, since a link enters parent once.
    auto add_edge = [&](const Fraction& a, const Fraction& b) {
        edges[key(a)].push_back(b);
        edges[key(b)].push_back(a);
    };
    // Everything below the larger end is reachable by going down.
    long long ceiling = std::max(two_bridge_crossings(start), two_bridge_crossings(goal));
    std::vector<Fraction> stack{start, goal};
    std::map<std::pair<long long, long long>, bool> expanded;
    // Looking up a key in this map inserts it, so the limit counts links that were met but not yet
    // expanded as well.
    while (!stack.empty() && expanded.size() < rv_search_limit) {
        Fraction f = stack.back();
        stack.pop_back();
        if (expanded[key(f)])
            continue;
        expanded[key(f)] = true;
        for (const Fraction& g : distance_one_neighbours(f)) {
            add_edge(f, g);
            if (two_bridge_crossings(g) <= ceiling && !expanded[key(g)])
                stack.push_back(g);
        }
    }
    std::queue<Fraction> queue;
    queue.push(start);
    // parent doubles as the visited set. The start is entered as its own parent so that no edge
    // leads back to it.
    parent[key(start)] = key(start);
    while (!queue.empty()) {
        Fraction f = queue.front();
        queue.pop();
        // Links leave the queue in order of distance, so the goal's chain of parents is already
        // final here.
        if (f == goal)
            break;
        for (const Fraction& g : edges[key(f)])
            if (!parent.count(key(g))) {
                parent[key(g)] = key(f);
                queue.push(g);
            }
    }
    if (!parent.count(key(goal)))
        return {};
    std::vector<Fraction> path;
    // The chain runs from goal to start, hence the reversal afterwards.
    for (auto k = key(goal);; k = parent[k]) {
        path.push_back({k.first, k.second});
        if (k == key(start))
            break;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool write_fraction_file(const std::string& name, const std::vector<Fraction>& fractions)
{
    FILE* file = fopen(name.c_str(), "wb");
    if (!file)
        return false;
    bool ok = true;
    for (const Fraction& f : fractions) {
        int32_t pair[2] = {(int32_t)f.p, (int32_t)f.q};
        ok = ok && fwrite(pair, sizeof pair[0], 2, file) == 2;
    }
    // fclose comes first in the condition so that the file is closed even after a failed write.
    return fclose(file) == 0 && ok;
}

// Each link of the path built from its tangle and saved; the first loaded.
static void print_3d_path(FILE* out, const std::vector<Fraction>& path)
{
    for (size_t k = 0; k < path.size(); ++k) {
        fprintf(out, "tangle (%lld/%lld)\n", path[k].p, path[k].q);
        fprintf(out, "save __3drp_%zu.k\n", k);
    }
    if (!path.empty())
        fprintf(out, "load __3drp_0.k\n");
}

int rude_vozodura_main(int argc, char** argv, FILE* out)
{
    long long handshake = 0, p = 0, q = 0, flags = 0;
    bool ok = argc >= 9 && parse_whole_number(argv[3], handshake) && parse_whole_number(argv[4], p) &&
              parse_whole_number(argv[5], q) && parse_whole_number(argv[8], flags);
    std::vector<long long> extra;
    for (int k = 9; ok && k < argc; ++k) {
        long long v;
        ok = parse_whole_number(argv[k], v);
        extra.push_back(v);
    }
    if (!ok || (unsigned long long)handshake != RUDEVOZODURA_HANDSHAKE || (p == 0 && q == 0)) {
        fprintf(out, "RudeVozodura: expected the handshake, p, q, two files and the flags\n");
        return 1;
    }
    // From here on the status is 0, and a failure is told in an echo line; only bad arguments give
    // 1.
    fprintf(out, "%% Quorvane\n");
    Fraction knot{p, q};
    bool debug = flags & rv_flag_debug;
    if (flags & rv_flag_3d) {
        std::vector<Fraction> path;
        // The shortest-path bit outranks the neighbourhood bit; with neither, the greedy descent
        // is used.
        if (flags & rv_flag_shortest) {
            // The unknot is the goal unless two extra numbers, not both zero, name another and the
            // to-unknot bit is clear.
            Fraction goal{1, 1};
            if (!(flags & rv_flag_to_unknot) && extra.size() >= 2 && !(extra[0] == 0 && extra[1] == 0))
                goal = {extra[0], extra[1]};
            path = shortest_path(knot, goal);
            if (path.empty()) {
                fprintf(out, "echo no path found from %lld/%lld to %lld/%lld\n", p, q, goal.p, goal.q);
                return 0;
            }
            fprintf(out, "tsolver action memo %lld %lld %lld %lld\n", p, q, goal.p, goal.q);
        } else if (flags & rv_flag_neighbourhood) {
            // This list is no path: the knot comes first, so it is the one loaded, and its
            // neighbours follow.
            path.push_back(normalise_two_bridge(knot));
            for (const Fraction& f : distance_one_neighbours(knot))
                path.push_back(f);
        } else {
            path = path_to_unknot(knot);
        }
        if (debug)
            fprintf(out, "echo RudeVozodura: %zu links\n", path.size());
        print_3d_path(out, path);
        return 0;
    }
    std::vector<Fraction> children = distance_one_neighbours(knot);
    std::string file = std::string(argv[1]) + "-rv.frac";
    if (flags & rv_flag_children) {
        // The path goes down: below the bound given, which is below the knot.
        long long bound = extra.empty() ? two_bridge_crossings(normalise_two_bridge(knot)) : extra[0];
        // The comparison is strict. For 7/2 without an extra number the bound is 5 and both
        // children stay; with a bound of 3 only 1/1 does.
        std::vector<Fraction> down;
        for (const Fraction& f : children)
            if (two_bridge_crossings(f) < bound)
                down.push_back(f);
        children = down;
    }
    if (!write_fraction_file(file, children)) {
        fprintf(out, "echo RudeVozodura: cannot write %s\n", file.c_str());
        return 0;
    }
    if (debug)
        fprintf(out, "echo RudeVozodura: %zu neighbours of %lld/%lld\n", children.size(), p, q);
    // The two commands take count and file name in opposite order.
    if (flags & rv_flag_children)
        fprintf(out, "tsolver rpdata - - %zu \"%s\"\n", children.size(), file.c_str());
    else
        fprintf(out, "tsolver distances \"%s\" %zu\n", file.c_str(), children.size());
    return 0;
}
