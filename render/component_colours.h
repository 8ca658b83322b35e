// Component colours from the hue mapping, the colour command, and the one
// saved set of display parameters that modes of the program borrow the view
// with.
#pragma once
#include "knot/vector.h"
#include "knot/view_matrix.h"

// Every component i gets the hue mapping of hstart + i x hincr, saturation
// and value: always when force is set, otherwise only while neither the
// tubes nor the cylinders in use take stored colours.
void colour_components(int force);
// `colour init`: every component coloured afresh from the hue mapping.
void colour_init();

// The display parameters a mode borrows and gives back.
struct DisplayParameters {
    double trx, try_;
    double par[6];
    double scale;
    int knot_drawing_mode;
    double cyl_rad, bead_radius;
    int nsegments, ncurve;
    Matrix4 view_matrix;
    int vcn;
    double vcA;
    double saturation, hstart, hincr, value;
    int background;
    int verbose, silent;
    double broff;
};
void save_display_parameters(DisplayParameters& kept);
void restore_display_parameters(const DisplayParameters& kept);

// 0 keeps the display parameters (and the drawing function's name); 1 puts
// them back. A restore before any save changes nothing and says so.
void cmd_parsave(int restore);
