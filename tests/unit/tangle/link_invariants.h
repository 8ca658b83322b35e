// Invariants of a link computed here from bead positions alone, from a
// generic projection, independently of the program's crossing code: the
// determinant (from the colouring matrix), the components and the linking
// numbers.
#pragma once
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
// Whether each component of the arena is open.
std::vector<bool> arena_open();
