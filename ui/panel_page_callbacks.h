// The control panel's tab rows and the page callbacks the toolkit calls on
// every page switch: they build a page on its first entry, start and stop
// the interaction modes that belong to a page, and relabel tabs by subpanel.
#pragma once
#include <cstdint>

// The two rows of tabs, made once; the y of the lower row.
double build_panel_tabs();
// The four page callbacks into the toolkit; called before the panel opens.
void install_page_callbacks();

void page_predraw(uint32_t panel_mask);
void page_enter(uint32_t panel_mask, int32_t subpanel_mask);
void page_leave(uint32_t panel_mask, int32_t subpanel_mask);
void page_subpanel(uint32_t panel_mask, int32_t subpanel_mask);
// For widgets that need no callback.
void null_panel_callback(int code);

// Which pages show row A's tabs in the lower row; row B's show there on set B.
constexpr uint32_t TAB_SET_A = 0x3ef545;
constexpr uint32_t TAB_SET_B = 0x10a9a;

// The pages the modules above or beside the panel build and run; set by the
// module that owns each page. An empty slot leaves its page empty.
struct PageHooks {
    void (*build_4d_page)();
    void (*build_sketch_page)();
    void (*start_sketch)(int mode);  // the `sketch` command's entry
    void (*finish_sketch)();
    void (*celtic_panel_enter)();
    void (*celtic_panel_leave)();
    void (*edit_page_enter)();
    void (*edit_page_leave)();
    void (*build_tangle_calc_page)();
    void (*tangle_calc_panel_enter)();
    void (*tangle_calc_panel_leave)();
    void (*welkarn_dyna_masses)(int choice);
    void (*set_welkarn_variant)(int variant);
    void (*welkarn_dyna_panel)();
    void (*welkarn_r_panel)();
    void (*welkarn_x_panel)();
    void (*welkarn_examples_panel)();
    void (*build_lorenz_sliders)();
    void (*dna_search_panel)();
    void (*dna_display_panel)();
    void (*bfacf_page_enter)();
    void (*map_page_enter)();
};
extern PageHooks page_hooks;

// Every command line a page runs goes through this; execute_command_text
// unless a test watches the lines.
extern int (*page_line_runner)(const char* line);
