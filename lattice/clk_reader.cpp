// The lattice coordinate file: one "x y z" point per line, any other line
// ends a component; each component closes from its last point to its first.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lattice/clk_lattice.h"

constexpr int COORDINATE_LINE_LIMIT = 99;

// Three integers at the start of the line, as "%d%d%d" reads them; false
// when they are not there or do not fit in an int.
static bool read_point(const char* line, IntVector& p)
{
    int32_t* out[3] = {&p.x, &p.y, &p.z};
    const char* s = line;
    for (int32_t* value : out) {
        char* end;
        errno = 0;
        long v = strtol(s, &end, 10);
        if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            return false;
        *value = (int32_t)v;
        s = end;
    }
    return true;
}

// A whole line into buffer; false at the end of the file. *too_long tells a
// line past the limit, which is read to its end.
static bool read_line(FILE* file, char* buffer, int size, bool* too_long)
{
    *too_long = false;
    if (!fgets(buffer, size, file))
        return false;
    size_t length = strlen(buffer);
    if (length > 0 && buffer[length - 1] != '\n') {
        int c = fgetc(file);
        if (c != EOF && c != '\n') {
            *too_long = true;
            while ((c = fgetc(file)) != EOF && c != '\n') {
            }
        }
    }
    return true;
}

namespace {
struct Reading {
    LatticeKnot* clk;
    LatticeComponent* comp;  // the component being read, or null between them
    IntVector first, last;   // its first and latest point
};
}  // namespace

static bool no_memory(LatticeKnot* clk)
{
    fprintf(stderr, "can't get memory for the lattice engine\n");
    clk_free_knot(clk);
    return false;
}

static bool close_component(Reading& r)
{
    if (!r.comp)
        return true;
    bool added = clk_add_edge(r.clk, r.comp, r.last, r.first) != nullptr;
    r.comp = nullptr;
    return added;
}

LatticeKnot* clk_read_coordinates(FILE* file, bool centre, int poolsize)
{
    Reading r{clk_new_knot(), nullptr, {}, {}};
    if (!r.clk) {
        no_memory(nullptr);
        return nullptr;
    }
    IntVector min{}, max{};
    bool any = false;
    int point_line = 0, line_number = 0;
    char line[COORDINATE_LINE_LIMIT + 2];
    bool too_long;
    while (read_line(file, line, sizeof line, &too_long)) {
        ++line_number;
        if (too_long) {
            fprintf(stderr, "line %d of the coordinate file is too long\n", line_number);
            clk_free_knot(r.clk);
            return nullptr;
        }
        IntVector p;
        if (!read_point(line, p)) {
            if (!close_component(r))
                return no_memory(r.clk), nullptr;
            continue;
        }
        ++point_line;
        if (!any)
            min = max = p;
        any = true;
        min_int_vector(min, min, p);
        max_int_vector(max, max, p);
        if (!r.comp) {
            r.comp = clk_add_component(r.clk);
            if (!r.comp)
                return no_memory(r.clk), nullptr;
            r.first = r.last = p;
            continue;
        }
        long long dx = (long long)p.x - r.last.x, dy = (long long)p.y - r.last.y, dz = (long long)p.z - r.last.z;
        if (llabs(dx) + llabs(dy) + llabs(dz) != 1) {
            fprintf(stderr, "bad increment of (%lld, %lld, %lld) seen on line #%d\n", dx, dy, dz, point_line);
            clk_free_knot(r.clk);
            return nullptr;
        }
        if (!clk_add_edge(r.clk, r.comp, r.last, p))
            return no_memory(r.clk), nullptr;
        r.last = p;
    }
    if (!close_component(r))
        return no_memory(r.clk), nullptr;
    if (!any) {
        fprintf(stderr, "no lattice points in the coordinate file\n");
        clk_free_knot(r.clk);
        return nullptr;
    }
    if ((long long)max.x - min.x > lattice_x - 3 || (long long)max.y - min.y > lattice_y - 3 ||
        (long long)max.z - min.z > lattice_z - 3) {
        fprintf(stderr, " *** Knot has excessive extent in one or more dimensions\n");
        clk_free_knot(r.clk);
        return nullptr;
    }
    if (poolsize < (long long)r.clk->nedges * 108 / 100 + 108) {
        fprintf(stderr, "poolsize too small\n");
        clk_free_knot(r.clk);
        return nullptr;
    }
    if (!clk_build(r.clk, centre, poolsize, min, max)) {
        clk_free_knot(r.clk);
        return nullptr;
    }
    return r.clk;
}

LatticeKnot* clk_read_coordinates(FILE* file, bool centre)
{
    return clk_read_coordinates(file, centre, DEFAULT_POOL_SIZE);
}

LatticeKnot* clk_read_coordinates(FILE* file)
{
    return clk_read_coordinates(file, false, DEFAULT_POOL_SIZE);
}
