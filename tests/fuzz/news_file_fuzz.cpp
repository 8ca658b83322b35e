// Fuzzes the ".news" class file reader: every member it keeps has the class
// length and no blank, and the canonical form of a member's canonical form
// is that form again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lattice/eqclass.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    FILE* saved_stdout = stdout;
    stdout = fopen("/dev/null", "w");
    EquivalenceClass c;
    eqclass_read_file(c, file);
    fclose(file);
    for (const std::string& m : c.members) {
        if ((int)m.size() != c.length)
            abort();
        for (char ch : m)
            if (ch == 0 || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\b')
                abort();
        for (bool achiral : {false, true}) {
            std::string once = m;
            if (!news_canonical_form(once, achiral))
                abort();
            std::string twice = once;
            if (!news_canonical_form(twice, achiral) || twice != once || once.size() > m.size())
                abort();
        }
    }
    fclose(stdout);
    stdout = saved_stdout;
    return 0;
}
