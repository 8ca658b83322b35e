// The lattice engine's page of the control panel: fugacity and probability
// sliders, step and run buttons, and the Show, method and Plot radios.
#pragma once

// Builds the page once (later calls do nothing), then schedules the
// subpanel scripts.
void build_bfacf_page();
// The fine z slider is usable and the "over critical value" label hidden
// while z is at most the critical value.
void update_bfacf_z_widgets();
void apply_bfacf_show();
void bfacf_page_plot_report();

// Widget callbacks, named for tests.
void bfacf_z_changed();
void bfacf_probabilities_changed();
void bfacf_page_button(int code);
void bfacf_run_toggled(int code);
void bfacf_energy_toggled(int old_value, int* value);
void bfacf_show_selected(int old_value, int* value);
void bfacf_method_selected(int old_value, int* value);
void bfacf_plot_selected(int old_value, int* value);
void bfacf_tab_pressed(int code);

constexpr double BFACF_CRITICAL_Z = 0.2134;
