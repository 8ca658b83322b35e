// QV-algebra: evaluates on standard input a Maple or Mathematica script of
// the kind QV-alex writes, exactly, printing what the script prints.
#include <cstdio>

#include "analysis/polynomial_io.h"

int main()
{
    std::string text = read_whole_stream(stdin);
    std::string output, error;
    bool ok = run_algebra_script(text.data(), text.size(), output, error);
    fputs(output.c_str(), stdout);
    if (!ok) {
        fprintf(stderr, "QV-algebra: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
