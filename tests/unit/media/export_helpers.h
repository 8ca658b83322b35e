// What the media tests share: export_file held in memory, quads recorded as
// the generators emit them, and the lines of an exported text; small links,
// private folders and files read back come from tests/support.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "media/surface_writers.h"
#include "render/surface.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

// export_file as a memory stream for the life of the object.
class HeldExport {
public:
    HeldExport()
    {
        file = open_memstream(&text, &size);
        export_file = file;
    }
    ~HeldExport() { finish(); }
    std::string finish()
    {
        if (file) {
            fclose(file);
            file = nullptr;
            export_file = nullptr;
            taken.assign(text, size);
            free(text);
            text = nullptr;
        }
        return taken;
    }

private:
    FILE* file = nullptr;
    char* text = nullptr;
    size_t size = 0;
    std::string taken;
};

// Every quad as it reaches end_quad.
inline std::vector<SurfaceQuad>& recorded_export_quads()
{
    static std::vector<SurfaceQuad> quads;
    return quads;
}

inline SurfaceCallbacks quad_recording_callbacks()
{
    SurfaceCallbacks s = surface_callbacks;
    s.begin_quad = empty_callback;
    s.emit_normal = discard_vertex;
    s.emit_vertex = discard_vertex;
    s.end_quad = [] { recorded_export_quads().push_back(surface_quad); };
    s.begin_polygon = s.end_polygon = empty_callback;
    s.begin_line_strip = s.end_line_strip = empty_callback;
    s.begin_line_loop = s.end_line_loop = empty_callback;
    return s;
}

inline std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What write(file) writes into a stream, as text.
template <class F>
std::string written_by(F write)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&text, &size);
    write(file);
    fclose(file);
    std::string out(text, size);
    free(text);
    return out;
}

inline bool file_exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

inline std::string fixed_text(const Vector& v)
{
    char text[128];
    snprintf(text, sizeof text, "%f %f %f", v.x, v.y, v.z);
    return text;
}
