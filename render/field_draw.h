// The field lines over the knot, each frame the field-lines style is on.
#pragma once

// The lines of the current type and method, unlit in colF, and with start
// above 0.5 the start points as red points of that size.
void field_draw();
