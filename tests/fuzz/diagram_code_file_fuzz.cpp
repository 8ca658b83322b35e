// Fuzzes the diagram constructor's reader of the code files the program's
// `dowker' writes, and, for the codes it accepts, the embedding search and
// the curve: every accepted code is sound, and a realisable one gives a
// closed curve of the expected bead count with z in [-1, 1].
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/diagram/diagram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> code;
    int first_sign = 0;
    if (!diagram_read_code_file(text.data(), text.size(), code, first_sign).empty())
        return 0;
    if (first_sign < -1 || first_sign > 1 || code.size() > diagram_max_crossings)
        abort();
    std::vector<bool> seen(code.size() + 1, false);
    for (int entry : code) {
        size_t half = static_cast<size_t>(std::abs(entry)) / 2;
        if (entry % 2 != 0 || half == 0 || half > code.size() || seen[half])
            abort();
        seen[half] = true;
    }
    if (code.size() > 8)  // the search doubles with each crossing
        return 0;
    std::vector<bool> turns;
    if (!diagram_find_embedding(code, turns))
        return 0;
    std::vector<Vector> curve = diagram_curve(code, turns, 1);
    if (curve.size() != (code.empty() ? 12 : code.size() * 12))
        abort();
    for (const Vector& v : curve)
        if (!(v.z >= -1 && v.z <= 1))
            abort();
    return 0;
}
