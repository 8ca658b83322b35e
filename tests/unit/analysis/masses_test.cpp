// Bead masses: a mass scales a bead's move and 0 freezes it, the mass
// command installs the matching mover, and a load starts its beads without
// the masses and velocities of the knot before.
#include "analysis/masses.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"
#include "relax_fixture.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/load_save.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

class MassesTest : public RelaxationTest {
protected:
    // The square of side 2 as a text file, loaded in place of the link.
    void load_square(const char* option = nullptr)
    {
        std::string file = folder.write("square.txt", "0 0 0\n2 0 0\n2 2 0\n0 2 0\n");
        if (option)
            ASSERT_EQ(load_link(option, file.c_str(), 2), 1);
        else
            ASSERT_EQ(load_link(file.c_str(), nullptr, 1), 1);
    }

    TestFolder folder;
};

TEST_F(MassesTest, MassOnAfterALoadKeepsEveryBeadStill)
{
    make_square_link();
    for (int b = 0; b < nbeads; ++b)
        bead_masses[b] = 3;  // left by the knot before
    load_square();
    execute_command_text("mass on");
    ASSERT_EQ(masses_on, 1);
    const std::vector<Vector> start(beads, beads + nbeads);
    relaxing = 1;
    for (int step = 0; step < 10; ++step)
        relaxation_step();
    for (int b = 0; b < nbeads; ++b) {
        EXPECT_EQ(beads[b].x, start[(size_t)b].x) << b;
        EXPECT_EQ(beads[b].y, start[(size_t)b].y) << b;
    }
}

TEST_F(MassesTest, AMassScalesTheMove)
{
    params.max_dr = 100;  // no cut, so the move is proportional
    struct Case {
        double mass;
    };
    const Case cases[] = {{1}, {0.5}, {2}, {0}};
    double unit_move = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        make_link({{line_beads(2), 0}});
        execute_command_text(("mass all " + std::to_string(c.mass)).c_str());
        ASSERT_EQ(move_bead, move_overdamped_mass);
        relaxing = 1;
        relaxation_step();
        double moved = beads[0].x;
        if (c.mass == 1)
            unit_move = moved;
        EXPECT_NEAR(moved, c.mass * unit_move, 1e-12);
    }
    EXPECT_NE(unit_move, 0) << "the pair pulls together or pushes apart";
}

TEST_F(MassesTest, TheCommandInstallsTheOverdampedMoverOfTheSwitch)
{
    make_square_link();
    force_type = 1;
    move_bead = move_inertial;
    execute_command_text("mass on");
    EXPECT_EQ(move_bead, move_overdamped_mass);
    execute_command_text("mass off");
    EXPECT_EQ(move_bead, move_overdamped);
    execute_command_text("mass open");  // a square is closed: masses end off
    EXPECT_EQ(masses_on, 0);
    EXPECT_EQ(move_bead, move_overdamped);
}

TEST_F(MassesTest, AReplacingLoadClearsMassesAndVelocities)
{
    params.zvareset = 0;  // the load clears them all the same
    make_square_link();
    execute_command_text("mass all 2");
    for (int b = 0; b < nbeads; ++b)
        velocities[b] = Vector{1, 2, 3};
    load_square();
    EXPECT_EQ(masses_on, 0);
    EXPECT_EQ(move_bead, move_overdamped) << "no mass mover left behind the switch";
    for (int b = 0; b < nbeads; ++b) {
        EXPECT_EQ(bead_masses[b], 0) << b;
        EXPECT_EQ(velocities[b].y, 0) << b;
    }
}

TEST_F(MassesTest, ACombiningLoadClearsOnlyTheBeadsItBrings)
{
    params.zvareset = 0;
    make_square_link();
    execute_command_text("mass all 2");
    for (int b = 0; b < 8; ++b) {
        velocities[b] = Vector{1, 2, 3};
        bead_masses[b] = 2;
    }
    load_square("combine");
    ASSERT_EQ(nbeads, 8);
    EXPECT_EQ(masses_on, 1);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(bead_masses[b], 2) << b;
        EXPECT_EQ(velocities[b].y, 2) << b;
    }
    for (int b = 4; b < 8; ++b) {
        EXPECT_EQ(bead_masses[b], 0) << b;
        EXPECT_EQ(velocities[b].y, 0) << b;
    }
}

}  // namespace
