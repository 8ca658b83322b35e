// The kept link geometry against a real frame (Xvfb and Mesa): a frame drawn
// from the kept buffer is the very frame the sweep draws, in every style the
// buffer keeps; every kind of change shows in the next frame, whoever made
// it and whether or not anything was marked changed; recorders and exports
// always get every quad.
#include "render/frame_cache.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "knot/arena.h"
#include "knot/load_save.h"
#include "media/stl_obj_jvx.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/surface.h"
#include "render/tube_radius.h"
#include "render/tubes.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "ui/windows.h"
#include "view_context.h"
#include "tests/support/test_folder.h"

namespace {

// The two components of components.txt (a closed triangle and an open
// chain), fully in view, in a style the buffer keeps.
void load_pair()
{
    ASSERT_EQ(load_link(fixture_knot_path("components.txt").c_str(), nullptr, 1), 1);
    ASSERT_EQ(ncomps, 2);
    show_in_view(1.2, 0.25);
    set_draw_function("normal");
    make_view_window_current();
    execute_command_text("rotate x 30");
}

std::vector<Rgb> draw_frame()
{
    display_scene();
    return frame_pixels();
}

// The frame the sweep draws, with the buffer off.
std::vector<Rgb> swept_frame()
{
    int kept = frame_cache_enabled;
    frame_cache_enabled = 0;
    std::vector<Rgb> frame = draw_frame();
    frame_cache_enabled = kept;
    return frame;
}

// Frames until one is drawn from the buffer (a change of what the drawing
// itself writes back takes one more); kept tells whether one was.
std::vector<Rgb> steady_frame(bool* kept = nullptr)
{
    std::vector<Rgb> frame;
    for (int i = 0; i < 6; ++i) {
        long before = frame_cache_counts.replayed;
        frame = draw_frame();
        if (frame_cache_counts.replayed > before) {
            if (kept)
                *kept = true;
            return frame;
        }
    }
    if (kept)
        *kept = false;
    else
        ADD_FAILURE() << "no frame drawn from the kept geometry";
    return frame;
}

// The kept quads are drawn as triangles split along one diagonal; GL may
// split a quad along the other, which moves the shading inside the quad by
// a few levels. Anything drawn or left out shows as far more.
constexpr int SHADING = 12;

// Pixels whose colours differ by more than tolerance in some channel.
size_t differing(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int tolerance = 0)
{
    if (a.size() != b.size())
        return a.size() + b.size();
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += std::abs(a[i].r - b[i].r) > tolerance || std::abs(a[i].g - b[i].g) > tolerance ||
             std::abs(a[i].b - b[i].b) > tolerance;
    return n;
}

class FrameCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        frame_cache_enabled = 1;
        invalidate_link_geometry();
        load_pair();
    }
    void TearDown() override
    {
        frame_cache_enabled = 1;
        params.scmode = 2;
        params.ccmode = 1;
        set_material_colour("s", 'e', 5, 0, 0, 0);
        params.twist = 0;
        params.drecaps = 3;
        params.nsegments = 12;
        params.ncurve = 3;
        clear_per_component_drawing();
        set_draw_function("normal");
        surface_callbacks = gl_surface_callbacks;
        execute_command_text("head off");
        free_radius_program();
    }
};

// The frame from the buffer is the swept frame (but for the shading inside
// quads); the buffer is filled on the second frame of an unchanged link.
TEST_F(FrameCache, KeptFrameIsTheSweptFrame)
{
    struct Case {
        const char* setting;  // command lines
        int mode;
    };
    const Case cases[] = {
        {"scmode = 2", DRAW_SMOOTH_TUBES},
        {"scmode = 1", DRAW_SMOOTH_TUBES},
        {"scmode = 2; twist = 3", DRAW_SMOOTH_TUBES},
        {"drecaps = 1", DRAW_SMOOTH_TUBES},
        {"drecaps = 2", DRAW_SMOOTH_TUBES},
        {"ccmode = 2", DRAW_CYLINDERS},
        {"ccmode = 1", DRAW_MITRED_CYLINDERS},
        {"ccmode = 1", DRAW_BEAD_CHAIN},
        {"scmode = 2", DRAW_STRIP_TUBES},
        {"scmode = 2", DRAW_SMOOTH_TUBES | DRAW_CYLINDERS | DRAW_BEADS | DRAW_LINES},
    };
    for (const Case& c : cases) {
        execute_command_text(c.setting);
        knot_drawing_mode = c.mode;
        std::vector<Rgb> swept = swept_frame();
        long recorded = frame_cache_counts.recorded;
        std::vector<Rgb> first = draw_frame();  // swept: the link may change on every frame
        std::vector<Rgb> filling = draw_frame();
        EXPECT_GT(frame_cache_counts.recorded, recorded) << c.setting << ", mode " << c.mode;
        std::vector<Rgb> kept = steady_frame();
        EXPECT_EQ(differing(first, swept, SHADING), 0u) << c.setting << ", mode " << c.mode;
        EXPECT_EQ(differing(filling, swept, SHADING), 0u) << c.setting << ", mode " << c.mode;
        EXPECT_EQ(differing(kept, swept, SHADING), 0u) << c.setting << ", mode " << c.mode;
        size_t background = 0;
        for (const Rgb& p : kept)
            background += p == unpacked(params.background);
        EXPECT_LT(background, kept.size()) << "the link shows: " << c.setting;
    }
}

void move_bead()
{
    beads[1].x += 0.6;
}
void add_component()
{
    int n = nbeads;
    ASSERT_EQ(reserve_construction(4, 1, 0), 1);
    const Vector at[] = {{-2, -2, 0}, {-1, -2, 0}, {-1, -1, 0}, {-2, -1, 0}};
    for (int i = 0; i < 4; ++i)
        beads[n + i] = at[i];
    append_component(4, 1);
}
void remove_component()
{
    ncomps = 1;
    nbeads = comps[0].last + 1;
}
void close_chain()
{
    comps[1].closed = 1;
    relink_component(1);
}
void colour_component()
{
    params.scmode = 4;  // the components' own colours
    comps[0].colour[0] = 0.1;
    comps[0].colour[1] = 0.9;
    comps[0].colour[2] = 0.2;
}
void thicker()
{
    params.cyl_rad = 0.4;
}
void more_sides()
{
    params.nsegments = 5;
}
void more_rings()
{
    params.ncurve = 9;
}
void twisted()
{
    params.twist = 40;
    params.nsegments = 4;
}
void component_radius()
{
    comps[0].radius = 0.5;
    comps[1].radius = 0.1;
    multi_valued_cylinders = 1;
}
void component_sections()
{
    comps[0].nseg = 4;
    comps[0].ncur = 1;
    comps[1].nseg = 12;
    comps[1].ncur = 3;
    per_component_sections = 1;
}
void cylinders()
{
    knot_drawing_mode = DRAW_CYLINDERS;
}
void material()
{
    params.scmode = 1;  // material 0 for every tube
    set_material_rgb("s", 4, 0.9, 0.9, 0.1);
}
void emission()
{
    // The tubes keep their own colours; material 0 glows red besides.
    set_material_colour("s", 'e', 5, 0.6, 0, 0);
}
void hue_start()
{
    params.hstart = 200;
}
void spectrum()
{
    set_draw_function("spectrum");
}
void head()
{
    execute_command_text("head 1");
}
void radius_program()
{
    execute_command_text("surface radfunction 0.4");  // reads the clock and any parameter
}
void no_caps()
{
    params.drecaps = 0;  // the open chain has no corners: nothing of it is left
}

// Each change, made straight in the data with nothing marked changed, shows
// in the very next frame, which is the frame the sweep draws.
TEST_F(FrameCache, EveryChangeShowsInTheNextFrame)
{
    struct Case {
        const char* change;
        void (*make)();
        bool kept;  // the changed link is kept again
    };
    const Case cases[] = {
        {"a bead moved", move_bead, true},
        {"a component added", add_component, true},
        {"a component removed", remove_component, true},
        {"an open component closed", close_chain, true},
        {"a component's colour", colour_component, true},
        {"the tube radius", thicker, true},
        {"nseg", more_sides, true},
        {"ncur", more_rings, true},
        {"the twist", twisted, true},
        {"per-component radii", component_radius, true},
        {"per-component sections", component_sections, true},
        {"the drawing mode", cylinders, true},
        {"a material", material, true},
        {"a material's glow", emission, true},
        {"the hue of the components", hue_start, true},
        {"a drawing function of its own", spectrum, false},
        {"head", head, true},
        {"a radius program", radius_program, false},
        {"the end caps", no_caps, true},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<Rgb> before = steady_frame();
        c.make();
        params.dirty = params.locdirty = 0;
        long replayed = frame_cache_counts.replayed;
        std::vector<Rgb> after = draw_frame();
        EXPECT_EQ(frame_cache_counts.replayed, replayed) << c.change << ": drawn from the buffer";
        EXPECT_GT(differing(after, before, SHADING), 20u) << c.change << ": the frame did not change";
        EXPECT_EQ(differing(after, swept_frame(), SHADING), 0u) << c.change << ": not the swept frame";
        bool was_kept = false;
        std::vector<Rgb> kept = steady_frame(&was_kept);
        EXPECT_EQ(was_kept, c.kept) << c.change;
        EXPECT_EQ(differing(kept, swept_frame(), SHADING), 0u) << c.change << ": kept afterwards";
        TearDown();
    }
}

// The view's place and turn apply around the kept geometry: turning the
// view needs no new sweep and shows the turned link.
TEST_F(FrameCache, TheViewTurnsTheKeptGeometry)
{
    std::vector<Rgb> unturned = steady_frame();
    execute_command_text("rotate y 60");
    execute_command_text("trx = 0.5");
    long recorded = frame_cache_counts.recorded;
    std::vector<Rgb> turned = draw_frame();
    EXPECT_EQ(frame_cache_counts.recorded, recorded);
    EXPECT_GT(differing(turned, unturned), 20u);
    EXPECT_EQ(differing(turned, swept_frame(), SHADING), 0u);
}

int quads_seen = 0, polygons_seen = 0;
void count_quad()
{
    quads_seen++;
    gl_end_primitive();
}
void count_polygon()
{
    polygons_seen++;
    gl_end_primitive();
}

// A recorder in the callback slots gets every quad and polygon on every
// frame, however long the link has been kept; so does an export.
TEST_F(FrameCache, RecordersAndExportsSeeEveryQuad)
{
    knot_drawing_mode = DRAW_SMOOTH_TUBES | DRAW_CYLINDERS;
    SurfaceCallbacks counting = gl_surface_callbacks;
    counting.end_quad = count_quad;
    counting.end_polygon = count_polygon;
    int quads[2] = {0, 0}, polygons[2] = {0, 0};
    for (int keep = 0; keep <= 1; ++keep) {
        frame_cache_enabled = keep;
        for (int i = 0; i < 3; ++i)
            draw_frame();
        quads_seen = polygons_seen = 0;
        surface_callbacks = counting;
        long direct = frame_cache_counts.direct;
        draw_frame();
        draw_frame();
        surface_callbacks = gl_surface_callbacks;
        EXPECT_EQ(frame_cache_counts.direct, direct + 2);
        quads[keep] = quads_seen;
        polygons[keep] = polygons_seen;
    }
    EXPECT_GT(quads[0], 100);
    EXPECT_EQ(quads[1], quads[0]);
    EXPECT_EQ(polygons[1], polygons[0]);

    // STL takes closed smooth tubes only.
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    close_chain();
    char dir[] = "/tmp/qv_frame_cache_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    int facets[2] = {0, 0};
    for (int keep = 0; keep <= 1; ++keep) {
        frame_cache_enabled = keep;
        for (int i = 0; i < 3; ++i)
            draw_frame();
        std::string name = std::string(dir) + "/k" + std::to_string(keep) + ".stl";
        export_stl(name.c_str(), 1, 1.0, 0.0);
        facets[keep] = stl_state.facet_count;
        remove(name.c_str());
    }
    rmdir(dir);
    EXPECT_GT(facets[0], 0);
    EXPECT_EQ(facets[1], facets[0]);
}

}  // namespace
