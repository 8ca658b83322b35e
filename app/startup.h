// Start-up in its fixed order, the command-line options and the main loops.
#pragma once

// Sets the hooks, starts the program and runs it; ends by exiting.
int quorvane_main(int argc, char** argv);

// The three "quorvanerc.qvs" scripts, as start-up runs them (reset runs them again).
void run_startup_scripts();
// Reset's background is black with hardware stereo or the video-jockey mode.
int reset_background_black();
