// Fuzzes the diagram constructor's reader of planar diagram codes and, for
// the codes it accepts, the drawing: every accepted code names each edge 1
// to 2n twice, and a drawn one gives closed components of six beads a
// passage, 2n passages in all, with z in [-1, 1].
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/diagram/diagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    std::vector<PdCrossing> pd;
    if (!diagram_parse_pd(words, pd).empty())
        return 0;
    if (pd.size() > static_cast<size_t>(diagram_max_pd_crossings))
        abort();
    std::vector<int> uses(2 * pd.size() + 1, 0);
    for (const PdCrossing& crossing : pd)
        for (int edge : crossing) {
            if (edge < 1 || static_cast<size_t>(edge) > 2 * pd.size())
                abort();
            ++uses[edge];
        }
    for (size_t e = 1; e < uses.size(); ++e)
        if (uses[e] != 2)
            abort();
    if (pd.size() > 40)  // the drawing's sweeps grow with the square of the size
        return 0;
    std::vector<std::vector<Vector>> curves;
    if (!diagram_pd_curves(pd, 1, curves).empty())
        return 0;
    size_t beads = 0;
    for (const std::vector<Vector>& curve : curves) {
        if (curve.empty() || curve.size() % 6 != 0)
            abort();
        beads += curve.size();
        for (const Vector& v : curve)
            if (!(v.z >= -1 && v.z <= 1))
                abort();
    }
    if (beads != pd.size() * 12)
        abort();
    return 0;
}
