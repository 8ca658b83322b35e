// Field lines as a person sees them in the view: the magnetic lines of a
// straight wire seen end on are circles about it, unlit in the colour colF,
// nothing between them and the wire; the start points red and as large as
// start asks; nothing without the field-lines style. The picture is written
// as field_lines.png (in QV_PICTURE_FOLDER, else the working folder, build/
// tests under ctest).
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <vector>

#include "tests/support/test_links.h"

#include "analysis/field_lines.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/display_options.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

bool is_red(const Rgb& c)
{
    return c.r >= 250 && c.g <= 5 && c.b <= 5;
}

class FieldDrawing : public testing::Test {
protected:
    void TearDown() override
    {
        special_options.colF = saved_colour;
        field_reset();
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
    }
    PackedColour saved_colour = special_options.colF;
};

TEST_F(FieldDrawing, TheLinesOfAStraightWireCircleItInTheirColour)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    init_3d_options(0);  // the colours start-up gives the extras
    // A wire through (0.5, 0.5) along the line of sight; the grid's starts
    // (0, 0), (1, 0), (0, 1) and (1, 1) lie on the circle of radius 0.707
    // about it, the other five further out.
    make_link({{{{0.5, 0.5, -50}, {0.5, 0.5, 50}}, 0}});
    run_quietly("field type magnetic tracer grid ncells 2 gsize 1 step 0.002");
    knot_drawing_mode = DRAW_FIELD_LINES;
    draw_view_frame();

    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    std::vector<Rgb> frame = frame_pixels();
    ASSERT_EQ(frame.size(), (size_t)width * height);
    const Rgb colour = unpacked((int)special_options.colF);
    ASSERT_EQ(colour, (Rgb{0, 255, 255})) << "the start-up colF, cyan";
    for (int degrees = 0; degrees < 360; degrees += 30) {
        SCOPED_TRACE(testing::Message() << degrees << " degrees");
        const double a = degrees * M_PI / 180;
        int wx, wy;
        model_window_point(0.5 + M_SQRT1_2 * std::cos(a), 0.5 + M_SQRT1_2 * std::sin(a), 0, &wx,
                           &wy);
        ASSERT_TRUE(wx > 2 && wy > 2 && wx < width - 2 && wy < height - 2) << "in the view";
        EXPECT_TRUE(colour_near_model_point(frame, width, height, 0.5 + M_SQRT1_2 * std::cos(a),
                                            0.5 + M_SQRT1_2 * std::sin(a), 0, colour));
        EXPECT_FALSE(colour_near_model_point(frame, width, height, 0.5 + 0.35 * std::cos(a),
                                             0.5 + 0.35 * std::sin(a), 0, colour))
            << "inside the innermost circle";
    }
    EXPECT_EQ(field_line_count, 9);
    EXPECT_EQ(field_point_count, 9 * 864);
    EXPECT_EQ(colour_count(frame, Rgb{255, 0, 0}), 0) << "no start points at start 0";

    // The start points in red, as large as start; the lines stay. A setting
    // given a value asks for a frame at once.
    view_redisplay_pending = 0;
    run_quietly("field start 6");
    EXPECT_EQ(view_redisplay_pending, 1);
    draw_view_frame();
    frame = frame_pixels();
    write_picture("field_lines.png");
    for (const Vector& p : std::vector<Vector>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "start " << p.x << " " << p.y);
        EXPECT_TRUE(pixel_near_model_point(frame, width, height, p.x, p.y, p.z, is_red));
    }
    int red = 0;
    for (const Rgb& c : frame)
        red += is_red(c);
    EXPECT_GE(red, 4 * 30) << "points six pixels wide";
    EXPECT_GT(colour_count(frame, colour), 200);

    // Another colF colours the next frame.
    special_options.colF = 0xff00ff00;  // green
    draw_view_frame();
    frame = frame_pixels();
    EXPECT_EQ(colour_count(frame, colour), 0);
    EXPECT_TRUE(colour_near_model_point(frame, width, height, 0.5, 0.5 - M_SQRT1_2, 0,
                                        Rgb{0, 255, 0}));

    // Without the style nothing of them is drawn.
    knot_drawing_mode = DRAW_EMPTY_STYLE;
    draw_view_frame();
    frame = frame_pixels();
    EXPECT_EQ(colour_count(frame, Rgb{0, 255, 0}), 0);
    red = 0;
    for (const Rgb& c : frame)
        red += is_red(c);
    EXPECT_EQ(red, 0);
}

}  // namespace
