// The set-up the command tests share before they run command lines.
#pragma once

// The parameters at their defaults, the program running, commands neither
// echoed nor run securely, complaints shown, no record or echo file.
void start_command_lines();
// For benchmarks: the parameters at their defaults, no graphics, the program
// running, and standard output into nothing, so the whole output path runs
// without filling the terminal.
void start_quiet_batch();
