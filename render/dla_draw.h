// The aggregate of the `dla` command over the view: its segments as green
// lines (or tubes) and its walkers as white points.
#pragma once

// Called by the scene drawers while the aggregate is shown.
void dla_draw();
