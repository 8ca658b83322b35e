// homfly [-stdin] [-quiet] [-qv]: the HOMFLY polynomial of the link whose
// crossing file is read on standard input.
#include <cstdio>
#include <cstring>

#include "analysis/polynomial_io.h"

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], "-stdin") != 0 && strcmp(argv[i], "-quiet") != 0 &&
            strcmp(argv[i], "-qv") != 0) {
            fprintf(stderr, "homfly: unknown option `%s'\n", argv[i]);
            return 2;
        }
    std::string text = read_whole_stream(stdin);
    GaussDiagram d;
    std::string error;
    if (!parse_homfly_input(text.data(), text.size(), d, error)) {
        fprintf(stderr, "homfly: %s\n", error.c_str());
        return 1;
    }
    simplify_gauss_diagram(d);
    printf("The polynomial is:\n%s\n", homfly_text(homfly_polynomial(d)).c_str());
    return 0;
}
