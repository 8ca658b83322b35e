// The pages of the control panel. A builder makes its page's objects the
// first time the page is entered and does nothing after that.
#pragma once

void build_main_page();           // also makes the tab rows and the Dynamics page
void build_dynamics_page();
void build_surface_page();
void build_broken_page();
void build_computations_page();
void build_export_page();
void build_constructions_page();
void build_catalogue_page();
void display_settings_panel();    // the Display settings page
void build_vextrin_panel();       // the input-device simulator page
// The slot's gain and offset sliders take its channel's values and labels.
void bind_vextrin_page_slot(int slot);

// The actions the Main page's buttons, the pages and the Forces menu share,
// by button code.
void panel_button_action(int code);

// The Computations and Export pages.
void crossing_projection_changed(int old_value, int* value);
void export_button_action(int code);
void show_stl_bounds_changed(int old_value, int* value);
void stl_bounds_changed();

// The Constructions and Catalogue pages.
void torus_create(int code);
void torus_beads_changed();
void torus_type_changed();
void lissajous_create(int code);
void lissajous_changed();
void chain_create(int code);
void chain_changed();
void catalogue_button(int code);
