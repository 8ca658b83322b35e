// The anchor overlay (Xvfb and Mesa): with the anchor term on, a lit sphere
// at every anchor and a line from each bead to its anchor; with it off,
// nothing. The picture is written as anchors.png (in QV_PICTURE_FOLDER, else
// the working folder) for a person to look at.
#include <gtest/gtest.h>

#include "analysis/forces.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/display.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

// The unit square's beads, each anchored halfway toward the centre.
bool load_anchored_square(int anchor_term)
{
    if (!load_view_square())
        return false;
    knot_drawing_mode = DRAW_ANCHORS;
    params.anchor = anchor_term;
    params.bead_radius = 0.05;
    anchor_all_beads();
    for (int b = 0; b < 4; ++b)
        anchors[b] = Vector{beads[b].x * 0.5 + 0.25, beads[b].y * 0.5 + 0.25, 0};
    return true;
}

TEST(AnchorOverlay, SpheresAtTheAnchorsAndLinesToTheirBeads)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_anchored_square(1));
    display_scene();
    const Rgb background = unpacked(params.background);
    for (int b = 0; b < 4; ++b) {
        Rgb sphere = model_pixel(anchors[b].x, anchors[b].y, 0);
        EXPECT_NE(sphere, background) << "anchor " << b;
        EXPECT_GT(brightness(sphere), brightness(background)) << "the sphere is lit, anchor " << b;
        Rgb line = model_pixel((beads[b].x + anchors[b].x) / 2, (beads[b].y + anchors[b].y) / 2, 0);
        EXPECT_NE(line, background) << "the line from bead " << b;
    }
    EXPECT_EQ(model_pixel(0.5, 0, 0), background) << "the square's own edges are not drawn";
    EXPECT_EQ(model_pixel(0.5, 0.5, 0), background);

    write_picture("anchors.png");
}

TEST(AnchorOverlay, NothingWithoutTheAnchorTerm)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_anchored_square(0));
    display_scene();
    const Rgb background = unpacked(params.background);
    size_t others = 0;
    for (const Rgb& p : frame_pixels())
        others += !(p == background);
    EXPECT_EQ(others, 0u);
    params.anchor = 0;
}

}  // namespace
