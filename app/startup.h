// Start-up in its fixed order, the command-line options and the main loops.
#pragma once

// Sets the hooks, starts the program and runs it; ends by exiting.
int quorvane_main(int argc, char** argv);
