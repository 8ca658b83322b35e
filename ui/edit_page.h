// The Edit page of the control panel, the home of the view's mouse tools:
// entering it puts the view into edit mode, its widgets choose the default
// tool, the movement constraint, the region of influence, the added loop's
// shape, what the overlays show and a few display values. Also `edit`.
#pragma once

extern int fix_bead_count;   // the " fix at" box beside " Nbead" (1)
extern int fix_edge_length;  // the one beside " Edge len" (1)
extern int beads_and_cylinders_when_editing;  // entering switches the drawing (1)
// The two constraint radios, mirroring movement_constraint: direction =
// constraint & 0x1f, plane = (constraint >> 5) & 7.
extern int constraint_direction_choice;
extern int constraint_plane_choice;
extern int constraint_reports;      // reports so far; the first is silent
extern int saved_interaction_mode;  // the mode in force when the page was entered
extern bool edit_page_built;

// The page switch's entry and exit.
void edit_page_enter();
void edit_page_leave();
void build_edit_page();
void report_movement_constraint();

// The page's change callbacks (a radio's gets the value before the change
// and the bound variable after it).
void choose_edit_tool(int old_value, int* value);
void enable_region_sliders(int old_value, int* value);
void loop_bead_count_fixed(int old_value, int* value);
void loop_edge_length_fixed(int old_value, int* value);
void report_loop_offset_mode(int old_value, int* value);
void choose_constraint_direction(int old_value, int* value);
void choose_constraint_plane(int old_value, int* value);
void show_flags_changed(int old_value, int* value);
