// Fuzzes the L-system constructor's reader of lattice step files. What it
// accepts is components of 2 or more beads on the integer lattice, each bead
// one unit step from the next (the closing step of a closed one included),
// and never more beads than the file has letters.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "tools/lsys/lsys.h"

namespace {

bool unit_step(const Vector& a, const Vector& b)
{
    double d = std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
    return d == 1;
}

bool on_lattice(const Vector& v)
{
    return v.x == std::floor(v.x) && v.y == std::floor(v.y) && v.z == std::floor(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    LsysLink link;
    std::string error;
    bool ok = lsys_read_lattice_file(file, link, error);
    fclose(file);
    if (!ok) {
        if (error.empty())
            abort();
        return 0;
    }
    if (link.components.empty() || link.beads.size() > size + 1)
        abort();
    long long next = 0;
    for (const LsysComponent& c : link.components) {
        if (c.first != next || c.count < 2 || c.first + c.count > (long long)link.beads.size())
            abort();
        next = c.first + c.count;
        for (long long b = c.first; b < c.first + c.count; ++b) {
            if (!on_lattice(link.beads[b]))
                abort();
            if (b + 1 < c.first + c.count && !unit_step(link.beads[b], link.beads[b + 1]))
                abort();
        }
        if (c.closed && !unit_step(link.beads[c.first + c.count - 1], link.beads[c.first]))
            abort();
    }
    if (next != (long long)link.beads.size())
        abort();
    return 0;
}
