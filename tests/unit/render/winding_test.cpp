// Every surface the link is drawn with runs counter-clockwise seen from the
// side its normals point to: tube rings and closing bands (twisted, fixed by
// twfix, aligned by twalign), end caps, cylinders, mitred joins, the bead
// chain, strip tubes and arrows, under every on-screen drawing function of
// the selector and every broken-surface offset. One table of scenes, one of
// offsets, the selector's own table of rows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"
#include "tests/support/test_vectors.h"

#include "knot/arena.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tube_styles.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "surface_recorder.h"

namespace {

const std::vector<Vector> chain = {{0, 0, 20}, {2, 0, 20}, {4, 1, 20}, {6, 1, 21}, {8, 0, 21}};
const std::vector<Vector> hexagon = {{2, 0, -20}, {1, 1.7, -20},  {-1, 1.7, -20},
                                     {-2, 0, -20}, {-1, -1.7, -20}, {1, -1.7, -20}};

// ---- the primitives of the record, as GL would assemble them ----

// One begin .. end run: its vertices and the mean of the normals in force
// at them (GL keeps the last normal given, also across primitives).
struct Face {
    std::vector<Vector> corners;
    Vector normal;
    bool quad = false;  // ended by the end-quad slot: a quad of the generators
};

std::vector<Face> recorded_faces()
{
    std::vector<Face> faces;
    Vector current{0, 0, 0};
    bool open = false, lines = false;
    Face face;
    for (const RecordedPrimitive& p : recorded_primitives()) {
        switch (p.kind) {
        case Primitive::normal:
            current = p.v;
            break;
        case Primitive::vertex:
            if (open) {
                face.corners.push_back(p.v);
                face.normal = plus(face.normal, current);
            }
            break;
        case Primitive::begin_polygon:
        case Primitive::begin_quad:
        case Primitive::begin_line_strip:
        case Primitive::begin_line_loop:
            open = true;
            lines = p.kind == Primitive::begin_line_strip || p.kind == Primitive::begin_line_loop;
            face = Face{{}, {0, 0, 0}};
            break;
        default:  // any end closes what is open, as glEnd does
            face.quad = p.kind == Primitive::end_quad;
            if (open && !lines && face.corners.size() >= 3)
                faces.push_back(face);
            open = false;
            break;
        }
    }
    return faces;
}

// The faces whose (c1 - c0) x (c2 - c1) does not point the way their
// normals do; the first of them described in `first`.
int inside_out_faces(const std::vector<Face>& faces, std::string& first,
                     Vector (*normal_of)(const Face&) = [](const Face& f) { return f.normal; })
{
    int wrong = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face& f = faces[i];
        Vector winding = cross(minus(f.corners[1], f.corners[0]), minus(f.corners[2], f.corners[1]));
        double facing = dot(winding, normal_of(f));
        if (facing > 0)
            continue;
        if (wrong++ == 0)
            first = "face " + std::to_string(i) + " of " + std::to_string(faces.size()) +
                    " with " + std::to_string(f.corners.size()) + " corners: winding . normal = " +
                    std::to_string(facing);
    }
    return wrong;
}

// ---- scenes ----

struct Scene {
    const char* name;
    void (*build)();  // the link and the parameters; then the knot is drawn
    bool quads = true;  // false: polygons only
};

void trefoil_tube()
{
    add_link_component(trefoil_beads(60), 1);
}

void twisted_tube()
{
    add_link_component(trefoil_beads(60), 1);
    params.twist = 25;
}

void tube_fixed_by_twfix()
{
    add_link_component(trefoil_beads(60), 1);
    params.twist = -7;
    cmd_twfix(0, 0);
}

void link_fixed_by_twfix()
{
    add_link_component(trefoil_beads(60), 1);
    add_link_component(circle_beads(30, 5, 10), 1);
    add_link_component(chain, 0);
    cmd_twfix(1, 4);
}

void band_aligned_by_twalign()
{
    add_link_component(trefoil_beads(40), 1);
    params.atw = 1;
    params.twalign = 3;
}

void five_sides()
{
    add_link_component(trefoil_beads(60), 1);
    params.nsegments = 5;
}

void open_tube_with_caps(int drecaps)
{
    add_link_component(chain, 0);
    add_link_component(trefoil_beads(40), 1);
    params.drecaps = drecaps;
}

void flat_caps()
{
    open_tube_with_caps(3);
}

void cylinder_caps()
{
    open_tube_with_caps(1);
}

void rounded_caps()
{
    open_tube_with_caps(2);
}

void cylinders()
{
    add_link_component(trefoil_beads(30), 1);
    add_link_component(chain, 0);
    knot_drawing_mode = DRAW_CYLINDERS;
}

// Smooth bends: at a sharp skew bend the mitre rings of an edge's two ends
// are turned against each other by up to a side, and a quad or two folds,
// whatever the order of its corners.
void mitred_joins()
{
    add_link_component(trefoil_beads(30), 1);
    add_link_component(hexagon, 1);
    add_link_component(chain, 0);  // its ends cut square
    knot_drawing_mode = DRAW_MITRED_CYLINDERS;
}

void bead_chain()
{
    add_link_component(trefoil_beads(30), 1);
    knot_drawing_mode = DRAW_BEAD_CHAIN;
}

void strip_tubes()
{
    add_link_component(trefoil_beads(40), 1);
    knot_drawing_mode = DRAW_STRIP_TUBES;
}

void force_arrows()
{
    add_link_component(trefoil_beads(20), 1);
    for (int b = 0; b < nbeads; ++b)
        accelerations[b] = Vector{std::cos(b * 1.3), std::sin(b * 0.7), std::cos(b * 2.1)};
    knot_drawing_mode = DRAW_FORCE_ARROWS;
}

const Scene scenes[] = {
    {"trefoil tube", trefoil_tube},
    {"twisted tube", twisted_tube},
    {"tube after twfix", tube_fixed_by_twfix},
    {"three components after twfix", link_fixed_by_twfix},
    {"closing band joined by twalign", band_aligned_by_twalign},
    {"five sides", five_sides},
    {"open tube, flat caps", flat_caps},
    {"open tube, cylinder caps", cylinder_caps},
    {"open tube, rounded caps", rounded_caps},
    {"cylinders", cylinders},
    {"mitred joins", mitred_joins},
    {"bead chain", bead_chain},
    {"strip tubes", strip_tubes},
    {"force arrows", force_arrows, false},
};

// ---- broken-surface offsets ----

struct Offset {
    const char* name;
    void (*set)();
    // The normals the moved face has, from those the generator gave it.
    Vector (*moved_normal)(const Face& f) = [](const Face& f) { return f.normal; };
};

// The perspective offset moves the quads' corners, not their normals: at
// the face (x', y', z') the map's inverse transpose turns n into
// (n.x / k, n.y / k, n.z - (x' n.x + y' n.y) / d), k = d / (d - z').
// Polygons (caps, arrows) are not moved.
Vector perspective_normal(const Face& f)
{
    if (!f.quad)
        return f.normal;
    Vector centre{0, 0, 0};
    for (const Vector& c : f.corners)
        centre = plus(centre, c);
    double n = (double)f.corners.size(), d = params.v_dist;
    centre = Vector{centre.x / n, centre.y / n, centre.z / n};
    double k = d / (d - centre.z);
    const Vector& m = f.normal;
    return {m.x / k, m.y / k, m.z - (centre.x * m.x + centre.y * m.y) / d};
}

const Offset plain_offset[] = {{"", [] {}}};
const Offset broken_offsets[] = {
    {"normal offset", [] { set_broken_offset_function(1); }},
    {"matrix offset",
     [] {
         offset_translation = {0.2, -0.1, 0.05};
         offset_rotation = {10, -20, 35};
         offset_scale = {1.2, 0.8, 1.1};
         set_broken_offset_function(3);
     }},
    {"perspective offset", [] { set_broken_offset_function(4); }, perspective_normal},
};

class WindingTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_drawing();
        params.silent = 1;
        saved = surface_callbacks;
        saved_gl = gl_surface_callbacks;
        // The plain set records too, for the functions that draw through it.
        gl_surface_callbacks = recording_callbacks();
        Reset();
    }

    void TearDown() override
    {
        Reset();
        surface_callbacks = saved;
        gl_surface_callbacks = saved_gl;
        set_parameter_defaults();
    }

    static void Reset()
    {
        nbeads = ncomps = 0;
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
        clear_per_component_drawing();
        first_drawn_component = 0;
        last_drawn_component = 1000000000;
        offset_translation = {0, 0, 0};
        offset_rotation = {0, 0, 0};
        offset_scale = {1, 1, 1};
        set_broken_offset_function(1);
        set_parameter_defaults();
        params.verbose = 0;
        params.silent = 1;
        set_draw_function("normal");
        check_section_counts();
        clear_recorded();
    }

    SurfaceCallbacks saved{}, saved_gl{};
};

TEST_F(WindingTest, EveryFaceOfEveryStyleRunsCounterClockwiseSeenFromItsNormals)
{
    int styles = 0;
    for (int row = 0; row < draw_function_count(); ++row) {
        DrawFunctionInfo info = draw_function_info(row);
        // Export writers draw nothing on screen; the shadow rows only run a
        // script that selects other rows.
        if (info.export_only || info.script)
            continue;
        std::string style = info.name;
        styles++;
        bool broken = style.find("broken") != std::string::npos;
        bool blended = style == "t2broken";  // its row sets the blend offset itself
        const Offset* offsets = broken && !blended ? broken_offsets : plain_offset;
        int offset_count = broken && !blended ? (int)std::size(broken_offsets) : 1;
        for (int o = 0; o < offset_count; ++o) {
            for (const Scene& scene : scenes) {
                SCOPED_TRACE(style + " " + offsets[o].name + ": " + scene.name);
                Reset();
                scene.build();
                testing::internal::CaptureStdout();  // forces reports its maximum
                set_draw_function(style.c_str());
                testing::internal::GetCapturedStdout();
                offsets[o].set();
                clear_recorded();
                draw_knot();
                std::vector<Face> faces = recorded_faces();
                // "nothing" draws nothing, "dnormal" outlines the quads, and
                // the styles that draw whole quads drop the polygons' corners.
                bool polygons = surface_callbacks.emit_vertex != discard_vertex;
                if (style != "nothing" && style != "dnormal" && (scene.quads || polygons)) {
                    EXPECT_GT(faces.size(), 0u);
                }
                std::string first;
                EXPECT_EQ(inside_out_faces(faces, first, offsets[o].moved_normal), 0) << first;
            }
        }
    }
    EXPECT_EQ(styles, 22) << "the on-screen rows of the selector";
}

// The same check on the primitives alone, for arrows and cylinders drawn
// along every axis and against it.
TEST_F(WindingTest, PrimitivesAlongEveryDirection)
{
    const Vector directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1},  {-1, 0, 0},
                                 {0, -1, 0}, {0, 0, -1}, {1, 2, -3}, {-0.3, 0.1, 0.9}};
    struct Shape {
        const char* name;
        void (*draw)(const Vector& from, const Vector& d);
    };
    const Shape shapes[] = {
        {"cylinder", [](const Vector& a, const Vector& d) { draw_cylinder(a, plus(a, d), 0.4); }},
        {"arrow",
         [](const Vector& a, const Vector& d) { draw_arrow(a, d, 12, 1.0, 7, 22, 42, 12); }},
        {"mitred cylinder",
         [](const Vector& a, const Vector& d) {
             Vector side = cross(d, Vector{0.3, 0.5, 0.7});
             draw_mitred_cylinder(minus(a, side), a, plus(a, d), plus(plus(a, d), side), 0.3);
         }},
    };
    for (const Shape& p : shapes)
        for (const Vector& d : directions) {
            SCOPED_TRACE(std::string(p.name) + " along (" + std::to_string(d.x) + ", " +
                         std::to_string(d.y) + ", " + std::to_string(d.z) + ")");
            clear_recorded();
            p.draw(Vector{1, -2, 0.5}, d);
            std::vector<Face> faces = recorded_faces();
            EXPECT_GT(faces.size(), 0u);
            std::string first;
            EXPECT_EQ(inside_out_faces(faces, first), 0) << first;
        }
}

// An open component has no joint beyond its ends: its first and last mitred
// cylinders end square to their edges, on the cylinder, not on a plane
// mitred against the component's far end.
TEST_F(WindingTest, OpenMitredCylindersEndSquare)
{
    add_link_component(chain, 0);
    knot_drawing_mode = DRAW_MITRED_CYLINDERS;
    params.cyl_rad = 0.4;
    draw_knot();
    std::vector<RecordedQuad> quads = recorded_quads();
    int nseg = params.nsegments, edges = (int)chain.size() - 1;
    ASSERT_EQ((int)quads.size(), edges * nseg);
    struct End {
        const char* name;
        int edge;
        int corners[2];  // of each quad, at the end bead
        Vector bead, along;
    } ends[] = {
        {"first", 0, {2, 3}, chain[0], minus(chain[1], chain[0])},
        {"last", edges - 1, {0, 1}, chain[edges], minus(chain[edges], chain[edges - 1])},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        double l = std::sqrt(dot(end.along, end.along));
        for (int side = 0; side < nseg; ++side)
            for (int k : end.corners) {
                Vector from = minus(quads[end.edge * nseg + side].corner[k], end.bead);
                EXPECT_NEAR(dot(from, end.along) / l, 0, 1e-9) << "side " << side;
                EXPECT_NEAR(std::sqrt(dot(from, from)), params.cyl_rad, 1e-9) << "side " << side;
            }
    }
}

}  // namespace
