// The display extras around the link and the read-out line over it, in the
// order the frame draws them.
#include "render/extras_draw.h"

#include <GL/gl.h>
#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/acn.h"
#include "analysis/energies.h"
#include "analysis/geometry.h"
#include "analysis/principal_axes.h"
#include "construct/fourd/fourd.h"
#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/bead_frames.h"
#include "render/clip_plane.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/draw.h"
#include "render/labels_grid.h"
#include "render/materials.h"
#include "render/screen_strings.h"
#include "render/stereo.h"
#include "render/text_hooks.h"
#include "render/texture.h"
#include "render/tube_styles.h"
#include "render/utility_sphere.h"
#include "render/view.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/timed.h"

// Draws the extras selected by the bits of special_mode in two passes: draw_specials works in the
// scene's view transform, and draw_special_overlays puts text over the picture. The overlay pass
// has each read-out written into one shared buffer, then chains the texts on a single raster line
// whose start is tracked by first_overlay_text. The arrow and tangle-holder shapes are display
// lists, built on first use and replayed afterwards. The energy value and the two rate rings
// persist between frames, so what a read-out shows depends on earlier calls. Work owned by other
// modules comes in through hooks that start out null.
void (*worm_draw_all_hook)() = nullptr;
void (*bfacf_draw_marked_sites_hook)() = nullptr;
int (*tangle_holder_count_hook)() = nullptr;
void (*tangle_holder_frame_hook)(int, Vector&, double&, Vector[3]) = nullptr;

static std::string info_lines[2];
static GLuint orientation_arrow_list = 0;
// Kept apart from the list name so that a missing file is tried, and complained about, once rather
// than on every frame.
static bool orientation_arrow_tried = false;
static GLuint tholder_marker_list = 0;
static GLuint skybox_textures[6];
static bool skybox_ready = false;
// The last computed energy; energy_kept stays false until there is one, so the initial 0 is never
// shown as a result.
static double kept_energy = 0;
static bool energy_kept = false;
static bool first_overlay_text = true;

// State of one rate read-out. The entries are overwritten in a circle at index, the last_ fields
// hold the readings of the previous call, and calls counts only up to the end of the stabilizing
// phase. It must start zeroed.
struct RateRing {
    double entries[RATE_RING_SIZE];
    int index;
    int64_t last_t;
    int last_iteration;
    int64_t last_average_t;
    int calls;
    double average;
};
static RateRing frame_rates{};
static RateRing iteration_rates{};

static void call(void (*hook)())
{
    if (hook)
        hook();
}

// ---- info text ----

void set_info_text(int kind, const char* text)
{
    if (kind == 0) {
        info_lines[0].clear();
        info_lines[1].clear();
    } else if (kind == 1 || kind == 2)
        info_lines[kind - 1] = text ? text : "";
}

// The pointer belongs to the stored string, so it holds only until set_info_text next changes that
// line. Numbers other than 1 and 2 give an empty string.
const char* info_text_line(int line)
{
    return line == 1 || line == 2 ? info_lines[line - 1].c_str() : "";
}

// ---- orientation arrows ----

// A line with three numbers; false for any other.
static bool three_numbers(const char* line, float v[3])
{
    const char* p = line;
    for (int k = 0; k < 3; ++k) {
        char* end;
        // strtof skips leading blanks and leaves end at p when it finds no number. Text after the
        // third number is ignored, so "1 2 3 end" still counts as a point.
        v[k] = strtof(p, &end);
        if (end == p)
            return false;
        p = end;
    }
    return true;
}

void load_orientation_arrow()
{
    orientation_arrow_tried = true;
    const char* name = "orientation_arrow.k";
    FILE* file = nullptr;
    if (!open_in_path_quietly(name, "r", &file) || !file) {  // the one message is ours
        print_error("!Error making display list (can't open file `%s').", name);
        return;
    }
    // GL calls up to glEndList are recorded, not executed. The scaling is recorded too and
    // multiplies the caller's matrix at each replay, so a caller must bracket glCallList with a
    // matrix push and pop.
    orientation_arrow_list = glGenLists(1);
    glNewList(orientation_arrow_list, GL_COMPILE);
    glScaled(0.1, 0.1, 0.1);
    bool in_strip = false;
    char* line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, file) >= 0) {  // lines whole, whatever their length
        float v[3];
        // Consecutive point lines form one strip, and a line of another sort, such as a blank one,
        // ends it. One file can thus hold several separate strokes.
        if (three_numbers(line, v)) {
            if (!in_strip)
                glBegin(GL_LINE_STRIP);
            in_strip = true;
            glVertex3f(v[0], v[1], v[2]);
        } else if (in_strip) {
            glEnd();
            in_strip = false;
        }
    }
    if (in_strip)
        glEnd();
    glEndList();
    free(line);
    close_file(file);
}

// With ostart 2 and ostep 3, a closed component of beads 0 to 9 gives 2, 5 and 8; an open one is
// narrowed to 1 to 8 and gives 3 and 6. A step below 1 is taken as 1, since the loop would
// otherwise not advance.
int orientation_arrow_beads(int* out, int capacity)
{
    int n = 0;
    int step = special_options.ostep < 1 ? 1 : special_options.ostep;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        int first = k.first, last = k.last;
        if (!k.closed) {
            ++first;
            --last;
        }
        for (int i = first + special_options.ostart; i <= last; i += step) {
            if (n < capacity)
                out[n] = i;
            ++n;
        }
    }
    return n;
}

void draw_orientation_arrow_at(int bead)
{
    if (!orientation_arrow_list)
        return;
    const Vector& p = beads[bead];
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    bead_frame_view_z(bead);
    // The lift comes before the scaling, so oscale changes the arrow's size but not its distance
    // from the bead. A cyl_rad of 0.5 gives 0.7, outside the tube's radius.
    glTranslated(0, 0, 1.2 * params.cyl_rad + 0.1);
    double s = special_options.oscale;
    glScaled(s, s, s);
    glCallList(orientation_arrow_list);
    glPopMatrix();
}

void draw_orientation_arrows()
{
    set_gl_colour_packed(special_options.colo);
    if (!orientation_arrow_tried)
        load_orientation_arrow();
    if (!orientation_arrow_list)
        return;
    // The first call, with no room, only counts; the second fills a vector of exactly that size.
    // Both must see the same components and options.
    std::vector<int> at(orientation_arrow_beads(nullptr, 0));
    orientation_arrow_beads(at.data(), (int)at.size());
    for (int bead : at)
        draw_orientation_arrow_at(bead);
}

// ---- axes and rods ----

void draw_axes()
{
    const PackedColour colours[3] = {special_options.colx, special_options.coly,
                                     special_options.colz};
    double a = special_options.ascale;
    Vector ends[3] = {{a, 0, 0}, {0, a, 0}, {0, 0, a}};
    for (int k = 0; k < 3; ++k) {
        set_gl_colour_packed(colours[k]);
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(ends[k].x, ends[k].y, ends[k].z);
        glEnd();
    }
    set_gl_colour_packed(special_options.colt);
    for (int k = 0; k < 3; ++k)
        if (special_options.axis_labels[k])
            hooked_text_at(1, special_options.axis_labels[k], ends[k].x, ends[k].y, ends[k].z);
}

static void draw_rod(const Vector& from, const Vector& direction)
{
    draw_arrow(from, direction, params.nsegments, params.fscale, 7, 22, 42, 12);
}

void draw_axis_rods()
{
    use_material(2);
    const Vector units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vector& u : units)
        draw_rod(Vector{0, 0, 0}, u);
}

void draw_attitude_rod(int component)
{
    const Component& k = comps[component];
    // Components of fewer than three beads get no rod. For the others the rod starts at the
    // centroid and follows the first principal axis; the second is computed but not drawn.
    if (k.last - k.first + 1 < 3)
        return;
    Vector centre, axis1, axis2;
    component_centroid(centre, component);
    principal_axes(axis1, axis2, k.first, k.last, centre);
    draw_rod(centre, axis1);
}

void draw_attitude_rods()
{
    use_material(2);
    for (int c = 0; c < ncomps; ++c)
        draw_attitude_rod(c);
}

// ---- tangle-holder markers ----

// A quad counter-clockwise seen from the side it faces (+z or -z).
static void marker_quad(const double corners[4][2], double z, bool facing_up)
{
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        // Reversing the corner order reverses the winding, so corners listed counter-clockwise
        // from +z also come out counter-clockwise when seen from -z.
        const double* c = corners[facing_up ? k : 3 - k];
        glVertex3d(c[0], c[1], z);
    }
    glEnd();
}

// Corners run counter-clockwise from (x0, y0), as marker_quad expects, provided x0 < x1 and y0 <
// y1.
static void rectangle_corners(double out[4][2], double x0, double y0, double x1, double y1)
{
    const double c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    memcpy(out, c, sizeof c);
}

void build_tholder_marker()
{
    tholder_marker_list = glGenLists(1);
    glNewList(tholder_marker_list, GL_COMPILE);
    glColor3d(1, 1, 1);
    glBegin(GL_LINE_LOOP);
    // The point for i = 33 would repeat the first; GL_LINE_LOOP closes the circle by itself.
    for (int i = 0; i < 33; ++i) {
        double a = 2 * M_PI * i / 33;
        glVertex3d(cos(a), sin(a), 0);
    }
    glEnd();
    double bar[4][2], foot[4][2];
    rectangle_corners(bar, -0.08, -0.72, 0.08, 0.72);
    rectangle_corners(foot, 0.08, -0.72, 0.48, -0.56);
    // Tested while the list is compiled, so the chosen colour stays in the list until this
    // function runs again.
    if (anaglyph_on)
        glColor3d(0.7, 0.7, 0.7);
    else
        glColor3d(1, 0.7, 0.4);
    marker_quad(bar, 0.04, true);
    marker_quad(foot, 0.04, true);
    glColor3d(0.5, 0.5, 0.5);
    marker_quad(bar, -0.04, false);
    marker_quad(foot, -0.04, false);
    // The bar shrunk, turned by -60 degrees and raised, behind.
    double slash[4][2];
    double ca = cos(-M_PI / 3), sa = sin(-M_PI / 3);
    // The corner (0.08, 0.72) shrinks to (0.06, 0.54), turns to about (0.498, 0.218) and rises to
    // (0.498, 0.398). Turning keeps the winding, so marker_quad can take the result as it is.
    for (int k = 0; k < 4; ++k) {
        double x = 0.75 * bar[k][0], y = 0.75 * bar[k][1];
        slash[k][0] = ca * x - sa * y;
        slash[k][1] = sa * x + ca * y + 0.18;
    }
    marker_quad(slash, -0.04, false);
    glEndList();
}

void draw_tholder_markers()
{
    int n = tangle_holder_count_hook ? tangle_holder_count_hook() : 0;
    if (n < 1 || !tangle_holder_frame_hook)
        return;
    if (!tholder_marker_list)
        build_tholder_marker();
    for (int k = 0; k < n; ++k) {
        Vector centre, axes[3];
        double size = 1;
        tangle_holder_frame_hook(k, centre, size, axes);
        glPushMatrix();
        glTranslated(centre.x, centre.y, centre.z);
        glScaled(size, size, size);
        apply_axes_matrix(axes[0], axes[1], axes[2]);
        glCallList(tholder_marker_list);
        // Replaying the list leaves its last colour, grey, current; without this the label would
        // be grey too.
        glColor3d(1, 1, 1);
        char label[24];
        snprintf(label, sizeof label, "`H%d", k);
        hooked_markup_text(label, 1, Vector{0.6, 0, 0});
        glPopMatrix();
    }
}

// ---- skybox ----

bool load_skybox()
{
    static const char* const names[6] = {"up.ppm", "dn.ppm", "bk.ppm",
                                         "ft.ppm", "lf.ppm", "rt.ppm"};
    for (int k = 0; k < 6; ++k) {
        int width = 0, height = 0;
        unsigned char* pixels =
            texture_load_ppm_hook ? texture_load_ppm_hook(names[k], &width, &height) : nullptr;
        if (!pixels)
            return false;
        // Without graphics the images are still read and released, so the result tells whether all
        // six can be read even though no texture is made.
        if (graphics_up()) {
            if (skybox_textures[k])
                glDeleteTextures(1, &skybox_textures[k]);
            skybox_textures[k] = make_rgb_texture(pixels, width, height);
        }
        free(pixels);
    }
    // Reached only after all six images have read; a failure returns earlier and leaves the flag
    // as it was.
    skybox_ready = true;
    return true;
}

bool skybox_loaded()
{
    return skybox_ready;
}

// ---- the read-out line ----

void overlay_energy_text(char* text, int size)
{
    // Recomputed only when frame_locdirty is set or nothing has been kept yet. Clearing the flag
    // here is what lets later frames reuse the value. Without a model the energy is 0.
    if (frame_locdirty || !energy_kept) {
        kept_energy = energy_model ? energy_model() : 0;
        energy_kept = true;
        frame_locdirty = 0;
    }
    format_energy_value(text, (size_t)size, kept_energy);
}

void overlay_acn_text(char* text, int size)
{
    double acn = 0, writhe = 0;
    acn_and_writhe(acn, writhe);
    snprintf(text, (size_t)size, "acn = %f, space writhe = %f", acn, writhe);
}

void overlay_rog_text(char* text, int size)
{
    snprintf(text, (size_t)size, "rog = %f", first_component_gyration_radius());
}

void overlay_length_text(char* text, int size)
{
    int n = snprintf(text, (size_t)size, "Length (mx / mn : aver) =");
    // snprintf returns the length it wanted, so n can pass size; the test then ends the loop
    // before size - n turns negative. With size 30, the 25 characters of heading plus 14 for "
    // (1.250 1.000)" make 39, and the text stays cut at 29 characters.
    for (int c = 0; c < ncomps && n < size; ++c) {
        double ratio = 0, mean = 0;
        component_edge_stats(false, c, &ratio, &mean, nullptr);
        n += snprintf(text + n, (size_t)(size - n), " (%.3f %.3f)", ratio, mean);
    }
}

// One call of a rate read-out: the ring takes the rate since the previous
// call, the average is refreshed now and then; "stabilizing" at first.
static void rate_text(RateRing& r, bool iterations, const char* name, char* text, int size)
{
    int64_t t = get_elapsed_ms();
    // Two calls within one millisecond would divide by zero, so the slot keeps its old entry while
    // the index still moves on. A gap of 20 ms gives 50 frames per second, or 150 iterations per
    // second if 3 were done.
    if (t != r.last_t) {
        double per_second = 1000.0 / (double)(t - r.last_t);
        r.entries[r.index] =
            iterations ? (double)(params.iteration - r.last_iteration) * per_second : per_second;
    }
    r.last_t = t;
    r.last_iteration = params.iteration;
    r.index = (r.index + 1) % RATE_RING_SIZE;
    if (t - r.last_average_t >= RATE_AVERAGE_PERIOD_MS) {
        double sum = 0;
        for (double e : r.entries)
            sum += e;
        // Divides by the whole ring even while some entries are still zero. The 58 stabilizing
        // calls outnumber the 54 slots, so the ring has gone round before a number is shown.
        r.average = sum / RATE_RING_SIZE;
        if (!iterations)
            params.fps = r.average;
        r.last_average_t = t;
    }
    if (r.calls < RATE_STABILIZING_CALLS) {
        ++r.calls;
        // Zeroing the time makes the average due again at the next call, so the first number shown
        // is fresh, given an elapsed time of at least 556 ms.
        r.last_average_t = 0;
        snprintf(text, (size_t)size, "stabilizing");
        return;
    }
    snprintf(text, (size_t)size, "%s = %.2f", name, r.average);
}

void overlay_fps_text(char* text, int size)
{
    rate_text(frame_rates, false, "fps", text, size);
}

void overlay_ips_text(char* text, int size)
{
    rate_text(iteration_rates, true, "ips", text, size);
}

void reset_frame_rate_counter()
{
    // Only the call count restarts. The old entries stay, and are passed over during the 58
    // "stabilizing" calls that follow.
    frame_rates.calls = 0;
}

void overlay_euler_text(char* text, int size)
{
    double x = 0, y = 0, z = 0;
    euler_angles_matrix4(x, y, z, view_matrix);
    // Angles that print as 0.0 show without a sign.
    auto tidy = [](double a) { return fabs(a) < 0.05 ? 0.0 : a; };
    snprintf(text, (size_t)size, "%.1f %.1f %.1f", tidy(z), tidy(y), tidy(x));
}

// The line's first text starts at the ipos point; the others follow it.
static void begin_overlay_text()
{
    if (first_overlay_text) {
        Vector window{special_options.ipos[0], special_options.ipos[1], special_options.ipos[2]};
        Vector p;
        // glRasterPos3d sends its point through the current matrices, so the window point is first
        // taken back through them. GL also fixes the raster colour at that call, so the text
        // colour must be set beforehand.
        unproject_overlay_point(p, window);
        glRasterPos3d(p.x, p.y, p.z);
        first_overlay_text = false;
    } else
        hooked_text_at(0, ", ", 0, 0, 0);
}

// The static buffer is shared by all read-outs, so each text must be drawn before the next is
// made.
static void overlay_text(void (*make)(char*, int))
{
    static char text[8192];
    make(text, sizeof text);
    begin_overlay_text();
    hooked_text_at(0, text, 0, 0, 0);
}

void overlay_info_markup_text(const char* text)
{
    hooked_markup_text(text, 0, Vector{0, 0, 0});
}

void overlay_info_text()
{
    // Returning before begin_overlay_text keeps an empty info text from adding a stray comma or
    // claiming the start of the line.
    if (info_lines[0].empty() && info_lines[1].empty())
        return;
    begin_overlay_text();
    for (const std::string& line : info_lines)
        if (!line.empty())
            overlay_info_markup_text(line.c_str());
}

// ---- the passes ----

void draw_specials()
{
    if (!special_mode || !graphics_up())
        return;
    const unsigned mode = (unsigned)special_mode;
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_LINE_BIT |
                 GL_POLYGON_BIT | GL_TEXTURE_BIT);
    if (mode & SPECIAL_SPIN)
        position_spin_plane();
    if (mode & SPECIAL_SPHERE)
        draw_utility_sphere_solid();
    if (mode & SPECIAL_COFMASS)
        draw_centroid_sphere();
    if (mode & SPECIAL_FAXES)
        draw_axis_rods();
    if (mode & SPECIAL_ATTITUDE)
        draw_attitude_rods();
    // The solid sphere, centroid sphere and rods above are drawn before lighting goes off; lines,
    // labels and images follow unlit. This is why the utility sphere is drawn in two places, solid
    // above and wire below.
    glDisable(GL_LIGHTING);
    if (mode & SPECIAL_BGIMAGE)
        draw_background_quad();
    if (mode & SPECIAL_VWTS)
        draw_screen_strings(0);
    if (mode & SPECIAL_LABELS)
        draw_bead_labels();
    if (mode & SPECIAL_AXES)
        draw_axes();
    if (mode & SPECIAL_WORMS)
        call(worm_draw_all_hook);
    if (mode & SPECIAL_SPHERE)
        draw_utility_sphere_wire();
    if (mode & SPECIAL_GRID)
        draw_grid_special();
    if (mode & SPECIAL_THOLDERS)
        draw_tholder_markers();
    if (mode & SPECIAL_CLIPPLANE)
        draw_clip_plane();
    if (mode & SPECIAL_CPANEL)
        draw_panel_in_scene();
    if (mode & SPECIAL_ORIENTATION)
        draw_orientation_arrows();
    // The rotors' guides are drawn every frame by their own show flags
    // (right after this pass), so their bit adds nothing here.
    if (mode & SPECIAL_BFACF)
        call(bfacf_draw_marked_sites_hook);
    glPopAttrib();
    // Mesa can let a colour set just before the pop outlive it.
    glColor4fv(colour);
}

void draw_special_overlays()
{
    if (!special_mode || !graphics_up())
        return;
    const unsigned mode = (unsigned)special_mode;
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT |
                 GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // In the stereo modes the overlays are drawn with identity matrices instead of the ones in
    // force; the copies pushed above bring those back at the end.
    if (stereo_on || anaglyph_on || split_stereo_on) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    if (mode & SPECIAL_VWTS)
        draw_screen_strings(1);
    set_gl_colour_packed(special_options.cole);
    // Reset on each call, so the first text drawn, whichever bits are set, places the raster
    // position anew.
    first_overlay_text = true;
    static void (*const texts[])(char*, int) = {
        overlay_energy_text, overlay_acn_text, overlay_rog_text,  overlay_length_text,
        overlay_fps_text,    overlay_ips_text, overlay_euler_text,
    };
    // Parallel to texts: entry k of one belongs to entry k of the other, and their order is the
    // left-to-right order on screen.
    static const unsigned bits[] = {SPECIAL_ENERGY, SPECIAL_ACN, SPECIAL_ROG, SPECIAL_LENRAT,
                                    SPECIAL_FPS,    SPECIAL_IPS, SPECIAL_EULER};
    for (size_t k = 0; k < sizeof bits / sizeof bits[0]; ++k)
        if (mode & bits[k])
            overlay_text(texts[k]);
    if (mode & SPECIAL_BACKDROP)
        draw_backdrop();
    if (mode & SPECIAL_INFO) {
        set_gl_colour_packed(special_options.cole);
        overlay_info_text();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // The attribute mask leaves out the matrix mode, so glPopAttrib would not restore it; the pops
    // are ordered to end in modelview mode.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glColor4fv(colour);  // as in draw_specials
}

// ---- the title ----

void draw_institution_title(int flag)
{
    static const char* const lines[4] = {"Quorvane", "knots, links and tangles",
                                         "built, relaxed and measured", "see `help' to begin"};
    static const double sizes[4] = {0.01, 0.04, 0.04, 0.02};
    glPushMatrix();
    // Cancels the view's scale, so a scale of 2 is met by 0.5. A scale of 0 is skipped, as it has
    // no reciprocal.
    if (!flag && params.scale != 0)
        glScaled(1 / params.scale, 1 / params.scale, 1 / params.scale);
    glTranslated(-2.27, 0.859, 0);
    glScaled(0.201, 0.201, 0.201);
    // The lines sit at y = 5, -1.4, -7.8 and -14.2 before the 0.201 scaling above is applied.
    for (int k = 0; k < 4; ++k)
        hooked_stroke_text(lines[k], Vector{-8, 5 - 6.4 * k, 4}, sizes[k]);
    glPopMatrix();
}

void draw_institution_title_scaled()
{
    draw_institution_title(0);
}

static void specials_nothing() {}
// A const object at file level is normally private to its source file; the extern declaration in
// the header is what lets other modules link to it.
void (*const specials_empty_hook[2])() = {specials_nothing, specials_nothing};
