// The set-up the command tests share before they run command lines.
#pragma once

// The parameters at their defaults, the program running, commands neither
// echoed nor run securely, complaints shown, no record or echo file.
void start_command_lines();
