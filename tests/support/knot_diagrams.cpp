/*
 * Turns braid words and planar diagram codes into Gauss diagrams, and reads knots in either form
 * from text tables. Both converters number crossings by their place in signs and list, for each
 * component, the passages met along it in order. The table readers share one line filter and one
 * limit on the number that begins a name, then pass on what follows to the converter for its
 * format.
 */
#include "knot_diagrams.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>

// Letters must be 1 to strands - 1 in size, as positions are indexed unchecked. On 2 strands, the
// word 1 1 1 gives strand 0 the passages 0 over, 1 under, 2 over, and strand 1 the opposite; the
// closure joins them into one component of six passages.
GaussDiagram gauss_of_braid(int strands, const std::vector<int>& word)
{
    // The passages of each strand, by its starting position at the top.
    std::vector<std::vector<Passage>> along(strands);
    std::vector<int> at(strands);  // starting strand at each position
    std::iota(at.begin(), at.end(), 0);
    GaussDiagram d;
    for (int letter : word) {
        int i = std::abs(letter) - 1;
        int crossing = (int)d.signs.size();
        bool left_over = letter > 0;
        along[at[i]].push_back(Passage{crossing, left_over});
        along[at[i + 1]].push_back(Passage{crossing, !left_over});
        std::swap(at[i], at[i + 1]);
        d.signs.push_back(letter > 0 ? 1 : -1);
    }
    // at[p] is the strand ending at position p; it continues as strand p.
    std::vector<int> continues(strands);
    for (int p = 0; p < strands; ++p)
        continues[at[p]] = p;
    std::vector<char> used(strands, 0);
    for (int s = 0; s < strands; ++s) {
        if (used[s])
            continue;
        std::vector<Passage> comp;
        // continues is a permutation, so the walk ends back at s. A strand without crossings adds
        // no passages, and may leave a component empty.
        for (int k = s; !used[k]; k = continues[k]) {
            used[k] = 1;
            comp.insert(comp.end(), along[k].begin(), along[k].end());
        }
        d.components.push_back(std::move(comp));
    }
    return d;
}

GaussDiagram gauss_of_planar_diagram(const std::string& code)
{
    std::vector<std::array<int, 4>> xs;
    for (size_t at = code.find('X'); at != std::string::npos; at = code.find('X', at + 1)) {
        std::array<int, 4> x{};
        if (sscanf(code.c_str() + at, "X%d,%d,%d,%d", &x[0], &x[1], &x[2], &x[3]) == 4)
            xs.push_back(x);
    }
    std::map<int, int> parent;
    auto find = [&](int a) {
        while (parent[a] != a)
            a = parent[a];
        return a;
    };
    for (auto& x : xs)
        for (int v : x)
            parent.emplace(v, v);
    // A strand goes straight through a crossing, so opposite edges, 0 with 2 and 1 with 3, belong
    // to one component.
    for (auto& x : xs) {
        parent[find(x[0])] = find(x[2]);
        parent[find(x[1])] = find(x[3]);
    }
    std::map<int, std::vector<int>> groups;
    for (auto& [label, p] : parent)
        groups[find(label)].push_back(label);
    std::vector<std::vector<int>> comps;
    for (auto& [root, labels] : groups)
        comps.push_back(labels);
    // The groups come by root label, which depends on the order of joining; sorting puts the
    // component with the lowest label first.
    std::sort(comps.begin(), comps.end());
    std::map<int, int> succ;
    for (auto& labels : comps)
        for (size_t i = 0; i < labels.size(); ++i)
            succ[labels[i]] = labels[(i + 1) % labels.size()];
    std::map<int, Passage> ending;  // the passage at the end of each edge
    GaussDiagram d;
    for (int k = 0; k < (int)xs.size(); ++k) {
        auto& x = xs[k];
        ending[x[0]] = Passage{k, false};
        // The over-strand runs from x[3] to x[1] or back, and its passage is filed under the
        // incoming edge. For X6,4,1,3 in a component of edges 1 to 6, 4 follows 3, so the crossing
        // is positive and ends edge 3.
        bool positive = succ[x[3]] == x[1];
        ending[positive ? x[3] : x[1]] = Passage{k, true};
        d.signs.push_back(positive ? 1 : -1);
    }
    for (auto& labels : comps) {
        std::vector<Passage> comp;
        for (int e : labels)
            comp.push_back(ending[e]);
        d.components.push_back(std::move(comp));
    }
    return d;
}

// atoi stops at the dot, so "8.18" gives 8.
static int crossings_of_name(const std::string& name)
{
    return atoi(name.c_str());
}

// A file that cannot be opened gives an empty list.
static std::vector<std::string> table_lines(const char* file)
{
    std::ifstream in(std::string(QV_SOURCE_TREE) + "/tests/fixtures/tables/" + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

std::vector<TableKnot> table_planar_diagrams(int max_crossings)
{
    std::vector<TableKnot> knots;
    for (const std::string& line : table_lines("catalogue_diagrams.txt")) {
        std::istringstream in(line);
        TableKnot k;
        std::string table_name, code;
        in >> k.name >> table_name >> k.components;
        std::getline(in, code);
        if (crossings_of_name(k.name) > max_crossings)
            continue;
        k.diagram = gauss_of_planar_diagram(code);
        knots.push_back(std::move(k));
    }
    return knots;
}

std::vector<TableKnot> table_braids(int max_crossings)
{
    std::vector<TableKnot> knots;
    for (const std::string& line : table_lines("knot_braids.txt")) {
        std::istringstream in(line);
        TableKnot k;
        int strands;
        in >> k.name >> strands;
        if (crossings_of_name(k.name) > max_crossings || k.name == "0.1")
            continue;
        std::vector<int> word;
        for (int g; in >> g;)
            word.push_back(g);
        k.diagram = gauss_of_braid(strands, word);
        knots.push_back(std::move(k));
    }
    return knots;
}
