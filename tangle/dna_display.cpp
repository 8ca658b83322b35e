// The looping model's display state, its drawing over the knot, the status
// label, the two CONS pages and their actions, and the DNAL section.
#include "tangle/dna_display.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "analysis/forces.h"
#include "knot/drawing_styles.h"
#include "knot/knot_file.h"
#include "knot/vector.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/screen_strings.h"
#include "render/tube_styles.h"
#include "render/utility_sphere.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_results.h"
#include "tangle/dna_sphere.h"
#include "ui/edit_overlay.h"
#include "ui/fonts.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

// Draws the DNA looping model over the knot, builds the two panel pages that control it, and reads
// and writes the model as a DNAL file section. dna_display_setup installs the entry points as
// hooks, so the rest of the program reaches the drawing, the pages and the section through them.
// The pages' widgets hold pointers to the settings here and in dna_params; a callback updates what
// is derived from a setting and asks for a redisplay, and dna_draw_model reads the settings
// afresh. Buttons pass a code to dna_panel_action, which does the work and then renews the status
// label. The model lives in shared globals, chiefly dna_geometry, dna_loop_type and
// solution_found.
int dna_display_flags = 1;
double dna_cone_height = 1;
int dna_cone_slices = 16;
int dna_cone_stacks = 10;
double dna_fan_height = 1;
double dna_label_offset = 0.7;
double dna_vscale = 1;
int dna_label_font = 1;

// The solution browser's state. With these starting values the indices run from 0 to 999 and are
// written as "000" to "999".
static int browse_count = 1000, browse_digits = 3, browse_index = 0;
// The display list's GL name; 0 means none was generated yet, since glGenLists hands out nonzero
// names.
static GLuint zone_list = 0;
// Cleared when the list's contents are stale. The name in zone_list is kept and the list compiled
// again under it at the next draw.
static int zone_list_valid = 0;
static int search_page_built = 0, display_page_built = 0;
static double background_grey = 0;

constexpr double DEGREES = M_PI / 180;
constexpr uint32_t CONS_MASK = 1u << CP_CONS;
// The two pages share the CONS panel and differ by these masks; dna_panel_action codes 1 and 2
// switch between them.
constexpr int32_t SEARCH_SUBPANEL = 2, DISPLAY_SUBPANEL = 4;
constexpr PackedColour ACTION_COLOUR = 0xff33ff44;

// Runs a command line through the page's own runner when one is installed, and straight through
// the executor otherwise.
static void run_line(const char* line)
{
    if (page_line_runner)
        page_line_runner(line);
    else
        execute_command_text(line);
}

static void verbose(const char* text)
{
    print_message_verbose(text);
}

void dna_redisplay_view()
{
    post_window_redisplay(VIEW_WINDOW);
}

void dna_set_display_flags(int flags)
{
    dna_display_flags = flags;
    knot_drawing_mode = (flags & DNA_SHOW_ARCS) ? 1 : 0;
    dna_redisplay_view();
}

// Only marks the list stale; build_zone_list compiles it when the zones are next drawn. Hidden
// zones therefore cost no redisplay while the slider moves.
void dna_zones_changed()
{
    zone_list_valid = 0;
    if (dna_display_flags & DNA_SHOW_ZONES)
        dna_redisplay_view();
}

void dna_display_reset()
{
    dna_display_flags = 1;
}

// ---- drawing ----

static const Vector* model_points[4] = {&dna_geometry.t0, &dna_geometry.u0, &dna_geometry.v0,
                                        &dna_geometry.w0};
// Same order as model_points, so that one index k pairs a point with its direction and its label.
// Both arrays hold addresses inside dna_geometry, so a newly read or found model shows up without
// touching them.
static const Vector* model_directions[4] = {&dna_geometry.dir_t, &dna_geometry.dir_u,
                                            &dna_geometry.dir_v, &dna_geometry.dir_w};

// The frame whose z axis is z, at the origin.
static void turn_z_axis_to(const Vector& z)
{
    // The pair is free to lie at any turn about z: the cone is round about that axis, and the zone
    // grid looks the same whichever way it faces.
    Vector p, q;
    perpendicular_pair_vector(p, q, z);
    apply_axes_matrix(p, q, z);
}

// A solid cone with its apex at the unit point, opening outward along it.
static void draw_point_cone(const Vector& point)
{
    glPushMatrix();
    glTranslated(point.x, point.y, point.z);
    Vector inward;
    // glutSolidCone puts its base at z = 0 and its apex at z = height. With z turned inward, the
    // step of minus the height moves the base outward from the sphere, which brings the apex back
    // to the point exactly.
    negate_vector(inward, point);
    turn_z_axis_to(inward);
    glTranslated(0, 0, -dna_cone_height);
    // The cone angle is the full opening, so half of it gives the base radius: 90 degrees and
    // height 1 make tan(45) * 1 = 1.
    double base = tan(dna_params.cone_angle * DEGREES / 2) * dna_cone_height;
    glutSolidCone(base, dna_cone_height, std::max(dna_cone_slices, 3),
                  std::max(dna_cone_stacks, 1));
    glPopMatrix();
}

// The fan at a point: the sector perpendicular to the axis, around the
// direction of the point, of the fan angle.
static void draw_point_fan(const Vector& point, const Vector& axis)
{
    Vector a, b;
    // Half the fan angle goes to each side of the point's direction: a fan of 60 degrees has its
    // edges at +30 and -30 about the axis.
    double half = dna_params.fan_angle * DEGREES / 2;
    rotate_about_vector(a, axis, point, half);
    rotate_about_vector(b, axis, point, -half);
    draw_angle_sector(point, a, b, dna_fan_height);
}

// Compiles the grid of one zone about the z axis, unless a valid list exists. It makes GL calls,
// so it is reached only from dna_draw_model, after the graphics_up check.
static void build_zone_list()
{
    if (zone_list_valid && zone_list)
        return;
    if (!zone_list)
        zone_list = glGenLists(1);
    double D = dna_params.close_distance;
    // The n rings have n - 1 gaps, which together span half the close distance: 60 degrees gives n
    // = 6 and s = 30 / 5 = 6 degrees. The minimum of 3 keeps the divisor n - 1 from reaching zero
    // for small distances.
    int n = std::max(3, round_to_int(D / 10));
    double s = (D / 2) / (n - 1);
    glNewList(zone_list, GL_COMPILE);
    // The colour is recorded in the list, so each call of the list leaves red as the current
    // colour; dna_draw_model picks its own colour again after the zones.
    glColor3d(1, 0, 0);
    draw_sphere_grid(n, 24, 0, s, 0, 15);
    glEndList();
    zone_list_valid = 1;
}

// Draws the one list four times, turned to each point in turn. A zone's radius is half the close
// distance, so two zones just touch when their points are that distance apart.
static void draw_zones()
{
    build_zone_list();
    for (const Vector* p : model_points) {
        glPushMatrix();
        turn_z_axis_to(*p);
        glCallList(zone_list);
        glPopMatrix();
    }
}

// centre + R * s * v
static void model_to_space(Vector& out, const Vector& v, double s)
{
    // Does by hand what the translate and scale in dna_draw_model do by matrix, because the labels
    // are drawn after that matrix is popped. With a sphere radius of 2, s = 0.7 lands 1.4 from the
    // centre.
    mult_vector(out, dna_sphere_radius * s, v);
    add_vector(out, out, dna_sphere_centre);
}

static void draw_point_labels()
{
    static const char* names[4] = {"t_{0}", "u_{0}", "v_{0}", "w_{0}"};
    double offset = dna_label_offset;
    // The leader line runs from b, a little clear of the label, to the surface at 1. Offset 0.7
    // gives b = 0.9 and a line from 0.9 to 1; offset 1.5 gives a line from 1.4 to 1. A label too
    // near the surface gets none: 0.9 gives b = 1.1, already past it.
    double b = offset > 1 ? offset - 0.1 : offset + 0.2;
    bool leader = offset > 1 ? b >= 1 : b <= 1;
    for (int k = 0; k < 4; ++k) {
        Vector at;
        model_to_space(at, *model_points[k], offset);
        draw_markup_text(names[k], 1, at);
        if (leader) {
            Vector from, to;
            model_to_space(from, *model_points[k], b);
            model_to_space(to, *model_points[k], 1);
            glBegin(GL_LINES);
            glVertex3d(from.x, from.y, from.z);
            glVertex3d(to.x, to.y, to.z);
            glEnd();
        }
    }
}

static void draw_direction_labels()
{
    static const char* names[4] = {"t", "u", "v", "w"};
    // The distance of a label from its point along the direction: it follows the sphere's radius
    // and the vector scale with a tenth to spare, plus a fixed gap of 0.4. Radius 1 and scale 1
    // give 1.5.
    double reach = dna_sphere_radius * dna_vscale * 1.1 + 0.4;
    for (int k = 0; k < 4; ++k) {
        Vector at, step;
        model_to_space(at, *model_points[k], 1);
        mult_vector(step, reach, *model_directions[k]);
        add_vector(at, at, step);
        draw_markup_text(names[k], 1, at);
    }
}

// The markup code that switches to the chosen font. The values 1, 2, 4 and 8 are one bit per entry
// of the page's font buttons, and 1 falls to the default.
static const char* label_font_tag()
{
    switch (dna_label_font) {
    case 2:
        return "`h";
    case 4:
        return "`T";
    case 8:
        return "`P";
    default:
        return "`H";
    }
}

// Draws whatever the flags ask for. Cones, fans, vectors and zones appear even without a solution;
// the points and all the labels need solution_found.
void dna_draw_model()
{
    int flags = dna_display_flags;
    if (!flags || !graphics_up())
        return;
    const DnaGeometry& g = dna_geometry;
    // Saves the culling, lighting and colour state changed below, so that the matching pop leaves
    // the knot's drawing unaffected.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    // The insides of the cones and both faces of the fans can be seen, so culling is off and the
    // back faces are lit too.
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    use_material(10);

    glPushMatrix();
    const Vector& c = dna_sphere_centre;
    double R = dna_sphere_radius;
    glTranslated(c.x, c.y, c.z);
    // From here to the pop, one unit is the sphere's radius, so the model's unit vectors can be
    // used directly as positions on the sphere.
    glScaled(R, R, R);
    if (flags & DNA_SHOW_CONES) {
        draw_point_cone(g.t0);
        draw_point_cone(g.v0);
    }
    if (flags & DNA_SHOW_FANS) {
        draw_point_fan(g.u0, g.dir_v);
        draw_point_fan(g.w0, g.dir_t);
    }
    if (flags & DNA_SHOW_VECTORS) {
        use_material(2);
        for (int k = 0; k < 4; ++k)
            draw_arrow(*model_points[k], *model_directions[k], params.nsegments, dna_vscale, 7, 22,
                       42, 12);
    }
    // Zones, points and labels are drawn in plain colours, which lighting would override.
    glDisable(GL_LIGHTING);
    if (flags & DNA_SHOW_ZONES)
        draw_zones();
    // Tests the top bit of the background's green byte to pick a contrasting colour: a grey of 200
    // (0xc8) has it set and gets black, a grey of 100 (0x64) gets white.
    if (params.background & 0x8000)
        glColor3d(0, 0, 0);
    else
        glColor3d(1, 1, 1);
    if ((flags & DNA_SHOW_POINTS) && solution_found) {
        glBegin(GL_POINTS);
        for (const Vector* p : model_points)
            glVertex3d(p->x, p->y, p->z);
        glEnd();
    }
    // The labels must come after this pop, since model_to_space already applies the sphere's
    // radius and centre and would otherwise count them twice.
    glPopMatrix();

    if (solution_found && (flags & (DNA_SHOW_POINTS | DNA_SHOW_VECTORS))) {
        // The labels' font is theirs: the markup state is put back after
        // them, so that other text keeps its own.
        BitmapFont font = markup_font, small_font = markup_small_font;
        int line_height = markup_line_height;
        // This string holds only the font code and shows nothing; it is drawn for its effect on
        // the markup state that the labels then use.
        draw_markup_text(label_font_tag(), 0, Vector{0, 0, 0});
        if (flags & DNA_SHOW_POINTS)
            draw_point_labels();
        if (flags & DNA_SHOW_VECTORS)
            draw_direction_labels();
        markup_font = font;
        markup_small_font = small_font;
        markup_line_height = line_height;
    }
    glPopAttrib();
}

// ---- status label ----

// "Direct ", "Inverse " or "No solution", then what was built from it.
static std::string status_text()
{
    std::string text;
    switch (dna_loop_type & DNA_LOOP_KIND_MASK) {
    case DIRECT:
        text = "Direct ";
        break;
    case INVERSE:
        text = "Inverse ";
        break;
    default:
        text = "No solution";
    }
    // Matches only when exactly one of the three bits is set; with none or several, the first word
    // stands alone.
    switch (dna_loop_type & (DNA_PRE_MADE | DNA_POST_MADE | DNA_HOLLIDAY_MADE)) {
    case DNA_HOLLIDAY_MADE:
        text += "(Holliday Junction)";
        break;
    case DNA_POST_MADE:
        text += "(Post)";
        break;
    case DNA_PRE_MADE:
        text += "(Pre)";
        break;
    }
    return text;
}

// The screen strings' special bit, set directly: the `special` word for it
// answers every use with a notice that it is deprecated.
static void show_screen_strings(bool on)
{
    if (on)
        special_mode |= SPECIAL_VWTS;
    else
        special_mode &= ~SPECIAL_VWTS;
}

// Call after anything that changes the loop type or the text flag. With the flag off the screen
// strings are hidden; with it on, the text is set again through the same commands a user could
// type.
void dna_status_label()
{
    if (!(dna_display_flags & DNA_SHOW_TEXT)) {
        show_screen_strings(false);
        return;
    }
    show_screen_strings(true);
    run_line("font 4");
    std::string line = "nstring 30 30 \"" + status_text() + "\"";
    run_line(line.c_str());
}

// ---- actions ----

// Loads a knot of the found pair from the knot memory and checks its type;
// false without a solution.
static bool fetch_solution(const char* announce, const char* name, int type, const char* wrong)
{
    // Cleared before the load so that the type compared below is the one the load brought, not a
    // leftover. Without a solution it stays 0, which the status text words as "No solution".
    dna_loop_type = 0;
    if (!solution_found) {
        print_error("!No solution found.");
        return false;
    }
    verbose(announce);
    dna_memory_load(name);  // brings the loop type it was saved with
    // A wrong type is reported but does not count as failure: the knot is loaded by now, and the
    // caller goes on to the status label.
    if ((dna_loop_type & DNA_LOOP_KIND_MASK) != type)
        print_error("%s", wrong);
    return true;
}

// The one entry for the pages' action buttons. Codes up to 100 change pages or run parameter
// scripts; those above 100 act on the knot or the search.
void dna_panel_action(int code)
{
    // The junction is undone first, so that an action above 100 starts from the knot as it was
    // before the junction was made.
    if (code > 100 && dna_holliday_junction_shown())
        dna_undo_holliday_junction();
    undo_armed = 0;
    switch (code) {
    case 1:
        select_panel_subpanel(CONS_MASK, DISPLAY_SUBPANEL);
        break;
    case 2:
        select_panel_subpanel(CONS_MASK, SEARCH_SUBPANEL);
        break;
    case 3:
        run_line("<dna-spar.qvs");
        break;
    case 4:
        run_line("<dna-ipar.qvs");
        break;
    case 5:
        run_line("<dna-setandsearch.qvs");
        break;
    // The search is handed to the timed function instead of looping here, so the panel stays
    // responsive and "stop" (107) can end it with "tfunc reset".
    case 102:
        run_line("del all");
        cmd_tfunction("0.1", "ldna try -1.0", 0, 0, "", 2, 0.1, 0, 0);
        break;
    case 103:
        dna_make_pre_post("pre");
        break;
    case 104:
        dna_make_pre_post("post");
        break;
    case 105:
        if (!fetch_solution("\n\nload \\inv\n", "inv", INVERSE,
                            "!DNA loop type is not INVERSE as expected."))
            return;
        break;
    case 106:
        if (!fetch_solution("\n\nload \\dir\n", "dir", DIRECT,
                            "!DNA loop type is not DIRECT as expected."))
            return;
        break;
    case 107:
        run_line("tfunc reset");
        break;
    case 108:
        print_message("ACN = %f\n", dna_acn_function(dna_params.acn_split));
        break;
    case 109:
        dna_remake_loops();
        break;
    case 110:
        dna_make_holliday_junction();
        break;
    }
    dna_status_label();
}

// ---- callbacks ----

static void redraw_view_callback()
{
    dna_redisplay_view();
}

// Keeps close_cos in step with the angle in degrees: a close distance of 60 gives 0.5. The zones
// are drawn from the same distance, so their list goes stale too.
static void dna_close_changed()
{
    dna_params.close_cos = cos(dna_params.close_distance * DEGREES);
    dna_zones_changed();
}

static void dna_intangle_changed()
{
    // The cosine falls as the angle grows, so the greatest angle gives the low bound and the least
    // angle the high one: 60 to 120 degrees becomes -0.5 to 0.5.
    dna_params.intangle_cos_low = cos(dna_params.intangle_greatest * DEGREES);
    dna_params.intangle_cos_high = cos(dna_params.intangle_least * DEGREES);
}

// The ACN function reads the exclude flag at every call.
static void dna_exclude_changed(int, int*) {}

// Writes one grey level into all three colour bytes under a full top byte: 0.2 becomes 51 (0x33)
// and the background 0xff333333. The value is clamped first because this slider may go past its
// ends, and the clamped value is what the slider then holds.
static void dna_bgvalue_changed()
{
    background_grey = std::clamp(background_grey, 0.0, 1.0);
    int v = std::clamp(round_to_int(background_grey * 255), 0, 255);
    params.background = (int)(0xff000000u + (uint32_t)v * 65536 + (uint32_t)v * 256 + (uint32_t)v);
    dna_redisplay_view();
}

static void dna_show_changed(int, int*)
{
    knot_drawing_mode = dna_display_flags & DNA_SHOW_ARCS;
    dna_status_label();
    dna_redisplay_view();
}

// Nothing to recompute: the font is looked up each time the labels are drawn.
static void label_font_changed(int, int*)
{
    dna_redisplay_view();
}

// The index written with browse_digits digits, zero-padded.
static std::string browse_name(int index)
{
    char text[32];
    // The width is held to 1 to 20, which with the terminator fits the 32 bytes. It is a minimum:
    // index 7 at 3 digits gives "007", while 1000 keeps its four digits.
    snprintf(text, sizeof text, "%0*d", std::clamp(browse_digits, 1, 20), index);
    return text;
}

// Loads the solution at browse_index. An index dragged off either end is only wrapped, -1 to the
// last and browse_count to 0, and nothing is loaded by that call.
static void dna_browse_load()
{
    if (browse_index < 0) {
        browse_index = browse_count - 1;
        return;
    }
    if (browse_index >= browse_count) {
        browse_index = 0;
        return;
    }
    std::string line = "ldna read " + browse_name(browse_index);
    run_line(line.c_str());
    dna_redisplay_view();
}

// Moves by delta with wraparound, then loads; delta 0 loads the present index again. The index is
// in range by then, so the wrap in dna_browse_load does not cut the load short.
static void dna_browse_step(int delta)
{
    // An empty range has nothing to load and would make the remainder below divide by zero.
    if (browse_count <= 0) {
        browse_index = 0;
        return;
    }
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder: index 0 with delta -1 of 1000 gives -1, then 999.
    browse_index = ((browse_index + delta) % browse_count + browse_count) % browse_count;
    dna_browse_load();
    // The index changed behind the slider's back, so the sliders are told to show it.
    refresh_sliders();
}

// Shows the effect of a new digit count by printing the first and last names it gives, such as 000
// to 999.
static void dna_browse_range()
{
    print_message("Browsing solutions %s to %s.\n", browse_name(0).c_str(),
                  browse_name(browse_count - 1).c_str());
}

// ---- the pages ----

constexpr int SLIDER_PAST_ENDS = SLIDER_HORIZONTAL | SLIDER_WHEEL;

// Puts a horizontal slider of height 10 on a CONS page. Exactly one of value and int_value is
// given, the other being null; the variable must outlive the page, as the slider keeps working on
// it.
static void slider(int32_t subpanel, int scale, bool past_ends, double* value, int* int_value,
                   const char* label, SliderCallback callback, double x, double y, double width,
                   double min, double max)
{
    int flags = scale | (past_ends ? SLIDER_PAST_ENDS : SLIDER_HORIZONTAL);
    make_subpanel_slider(flags, value, int_value, label, callback, CONS_MASK, x, y, 10, width, min,
                         max, subpanel);
}

// A button that sends its code to dna_panel_action, so a new code needs a case there as well.
static void action(int32_t subpanel, int code, const char* label, double x, double y,
                   double width)
{
    make_subpanel_button(nullptr, dna_panel_action, code, label, nullptr, ACTION_COLOUR, x, y,
                         width, 10, ACTION_COLOUR, CONS_MASK, subpanel);
}

static void label(int32_t subpanel, const char* text, double x, double y, double width = 40)
{
    make_subpanel_label(text, CONS_MASK, subpanel, x, y, width, 10);
}

// A labelled pair of "min" and "max" sliders over one range.
static void range_row(const char* name, double y, double* least, double* greatest, double min,
                      double max, SliderCallback callback)
{
    label(SEARCH_SUBPANEL, name, 4, y, 13);
    slider(SEARCH_SUBPANEL, SLIDER_LINEAR, true, least, nullptr, " min", callback, 17, y, 67.5,
           min, max);
    slider(SEARCH_SUBPANEL, SLIDER_LINEAR, true, greatest, nullptr, " max", callback, 88.5, y,
           67.5, min, max);
}

// The button's code is the step itself: 0, -1 or 1.
static void browse_button(int code)
{
    dna_browse_step(code);
}

// Builds the page once; later calls return at the flag, so the widgets are not added twice. Rows
// go down from y = 275 in steps of 12, and the columns at x = 4 and x = 82 are 74 wide, ending at
// 156.
void dna_search_panel()
{
    if (search_page_built)
        return;
    search_page_built = 1;
    constexpr int32_t S = SEARCH_SUBPANEL;
    DnaSearchParams& p = dna_params;
    label(S, "DNA looping search", 4, 275, 80);
    slider(S, SLIDER_LINEAR, true, &p.cone_angle, nullptr, " cone", redraw_view_callback, 4, 263,
           74, 0, 180);
    slider(S, SLIDER_LINEAR, true, &p.fan_angle, nullptr, " fangle", redraw_view_callback, 82, 263,
           74, 0, 180);
    slider(S, SLIDER_LOG, true, &p.length0, nullptr, " length0", nullptr, 4, 251, 74, 5, 150);
    slider(S, SLIDER_LOG, true, &p.length1, nullptr, " length1", nullptr, 82, 251, 74, 5, 150);
    slider(S, SLIDER_LINEAR, true, &p.close_distance, nullptr, " close", dna_close_changed, 4, 239,
           74, 0, 90);
    slider(S, SLIDER_LOG, true, nullptr, &p.Nedges, " Nedges", nullptr, 82, 239, 74, 9, 30);
    action(S, 108, "ACN", 4, 227, 35);
    make_subpanel_radio_button(1, &p.exclude, " exclude intradomainal xings", dna_exclude_changed,
                               CONS_MASK, S, 43, 227, 113, 8);
    range_row("inv", 215, &p.acn_inv_least, &p.acn_inv_greatest, 0, 3, nullptr);
    range_row("dir", 203, &p.acn_dir_least, &p.acn_dir_greatest, 0, 3, nullptr);
    range_row("intang", 191, &p.intangle_least, &p.intangle_greatest, 0, 180,
              dna_intangle_changed);
    range_row("arc", 179, &p.arc_least, &p.arc_greatest, 70, 120, nullptr);
    slider(S, SLIDER_LOG, false, &p.default_time_limit, nullptr, " search", nullptr, 88.5, 167,
           67.5, 0.5, 102.2);
    action(S, 3, "set spar", 4, 155, 35);
    action(S, 4, "set ipar", 43, 155, 35);
    action(S, 5, "set from file and search", 4, 143, 74);
    action(S, 102, "search", 82, 143, 35);
    action(S, 107, "stop", 121, 143, 35);
    static const struct {
        const char* name;
        int code;
    } fetches[] = {{"inv", 105}, {"dir", 106}, {"pre", 103}, {"HJ", 110}, {"post", 104}};
    // Five buttons of width 27.2 with gaps of 4 make the step 31.2; the last ends at 4 + 124.8 +
    // 27.2 = 156, flush with the right column.
    for (int k = 0; k < 5; ++k)
        action(S, fetches[k].code, fetches[k].name, 4 + 31.2 * k, 131, 27.2);
    label(S, "Browse:", 4, 119);
    make_subpanel_radio_button(1, &params.verbose, " verbose output", nullptr, CONS_MASK, S, 84,
                               119, 72, 8);
    slider(S, SLIDER_LINEAR, false, nullptr, &browse_digits, " format", dna_browse_range, 4, 107,
           74, 2, 5);
    slider(S, SLIDER_LOG, true, nullptr, &browse_count, " num soln", nullptr, 82, 107, 74, 10,
           1000);
    slider(S, SLIDER_LINEAR, true, nullptr, &browse_index, " load", dna_browse_load, 4, 95, 74, 0,
           100);
    static const struct {
        const char* name;
        int delta;
        double x;
    } steps[] = {{"load", 0, 82}, {"prev", -1, 108}, {"next", 1, 134}};
    for (const auto& s : steps)
        make_subpanel_button(nullptr, browse_button, s.delta, s.name, nullptr, ACTION_COLOUR, s.x,
                             95, 22, 10, ACTION_COLOUR, CONS_MASK, S);
    make_subpanel_radio_button(0, &p.method, "default|planar", nullptr, CONS_MASK, S, 4, 77, 25,
                               16);
    label(S, "method", 29, 77, 30);
    make_subpanel_radio_button(0, &p.join_type, "bezier|line", nullptr, CONS_MASK, S, 66.4, 77, 25,
                               16);
    label(S, "join", 91.4, 77, 30);
    action(S, 109, "remake", 124.8, 80, 27.2);
    make_subpanel_button(nullptr, dna_panel_action, 1, "--> Display", nullptr, ACTION_COLOUR, 4, 4,
                         48, 10, ACTION_COLOUR, CONS_MASK, S);
}

// The utility sphere's controls on the display page: show, radius, refine
// and kind, applied as the `special` and `sphere` commands would.
static int sphere_kind_choice = SPHERE_CHEAPO, sphere_refine_choice = 2;

// Turns the page's choices into commands, sending kind and refinement only when they differ from
// the last call. The last values start at -1, which no choice equals, so the first call sends the
// kind in any case.
static void apply_sphere_controls()
{
    static int last_kind = -1, last_refine = -1;
    run_line(utility_sphere.show_toggle ? "spec +sphere" : "spec -sphere");
    static const char* kind_words[4] = {"luxo", "cheapo", "icos", "teapot"};
    int kind = sphere_kind_choice;
    // The kind is one bit per button, mapped here to an index into kind_words: 4 gives 2, "icos",
    // and anything but 1, 2 or 4 gives "teapot".
    int index = kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : 3;
    // The slider shows 0 to 5 but may go past its ends, so the limit here lets it reach 7 and no
    // further.
    sphere_refine_choice = std::clamp(sphere_refine_choice, 0, 7);
    if (kind != last_kind) {
        run_line((std::string("sphere ") + kind_words[index]).c_str());
    }
    // Only these two kinds are given a refinement; the command names the kind again in front of
    // the number.
    if (sphere_refine_choice != last_refine && (kind == SPHERE_LUXO || kind == SPHERE_ICOS)) {
        std::string line = std::string("sphere ") + kind_words[index] + " " +
                           std::to_string(sphere_refine_choice);
        run_line(line.c_str());
    }
    last_kind = kind;
    last_refine = sphere_refine_choice;
    dna_redisplay_view();
}

static void sphere_radio_changed(int, int*)
{
    apply_sphere_controls();
}

static void sphere_refine_changed()
{
    apply_sphere_controls();
}

static void sphere_controls(int32_t subpanel, double x, double y)
{
    // The buttons work on copies, filled from the sphere's present state before they are made; a
    // change reaches the sphere through a command and not by a direct write.
    sphere_kind_choice = utility_sphere.kind;
    sphere_refine_choice = utility_sphere.refine;
    make_subpanel_label("Utility sphere", CONS_MASK, subpanel, x, y, 74, 10);
    make_subpanel_radio_button(0, &utility_sphere.show_toggle, " show", sphere_radio_changed,
                               CONS_MASK, subpanel, x, y - 10, 30, 8);
    slider(subpanel, SLIDER_LOG, true, &utility_sphere_radius, nullptr, " radius",
           redraw_view_callback, x, y - 22, 74, 0.2, 5);
    slider(subpanel, SLIDER_LINEAR, true, nullptr, &sphere_refine_choice, " refine",
           sphere_refine_changed, x, y - 34, 74, 0, 5);
    make_subpanel_radio_button(0, &sphere_kind_choice, " luxo| cheapo| icos| other",
                               sphere_radio_changed, CONS_MASK, subpanel, x, y - 70, 40, 32);
}

// Builds the page once, like the search page. Most controls only redraw, since dna_draw_model
// reads their variables each time.
void dna_display_panel()
{
    if (display_page_built)
        return;
    display_page_built = 1;
    run_line("glop backface f");
    constexpr int32_t D = DISPLAY_SUBPANEL;
    label(D, "DNA looping display", 4, 275, 80);
    slider(D, SLIDER_LOG, true, &dna_cone_height, nullptr, " height", redraw_view_callback, 4, 251,
           74, 0.2, 5);
    slider(D, SLIDER_LOG, true, nullptr, &dna_cone_slices, " slices", redraw_view_callback, 4, 239,
           74, 5, 102);
    slider(D, SLIDER_LOG, true, nullptr, &dna_cone_stacks, " stacks", redraw_view_callback, 4, 227,
           74, 1, 30);
    slider(D, SLIDER_LOG, true, &dna_fan_height, nullptr, " height", redraw_view_callback, 82, 251,
           74, 0.2, 5);
    label(D, "Show:", 4, 211, 30);
    label(D, "Label font:", 34, 211, 44);
    sphere_controls(D, 82, 211);
    // All nine labels drive the bits of one flag word, so their order has to agree with the
    // DNA_SHOW_ bits.
    make_subpanel_radio_button(1, &dna_display_flags,
                               " arcs| points| vectors| cones| fans| zones| perps| chords| text",
                               dna_show_changed, CONS_MASK, D, 4, 157, 30, 54);
    make_subpanel_radio_button(0, &dna_label_font, " Helvetica| Helvetica (sm)| Times| Other",
                               label_font_changed, CONS_MASK, D, 34, 187, 30, 24);
    slider(D, SLIDER_LOG, true, &params.cyl_rad, nullptr, " cyl-rad", redraw_view_callback, 4, 145,
           74, 0.02, 2);
    slider(D, SLIDER_LOG, true, &dna_label_offset, nullptr, " offset", redraw_view_callback, 4,
           133, 74, 0.2, 2);
    slider(D, SLIDER_LOG, true, &dna_vscale, nullptr, " vscale", redraw_view_callback, 4, 121, 74,
           0.2, 2);
    // Undoes the packing of dna_bgvalue_changed so the slider starts at the present background:
    // 0xff333333 gives 0x33 = 51 and 51 / 255 = 0.2. Only the green byte is read, so a coloured
    // background is represented by its green.
    background_grey = (((uint32_t)params.background >> 8) & 0xff) / 255.0;
    slider(D, SLIDER_LINEAR, true, &background_grey, nullptr, " bgvalue", dna_bgvalue_changed, 4,
           109, 74, 0, 1);
    make_subpanel_button(nullptr, dna_panel_action, 2, "--> Search", nullptr, ACTION_COLOUR, 4, 4,
                         48, 10, ACTION_COLOUR, CONS_MASK, D);
}

// ---- the preference memo ----

void dna_write_guipref(FILE* file)
{
    // Writes the flags only when they differ from the starting value 1, which dna_display_reset
    // also restores.
    if (dna_display_flags != 1)
        fprintf(file, "ldna draw %d\n", dna_display_flags);
}

// ---- the DNAL section ----

static uint32_t be32_at(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift, so a first byte of 0x80 or more does not
    // run into the sign bit. Bytes 0, 0, 1, 2 give 258 on any machine.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// Copies the bits instead of casting the pointer, which needs no alignment of p and breaks no
// aliasing rule.
static float float_at(const unsigned char* p)
{
    uint32_t bits = be32_at(p);
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

static void put_be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((char)((v >> shift) & 0xff));
}

// Narrows to a 4-byte float, so a value read back from a saved section may differ slightly from
// the double in memory.
static void put_float(std::string& out, double value)
{
    float f = (float)value;
    uint32_t bits;
    memcpy(&bits, &f, 4);
    put_be32(out, bits);
}

static bool loop_type_is_inverse(int type)
{
    return (type & DNA_LOOP_KIND_MASK) == INVERSE;
}

// The ACN, writhe and loop lengths of the results the type chooses.
static void set_chosen_results(int type, const double values[4])
{
    // Any type that is not inverse, 0 included, goes to the direct results; model_section chooses
    // the same way when writing.
    if (loop_type_is_inverse(type)) {
        dna_inverse.acn = values[0];
        dna_inverse.writhe = values[1];
        dna_inverse.length0 = values[2];
        dna_inverse.length1 = values[3];
    } else {
        dna_direct.acn = values[0];
        dna_direct.writhe = values[1];
        dna_direct.length0 = values[2];
        dna_direct.length1 = values[3];
    }
}

static void print_point(const char* point_label, const Vector& point, const char* dir_label,
                        const Vector& dir)
{
    print_message("%s", point_label);
    print_with_length_vector(point);
    print_message("%s", dir_label);
    print_with_length_vector(dir);
}

// Takes the model from a section's bytes, the mirror of model_section. The long form is 5 floats,
// the type, 8 vectors of 12 bytes and 2 lengths: 20 + 4 + 96 + 8 = 128. The short form leaves out
// the first 20 bytes, giving 108. The loop type is 0 afterwards unless one of these two brought
// it.
void dna_read_DNAL_payload(const unsigned char* payload, int length)
{
    dna_loop_type = 0;
    if (!payload)
        return;
    const unsigned char* p = payload;
    // The results precede the type that says whose they are, so they wait here until it is read.
    // The short form has none, and the chosen results then become zeros.
    double values[4] = {0, 0, 0, 0};
    if (length == 128) {
        for (double& v : values) {
            v = float_at(p);
            p += 4;
        }
        if (params.verbose)
            print_message("ACN = %f, swrithe = %f, len0 = %f, len1 = %f\n", values[0], values[1],
                          values[2], values[3]);
        double radius = float_at(p);
        p += 4;
        // A radius the sphere cannot have leaves it as it is.
        if (std::isfinite(radius) && radius > 0 && radius != dna_sphere_radius) {
            dna_sphere_radius = radius;
            dna_redisplay_view();
            if (params.verbose)
                print_message("Changing radius of utility sphere to %f.\n", radius);
        }
    }
    if (length == 128 || length == 108) {
        dna_loop_type = (int)(int32_t)be32_at(p);
        p += 4;
        set_chosen_results(dna_loop_type, values);
    }
    // The file order of the vectors, four points and then four directions; it must stay the same
    // as in model_section.
    Vector* vectors[8] = {&dna_geometry.t0,    &dna_geometry.u0,    &dna_geometry.v0,
                          &dna_geometry.w0,    &dna_geometry.dir_t, &dna_geometry.dir_u,
                          &dna_geometry.dir_v, &dna_geometry.dir_w};
    for (Vector* v : vectors) {
        v->x = float_at(p);
        v->y = float_at(p + 4);
        v->z = float_at(p + 8);
        p += 12;
    }
    dna_params.length0 = float_at(p);
    dna_params.length1 = float_at(p + 4);
    if (params.verbose) {
        const DnaGeometry& g = dna_geometry;
        print_point("\nt0: ", g.t0, ", dir_t: ", g.dir_t);
        print_point("\nu0: ", g.u0, ", dir_u: ", g.dir_u);
        print_point("\nv0: ", g.v0, ", dir_v: ", g.dir_v);
        print_point("\nw0: ", g.w0, ", dir_w: ", g.dir_w);
        int kind = dna_loop_type & DNA_LOOP_KIND_MASK;
        print_message("\nLength of arcs is %f and %f (target lengths), loop type is %s",
                      dna_params.length0, dna_params.length1,
                      kind == INVERSE  ? "inverse.\n"
                      : kind == DIRECT ? "direct.\n"
                                       : "unknown.\n");
    }
    zone_list_valid = 0;
}

// The section the model makes: 128 bytes at save levels 1 and 2, else 108.
static std::string model_section()
{
    // The byte order here is the file format: a change needs the same change in
    // dna_read_DNAL_payload, which tells the forms apart by their total length alone.
    std::string out;
    int level = dna_params.save_level;
    if (level == 1 || level == 2) {
        bool inverse = loop_type_is_inverse(dna_loop_type);
        put_float(out, inverse ? dna_inverse.acn : dna_direct.acn);
        put_float(out, inverse ? dna_inverse.writhe : dna_direct.writhe);
        put_float(out, inverse ? dna_inverse.length0 : dna_direct.length0);
        put_float(out, inverse ? dna_inverse.length1 : dna_direct.length1);
        put_float(out, dna_sphere_radius);
    }
    put_be32(out, (uint32_t)dna_loop_type);
    const DnaGeometry& g = dna_geometry;
    for (const Vector* v : {&g.t0, &g.u0, &g.v0, &g.w0, &g.dir_t, &g.dir_u, &g.dir_v, &g.dir_w}) {
        put_float(out, v->x);
        put_float(out, v->y);
        put_float(out, v->z);
    }
    put_float(out, dna_params.length0);
    put_float(out, dna_params.length1);
    return out;
}

static void write_section_bytes(FILE* file, const unsigned char* payload, size_t length)
{
    // The head is 8 bytes, the tag and a big-endian length that counts the payload only: 128 is
    // written as 00 00 00 80.
    std::string head = "DNAL";
    put_be32(head, (uint32_t)length);
    fwrite(head.data(), 1, head.size(), file);
    fwrite(payload, 1, length, file);
}

// A section kept from a loaded file goes out again byte for byte and takes precedence over the
// model in memory. Otherwise a section is made from the model, and without a solution nothing is
// written.
void dna_write_DNAL(FILE* file)
{
    KeptSection kept;
    if (kept_section("DNAL", 0, &kept)) {
        write_section_bytes(file, kept.payload, (size_t)kept.length);
        return;
    }
    if (!solution_found)
        return;
    std::string payload = model_section();
    write_section_bytes(file, reinterpret_cast<const unsigned char*>(payload.data()),
                        payload.size());
}

// Has to be called when a new model takes the place of a loaded one; as long as the kept section
// stays, dna_write_DNAL writes that and not the new model.
void dna_model_replaced()
{
    forget_kept_sections("DNAL");
}

// Must run before a file with a DNAL section is read or written or the pages are opened, because
// those paths reach this code through the hooks set here.
void dna_display_setup()
{
    DNAL_section_read_hook = dna_read_DNAL_payload;
    write_DNAL_section_hook = dna_write_DNAL;
    write_dna_preferences_hook = dna_write_guipref;
    page_hooks.dna_search_panel = dna_search_panel;
    page_hooks.dna_display_panel = dna_display_panel;
    dna_draw_model_hook = dna_draw_model;
}
