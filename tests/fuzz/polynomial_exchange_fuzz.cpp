// Fuzzes the readers of the polynomial programs on the same bytes: the
// HOMFLY input file, the Alexander input file and the algebra scripts.
// What a reader accepts must write back to the same file, and the
// script QV-alex writes for an accepted knot must evaluate to the
// polynomial the determinant gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/polynomial_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::string error;

    GaussDiagram d;
    if (parse_homfly_input(text, size, d, error)) {
        std::string written = homfly_input_text(d);
        GaussDiagram back;
        if (!parse_homfly_input(written.data(), written.size(), back, error) ||
            homfly_input_text(back) != written)
            abort();
        simplify_gauss_diagram(d);
        if (d.signs.size() <= 12)
            homfly_polynomial(d);
    }

    ArcPresentation knot;
    if (parse_alexander_input(text, size, knot, error)) {
        std::string written = alexander_input_text(knot);
        ArcPresentation back;
        if (!parse_alexander_input(written.data(), written.size(), back, error) ||
            alexander_input_text(back) != written)
            abort();
        if (knot.over_arc.size() <= 40) {
            IntPoly p = alexander_polynomial(knot);
            std::string expected = "Quorvane poly is [" + int_poly_text(p) + "]";
            std::string script = alexander_script(knot, AlgebraDialect::maple);
            std::string output;
            if (!run_algebra_script(script.data(), script.size(), output, error) ||
                output.compare(0, expected.size(), expected) != 0)
                abort();
        }
    }

    std::string output;
    run_algebra_script(text, size, output, error, 12, 64);
    return 0;
}
