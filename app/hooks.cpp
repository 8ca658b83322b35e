// The one place that points every lower floor's hooks at the floors above.
#include "app/hooks.h"

#include "analysis/acn.h"
#include "analysis/crossings.h"
#include "analysis/energies.h"
#include "analysis/field_lines.h"
#include "analysis/forces.h"
#include "analysis/knot_codes.h"
#include "analysis/knot_changed.h"
#include "analysis/polynomials.h"
#include "analysis/proximity.h"
#include "analysis/recording.h"
#include "analysis/relax.h"
#include "analysis/relax_drivers.h"
#include "analysis/rotors.h"
#include "analysis/safety.h"
#include "analysis/test_command.h"
#include "app/command_table.h"
#include "app/dispatcher.h"
#include "app/startup.h"
#include "construct/braids.h"
#include "construct/celtic/celtic.h"
#include "construct/chains.h"
#include "construct/component_rotation.h"
#include "construct/deform.h"
#include "construct/dla.h"
#include "construct/fourd/fourd.h"
#include "construct/fourd/spin_panel.h"
#include "construct/fourd/spun_exports.h"
#include "construct/graph.h"
#include "construct/lines.h"
#include "construct/lsystem.h"
#include "construct/modify.h"
#include "construct/placing.h"
#include "construct/plugins.h"
#include "construct/random_knots.h"
#include "construct/rotation.h"
#include "construct/satellite.h"
#include "construct/torus.h"
#include "knot/arena.h"
#include "lattice/clk_load.h"
#include "lattice/eqclass.h"
#include "knot/bounds.h"
#include "knot/clearance.h"
#include "knot/colour.h"
#include "knot/direct_sum.h"
#include "knot/drawing_styles.h"
#include "knot/history.h"
#include "knot/knot_file.h"
#include "knot/listing.h"
#include "knot/load_save.h"
#include "knot/reshape.h"
#include "knot/sequence.h"
#include "knot/subdivide.h"
#include "lattice/bfacf_command.h"
#include "lattice/clk_checks.h"
#include "lattice/obstacles.h"
#include "lattice/walk_strings.h"
#include "lattice/clk_lattice.h"
#include "lattice/recombination.h"
#include "lattice/strands.h"
#include "lattice/clk_moves.h"
#include "lattice/plot.h"
#include "lattice/ztables.h"
#include "media/height_grid.h"
#include "media/image_in.h"
#include "media/image_out.h"
#include "media/image_writers.h"
#include "media/music.h"
#include "media/mrc.h"
#include "media/nurbs.h"
#include "media/positional_sound.h"
#include "media/postscript.h"
#include "media/postscript_spun.h"
#include "media/ps_options.h"
#include "media/stl_obj_jvx.h"
#include "media/surface_writers.h"
#include "media/video.h"
#include "media/voxels.h"
#include "render/accumulation.h"
#include "render/animation.h"
#include "render/clip_plane.h"
#include "render/component_colours.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/draw.h"
#include "render/eobj.h"
#include "render/materials.h"
#include "render/scenery.h"
#include "render/gl_state.h"
#include "render/screen_strings.h"
#include "render/extras_draw.h"
#include "render/fourd_draw.h"
#include "render/lattice_sites_draw.h"
#include "render/strip_chart_draw.h"
#include "render/labels_grid.h"
#include "render/text_hooks.h"
#include "render/extras_switches.h"
#include "render/shaders.h"
#include "render/stereo.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/tube_radius.h"
#include "render/tube_styles.h"
#include "render/trackball.h"
#include "render/tubes.h"
#include "render/utility_sphere.h"
#include "render/view.h"
#include "render/wavefront.h"
#include "render/wavefront_settings.h"
#include "runtime/demo.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/midi.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/reset.h"
#include "runtime/script_flow.h"
#include "runtime/shm.h"
#include "runtime/speech.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"
#include "tangle/calc_page.h"
#include "tangle/calculator.h"
#include "tangle/dna_display.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_results.h"
#include "tangle/dna_sphere.h"
#include "tangle/entangling.h"
#include "tangle/holders.h"
#include "tangle/paths.h"
#include "tangle/tangles.h"
#include "tangle/templates.h"
#include "tangle/triads.h"
#include "tangle/welkarn.h"
#include "tangle/welkarn_pages.h"
#include "tangle/welkarn_zoo.h"
#include "tangle/worms.h"
#include "ui/celtic_editor.h"
#include "ui/celtic_page.h"
#include "ui/console.h"
#include "ui/devices.h"
#include "ui/edit.h"
#include "ui/edit_page.h"
#include "ui/edit_overlay.h"
#include "ui/exhibit.h"
#include "ui/fonts.h"
#include "ui/fun.h"
#include "ui/help_window.h"
#include "ui/keys.h"
#include "ui/layout.h"
#include "ui/menus.h"
#include "ui/modes.h"
#include "ui/panel_command.h"
#include "ui/panel_display_page.h"
#include "ui/panel_in_view.h"
#include "ui/panel_main_page.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"
#include "ui/panel_pages.h"
#include "ui/panel_sketch_pages.h"
#include "ui/panel_window.h"
#include "ui/picking.h"
#include "ui/proximity_map_window.h"
#include "ui/panel_map_page.h"
#include "ui/panel_bfacf_page.h"
#include "ui/select.h"
#include "ui/sketch.h"
#include "ui/text_objects.h"
#include "ui/windows.h"
#include "ui/zoo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

static int bead_count()
{
    return nbeads;
}

static int component_count()
{
    return ncomps;
}

static bool colour_word(const char* word, int* packed)
{
    PackedColour colour;
    if (!parse_colour(word, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &colour))
        return false;
    *packed = (int)colour;
    return true;
}

static void knot_extent(double high[3], double low[3])
{
    Vector top, bottom;
    knot_bounding_box(top, bottom);
    high[0] = top.x, high[1] = top.y, high[2] = top.z;
    low[0] = bottom.x, low[1] = bottom.y, low[2] = bottom.z;
}

// The view projection of the crossing code: the view window's matrices as
// they are now.
static void crossing_view_matrices(Matrix4& modelview, Matrix4& projection, int viewport[4])
{
    view_matrices_state = 1;
    update_view_matrices();
    modelview = cached_modelview;
    projection = cached_projection;
    for (int i = 0; i < 4; ++i)
        viewport[i] = cached_viewport[i];
}

// The reset steps whose owners stand above the runtime floor. A step not
// named here has no owner in this build and stays an empty slot.
// clang-format off
struct ResetFill {
    const char* name;
    void (*run)();
};
static const ResetFill reset_fills[] = {
    {"device simulator",        vextrin_reset},
    {"flying camera",           [] { fly_on = 0; fly_source = 1; }},
    {"frame-rate count",        reset_frame_rate_counter},
    {"line constructor",        reset_line_options},
    {"rotation angle unit",     [] { angle_unit = 1; }},
    {"transformation axis",     [] { swirl_axis = Vector{0, 1, 0}; }},
    {"gloption reset",          reset_gl_options},
    {"delete all components",   delete_all_components},
    {"braid and mangle",        [] { reset_braid_options(); reset_mangle_options(); }},
    {"view rotation",           [] { set_view_rotation("identity", 0, 0); }},
    {"drawing mode",            [] { knot_drawing_mode = 1; }},
    {"postscript options",      init_postscript_options},
    {"cmode",                   set_cmode_defaults},
    {"per-component drawing",   clear_per_component_drawing},
    {"rotsense",                reset_rotation_senses},
    {"stl export",              reset_stl_settings},
    {"selection flag",          clear_selection_state},
    {"data recording",          data_recording_reset},
    {"bead masses",             [] { masses_on = 0; }},
    {"crossing display flags",  [] { dt_mode = 1; lk_tw_wr_mode = 0; }},
    {"crossing projection",     [] { select_crossing_projection(PROJECTION_Z); }},
    {"crossing work arrays",    [] { reserve_crossing_arrays(0); }},
    {"rotors",                  rotors_reset},
    {"field lines",             field_reset},
    {"strip chart",             plot_reset},
    {"4d spin factor",          four_d_rate_reset},
    {"4d display",              four_d_reset},
    {"idle command",            clear_idle_command},
    {"help-window flag",        reset_help_window_flag},
    {"force defaults",          reset_forces},
    {"wavefront settings",      reset_wavefront_settings},
    {"blinking",                blink_reset},
    {"worm drawing",            triads_reset},
    {"accumulation buffer",     accum_reset},
    {"relaxing",                [] { relaxing = 0; }},
    {"symmetric display",       [] { symmetry_order = 0; symmetry_mirror = 0; }},
    {"torus function",          [] { set_torus_function(0); }},
    {"rational fraction",       [] { rational_fraction = RationalFraction{}; }},
    {"tangle holders and dna",  [] { tangle_holders_clear(); holder_selecting = 0;
                                     dna_loop_reset(); }},
    {"dna loaded section",      dna_model_replaced},
    {"dna junction flag",       dna_results_reset},
    {"mouse view tracking",     enable_trackmouse},
    {"cursor",                  [] { cmd_cursor(0, 1); }},
    {"aggregation",             [] { dla_reset(false); }},
    {"surface colours",         [] { reset_surface_colours(true); }},
    {"tube-radius program",     free_radius_program},
    {"selection flag 2",        [] { clear_selection_pointer(); overlays_on = 0; }},
    {"frame period",            reset_frame_period},
    {"edit pick",               [] { reset_edit_pick_state(); picked_bead = -1; reset_edit_state(); }},
    {"dfunc reset",             reset_display_function},
    {"view window callbacks",   reset_view_window_state},
    {"clip plane",              clip_plane_off},
    {"proximity map",           proximity_map_reset},
    {"dna draw mode",           dna_display_reset},
    {"viewport and stereo eyes", reset_view_viewport},
    {"drawing function",        [] { set_draw_function("normal"); }},
    {"gl switches",             reset_gl_switches},
    {"materials",               reset_materials},
    {"no drawing function",     [] { set_draw_function("nothing"); }},
    {"broken offset function",  [] { set_broken_offset_function(1); }},
    {"3d options",              reset_3d_options},
    {"arrows",                  reset_arrow_parameters},
    {"nonprop",                 [] { set_nonprop_factors(1, 1, 1); }},
    {"frame actions",           reset_frame_actions},
    {"colour init",             colour_init},
    {"shade model",             [] { set_shade_model(nullptr, 0); }},
    {"tube circle table",       make_tube_circle_table},
    {"cylinder radii",          [] { last_tube_radius = params.cfat;
                                     last_cylinder_radius = params.cthin; }},
    {"clear colour",            [] { make_view_window_current();
                                     set_gl_clear_colour_packed((uint32_t)params.background); }},
    {"perspective and look-at", [] { make_view_window_current(); init_view_projection(); }},
    {"hue increment",           set_hue_increment},
    {"light reset",             reset_lights},
    {"shaders off",             glsl_off},
    {"texture factor",          reset_texture_factor},
    {"text objects",            txt_reset},
    {"video",                   video_reset},
    {"openal",                  [] { if (oal_active) oal_close(); }},
    {"midi",                    music_close},
    {"speech",                  say_reset},
    {"lighting texturing fog",  [] { reset_lighting_switches(); texturing_off(); }},
    {"redraw check",            check_if_redraw_needed},
    {"start-up scripts",        run_startup_scripts},
    {"sliders",                 refresh_sliders},
    {"refresh sliders",         refresh_sliders},
    {"panel on",                [] { execute_command_text("panel on"); }},
    {"celtic designer",         celtic_reset},
    {"celtic flag",             [] { celtic_grid_present = 0; }},
    {"utility sphere",          reset_utility_sphere},
    {"scenery",                 scenery_reset},
    {"special",                 [] { special_command(""); }},
    {"backdrop colours",        reset_backdrop_colours},
    {"screen strings",          reset_screen_strings},
    {"screen-string flag",      clear_screen_string_blank},
    {"sketch flag",             reset_sketch_flag},
    {"sketch scale",            reset_sketch_parameters},
};
// clang-format on

// The relaxing modes: the relaxation's idle step with the mouse turning the
// view, or the edit tools' mouse while the drag term holds grab mode on; the
// Celtic editor; the zoo's loading and picking.
static void fill_mode_records()
{
    InteractionModeRecord relaxing;
    relaxing.slots = SLOT_IDLE | SLOT_MOUSE | SLOT_MOTION;
    relaxing.callbacks.idle = relax_idle_callback;
    relaxing.callbacks.mouse = trackmouse_mouse;
    relaxing.callbacks.motion = trackmouse_motion;
    relaxing.enter = [] {
        if (grab_mode)
            set_edit_callbacks(1);
    };
    set_mode_record(MODE_RELAXING, relaxing);
    relaxing.callbacks.idle = relax_idle_callback_limited;
    set_mode_record(MODE_PACED_RELAXING, relaxing);
    set_mode_record(MODE_CELTIC_EDITOR, celtic_mode_record());
    set_mode_record(MODE_SKETCH, sketch_mode_record());
    set_mode_record(MODE_ZOO_LOADING, zoo_loading_mode_record());
    set_mode_record(MODE_ZOO_PICKING, zoo_picking_mode_record());
    set_mode_record(MODE_TANGLE_SOLVER, tsolver_mode_record());
    set_mode_record(MODE_DISTANCE_GRAPH, rpath_mode_record());
    InteractionModeRecord holders;
    holders.slots = SLOT_MOUSE;
    holders.callbacks.mouse = tholder_select_mouse;
    set_mode_record(MODE_TANGLE_HOLDER_SELECTION, holders);
}

// Sketch mode runs the Sketch page's entry and exit, and scaling to the
// sketch size on the Main page.
static void install_sketch_hooks()
{
    page_hooks.start_sketch = [](int) { start_sketch(); };
    page_hooks.finish_sketch = finish_sketch;
    scale_to_sketch_size_hook = [] { scale_link(0, nullptr, 1, sketch_scale_factor, 0, 0); };
}

// The Celtic designer's page and editor, and what the designer asks of them.
static void install_celtic_hooks()
{
    page_hooks.celtic_panel_enter = celtic_panel_enter;
    page_hooks.celtic_panel_leave = celtic_panel_leave;
    celtic_display_hook = celtic_display;
    celtic_redraw_view_hook = [] { post_window_redisplay(VIEW_WINDOW); };
    celtic_redraw_panel_hook = [] { post_window_redisplay(PANEL_WINDOW); };
    celtic_page_shown_hook = [] {
        return panel_exists && current_panel == 1u << CP_SKETCH && current_subpanel == 2 ? 1 : 0;
    };
}

// The 4D module's render and interface services, the 4D page's callbacks and
// the link change that unpositions the spin plane.
static void install_four_d_hooks()
{
    four_d_use_material_hook = use_material;
    four_d_backface_hook = [](int on) { cmd_backface(on); };
    four_d_special_hook = special_command;
    four_d_arrow_hook = [](const Vector& from, const Vector& direction, double length) {
        draw_arrow(from, direction, params.nsegments, length, 26, 77, 122, 45);
    };
    four_d_refresh_sliders_hook = refresh_sliders;
    four_d_redisplay_hook = [] {
        make_view_window_current();
        post_window_redisplay(VIEW_WINDOW);
    };
    four_d_idle_command_hook = [](const char* line) { set_idle_command(line, line ? 1 : 0); };
    spun_export_writers = SpunExportWriters{
        .alloc_control_vertices = alloc_control_vertices,
        .write_dxf_bspline_vertices = write_dxf_bspline_vertices,
        .write_sdl_patch_header = write_sdl_patch_header,
        .write_sdl_patch_cvs = write_sdl_patch_cvs,
        .begin_dxf_faces =
            [](FILE* file, int total) {
                export_file = file;
                export_quad_total = total;
                params.npoly = 0;
            },
        .write_dxf_3dface =
            [](const Vector& a, const Vector& b, const Vector& c, const Vector& d) {
                surface_quad.c0 = a;
                surface_quad.c1 = b;
                surface_quad.c2 = c;
                surface_quad.c3 = d;
                write_dxf_3dface();
            },
        .display_scene = display_scene,
    };
    apply_spin_angles_hook = apply_spin_angles;
    respin_and_redraw_hook = respin_and_redraw;
    spin_latitude_changed_hook = spin_latitude_changed;
    toggle_spin_run_hook = toggle_spin_run;
    reset_spin_hook = reset_spin;
    spin_plane_forget_hook = forget_spin_plane;
    start_spin_display_hook = [](int x, int y) {
        begin_spin_plane_drag(x, y);
        if (nbeads > 0)
            set_idle_function(MODE_SPIN_DISPLAY);
    };
}

// The Sketch, 4D and Lorenz pages with sketch mode's operations.
static void install_sketch_page_hooks()
{
    sketch_page_hooks = {
        .delete_all_sketch = delete_all_sketch,
        .delete_last_sketch_bead = delete_last_sketch_bead,
        .finish_sketch = finish_sketch,
        .toggle_backdrop = toggle_backdrop,
        .complete_sketch_component = complete_sketch_component,
        .backdrop_button = &backdrop_button,
        .auto_splitting = &sketch_auto_split,
    };
    page_hooks.build_sketch_page = build_sketch_page;
    page_hooks.build_4d_page = build_4d_page;
    page_hooks.build_lorenz_sliders = build_lorenz_sliders;
    page_hooks.edit_page_enter = edit_page_enter;
    page_hooks.edit_page_leave = edit_page_leave;
}

// The proximity map: its recomputes from the relaxation and from link
// changes, its window's redisplay, the view's mark and its panel page.
static void install_proximity_map_hooks()
{
    proximity_map_open_hook = proximity_map_is_open;
    compute_proximity_map_hook = compute_proximity_map;
    proximity_map_recompute_hook = proximity_map_recompute;
    post_map_redisplay_hook = post_map_redisplay;
    draw_proximity_pair_hook = draw_proximity_pair;
    page_hooks.map_page_enter = build_map_page;
}

static void fill_reset_steps()
{
    for (const ResetFill& fill : reset_fills)
        if (!set_reset_step(fill.name, fill.run)) {
            fprintf(stderr, "no reset step named `%s'\n", fill.name);
            abort();
        }
    reset_background_black_hook = reset_background_black;
}

// The lattice engine's loaders, its site display, its markers and its page.
static void install_bfacf_load_hooks()
{
    test_clk_embed_hook = [] { clk_embed_knot(); };
    bfacf_draw_marked_sites_hook = bfacf_draw_marked_sites;
    clk_draw_site_points_hook = draw_lattice_site_points;
    lattice_image_reader_hook = [](const char* path, int* width, int* height) {
        return load_pnm(path, width, height);
    };
    clk_scenery_add_eobj_at_hook = scenery_add_eobj_at;
    clk_txt_save_state_hook = txt_save_state;
    bfacf_build_panel_hook = build_bfacf_page;
    bfacf_update_z_widgets_hook = update_bfacf_z_widgets;
    bfacf_apply_show_hook = apply_bfacf_show;
    bfacf_plot_report_hook = bfacf_page_plot_report;
    news_canonical_form_hook = news_canonical_form_buffer;
    clk_write_csv_hook = clk_write_csv;
    clk_tclasp_partner_hook = find_tclasp_partner;
    clk_parsite_partner_hook = find_parsite_partner;
    // Strand passages and curbs sound their notes while music is on.
    bfacf_play_note_hook = midi_note_on;
    bfacf_music_on_hook = [] { return music_is_on() ? 1 : 0; };
    // A page opened before any bfacf command is not left empty.
    page_hooks.bfacf_page_enter = build_bfacf_page;
}

// Strand passage and recombination: the scan and separation for the
// markers and the orient word, and the marker group's removal.
static void install_strand_hooks()
{
    recombo_scan_sites_hook = [](void (*callback)(const LatticeEdge*, const LatticeEdge*)) {
        return recombo_scan_sites(clkp, callback);
    };
    clk_arc_separation_hook = clk_arc_separation;
    clk_delete_marker_group_hook = [](int group, bool text_too) {
        scenery_delete_group(group);
        if (text_too)
            txt_delete_group(group);
    };
}

// The scans' markers "|0" and "|1" fall back on the shipped marker object.
static void place_lattice_marker(const char* name, const Vector& point)
{
    if (name[0] == '|' && !scenery_has_resident())
        scenery_load_resident("bfacf/marker.eobj");
    scenery_add_eobj_at(name, point);
}

// The lattice checks and obstacles: tightness for `if`, the tube and
// scenery rasterisers.
static void install_lattice_obstacle_hooks()
{
    lattice_tight_hook = [] { return bfacf_is_tight() ? 1 : 0; };
    clk_rasterize_link_hook = rasterize_knot_voxels;
    clk_rasterize_object_hook = rasterize_scenery_object;
    clk_scenery_add_eobj_at_hook = place_lattice_marker;
}

// The tangle calculator's page and its view of the stack (mode 4).
static void install_tangle_calculator_page_hooks()
{
    page_hooks.build_tangle_calc_page = build_tangle_calculator_page;
    page_hooks.tangle_calc_panel_enter = tangle_calc_panel_enter;
    page_hooks.tangle_calc_panel_leave = tangle_calc_panel_leave;
    set_mode_record(MODE_TANGLE_CALCULATOR, tangle_calc_mode_record());
}

// The strip chart the engine feeds and the overlay pass draws; the
// screened-Coulomb terms of the moves' energy test.
static void install_strip_chart_and_energy_hooks()
{
    bfacf_plot_push_hook = plot_push_value;
    plot_draw_hook = draw_strip_chart;
    strip_chart_draw_hook = plot_draw;
    clk_site_energy_hook = coulomb_site_energy;
    clk_pair_energy_hook = coulomb_u_pair_energy;
}

void install_hooks()
{
    // runtime: the dispatcher, the link's counts, colour words, the console,
    // a failed require stopping its script
    execute_words_hook = execute_command_words;
    reapply_clip_plane_hook = set_clip_plane;
    bead_count_hook = bead_count;
    component_count_hook = component_count;
    colour_word_hook = colour_word;
    message_output_hook = console_append;
    messages_on_stdout_hook = [] { return !console_enabled; };

    // runtime: the exhibit's part in timed commands and demos
    tfunc_exhibit_clear_activity = exhibit_clear_activity;
    tfunc_exhibit_step = exhibit_step_hook;
    close_control_windows_hook = close_control_windows;
    vextrin_update_hook = vextrin_frame_hook;
    anaglyph_on_hook = [] { return anaglyph_on; };
    stereo_on_hook = [] { return stereo_on; };
    split_stereo_on_hook = [] { return (int)split_stereo_on; };
    interrupt_requested_hook = interrupt_requested;
    test_cursor_hook = print_device_cursor;
    test_649_hook = test_649;
    test_load_pam_hook = test_load_pam;
    test_read_mrc_hook = mrc_read_map;
    read_height_grid_hook = read_afm_grid;
    image_anaglyph_texture_hook = anaglyph_texture_option;
    bg_load_ppm_keyed_hook = load_ppm_keyed;
    bg_load_pix_keyed_hook = load_pix_matte_keyed;
    bg_load_pam_hook = load_pam_file;
    bg_read_frame_buffer_hook = read_frame_buffer;
    texture_load_ppm_hook = load_pnm;
    texture_load_pix_hook = load_pix_matte;
    texture_load_pam_hook = load_pam_texture;
    eobj_load_pix_hook = [](const char* path, int* width, int* height) {
        return load_pix_matte_keyed(path, width, height, 0, 0, 0, 0);
    };
    eobj_load_pam_hook = [](const char* path, int* width, int* height, int grey_alpha) {
        return load_pam(path, width, height, grey_alpha, 1.0);
    };
    eobj_load_ppm_hook = [](const char* path, int* width, int* height) {
        return load_ppm_keyed(path, width, height, 0, 0, 0, 0);
    };
    stereo_background_image_hook = [] {
        if (background_image_shown())
            draw_background_image();
    };

    // runtime: what `if' and `until' measure
    knot_diameter_hook = knot_diameter;
    knot_max_radius_hook = knot_max_radius;
    knot_extent_hook = knot_extent;
    projection_crossings_hook = count_crossings;
    knot_thickness_hook = knot_thickness;
    thickness_alt_hook = thickness_alt;
    average_crossing_number_hook = average_crossing_number;
    energy_hook = [] { return energy_model(); };
    knot_energy_hook = [] { return energy_model(); };
    knot_is_knotted_hook = [] { return (int)is_knotted(); };
    stop_reading_hook = request_stop_reading;
    until_trial_hook = service_mild_interrupt;  // a signal's action comes between trials

    // runtime: the relaxation's state for conditions and interrupts
    relaxing_hook = [] { return relaxing; };
    configuration_safe_hook = [] { return (int)configuration_is_safe(); };
    min_segment_distance_hook = min_segment_distance;
    stop_relaxation_hook = [] { relaxing = 0; };
    stop_parameter_animation_hook = stop_parameter_animation;

    // analysis: what the relaxation step calls above it
    flying_on_hook = [] { return (int)fly_on; };
    fly_camera_step_hook = fly_camera_step;
    plugin_update_step_hook = plugin_update_step;
    scenery_dynamics_on_hook = [] { return scenery_settings.dynamics ? 1 : 0; };
    scenery_dynamics_step_hook = scenery_dynamics_step;
    scenery_avoidance_on_hook = [] { return scenery_settings.active_present ? 1 : 0; };
    scenery_box_contains_hook = [](const Vector& p) { return scenery_box_contains(p); };
    scenery_shift_hook = scenery_shift;
    scenery_text_position_hook = txt_object_position;
    scenery_project_4d_hook = [](const double point[4]) {
        return project_4d_point(Point4d{point[0], point[1], point[2], point[3]});
    };
    centre_link_mass_hook = [] { centre_link("mass"); };
    make_view_current_hook = make_view_window_current;
    display_scene_hook = display_scene;
    view_display_hook = [] {
        if (graphics_up() && display_function)
            display_function();
    };
    post_view_redisplay_hook = [] { post_window_redisplay(0); };
    shm_display_hook = view_display_hook;  // `shm ppppopen` draws between its lines
    exhibit_relax_step_hook = exhibit_step_hook;
    project_to_window_hook = [](const Vector& p, Vector& window) { project_to_window(window, p); };
    screen_point_to_ray_hook = screen_point_to_ray;
    set_edit_mode_hook = set_edit_mode;
    edit_key_hook = edit_key;
    crossing_view_matrices_hook = crossing_view_matrices;

    // analysis: the experiments' turns of the view, unprojection and PNG files
    test_view_rotation_hook = set_view_rotation;
    test_view_rows_hook = set_view_matrix_rows;
    test_unproject_hook = unproject_from_window;
    test_write_png_hook = [](FILE* file, const unsigned char* rgb, int width, int height) {
        std::string reason;
        return write_png_picture(file, RgbPicture{rgb, width, height}, reason);
    };

    // knot: the change notification, placing, lattice sections, colours, tubes
    knot_changed_hook = knot_changed;
    steps_since_change_hook = [] { return steps_since_change; };
    centre_link_default_hook = centre_link_default;
    fit_link_to_size_hook = fit_link_to_size;
    // graph mode: its relaxation, listing and files
    relax_graph_hook = relax_graph;
    print_graph_hook = print_graph;
    write_graph_hook = write_graph;
    read_graph_hook = read_graph;
    snap_to_lattice_hook = snap_to_lattice;
    handle_CUBE_section_hook = handle_CUBE_section;
    write_CUBE_section_hook = write_CUBE_section;
    // knot: sequences read CUBE records and show walks with cylinders
    cube_read_walk_hook = cube_read_walk;
    use_cylinders_for_lattice_hook = use_cylinders_for_lattice;
    sequence_at_end_hook = sequence_at_end;
    // lattice: the bfacf command jitters its written-back beads
    bfacf_jitter_hook = jitter_beads;
    summand_centring_hook = [] { centre_link("mass"); };
    // knot: the Celtic designer owns the CELT section and may save a grid alone
    handle_CELT_record_hook = celtic_handle_CELT_record;
    write_CELT_section_hook = celtic_write_CELT_section;
    celtic_grid_to_save_hook = celtic_grid_to_save;
    colour_components_hook = colour_components;
    slide_redraw_hook = [] {
        if (graphics_up())
            display_scene();
    };
    deform_redraw_hook = [] {
        if (graphics_up())
            display_scene();
    };
    twfix_hook = cmd_twfix;
    find_command_hook = find_command;
    record_string_hook = [](char letter, const char* text) {
        if (data_file_open)
            record_string_value(letter, text);
    };
    record_real_hook = [](char letter, double value) {
        if (data_file_open)
            record_real_value(letter, value);
    };

    // construct: the tangle calculator of random tangles; the DNA model's
    // sphere, which arcs end on; the cylinders lattice walks are drawn with
    tangle_calc_run_hook = tangle_calc_run;
    // tangle: holders from knot files, templates behind the calculator's
    // letters, the boxes of a placement, the holder circles drawn
    // every load also starts the triads afresh, whether or not it read sections
    kept_holders_loaded_hook = [](int holders_before) {
        tholder_after_load(holders_before);
        triads_after_load();
    };
    triads_take_sections();
    triads_draw_hook = triads_draw;
    tangle_template_holders_hook = tangle_template_holders;
    put_tangles_in_template_hook = put_tangles_in_template_letter;
    tangle_template_list_hook = tangle_template_list;
    tangle_boxes_hook = tangle_template_boxes;
    tangle_holders_clear_hook = tangle_holders_clear;
    tangle_holder_count_hook = tangle_holder_count;
    entangling_password_hook = entangling_password;
    tangle_holder_frame_hook = tangle_holder_frame;
    tangle_box_count_hook = placed_box_count;
    tangle_box_circle_hook = placed_box_circle;
    // tangle: worms from and into knot files, their frames drawn, their
    // segments' angles under the edit tool
    worm_free_all_hook = worm_free_all;
    worms_loaded_hook = worm_take_kept_sections;
    write_WORM_section_hook = worm_write_sections;
    worm_draw_all_hook = worm_draw_all;
    worm_display_on_hook = worm_display_on;
    worm_find_segment_hook = [](int bead) -> void* { return worm_find_segment(bead); };
    worm_segment_angle_hook = worm_segment_angle;
    worm_set_angle_hook = worm_set_segment_angle;
    worm_rebuild_all_hook = worm_rebuild_all;
    lattice_cylinders_hook = use_cylinders_for_lattice;
    dna_sphere_hook = [](double& radius, Vector& centre) {
        radius = dna_sphere_radius;
        centre = dna_sphere_centre;
    };

    // render: the pointer shape; the selection and edit tools' overlay
    cursor_hook = cmd_cursor;
    edit_overlay_hook = draw_edit_overlay;

    // render: the text objects' overlay pass (with the control panel inside
    // the view) and their share of the view's mouse, before the screen
    // strings'; the Display settings page's perspective-only controls
    text_overlay_hook = txt_render;
    text_click_hook = [](int button, int state, int x, int y) {
        if (txt_mouse_click(button, state, x, y))
            return true;
        return screen_string_click(button, state, x, y);
    };
    delete_knot_labels_hook = txt_delete_knot_labels;
    // render: what the display extras ask of the floors above
    set_info_text_hook = set_info_text;
    // ui: the Welkarn zoo's cells and target in the knot zoo's picker
    welkarn_zoo_setup();
    draw_special_overlays_hook = draw_special_overlays;
    draw_panel_objects_hook = draw_panel_objects;
    panel_logical_size_hook = [](double& width, double& height) {
        const WindowRecord& p = windows[PANEL_WINDOW];
        width = p.ortho_max_x - p.ortho_min_x;
        height = p.ortho_max_y - p.ortho_min_y;
    };
    component_at_point_hook = component_at_screen_point;

    // render: the fonts the view's texts are drawn in
    draw_text_at_hook = [](int set_position, const char* text, double x, double y, double z) {
        draw_text_at(set_position, 0, text, x, y, z);
    };
    draw_text_in_font_hook = [](int font_number, const char* text, double x, double y, double z) {
        if (stroke_mode)
            return;
        if (font_number >= 0 && font_number < BITMAP_FONT_COUNT)
            draw_text_font(static_cast<BitmapFont>(font_number), text, x, y, z);
        else
            draw_text_at(1, 0, text, x, y, z);
    };
    draw_text_8x13_hook = draw_text_8x13;
    draw_markup_text_hook = draw_markup_text;
    draw_stroke_text_hook = draw_stroke_text;
    text_width_hook = text_width_current_font;
    sync_sphere_show_toggle_hook = sync_sphere_show_toggle;
    text_motion_hook = txt_panel_motion;
    hide_in_view_panel_hook = [] { set_embedded_panel_shown(0); };
    perspective_controls_hook = enable_perspective_controls;

    // ui: End and Esc of the command line leave or enter full screen
    in_fullscreen_hook = [] { return (int)in_fullscreen; };
    leave_fullscreen_hook = leave_fullscreen;

    // ui: the control panel's sliders after typed lines, its buttons after `font'
    refresh_sliders_hook = refresh_sliders;
    mark_buttons_for_redraw_hook = mark_buttons_for_redraw;

    // knot: the history keeps the page shown with each entry and shows it
    // again; pages are built only with the panel window open
    history_panel_state_hook = [](uint32_t* panel, uint32_t* subpanel) {
        *panel = current_panel;
        *subpanel = (uint32_t)current_subpanel;
    };
    history_select_panel_hook = [](uint32_t panel, uint32_t subpanel) {
        if (panel_exists)
            select_panel_subpanel(panel, (int32_t)subpanel);
    };
    history_buttons_hook = set_history_buttons;

    // ui: the Forces menu's entries run the panel's button actions
    panel_button_action_hook = panel_button_action;

    // construct: the satellites sweep the tubes once through the "companion"
    // drawing function; the per-component section counts would break the
    // sampler's count of quads, so the sweep uses the global ones
    stop_head_drawing_hook = [] { set_head_drawing("off", 0, 0, 0, 0, "", 1); };
    tube_section_limits_hook = [](int* max_sides, int* max_curve) {
        *max_sides = tube_rings.max_nseg;
        *max_curve = tube_rings.max_ncur;
    };
    companion_sweep_hook = [] {
        int per_component = per_component_sections;
        per_component_sections = 0;
        save_restore_draw_function(0);
        set_draw_function("companion");
        draw_knot();
        save_restore_draw_function(1);
        per_component_sections = per_component;
    };
    companion_sweep_point = &surface_quad.c3;

    // construct: the view turned by aligning it
    view_rotation_changed_hook = [] { view_matrices_state = 1; };

    // analysis and runtime: the interaction modes the relaxation runs in,
    // the panel it shows first, and the idle command for `if idling'
    set_interaction_mode_hook = set_idle_function;
    draw_control_panel_hook = draw_control_panel;

    // ui: what the `panel` command switches and uses of the panel window
    panel_angle_variable = &panel_angle;
    panel_mouse_enabled_variable = &panel_mouse_enabled;
    panel_drawing_enabled_variable = &panel_drawing_enabled;
    install_panel_input_hook = install_panel_input_callbacks;
    choose_panel_font_hook = choose_panel_font;
    format_slider_value_hook = [](char* out, size_t size, double value) {
        format_slider_value(out, size, value, true);  // fixed point, also from 1e6 up
    };

    // ui: the panel floating in the view draws and takes presses as the
    // panel window's objects do
    embedded_panel_mouse_hook = [](int button, int state, double x, double y) {
        return embedded_panel_mouse(button, state, x, y) ? 1 : 0;
    };
    embedded_panel_motion_hook = embedded_panel_motion;
    draw_embedded_panel_objects_hook = draw_embedded_panel_objects;
    resize_control_panel_hook = [](int width, int height) { resize_control_panel(width, height); };

    // runtime and ui: the panel's memo at exit, and the page `help panel` names
    save_panel_state_hook = save_panel_state;
    close_recordings_hook = [] {
        video_close_at_exit();
        oal_close_at_exit();
        music_close();
    };
    video_capture_tick_hook = video_capture_tick;
    video_capturing_hook = [] { return video_capturing; };
    openal_on_hook = [] { return oal_active; };
    audio_started_hook = [] { return oal_active; };
    midi_started_hook = [] { return music_is_on() ? 1 : 0; };
    play_bead_note_hook = play_bead_note;
    oracle_music_init_hook = music_init;
    oracle_music_close_hook = music_close;
    oracle_note_on_hook = midi_note_on;
    oracle_say_hook = say_text;
    oal_update_hook = oal_update;
    get_panel_number_hook = [](const char* name, int* number) {
        return panel_number_from_word(name, *number, number) ? 1 : 0;
    };
    current_panel_hook = [] { return (unsigned)current_panel; };
    current_subpanel_hook = [] { return (unsigned)current_subpanel; };
    idling_hook = [] { return idle_command ? 1 : 0; };
    // runtime: `if accbuffon`
    accum_buffer_on_hook = [] { return accumulating; };
    fill_mode_records();
    install_celtic_hooks();
    install_sketch_page_hooks();
    install_proximity_map_hooks();
    install_bfacf_load_hooks();
    install_strand_hooks();
    install_lattice_obstacle_hooks();
    install_tangle_calculator_page_hooks();
    welkarn_pages_install();
    dna_display_setup();  // the looping model's drawing, pages, memo line and DNAL
    install_strip_chart_and_energy_hooks();
    install_sketch_hooks();
    install_four_d_hooks();

    // render: surface style 102 captures the spun surface as PostScript;
    // knot: nload's lettered picture
    spun_capture_begin_hook = spun_capture_begin;
    spun_capture_quad_hook = spun_capture_quad;
    spun_capture_end_hook = spun_capture_end;
    nload_picture_hook = [](const char* name) { psout(name, "", "", 1); };

    fill_reset_steps();
}
