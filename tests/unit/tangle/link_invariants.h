// Invariants of a link computed here from bead positions alone, from a
// generic projection, independently of the program's crossing code: the
// determinant (from the colouring matrix), the components and the linking
// numbers.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "knot/vector.h"

using Polygon = std::vector<Vector>;

struct LinkInvariants {
    int components = 0;
    int crossings = 0;    // of the projection
    long long determinant = 0;
    int linking01 = 0;    // components 0 and 1; 0 with fewer
    bool all_closed = true;
};

// The link's components, as the arena holds them.
std::vector<Polygon> arena_link();
// The whole link read back from a saved file through the program's loader.
std::vector<Polygon> saved_link(const std::string& file);
// Open components (open[c] set) have no closing edge; their determinant
// means nothing, their crossings do.
LinkInvariants link_invariants(const std::vector<Polygon>& link, const std::vector<bool>& open = {});
// The bracket normalised by the writhe, (-A^3)^-w <K>, as powers of A and
// their coefficients: an invariant of oriented links that tells a knot
// from its mirror (A to 1/A).
using Laurent = std::map<int, long long>;
Laurent normalised_bracket(const std::vector<Polygon>& link);
Laurent mirrored(const Laurent& f);
// Whether each component of the arena is open.
std::vector<bool> arena_open();
