// The strip chart: a ring of the latest values the lattice engine pushes,
// drawn over the view window as points or a line.
#pragma once

enum class PlotStyle { lines, points };

// What the drawing reads; values is null until `plot numvalues` sizes it.
struct StripChart {
    bool visible;
    double* values;
    int numvalues;
    int pushed;      // values pushed so far
    int overwrites;  // times the oldest value was replaced
    PlotStyle style;
    double origin_x, origin_y;  // window pixels
    double scale;               // vertical only
};
extern StripChart strip_chart;

// Stores |value| in the next slot; nothing without a buffer.
void plot_push_value(double value);
// Hidden, both counts 0; the buffer and its size stay.
void plot_reset();
// The value in slot i of the chart, oldest first once the ring has wrapped.
double plot_value_at(int i);
// The GL side (render sets it); called by plot_draw.
extern void (*plot_draw_hook)();
// Draws the chart while it is visible; the overlay pass calls it.
void plot_draw();
