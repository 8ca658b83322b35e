// Direction classes of edges and the notes they play.
#include "media/music.h"

#include <gtest/gtest.h>

#include "knot/vector.h"

namespace {

// Checks that direction_class sorts a vector into six classes, +x, +y, +z, -x, -y, -z as 0 to 5,
// and that each class has its note; (0, -2, 2) ties between 2 and 4 and gives 2.
TEST(DirectionClass, LargestDotProductEarlierAxisOnTies)
{
    struct Case {
        Vector v;
        int direction;
    } cases[] = {
        {{1, 0, 0}, 0},    {{0, 1, 0}, 1},     {{0, 0, 1}, 2},   {{-1, 0, 0}, 3},
        {{0, -1, 0}, 4},   {{0, 0, -1}, 5},    {{2, 1, -1}, 0},  {{0.1, 0.2, 0.15}, 1},
        {{1, 1, 0}, 0},    {{0, 1, 1}, 1},     {{-1, -1, 0}, 3}, {{0, -2, 2}, 2},
        {{-3, 0, 3}, 2},   {{0, 0, 0}, 0},     {{-1, 0.5, 0}, 3}, {{0.2, -0.5, -0.5}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(direction_class(c.v), c.direction) << c.v.x << " " << c.v.y << " " << c.v.z;
}

TEST(DirectionClass, NotesFromA4ToF4)
{
    // MIDI numbers: A4 and B4, then C4 up to F4, so the pitch drops after class 1.
    const int notes[] = {69, 71, 60, 62, 64, 65};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(direction_class_note(k), notes[k]) << k;
}

}  // namespace
