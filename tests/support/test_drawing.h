// The set-up the link, view and drawing tests share before they work on a
// link with no window.
#pragma once

// No graphics, the parameters at their defaults and not verbose, the arena
// ready, no link.
void start_batch_link();

// No graphics, the parameters at their defaults and not verbose, the arena
// and the tube tables ready (40 sides at most, made once), no link, smooth
// tubes, every component drawn.
void start_batch_drawing();

// For export benchmarks: start_batch_drawing, the program running and
// silent, no twist fix, the link a closed trefoil tube of `beads` beads,
// drawn through "nothing" until an export selects its writer.
void start_batch_export_tube(int beads);
