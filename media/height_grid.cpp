// Height-grid import: whitespace-separated integer heights, row after row,
// as one open component of beads on a 0.1 grid.
#include "media/height_grid.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include "knot/arena.h"
#include "knot/component_defaults.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

constexpr int AFM_DEFAULT_SIDE = 256;

// One decimal integer as "%d" takes it: blanks skipped, an optional sign,
// digits; values beyond an int saturate. A word that is no number stays
// unread, so that every later try fails at the same place.
static bool read_height(FILE* file, int* out)
{
    int ch;
    do
        ch = getc(file);
    while (ch != EOF && isspace(ch));
    bool negative = false;
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ch = getc(file);
    }
    if (ch == EOF || !isdigit(ch)) {
        if (ch != EOF)
            ungetc(ch, file);
        return false;
    }
    long long value = 0;
    for (; ch != EOF && isdigit(ch); ch = getc(file))
        if (value <= INT_MAX)
            value = value * 10 + (ch - '0');
    if (ch != EOF)
        ungetc(ch, file);
    if (negative)
        value = -value;
    *out = (int)(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
    return true;
}

int read_afm_data(const char* name, int n, int m, int count)
{
    if (count < 2)
        n = m = AFM_DEFAULT_SIDE;
    else if (count == 2)
        m = n;
    std::string file_name = name;
    if (!has_suffix(".afm", name))
        file_name += ".afm";
    FILE* file = nullptr;
    if (!open_in_path(file_name.c_str(), "r", &file))
        return -1;
    long long total = (long long)n * m;
    print_message("Reading AFM data %d x %d points (%lld points total).\n", n, m, total);
    if (n < 1 || m < 1 || total > MAX_BEAD_CAPACITY) {
        print_error("!can't get memory for %lld beads", total);
        fclose(file);
        return -1;
    }
    if (!allocate_beads((int)total, 1)) {
        fclose(file);
        return -1;
    }
    nbeads = ncomps = 0;

    int read = 0;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c) {
            int h;
            if (!read_height(file, &h)) {
                print_error("!End of data unexpected, only read %d points.", read);
                break;
            }
            // A failed read ends every later row at once, so the beads stay contiguous.
            beads[read] = Vector{-0.05 * n + 0.1 * c, -0.05 * m + 0.1 * r, (double)h};
            velocities[read] = accelerations[read] = Vector{0, 0, 0};
            ++read;
        }
    if (read > 0) {
        Component& k = comps[0];
        set_component_defaults(k);
        k.first = 0;
        k.last = read - 1;
        k.closed = 0;
        nbeads = read;
        ncomps = 1;
    }
    params.dirty = 1;
    relink_components();
    print_message("Read %d points from file `%s'.\n", read, file_name.c_str());
    fclose(file);
    return read;
}

int read_afm_grid(const char* name)
{
    return read_afm_data(name, 0, 0, 1);
}
