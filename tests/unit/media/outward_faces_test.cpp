// The surface writers keep the generators' winding: every face they write of
// a closed tube runs counter-clockwise seen from outside, so the faces of the
// file enclose a positive signed volume and each face turns about the normal
// written with it. Raw quads, triangle patches, SDL faces and broken
// Wavefront faces, read back from what the writers wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"
#include "tests/support/test_vectors.h"

#include "export_helpers.h"
#include "knot/arena.h"
#include "media/surface_writers.h"
#include "render/draw.h"
#include "render/tube_styles.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

namespace {

struct Face {
    std::vector<Vector> corners;
    std::vector<Vector> normals;  // none when the format writes none
};

// Eight vectors a quad: C0, N0, C1, N1, C2, N2, C3, N3.
std::vector<Face> raw_faces(const std::string& bytes)
{
    std::vector<Face> faces;
    for (size_t at = 0; at + 192 <= bytes.size(); at += 192) {
        Face f;
        for (int i = 0; i < 8; ++i) {
            Vector v;
            memcpy(&v, bytes.data() + at + 24 * i, sizeof v);
            (i % 2 ? f.normals : f.corners).push_back(v);
        }
        faces.push_back(f);
    }
    return faces;
}

// "add object patchN triangle" with three corners, then their three normals.
std::vector<Face> optik_faces(const std::string& text)
{
    std::vector<Face> faces;
    for (const std::string& line : text_lines(text)) {
        size_t at = line.find(" triangle ");
        if (line.rfind("add object patch", 0) != 0 || at == std::string::npos)
            continue;
        std::istringstream in(line.substr(at + 10));
        Face f;
        for (int i = 0; i < 6; ++i) {
            Vector v;
            in >> v.x >> v.y >> v.z;
            (i < 3 ? f.corners : f.normals).push_back(v);
        }
        faces.push_back(f);
    }
    return faces;
}

// The boundary "cv((x, y, z), 1.0)" lines of each face, C0 to C3 and C0 again.
std::vector<Face> sdl_faces(const std::string& text)
{
    std::vector<Face> faces;
    for (const std::string& line : text_lines(text)) {
        if (line.find("face KnotFace") != std::string::npos)
            faces.push_back({});
        Vector v;
        if (!faces.empty() && sscanf(line.c_str(), " cv((%lf, %lf, %lf)", &v.x, &v.y, &v.z) == 3 &&
            faces.back().corners.size() < 4)
            faces.back().corners.push_back(v);
    }
    return faces;
}

// The vertex lines of the first pass, the "f a b c d" lines of the second.
std::vector<Face> wavefront_faces(const std::string& vertices, const std::string& face_lines)
{
    std::vector<Vector> v;
    for (const std::string& line : text_lines(vertices)) {
        Vector p;
        if (sscanf(line.c_str(), "v %lf %lf %lf", &p.x, &p.y, &p.z) == 3)
            v.push_back(p);
    }
    std::vector<Face> faces;
    for (const std::string& line : text_lines(face_lines)) {
        int n[4];
        if (sscanf(line.c_str(), "f %d %d %d %d", &n[0], &n[1], &n[2], &n[3]) != 4)
            continue;
        Face f;
        for (int k : n)
            if (k >= 1 && k <= (int)v.size())
                f.corners.push_back(v[k - 1]);
        faces.push_back(f);
    }
    return faces;
}

// The signed volume of the faces about their corners' centroid: fans of
// triangles from each face's first corner.
double signed_volume(const std::vector<Face>& faces)
{
    Vector centre{0, 0, 0};
    int n = 0;
    for (const Face& f : faces)
        for (const Vector& c : f.corners) {
            centre = Vector{centre.x + c.x, centre.y + c.y, centre.z + c.z};
            n++;
        }
    centre = Vector{centre.x / n, centre.y / n, centre.z / n};
    double volume = 0;
    for (const Face& f : faces)
        for (size_t k = 1; k + 1 < f.corners.size(); ++k)
            volume += dot(minus(f.corners[0], centre),
                          cross(minus(f.corners[k], centre), minus(f.corners[k + 1], centre))) /
                      6;
    return volume;
}

class OutwardFacesTest : public testing::Test {
protected:
    SurfaceCallbacks saved{};

    void SetUp() override
    {
        start_batch_drawing();
        params.silent = 1;
        saved = surface_callbacks;
        broken_offset_function = normal_broken_offset;
        set_string(&sdl_shader_name, "KS");
        sdl_broken = 0;
        optik_patch_counter = 0;
    }

    void TearDown() override
    {
        export_file = nullptr;
        surface_callbacks = saved;
        set_string(&sdl_shader_name, nullptr);
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }

    // The link drawn once through the writer, as the export frame draws it.
    static std::string written_by(const char* writer)
    {
        allow_export_draw_functions = 1;
        set_draw_function(writer);
        HeldExport held;
        params.npoly = 0;
        draw_knot();
        std::string text = held.finish();
        set_draw_function("nothing");
        return text;
    }
};

TEST_F(OutwardFacesTest, WritersKeepTheFacesOutward)
{
    struct Shape {
        const char* name;
        std::vector<Vector> beads;
        double twist;
    } shapes[] = {
        {"ring", circle_beads(24, 5), 0},
        {"trefoil", trefoil_beads(80), 0},
        {"twisted trefoil", trefoil_beads(80), 30},
    };
    struct Writer {
        const char* name;
        std::vector<Face> (*faces)();
    } writers[] = {
        {"raw", [] { return raw_faces(written_by("raw")); }},
        {"triangle patches", [] { return optik_faces(written_by("optik")); }},
        {"SDL faces", [] { return sdl_faces(written_by("alias")); }},
        {"broken Wavefront faces",
         [] {
             std::string vertices = written_by("bwavefront-1");
             return wavefront_faces(vertices, written_by("bwavefront-2"));
         }},
    };
    for (const Shape& shape : shapes)
        for (const Writer& w : writers) {
            SCOPED_TRACE(std::string(shape.name) + ", " + w.name);
            make_link({{shape.beads, 1}});
            params.twist = shape.twist;
            std::vector<Face> faces = w.faces();
            ASSERT_GT(faces.size(), 0u);
            EXPECT_GT(signed_volume(faces), 0) << "faces inside out";
            int turned = 0;
            for (const Face& f : faces) {
                ASSERT_GE(f.corners.size(), 3u);
                Vector winding = cross(minus(f.corners[1], f.corners[0]),
                                       minus(f.corners[2], f.corners[1]));
                Vector normal{0, 0, 0};
                for (const Vector& n : f.normals)
                    normal = Vector{normal.x + n.x, normal.y + n.y, normal.z + n.z};
                turned += !f.normals.empty() && dot(winding, normal) <= 0;
            }
            EXPECT_EQ(turned, 0) << "faces turning against their normals";
        }
}

}  // namespace
