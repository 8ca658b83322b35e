// Fuzzes the arrow constructor's OBJ reader and the EOBJ writers on what it
// read. The first line picks the expected counts and the arrow ("E P N S M"),
// the rest is the OBJ file. Nothing may be stored beyond the room the
// expected counts give, and every vertex the writers name must be in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "tools/arrow/arrow.h"

namespace {

// The first line's numbers, each folded into [0, limit).
void read_choices(const std::string& line, long (&choice)[5])
{
    static const long limits[5] = {300, 300, 16, 600, 40};
    const char* p = line.c_str();
    for (int i = 0; i < 5; ++i) {
        char* end;
        long v = strtol(p, &end, 10);
        p = end;
        v %= limits[i];
        choice[i] = v < 0 ? v + limits[i] : v;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_arrow_output(fopen("/dev/null", "w"));  // the protocol lines are not looked at
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* newline = static_cast<const char*>(memchr(bytes, '\n', size));
    size_t first = newline ? newline - bytes + 1 : size;
    long choice[5];
    read_choices(std::string(bytes, newline ? first - 1 : size), choice);
    const int vertices = static_cast<int>(choice[0]), polygons = static_cast<int>(choice[1]);

    FILE* file = open_fuzz_input(data + first, size - first);
    if (!file)
        return 0;
    int status = read_obj_mesh(file, vertices, polygons);
    fclose(file);
    if (status != 0 && status != arrow_fatal_status)
        abort();
    const ArrowMesh& mesh = arrow_mesh();
    if (mesh.nvertices > vertices + arrow_room_margin || mesh.nnormals > vertices + arrow_room_margin ||
        mesh.nquads > polygons + arrow_room_margin)
        abort();
    if (mesh.positions.size() != size_t(mesh.nvertices) || mesh.normals.size() != size_t(mesh.nnormals) ||
        mesh.quads.size() != 4 * size_t(mesh.nquads))
        abort();
    if (status != 0 || mesh.nvertices == 0)
        return 0;

    // The writers over what was read, into nothing: sanitizers catch a
    // vertex named out of range.
    const double rgb[3] = {0.5, 0.5, 0.5};
    const int nseg = static_cast<int>(choice[2]) + 1;
    if (write_tube_eobj("/dev/null", mesh.nvertices, polygons, rgb) != 0)
        abort();
    if (write_arrow_eobj("/dev/null", mesh.nvertices, nseg > 9, true, choice[3] - 300,
                         choice[4] + 1, 4, rgb, nseg) != 0)
        abort();
    return 0;
}
