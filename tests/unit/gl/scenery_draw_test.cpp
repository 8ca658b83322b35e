// Scenery in the view (Xvfb and Mesa), against the picture without it: an
// unlit EOBJ polygon shows in its exact colour only while scenery is on, an
// object on bead 12.5 halfway along the edge from bead 12, a snapshot as a
// facing picture of the link, a billboard facing a turned view, an oriented
// object standing off the tube, opaque objects drawn before translucent
// ones, a shared object still drawn after one sharer goes, and the
// crossing-number sphere built once, or timed out with its estimate. The
// pictures are written as scenery_*.png for a person to look at.
#include "render/scenery.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "render/eobj.h"
#include "render/view.h"
#include "runtime/parameters.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"
#include "view_context.h"

namespace {

// A green unlit square beside the fixture's square (0..1 at z = 0).
constexpr const char* green_text =
    "# green\n4\n-1.2 -1.2 0.5\n-0.2 -1.2 0.5\n-0.2 -0.2 0.5\n-1.2 -0.2 0.5\n"
    "c 0.2 0.6 0.4\ng 0 1 2 3\n";
// A small red unlit square in front of its origin.
constexpr const char* marker_text =
    "# marker\n4\n-0.08 -0.08 1\n0.08 -0.08 1\n0.08 0.08 1\n-0.08 0.08 1\n"
    "c 1 0 0\ng 0 1 2 3\n";

void add(const std::vector<std::string>& words)
{
    std::vector<const char*> texts;
    std::vector<double> numbers;
    for (const std::string& w : words) {
        texts.push_back(w.c_str());
        numbers.push_back(atof(w.c_str()));
    }
    printed_by([&] { scenery_add_object(texts.data(), numbers.data(), (int)words.size()); });
}

// A trefoil in view, scenery on with the crossing-number sphere of this
// level to be built at the next frame.
void show_trefoil_with_sphere(int level)
{
    make_closed_link({trefoil_beads(60)});
    show_in_view(0.3, 0.2);
    scenery_settings.on = true;
    scenery_settings.acn_on = true;
    scenery_settings.acn_level = level;
    scenery_settings.acn_rebuild = true;
}

class SceneryView : public testing::Test {
  protected:
    TestFolder folder;
    void SetUp() override
    {
        printed_by([] { scenery_reset(); });
    }
    void TearDown() override
    {
        printed_by([] { scenery_reset(); });
    }
};

TEST_F(SceneryView, AnUnlitPolygonShowsItsExactColourOnlyWhileSceneryIsOn)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    add({"object", folder.write("green.eobj", green_text)});
    ASSERT_EQ(scenery_count(), 1);
    const Rgb background = unpacked(0x603010), green{51, 153, 102};

    display_scene();
    EXPECT_EQ(model_pixel(-0.7, -0.7, 0.5), background) << "scenery is off at first";
    scenery_settings.on = true;
    display_scene();
    EXPECT_EQ(model_pixel(-0.7, -0.7, 0.5), green);
    EXPECT_EQ(model_pixel(-0.1, -0.7, 0.5), background) << "only inside the polygon";
    write_picture("scenery_objects.png");
    const int greens = colour_count(frame_pixels(), green);
    EXPECT_GT(greens, 100);

    scenery_settings.on = false;
    display_scene();
    EXPECT_EQ(model_pixel(-0.7, -0.7, 0.5), background) << "off again";
    EXPECT_EQ(colour_count(frame_pixels(), green), 0);
}

TEST_F(SceneryView, AnObjectOnBead12AndAHalfIsHalfwayAlongItsEdge)
{
    REQUIRE_VIEW();
    std::vector<Vector> line;
    for (int i = 0; i < 20; ++i)
        line.push_back(Vector{0.1 * i - 1, 0, 0});
    make_link({{line, 0}});
    show_in_view(3, 0.02);
    add({"object", folder.write("marker.eobj", marker_text), "bead", "12.5"});
    scenery_settings.on = true;
    display_scene();
    const Rgb red{255, 0, 0};
    EXPECT_EQ(model_pixel(0.25, 0, 1), red) << "halfway from bead 12 (0.2) to 13 (0.3)";
    EXPECT_NE(model_pixel(0.15, 0, 1), red);
    EXPECT_NE(model_pixel(0.35, 0, 1), red);
    // Located objects follow their bead when it moves.
    for (int i = 0; i < nbeads; ++i)
        beads[i].y += 0.5;
    display_scene();
    EXPECT_EQ(model_pixel(0.25, 0.5, 1), red);
    EXPECT_NE(model_pixel(0.25, 0, 1), red);
}

TEST_F(SceneryView, ASnapshotIsATexturedSquareFacingTheViewer)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    printed_by([] { scenery_snapshot(nullptr, nullptr, 0); });
    ASSERT_EQ(scenery_count(), 1);
    const SceneryObject* o = scenery_head;
    EXPECT_EQ(o->kind, SCENERY_QUAD);
    EXPECT_EQ(o->flags, SCENERY_BCOMP | SCENERY_BILLBOARD);
    EXPECT_EQ(o->location_index, 0);
    ASSERT_NE(o->quad, nullptr);
    EXPECT_NE(o->quad->texture, 0u);
    EXPECT_DOUBLE_EQ(params.cyl_rad, 0.1) << "the display parameters are given back";

    // Drawn on bead 0 as a square of side 2 facing the viewer: the link's
    // picture in the link's colours where the snapshot saw the link, and
    // transparent elsewhere.
    ASSERT_TRUE(load_view_square());
    const Rgb background = unpacked(0x603010);
    display_scene();
    const std::vector<Rgb> without = frame_pixels();
    scenery_settings.on = true;
    display_scene();
    const std::vector<Rgb> with = frame_pixels();
    ASSERT_EQ(with.size(), without.size());
    int changed = 0, warmer = 0, kept_background = 0;
    for (size_t k = 0; k < with.size(); ++k) {
        if (with[k] == without[k]) {
            kept_background += with[k] == background;
            continue;
        }
        ++changed;
        warmer += with[k].r > with[k].b;
    }
    EXPECT_GT(changed, 5000);
    EXPECT_GT(warmer, changed * 3 / 4) << "the orange tube, not a square of black or white";
    EXPECT_GT(kept_background, (int)with.size() / 3) << "the snapshot's background is transparent";
    write_picture("scenery_snapshot.png");
}

TEST_F(SceneryView, TheCrossingNumberSphereIsBuiltOnceAtItsLevel)
{
    REQUIRE_VIEW();
    show_trefoil_with_sphere(1);
    params.verbose = 1;
    const std::string first = printed_by([] { display_scene(); });
    const std::string second = printed_by([] { display_scene(); });
    params.verbose = 0;
    EXPECT_NE(first.find("Generating scenery sphere at level 1, minimum xing number 0, hue "
                         "start/incr = 0.0/20.0...\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\nDone!  (80 triangles ("), std::string::npos) << first;
    EXPECT_EQ(second, "") << "kept in its display list";
    // Without objects the sphere is still drawn: the picture is not the background alone.
    const Rgb background = unpacked(0x603010);
    const std::vector<Rgb> pixels = frame_pixels();
    EXPECT_LT(colour_count(pixels, background), (int)pixels.size());
    write_picture("scenery_acn_sphere.png");
}

TEST_F(SceneryView, ASphereOutOfTimeSaysHowLongItWouldTake)
{
    REQUIRE_VIEW();
    show_trefoil_with_sphere(3);
    scenery_settings.acn_time_limit = 0;
    const std::string printed = printed_by([] { display_scene(); });
    EXPECT_NE(printed.find("Current settings equivalent to `scenery acn time 0.0'\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("Required time for subdivision level 3 is about "), std::string::npos)
        << printed;
    EXPECT_NE(printed.find(" secs),\nenter command `scenery acn time "), std::string::npos)
        << printed;
    EXPECT_EQ(printed_by([] { display_scene(); }), "") << "not rebuilt every frame";
}

TEST_F(SceneryView, ABillboardFacesTheViewerWhenTheViewTurns)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    constexpr const char* flat_text =
        "# flat\n4\n-0.2 -0.2 0\n0.2 -0.2 0\n0.2 0.2 0\n-0.2 0.2 0\nc 0 0 1\ng 0 1 2 3\n";
    const std::string flat = folder.write("flat.eobj", flat_text);
    add({"object", flat, "-0.5", "0.5", "-0.8"});
    scenery_settings.orientation_mode = SCENERY_BILLBOARD;
    add({"object", flat, "-0.5", "-0.5", "0.8"});
    scenery_settings.on = true;
    const Rgb blue{0, 0, 255};
    // Turned a quarter about y, the squares' own plane is seen edge on.
    rotation_matrix4(view_matrix, 90, Vector{0, 1, 0});
    view_matrices_state = 1;
    display_scene();
    EXPECT_EQ(model_pixel(-0.5, -0.5, 0.8), blue) << "the billboard still faces the viewer";
    // The plain square shows only a perspective sliver: far fewer pixels.
    const std::vector<Rgb> turned = frame_pixels();
    int wx = 0, wy = 0;
    model_window_point(-0.5, 0, 0, &wx, &wy);  // a row between the two squares
    int viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    int upper = 0, lower = 0;
    for (size_t k = 0; k < turned.size(); ++k)
        if (turned[k] == blue)
            ++((int)(k / (size_t)viewport[2]) > wy ? upper : lower);
    EXPECT_GT(lower, 2 * upper) << "billboard " << lower << " pixels, edge-on square " << upper;
    write_picture("scenery_billboard.png");
    set_view_rotation_identity();
    view_matrices_state = 1;
    display_scene();
    EXPECT_EQ(model_pixel(-0.5, 0.5, -0.8), blue);
    EXPECT_EQ(model_pixel(-0.5, -0.5, 0.8), blue);
}

TEST_F(SceneryView, OpaqueObjectsAreDrawnBeforeTranslucentOnesAtAnyDepth)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    // A translucent red square near the viewer over an opaque green one
    // farther away, added in that order.
    add({"object", folder.write("glass.eobj", "# glass\n4\n-1.2 -1.2 0.8\n-0.2 -1.2 0.8\n"
                                              "-0.2 -0.2 0.8\n-1.2 -0.2 0.8\na 0.5\nc 1 0 0\n"
                                              "g 0 1 2 3\n")});
    add({"object", folder.write("green.eobj", green_text)});
    scenery_settings.on = true;
    display_scene();
    const Rgb seen = model_pixel(-0.7, -0.7, 0.8);
    // Half the red over the green behind it.
    EXPECT_NEAR(seen.r, 153, 3) << seen;
    EXPECT_NEAR(seen.g, 77, 3) << seen;
    EXPECT_NEAR(seen.b, 51, 3) << seen;

    // Unsorted, the near glass is drawn first and hides the green square
    // behind it from the depth test: half the red over the background.
    printed_by([] { scenery_reset(); });
    scenery_settings.sorting = false;
    add({"object", folder.path("glass.eobj")});
    add({"object", folder.path("green.eobj")});
    scenery_settings.on = true;
    display_scene();
    const Rgb unsorted = model_pixel(-0.7, -0.7, 0.8);
    const Rgb background = unpacked(0x603010);
    EXPECT_NEAR(unsorted.r, (255 + background.r) / 2, 3) << unsorted;
    EXPECT_NEAR(unsorted.g, background.g / 2, 3) << unsorted;
}

TEST_F(SceneryView, DeletingOneOfTwoSharersKeepsTheOtherDrawn)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    const std::string green = folder.write("green.eobj", green_text);
    add({"object", green, "0", "0", "0"});
    scenery_settings.group = 4;
    add({"object", green, "1.4", "0", "0"});
    ASSERT_EQ(scenery_count(), 2);
    ASSERT_EQ(scenery_head->eobj, scenery_tail->eobj);
    scenery_delete_group(0);
    ASSERT_EQ(scenery_count(), 1);
    scenery_settings.on = true;
    display_scene();
    const Rgb colour{51, 153, 102}, background = unpacked(0x603010);
    EXPECT_EQ(model_pixel(-0.7, -0.7, 0.5), background) << "the deleted one is gone";
    EXPECT_EQ(model_pixel(0.7, -0.7, 0.5), colour) << "the other still draws the shared object";
}

TEST_F(SceneryView, AnOrientedObjectStandsOffTheTubeTowardTheViewer)
{
    REQUIRE_VIEW();
    std::vector<Vector> line;
    for (int i = 0; i < 20; ++i)
        line.push_back(Vector{0.1 * i - 1, 0, 0});
    make_link({{line, 0}});
    show_in_view(3, 0.1);
    // A small square in its own x-y plane, whose z stands 1.2 cyl-rad + 0.1
    // off the bead: along the screen's z here, so in front of the tube.
    const std::string flat = folder.write(
        "dot.eobj", "# dot\n4\n-0.05 -0.05 0\n0.05 -0.05 0\n0.05 0.05 0\n-0.05 0.05 0\n"
                    "c 0 0 1\ng 0 1 2 3\n");
    scenery_settings.orientation_mode = SCENERY_ORIENTATION;
    add({"object", flat, "bead", "10"});
    scenery_settings.on = true;
    display_scene();
    const Rgb blue{0, 0, 255};
    EXPECT_EQ(model_pixel(0, 0, 0.22), blue);
    EXPECT_EQ(scenery_head->flags & SCENERY_ORIENTATION_BITS, SCENERY_ORIENTATION);
    // Unoriented, the square sits in the tube and the tube hides it.
    scenery_head->flags &= ~SCENERY_ORIENTATION_BITS;
    display_scene();
    EXPECT_NE(model_pixel(0, 0, 0.1), blue);
}

}  // namespace
