// Fuzzes Conway's notation. A conversion either fails or gives a calculator
// string of tangles and operators only, which leaves exactly as many
// tangles on the stack as its polyhedron (the final letter) has vertices.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tangle/conway.h"
#include "tests/fuzz/fuzz_batch.h"

static void check(const char* s)
{
    size_t n = strlen(s);
    if (n == 0)
        abort();
    int vertices = polyhedron_for_letter(nullptr, (unsigned char)s[n - 1]);
    // The letters 'A'..'L' are tangles too; 'c', 'f', 'h', 'j', 'k' only
    // end a string.
    bool letter_last = vertices > 0 && !(s[n - 1] >= 'A' && s[n - 1] <= 'L');
    size_t end = letter_last ? n - 1 : n;
    long depth = 0;
    for (size_t i = 0; i < end; ++i) {
        char c = s[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'L' && c != 'D') || c == 'i') {
            ++depth;
        } else if (c == 'r' || c == '+' || c == '-') {
            if (depth < 1)
                abort();
        } else if (c == '#' || c == '*') {
            if (depth < 2)
                abort();
            --depth;
        } else {
            abort();  // 'n' markers and anything else must be gone
        }
    }
    if (depth != (letter_last ? vertices : 1))
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        start_batch_fuzzing();
        params.silent = 1;
        started = true;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // up to the first NUL, as a command word is
    char* s = conway_to_tcalc(text.c_str());
    if (s)
        check(s);
    free(s);
    return 0;
}
