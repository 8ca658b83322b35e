// Component colours from the hue mapping, the colour command, and the one
// saved set of display parameters that modes of the program borrow the view
// with.
#pragma once
#include "knot/vector.h"
#include "knot/view_matrix.h"

// The view rotation, column-major; its rows 0, 1 and 2 are the screen axes in
// model coordinates. Identity at start-up.

// Every component i gets the hue mapping of hstart + i x hincr, saturation
// and value: always when force is set, otherwise only while neither the
// tubes nor the cylinders in use take stored colours.
void colour_components(int force);
// `colour init`: every component coloured afresh from the hue mapping.
void colour_init();

// 0 keeps the display parameters (and, with graphics, the drawing function's
// name); 1 puts them back. A restore before any save restores zeros and
// leaves the drawing function alone.
void cmd_parsave(int restore);
