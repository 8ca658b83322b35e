// The scenery list without GL: sharing of loaded objects, placements and
// their refusals, avoidance, the depth sort, growing toward a target size,
// a round trip through the saved file, obstacles, the lattice service, the
// shift and dynamics services, and group objects.
#include "render/scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "render/component_groups.h"
#include "render/eobj.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"

namespace {

// A count of vertices, the vertices, then faces whose corners are counted from 0. The edge of 4 is
// relied on by the bounding box, obstacle and lattice tests, so changing it changes their numbers.
constexpr const char* cube_text =
    "# cube\n8\n"
    "0 0 0\n4 0 0\n4 4 0\n0 4 0\n0 0 4\n4 0 4\n4 4 4\n0 4 4\n"
    "f 0 3 2 1\nf 4 5 6 7\nf 0 1 5 4\nf 3 7 6 2\nf 0 4 7 3\nf 1 2 6 5\n";
// The title and the green of 0.6 are looked for again in the sorting and saving tests.
constexpr const char* triangle_text = "# tri\n3\n0 0 0\n1 0 0\n0 1 0\nc 0.2 0.6 0.4\ng 0 1 2\n";
// The alpha of 0.5 makes this object translucent, which puts it in the depth-sorted part of the
// list.
constexpr const char* glass_text = "# glass\n3\n0 0 0\n1 0 0\n0 1 0\na 0.5\nf 0 1 2\n";

// scenery_add_object with the words after "scenery"; numbers as the
// tokeniser reads them.
std::string add(const std::vector<std::string>& words)
{
    // Holds pointers into the strings of words, so it is valid only while that vector lives and is
    // not changed.
    std::vector<const char*> texts;
    std::vector<double> numbers;
    for (const std::string& w : words) {
        texts.push_back(w.c_str());
        // Words that are not numbers give 0, and both arrays keep the same length so that an index
        // means the same word in each.
        numbers.push_back(atof(w.c_str()));
    }
    return as_written(printed_by(
        [&] { scenery_add_object(texts.data(), numbers.data(), (int)words.size()); }));
}

// Takes a snapshot in list order. It owns nothing: after a deletion or reset the pointers to the
// removed objects must not be used, and after a sort the order may differ.
std::vector<SceneryObject*> objects()
{
    std::vector<SceneryObject*> list;
    for (SceneryObject* o = scenery_head; o; o = o->next)
        list.push_back(o);
    return list;
}

class Scenery : public testing::Test {
  protected:
    TestFolder folder;
    std::string cube, triangle, glass;

    void SetUp() override
    {
        start_command_lines();
        // The scenery list is global, so it is emptied before each test as well as after. Going
        // through printed_by keeps the reset's own messages out of the test's output.
        printed_by([] { scenery_reset(); });
        cube = folder.write("cube.eobj", cube_text);
        triangle = folder.write("tri.eobj", triangle_text);
        glass = folder.write("glass.eobj", glass_text);
        make_closed_link({line_beads(20)});
        // Passes the addresses of the bead globals, not their values, so a test that builds
        // another link later, as the group test does, need not set this again.
        vector_bead_source = {&beads, &next_bead, &nbeads, message_buffer, MESSAGE_BUFFER_SIZE};
        params.verbose = 0;
    }
    void TearDown() override { printed_by([] { scenery_reset(); }); }
};

// The change is rate times elapsed time, cut off at the target. The growing rate applies upward
// and the shrinking rate downward: from 3 toward 1 for 0.5 at a shrink rate of 2 gives 2, and for
// 5 it stops at 1.
TEST(ScenerySize, GrowsAndShrinksTowardItsTargetWithoutPassingIt)
{
    struct Case {
        double size, target, elapsed, grow, shrink, expected;
    };
    const Case cases[] = {
        {1, 3, 1, 1, 1, 2},     {1, 3, 2, 1, 1, 3},   {1, 3, 3, 1, 1, 3},
        {3, 1, 0.5, 1, 2, 2},   {3, 1, 5, 1, 2, 1},   {2, 2, 10, 1, 1, 2},
        {1, 3, 0.25, 4, 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(scenery_size_step(c.size, c.target, c.elapsed, c.grow, c.shrink),
                         c.expected)
            << c.size << " -> " << c.target << " after " << c.elapsed;
    // Frame by frame at any pace: 1 to 3 at rate 1 takes two seconds, then stays.
    double size = 1, t = 0;
    // Adding 0.1 repeatedly does not give exactly 2, so the limit lies a little below it. The loop
    // then takes exactly twenty steps, whichever way the sum rounds.
    while (t < 1.999) {
        size = scenery_size_step(size, 3, 0.1, 1, 1);
        t += 0.1;
    }
    EXPECT_NEAR(size, 3, 1e-9);
    EXPECT_DOUBLE_EQ(scenery_size_step(size, 3, 1, 1, 1), 3);
}

TEST_F(Scenery, TwoLoadsOfOneFileShareTheObject)
{
    EXPECT_EQ(add({"object", cube}), "EOBJ bounding box: (0.000000, 0.000000, 0.000000) to "
                                     "(4.000000, 4.000000, 4.000000)\n");
    // The missing bounding box line is the evidence that no file was read, since reading one
    // prints it.
    EXPECT_EQ(add({"object", cube, "bead", "3"}), "");  // from the cache: nothing read
    std::vector<SceneryObject*> list = objects();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->eobj, list[1]->eobj);
    EXPECT_EQ(list[0]->eobj->reference_count, 2);
    EXPECT_EQ(list[0]->id + 1, list[1]->id);

    // Deleting one keeps the other's object; the cache is forgotten.
    eOBJ* shared = list[1]->eobj;
    printed_by([] { scenery_delete_group(-1); });  // no such group: nothing goes
    EXPECT_EQ(scenery_count(), 2);
    // Written directly into the object so that deleting group 5 picks this one and leaves its
    // neighbour.
    list[0]->scenery_group = 5;
    printed_by([] { scenery_delete_group(5); });
    ASSERT_EQ(scenery_count(), 1);
    EXPECT_EQ(scenery_head->eobj, shared);
    // Deleting one object gives up one hold, from 2 to 1, and the shared data stays alive for the
    // object that remains.
    EXPECT_EQ(shared->reference_count, 1);
    // The cache is dropped by a deletion even though the object is still in use, so the same file
    // is read once more and its box printed again.
    EXPECT_NE(add({"object", cube}).find("bounding box"), std::string::npos)
        << "read again after a deletion";
}

TEST_F(Scenery, PlacementsAndTheirRefusals)
{
    struct Case {
        std::vector<std::string> words;  // after the file name
        std::string printed;
        // Only the location bits of the flags are compared. Zero stands for an object fixed at a
        // point in space instead of attached to the link.
        int location;
        int index;
        // A position along the link is split into a whole index and a fraction, 12.5 into 12 and
        // 0.5. Arclength 0.5 on twenty beads comes to bead 10 with fraction 0.
        double fraction;
        Vector position;
    };
    const Case cases[] = {
        {{"bead", "12.5"}, "", SCENERY_BEAD, 12, 0.5, {0, 0, 0}},
        {{"arclength", "0.5"}, "", SCENERY_BEAD, 10, 0, {0, 0, 0}},
        {{"bc", "0"}, "", SCENERY_BCOMP, 0, 0, {0, 0, 0}},
        {{"ecomp", "0"}, "", SCENERY_ECOMP, 0, 0, {0, 0, 0}},
        {{"cmcomp", "0"}, "", SCENERY_CMCOMP, 0, 0, {0, 0, 0}},
        {{"txt", "3"}, "", SCENERY_TXT, 3, 0, {0, 0, 0}},
        {{"1", "2", "3"}, "", 0, 0, 0, {1, 2, 3}},
        {{"mbead", "2", "4"},
         "scenery located at (3.000000, 0.000000, 0.000000) midpoint of beads 2.0 and 4.0\n", 0, 0,
         0, {3, 0, 0}},
        {{"resident"}, "making scenery resident\n", 0, 0, 0, {108, 16008, 1022}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty list, so that the head is the object just added and the
        // count can be 1.
        printed_by([] { scenery_reset(); });
        std::vector<std::string> words = {"object", cube};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const std::string printed = add(words);
        // A search, not a comparison, because loading the file prints its bounding box as well. An
        // empty expected text is found in any output, so those rows check the placement alone.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.words[0] << ": " << printed;
        ASSERT_EQ(scenery_count(), 1) << c.words[0];
        const SceneryObject* o = scenery_head;
        EXPECT_EQ(o->flags & SCENERY_LOCATION_BITS, c.location) << c.words[0];
        EXPECT_EQ(o->location_index, c.index) << c.words[0];
        EXPECT_DOUBLE_EQ(o->edge_fraction, c.fraction) << c.words[0];
        EXPECT_DOUBLE_EQ(o->position.x, c.position.x) << c.words[0];
        EXPECT_DOUBLE_EQ(o->position.y, c.position.y) << c.words[0];
        EXPECT_DOUBLE_EQ(o->position.z, c.position.z) << c.words[0];
    }

    struct Refusal {
        std::vector<std::string> words;
        std::string printed;
    };
    const Refusal refusals[] = {
        {{"object"}, "!Needs a filename\n"},
        {{"object", "CUBE", "bead", "-1"}, "!absurd value of -1 for bead number\n"},
        {{"object", "CUBE", "bcomp", "99999"}, "!ridiculous value of 99999 for component number\n"},
        {{"object", "CUBE", "nowhere", "1"},
         "!Unknown option, try one of:  bead  bcomp  ecomp  arclength  txt\n"},
        {{"object", "CUBE", "mbead", "2", "-4"}, ""},
        {{"object", "CUBE", "elsewhere"}, "!bad use of this command\n"},
        {{"object", "CUBE", "1", "2", "3", "4", "5"}, "!bad use of this command\n"},
        {{"object", "|res"}, "!no resident EOBJ loaded\n"},
        {{"object", "nosuch"}, ""},
    };
    for (const Refusal& r : refusals) {
        printed_by([] { scenery_reset(); });
        std::vector<std::string> words = r.words;
        for (std::string& w : words) {
            // The tables cannot hold the cube's path, since it is known only once the fixture has
            // made its folder; the word CUBE is replaced here in the copy, not in the table.
            if (w == "CUBE")
                w = cube;
        }
        const std::string printed = add(words);
        // Rows with an empty text only require that nothing is added; the wording of the refusal
        // is left open.
        if (!r.printed.empty()) {
            EXPECT_NE(printed.find(r.printed), std::string::npos) << printed;
        }
        // A refusal must leave the list empty, even where the file itself is good and only the
        // placement words are wrong.
        EXPECT_EQ(scenery_count(), 0) << r.printed;
    }
}

TEST_F(Scenery, TheResidentObjectIsAddedAgainByBar)
{
    add({"object", cube, "resident"});
    // Empty output shows that the bar takes the object already held and reads no file. The word
    // after the bar need not be the file's name: the next test reaches the resident object with
    // "|0".
    EXPECT_EQ(add({"object", "|cube", "1", "0", "0"}), "");
    ASSERT_EQ(scenery_count(), 2);
    EXPECT_EQ(scenery_head->eobj, scenery_tail->eobj);
    EXPECT_EQ(scenery_head->eobj->reference_count, 3) << "two objects and the resident slot";
}

TEST_F(Scenery, AResidentObjectLoadedAlonePlacesNothing)
{
    EXPECT_FALSE(scenery_has_resident());
    // Starts as true so that the false expected below has to come from the call; a failed load
    // must also leave the slot empty.
    bool loaded = true;
    printed_by([&] { loaded = scenery_load_resident("no_such_object.eobj"); });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(scenery_has_resident());
    printed_by([&] { loaded = scenery_load_resident(cube.c_str()); });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(scenery_has_resident());
    EXPECT_EQ(scenery_count(), 0);
    EXPECT_EQ(add({"object", "|0", "1", "0", "0"}), "");
    ASSERT_EQ(scenery_count(), 1);
    EXPECT_EQ(scenery_head->eobj->reference_count, 2) << "the object and the resident slot";
    // Loading the same file again must not add to the count. If it did, the object would never get
    // down to zero and be freed.
    EXPECT_TRUE(scenery_load_resident(cube.c_str()));  // the same object again: one hold
    EXPECT_EQ(scenery_head->eobj->reference_count, 2);
}

TEST_F(Scenery, ASecondObjectAtOnePlaceIsRefusedOnlyWithAvoidance)
{
    add({"object", cube, "bead", "4"});
    add({"object", cube, "bead", "4"});
    EXPECT_EQ(scenery_count(), 2);
    // Looked at when an object is added, so the two already sharing bead 4 stay; only the third is
    // turned away, with a message naming the bead. Bead 5 is still free and is accepted below.
    scenery_settings.avoidance = true;
    EXPECT_EQ(add({"object", cube, "bead", "4"}), "something already attached bead 4.000000, ignoring\n");
    EXPECT_EQ(scenery_count(), 2);
    add({"object", cube, "bead", "5"});
    EXPECT_EQ(scenery_count(), 3);
}

TEST_F(Scenery, ReaderFlagsMakeObstacles)
{
    EXPECT_EQ(add({"object", ".flags", "8"}), "eobj flags set to 8\n");
    // Without a number the command reports the flags and leaves them as they are.
    EXPECT_EQ(add({"object", ".flags"}), "eobj flags set to 8\n");
    // The flags act on objects as they are loaded, so they have to be set before this line.
    add({"object", cube});
    EXPECT_TRUE(scenery_settings.active_present);
    // The faces of the box belong to it: x = 4 is inside and 4.01 is outside.
    EXPECT_TRUE(scenery_box_contains(Vector{4, 2, 0}));
    EXPECT_FALSE(scenery_box_contains(Vector{4.01, 2, 0}));
    printed_by([] { scenery_reset(); });
    EXPECT_EQ(scenery_settings.reader_flags, 0);
    EXPECT_FALSE(scenery_settings.active_present);
    // The same file after the reset cleared the flags, so the object is placed but blocks nothing,
    // even at the centre of the cube.
    add({"object", cube});
    EXPECT_FALSE(scenery_box_contains(Vector{2, 2, 2})) << "not an obstacle without the flag";
}

TEST_F(Scenery, OpaquePlainObjectsAreSortedFirstThenBackToFront)
{
    // Seen from +z: a translucent object far and near, an opaque one nearest.
    add({"object", glass, "0", "0", "-3"});
    add({"object", glass, "0", "0", "2"});
    add({"object", triangle, "0", "0", "3"});
    // By depth alone the triangle at z = 3 would come last, being nearest. It goes first because
    // it is opaque; the glass objects follow from far to near, -3 before 2, so that the nearer one
    // is blended over the farther.
    scenery_sort();
    std::vector<SceneryObject*> list = objects();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->eobj->title, std::string("tri"));
    EXPECT_DOUBLE_EQ(list[1]->home_position.z, -3);
    EXPECT_DOUBLE_EQ(list[2]->home_position.z, 2);
    // Sorting relinks the list, so both ends, the tail pointer and a backward link are checked as
    // well as the forward order.
    EXPECT_EQ(list[0]->prev, nullptr);
    EXPECT_EQ(list[2]->next, nullptr);
    EXPECT_EQ(scenery_tail, list[2]);
    EXPECT_EQ(list[2]->prev, list[1]);

    // Equal depth: the larger priority first.
    printed_by([] { scenery_reset(); });
    add({"object", glass, "1", "0", "0"});
    // The priority is copied from the settings when an object is added, so only the second glass
    // object gets 4. It was added last, so finding it at the head shows that the sort moved it.
    scenery_settings.priority = 4;
    add({"object", glass, "1", "0", "0"});
    scenery_sort();
    EXPECT_EQ(scenery_head->priority, 4);
}

TEST_F(Scenery, SavedSceneryReadsBackWithEveryFace)
{
    add({"object", cube});
    add({"object", triangle, "1", "1", "1"});
    const std::string saved = folder.path("both");
    const std::string printed =
        as_written(printed_by([&] { scenery_save(saved.c_str(), "pair"); }));
    // Each object's face indices are shifted by the number of vertices written before it: the cube
    // has 8, so the triangle's corners 0 1 2 become 8 9 10.
    EXPECT_EQ(printed, "saving faces with offset 0\nsaving faces with offset 8\n");
    params.verbose = 1;
    // Saving a second time replaces the existing file, and the line with the file name appears
    // only when verbose is on. The ending .eobj is added to the name by the save.
    EXPECT_EQ(as_written(printed_by([&] { scenery_save(saved.c_str(), "pair"); })),
              "saving faces with offset 0\nsaving faces with offset 8\n"
              "scenery saved to file `" + saved + ".eobj'\n");
    params.verbose = 0;
    FILE* file = fopen((saved + ".eobj").c_str(), "r");
    ASSERT_NE(file, nullptr);
    eOBJ* back = nullptr;
    printed_by([&] { back = read_eobj(file, 0, 1); });
    fclose(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back->title), "pair");
    EXPECT_EQ(back->vertex_count, 11);
    std::vector<std::vector<int>> faces;
    // The faces are copied out in file order, the cube's six and then the triangle, which makes
    // the triangle entry 6.
    for (const EobjEntity* e = back->head; e; e = e->next)
        faces.push_back(std::vector<int>(e->indices, e->indices + e->index_count));
    ASSERT_EQ(faces.size(), 7u);
    EXPECT_EQ(faces[0], (std::vector<int>{0, 3, 2, 1}));
    EXPECT_EQ(faces[6], (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(back->head->next->next->next->next->next->next->green, 0.6)
        << "the triangle keeps its colour";
    // The object returned by read_eobj was never put in the scenery, so the test has to free it.
    free_eobj(back);
    std::vector<std::string> names = folder.names();
    // A folder lists its files in no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"both.eobj", "cube.eobj", "glass.eobj",
                                                       "tri.eobj"}))
        << "no temporary file left";

    // Nothing to save: refused, and the earlier file stays as it was.
    const std::string before = read_file(saved + ".eobj");
    printed_by([] { scenery_reset(); });
    EXPECT_EQ(as_written(printed_by([&] { scenery_save(saved.c_str(), nullptr); })),
              "!nothing to save\n");
    EXPECT_EQ(read_file(saved + ".eobj"), before);
}

TEST_F(Scenery, TheLatticeRasterisesAnObjectByItsId)
{
    add({"object", cube});
    // Ids are read from the object and not assumed, since nothing here fixes the number at which
    // they begin.
    const int id = scenery_head->id;
    constexpr int side = 12;
    std::vector<unsigned char> lattice(side * side * side, 0);
    const int offset[3] = {3, 3, 3};
    EXPECT_TRUE(rasterize_scenery_object(id, 9, lattice.data(), side, offset));
    // With the offset of 3 the cube covers lattice positions 3 to 7 along each axis, both ends
    // included. That is 5 points an axis and 125 in all, well inside the side of 12.
    EXPECT_EQ(std::count(lattice.begin(), lattice.end(), 9), 125);
    EXPECT_EQ(as_written(printed_by(
                  [&] { rasterize_scenery_object(id + 7, 9, lattice.data(), side, offset); })),
              "!no scenery with ID number " + std::to_string(id + 7) + "\n");
}

TEST_F(Scenery, ShiftMovesOnlyWhatMovesWithTheLink)
{
    add({"object", cube, "1", "1", "1"});
    // Read when an object is added: the first cube was added before it was set and stays fixed at
    // its point.
    scenery_settings.movable = true;
    add({"object", cube, "1", "1", "1"});
    add({"object", cube, "bead", "2"});
    // The shift is subtracted: x goes from 1 to 0 and z from 1 to 2. The object on a bead does not
    // carry the flag, as its place is given by the bead's index.
    scenery_shift(Vector{1, 0, -1});
    std::vector<SceneryObject*> list = objects();
    EXPECT_DOUBLE_EQ(list[0]->position.x, 1);
    EXPECT_DOUBLE_EQ(list[1]->position.x, 0);
    EXPECT_DOUBLE_EQ(list[1]->position.z, 2);
    EXPECT_EQ(list[1]->flags & SCENERY_MOVES_WITH_LINK, SCENERY_MOVES_WITH_LINK);
    EXPECT_EQ(list[2]->flags & SCENERY_MOVES_WITH_LINK, 0);

    // Changes the bead index of the attached object from 2 to 7.
    scenery_move_to_bead(7);
    EXPECT_EQ(list[2]->location_index, 7);
}

TEST_F(Scenery, DynamicObjectsDriftAwayFromTheBeads)
{
    // Copied into each object as it is added, so the first two move in the step below and the
    // third, added after it is switched off, does not.
    scenery_settings.dynamics = true;
    add({"object", cube, "0.5", "3", "0"});
    add({"object", cube, "5", "0", "0"});  // on bead 5
    scenery_settings.dynamics = false;
    add({"object", cube, "0.5", "2", "0"});
    // The field points from the object toward each bead, so a negative par0
    // drives it away from them; par1 adds a drift up the screen.
    params.par0 = -1;
    // With no drift up the screen, any change in y comes from the beads alone.
    params.par1 = 0;
    scenery_dynamics_step();
    std::vector<SceneryObject*> list = objects();
    EXPECT_GT(list[0]->position.y, 3) << "pushed away from the beads below it";
    EXPECT_GT(list[0]->push.y, 0) << "the push is kept";
    EXPECT_DOUBLE_EQ(list[2]->position.y, 2) << "not dynamic";
    // The second object lies exactly on bead 5, where the distance is 0 and a division by it would
    // give NaN. NaN would also make a later comparison fail in a confusing way, so finiteness is
    // tested first.
    for (const SceneryObject* o : list)
        EXPECT_TRUE(std::isfinite(o->position.x) && std::isfinite(o->position.y))
            << "a bead at the object's own point adds nothing";
    EXPECT_DOUBLE_EQ(list[1]->position.y, 0) << "beads along the x axis push along it only";
}

TEST_F(Scenery, GroupObjectsTakeTheirGroupByNumberOrName)
{
    // Replaces the fixture's line of beads by a link of two squares.
    make_closed_link({square_beads(1), square_beads(3)});
    // Groups are global too; clearing them first makes the one added next number 0, which the
    // commands below use.
    printed_by([] { free_groups(); });
    printed_by([] { group_add("sq", 2); });
    ASSERT_EQ(group_count(), 1);
    auto add_group = [](const std::vector<std::string>& words, bool subtract) {
        std::vector<const char*> texts;
        std::vector<double> numbers;
        for (const std::string& w : words) {
            texts.push_back(w.c_str());
            // Both "sq" and "zz" become 0 here, yet one is accepted and the other refused, so the
            // group has to be looked up by the word's text and not by this number alone.
            numbers.push_back(atof(w.c_str()));
        }
        return as_written(printed_by([&] {
            scenery_add_group(texts.data(), numbers.data(), (int)words.size(), subtract);
        }));
    };
    EXPECT_EQ(add_group({"knot", "sq", "1", "2", "3"}, false), "");
    EXPECT_EQ(add_group({"knot", "0", "bead", "2.5"}, false), "");
    EXPECT_EQ(add_group({"knot", "5"}, false), "!no group with number 5\n");
    EXPECT_EQ(add_group({"knot", "zz"}, false), "!unknown group name `zz\n");
    EXPECT_EQ(add_group({"knot"}, false), "!needs an index\n");
    // The group exists, but a single number after it is neither a full point nor a placement word.
    EXPECT_EQ(add_group({"knot", "0", "2"}, false), "!bad use of this command\n");
    // Of the six commands only the first two succeed, so the refused ones have added nothing.
    ASSERT_EQ(scenery_count(), 2);
    const SceneryObject* o = scenery_head;
    EXPECT_EQ(o->kind, SCENERY_GROUP);
    EXPECT_EQ(o->group, 0);
    EXPECT_DOUBLE_EQ(o->position.y, 2);
    // The second object is attached to the link: 2.5 is split into bead 2 and a fraction of 0.5,
    // as for loaded objects.
    EXPECT_EQ(o->next->flags & SCENERY_LOCATION_BITS, SCENERY_BEAD);
    EXPECT_DOUBLE_EQ(o->next->edge_fraction, 0.5);

    // oknot: the group's place is taken off the given point.
    group_by_number(0)->offset = Vector{1, 1, 1};
    add_group({"oknot", "0", "1", "2", "3"}, true);
    // The given point is 1, 2, 3 and the group's offset 1, 1, 1, so x is 1 - 1 = 0 and z is 3 - 1
    // = 2. New objects go to the end of the list, so the tail is the one just added.
    EXPECT_DOUBLE_EQ(scenery_tail->position.x, 0);
    EXPECT_DOUBLE_EQ(scenery_tail->position.z, 2);
    // The fixture's teardown resets the scenery but makes no call to free groups, so this test
    // removes its own.
    printed_by([] { free_groups(); });
}

}  // namespace
