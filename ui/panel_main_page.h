// The Main page's callbacks and the features above or beside it that its
// actions reach through hooks (build_main_page and panel_button_action are
// in ui/panel_pages.h).
#pragma once

// 0 normal, 1 spectrum, 2 flat, 3 broke, 4 sbroke, 5 skipping, 6 anorm,
// 7 hflat: the drawing function, with the broken offset back to normal.
void set_draw_style(int code);
// The drawing-mode boxes: keeps beads, Beads and points exclusive, and
// lines against smooth, cylinders and Vcylinders.
void main_draw_toggles_changed(int old_value, int* value);
void tube_counts_changed();
void progressive_changed(int old_value, int* value);
void scale_slider_changed();
// The special-display boxes (special_mode) of the Main and Edit pages: the
// utility sphere's synchroniser, or while it is null a redraw on a change.
void show_items_changed(int old_value, int* value);
// 9 opens the user's start-up script; 0-8 and 10-12 run a measuring
// command, the first five times with a hint that says which.
void info_button_action(int code);

// The history's back and forward buttons follow where it can go.
void set_history_buttons(int back_enabled, int forward_enabled);

// The code panel_button_action ran last (0 before any).
extern int last_panel_action;

// Features the actions reach that are not in this build while null: each
// null one answers that it is not available.
extern void (*toggle_spin_run_hook)();               // 4D "Start movie" / "Stop movie"
extern void (*reset_spin_hook)(int increments);      // 4D "Reset": 1 the increments, 0 the angles
extern void (*scale_to_sketch_size_hook)();          // Forces menu 118
// Set while a clip plane exists; re-applies it when it is on.
extern void (*reapply_clip_plane_hook)();
// The show boxes' callback of the utility sphere's module; while null a
// change only redraws the view.
extern void (*sync_sphere_show_toggle_hook)(int old_value, int* value);
