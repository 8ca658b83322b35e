// The Welkarn zoo: a grid of rational knots from the Conway tables, the dozo
// lists or the distance-1 list, from which a click picks a fraction pair.
#pragma once

struct PanelObject;

// Bound to the Welkarn-R and Welkarn-X pages (the zoo mode is in welkarn.h).
extern int welkarn_zoo_size;  // the zoo shows size x size knots, 3..9
extern int welkarn_zoo_kind;  // 1 knot table, 2 link table, 3 and 4 no table
extern double welkarn_zoo_tube_scale;   // "scale" while a zoo is shown
extern double welkarn_zoo_tube_radius;  // "cyl-rad" while a zoo is shown

// First table index shown for each target: A/B, Z/V, f1/g1, f2/g2.
extern int welkarn_zoo_offsets[4];
// What the open zoo picks: 0 A/B, 1 Z/V (tables), 2 f1/g1, 3 f2/g2 (dozo
// lists), 4 the distance-1 list.
extern int welkarn_zoo_type;
extern int welkarn_conway_target;  // 0 A/B, 1 Z/V

// The Welkarn-X page's "prev" and "next" buttons, made by the pages; a null
// slot is skipped.
extern PanelObject* welkarn_zoo_prev_button;
extern PanelObject* welkarn_zoo_next_button;

// "Load Zoo" (types 0 to 3) and "Find Now" (type 4).
void welkarn_load_zoo(int type);
// "zoo up" (0) and "zoo down" (1).
void welkarn_zoo_page(int direction);
// Cell n of the open zoo: choose 0 fills it, 1 is a click on it.
void welkarn_zoo_pick(int n, int choose);
void welkarn_list_pick(int n, int choose);
// "prev" (-1) and "next" (+1) through the distance-1 list.
void welkarn_zoo_step(int step);
// Change callback of the zoo-kind radio.
void welkarn_zoo_kind_changed();

// Sets the picker hooks of the knot zoo; start-up calls it.
void welkarn_zoo_setup();
