// QV-alex -numeric V | -maple | -mathm: reads the Alexander input file on
// standard input and prints |Alexander(V)|, or a Maple or Mathematica script
// that computes the polynomial from the Alexander matrix.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/polynomial_io.h"

static int usage()
{
    fprintf(stderr, "usage: QV-alex -numeric V | -maple | -mathm\n");
    return 2;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    bool numeric = strcmp(argv[1], "-numeric") == 0;
    long value = 0;
    if (numeric) {
        if (argc != 3)
            return usage();
        char* end;
        errno = 0;
        value = strtol(argv[2], &end, 10);
        if (errno || end == argv[2] || *end)
            return usage();
    } else if (argc != 2 || (strcmp(argv[1], "-maple") != 0 && strcmp(argv[1], "-mathm") != 0))
        return usage();
    std::string text = read_whole_stream(stdin);
    ArcPresentation knot;
    std::string error;
    if (!parse_alexander_input(text.data(), text.size(), knot, error)) {
        fprintf(stderr, "QV-alex: %s\n", error.c_str());
        return 1;
    }
    if (numeric) {
        mpz_class result = abs(evaluate_int_poly(alexander_polynomial(knot), value));
        printf("%s\n", result.get_str().c_str());
    } else {
        AlgebraDialect dialect =
            strcmp(argv[1], "-maple") == 0 ? AlgebraDialect::maple : AlgebraDialect::mathematica;
        fputs(alexander_script(knot, dialect).c_str(), stdout);
    }
    return 0;
}
