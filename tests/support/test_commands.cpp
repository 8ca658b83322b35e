/*
 * Puts the program's global state into a known start for command tests and for benchmarks.
 */
#include "tests/support/test_commands.h"

#include <cstdio>

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/program.h"

void start_command_lines()
{
    set_parameter_defaults();
    program_running = 1;
    echo_commands = 0;
    exhibit_mode = 0;
    secure_mode = 0;
    record_file = nullptr;
    echo_file = nullptr;
}

void start_quiet_batch()
{
    set_parameter_defaults();
    graphics_enabled = 0;
    program_running = 1;
    // The redirection lasts after the return; a failure is reported on stderr.
    if (!freopen("/dev/null", "w", stdout))
        perror("freopen");
}
