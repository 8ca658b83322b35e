/*
 * Puts the globals that a relaxation step reads into one known state before each test and resets
 * them afterwards, so that no mover, cluster count or parameter carries over.
 */
#include "relax_fixture.h"

#include "tests/support/test_drawing.h"

#include "analysis/relax.h"
#include "knot/arena.h"
#include "runtime/parameter_table.h"
#include "runtime/program.h"

void RelaxationTest::SetUp()
{
    start_batch_link();
    program_running = 1;
    nclusters = 0;
    masses_on = 0;
    force_type = 2;
    collision_mode = 4;
    move_bead = move_overdamped;
}

void RelaxationTest::TearDown()
{
    relaxing = 0;
    nclusters = 0;
    masses_on = 0;
    move_bead = move_overdamped;
    nbeads = ncomps = 0;
    set_parameter_defaults();
}
