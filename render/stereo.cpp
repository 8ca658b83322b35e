// Stereo views: the eye model, each eye's off-axis frustum, the hardware,
// anaglyph and side-by-side frames, `aa` and `anaglyph`.
#include "render/stereo.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstring>

#include "knot/colour.h"
#include "knot/view_matrix.h"
#include "render/accumulation.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/materials.h"
#include "render/render_local.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"

// Draws the scene once per eye, each from its own position through an off-centre frustum.
// init_stereo_eyes must run first: it turns the window size into the screen corners that
// stereo_eye_projection scales to the near plane. The two display functions then loop over left
// and right, keeping the images apart by draw buffer, colour mask or viewport half. The commands
// change the same eye, mask and method settings, which later frames read. Anaglyph also takes over
// the colour settings and the mono camera, and gives them back when it stops.
constexpr double UNITS_PER_CM = 0.40609137;
constexpr double PIXELS_PER_INCH = 92;
constexpr double CM_PER_INCH = 2.54;
constexpr double STEREO_FAR = 1022;

int stereo_on = 0;
unsigned char split_stereo_on = 0;
int anaglyph_on = 0;
double eye_separation = 3;
Vector stereo_eye{0, 0, 68 * UNITS_PER_CM}, stereo_direction{0, 0, -1}, stereo_up{0, 1, 0};
double stereo_frustum[6] = {0, 0, 0, 0, 0, 0};
double anaglyph_grey_levels[2] = {1, 1};
double anaglyph_saturation = 0.29;
int anaglyph_saved_scmode = 1;
void (*stereo_palette_hook)(int anaglyph) = nullptr;
void (*stereo_background_image_hook)() = nullptr;

static const Vector viewer_position{0, 0, 68};  // centimetres in front of the screen centre
static Vector upper_corner, lower_corner;
static double near_plane = 0, far_plane = STEREO_FAR;
static Vector eye_offset{0, 0, 0};
static double separation_units = 0;
static unsigned char matrices_captured = 0;
// Red, green, blue of the left eye, then of the right.
static unsigned char anaglyph_masks[2][3] = {{1, 0, 0}, {0, 1, 1}};
// When 0, the display functions load no eye matrices of their own before drawing each eye.
static int new_method = 1;
static double saved_saturation = 0;
static double z_settings[3] = {4, 10, 15};
// The mono camera, given back when anaglyph goes off: each eye pass leaves
// its own look-at and frustum behind.
static Matrix4 mono_look_at;

void stereo_eye_model(StereoEyeModel& model)
{
    model.upper_corner = upper_corner;
    model.lower_corner = lower_corner;
    model.near_plane = near_plane;
    model.far_plane = far_plane;
    model.separation = separation_units;
}

// ---- the eye model ----

void init_stereo_eyes(int width, int height)
{
    if (split_stereo_on)
        width /= 2;
    // The pose returns to its default here, so an eye placed with stereo_set_eye lasts only until
    // the model is next rebuilt, for instance by set_eye_separation.
    stereo_up = Vector{0, 1, 0};
    stereo_direction = Vector{0, 0, -1};
    mult_vector(stereo_eye, UNITS_PER_CM, viewer_position);
    // The corners are measured from the eye, so the screen centre has a negative z, about -27.61
    // units for 68 centimetres. The projection divides by this z, so it must not be zero.
    Vector centre;
    mult_vector(centre, -UNITS_PER_CM, viewer_position);
    // Pixels become inches, then centimetres, then model units: one pixel is about 0.0112 units,
    // so a width of 800 gives a half-width of about 4.48.
    double per_pixel = (1 / PIXELS_PER_INCH) * CM_PER_INCH * UNITS_PER_CM;
    Vector half{width * per_pixel / 2, height * per_pixel / 2, 0};
    add_vector(upper_corner, centre, half);
    sub_vector(lower_corner, centre, half);
    far_plane = STEREO_FAR;
    // The near plane lies a fifth of the way to the screen, about 5.52 units out, which leaves
    // room for objects in front of the screen.
    near_plane = length_vector(centre) * 0.2;
    eye_offset = Vector{eye_separation * UNITS_PER_CM * 0.5, 0, 0};
    separation_units = UNITS_PER_CM * eye_separation;
    matrices_captured = 0;
}

static void view_window_size(int& width, int& height)
{
    width = windows[VIEW_WINDOW].width;
    height = windows[VIEW_WINDOW].height;
}

void set_eye_separation(double separation)
{
    eye_separation = separation;
    int width, height;
    view_window_size(width, height);
    init_stereo_eyes(width, height);
}

// Fills the matrix glFrustum would build, column by column; elements 8 and 9 hold the skew, which
// is zero for a symmetric frustum. Opposite limits must differ, or the divisions fail.
static void frustum_matrix4(Matrix4& m, double left, double right, double bottom, double top,
                            double near_z, double far_z)
{
    memset(m.m, 0, sizeof m.m);
    m.m[0] = 2 * near_z / (right - left);
    m.m[5] = 2 * near_z / (top - bottom);
    m.m[8] = (right + left) / (right - left);
    m.m[9] = (top + bottom) / (top - bottom);
    m.m[10] = -(far_z + near_z) / (far_z - near_z);
    m.m[11] = -1;
    m.m[14] = -2 * far_z * near_z / (far_z - near_z);
}

void stereo_eye_projection(int eye)
{
    Vector side;
    // With the default direction and up this is +x, the viewer's right, so a separation of 3 moves
    // each eye about 0.61 units sideways.
    cross_vector(side, stereo_direction, stereo_up);
    normalize_vector(side, side);
    mult_vector(side, separation_units / 2, side);
    Vector upper, lower, from;
    // The eye's sideways move is taken back out of the corners, which are relative to the eye.
    // Both frusta thus pass through the same screen rectangle, and points on the screen plane show
    // no parallax.
    if (eye == 1) {
        sub_vector(upper, upper_corner, eye_offset);
        sub_vector(lower, lower_corner, eye_offset);
        add_vector(from, stereo_eye, side);
    } else {
        add_vector(upper, upper_corner, eye_offset);
        add_vector(lower, lower_corner, eye_offset);
        sub_vector(from, stereo_eye, side);
    }
    double* f = stereo_frustum;
    // Similar triangles carry the corners from the screen to the near plane; the minus cancels the
    // negative z. For a width of 800 the right eye's left limit is -(4.485 + 0.609) x 0.2, about
    // -1.02, and its right limit about 0.78.
    f[0] = -(lower.x * near_plane) / lower.z;
    f[1] = -(upper.x * near_plane) / upper.z;
    f[2] = -(lower.y * near_plane) / lower.z;
    f[3] = -(upper.y * near_plane) / upper.z;
    f[4] = near_plane;
    f[5] = far_plane;
    Matrix4 projection;
    frustum_matrix4(projection, f[0], f[1], f[2], f[3], f[4], f[5]);
    load_projection_matrix(projection);
    orthographic_on = 2;

    Vector target;
    add_vector(target, from, stereo_direction);
    Matrix4 modelview;
    look_at_matrix4(modelview, from, target, stereo_up);
    if (graphics_up()) {
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelview.m);
    }
    // In a left-then-right frame the left eye stores its matrices, then the right eye overwrites
    // them and sets the flag. Later frames leave these shared copies alone until a rebuilt eye
    // model or a new `aa` pose clears it.
    if (!matrices_captured) {
        cached_projection = projection;
        look_at_matrix = modelview;
        view_matrices_state = 1;
        if (eye == 1)
            matrices_captured = 1;
    }
}

void stereo_set_eye(const Vector& point, const Vector& direction, const Vector& up)
{
    stereo_eye = point;
    normalize_vector(stereo_direction, direction);
    normalize_vector(stereo_up, up);
}

bool stereo_projection_active()
{
    return stereo_on || anaglyph_on;
}

bool any_stereo_on()
{
    return stereo_on || anaglyph_on || split_stereo_on;
}

// ---- the frames ----

static void clear_for_frame()
{
    // The one-time full clear takes precedence and is used up by the call. Otherwise clear_mask
    // decides, and with zero the new image is drawn over the old one.
    if (clear_once) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clear_once = 0;
    } else if (clear_mask) {
        glClear((GLbitfield)clear_mask);
    }
}

void display_stereo()
{
    make_view_window_current();
    view_redisplay_pending = 0;
    update_clear_colour((uint32_t)params.background);
    frame_locdirty = params.locdirty;
    for (int eye = 0; eye < 2; ++eye) {
        if (stereo_on) {
            if (double_buffered)
                glDrawBuffer(eye == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT);
            else
                glDrawBuffer(eye == 0 ? GL_FRONT_LEFT : GL_FRONT_RIGHT);
            clear_for_frame();
        }
        if (anaglyph_on) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);  // clears reach every channel
            // The left eye clears colour and depth, the right eye depth alone: a colour clear
            // would wipe the left image, while its leftover depths would hide parts of the right
            // one. With hardware stereo, clear_for_frame has already run for the eye's buffer.
            if (eye == 0) {
                if (!stereo_on)
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                use_material(0);
            } else {
                use_material(9);
                if (!stereo_on)
                    glClear(GL_DEPTH_BUFFER_BIT);
            }
            const unsigned char* mask = anaglyph_masks[eye];
            glColorMask(mask[0] ? GL_TRUE : GL_FALSE, mask[1] ? GL_TRUE : GL_FALSE,
                        mask[2] ? GL_TRUE : GL_FALSE, GL_TRUE);
        }
        if (new_method)
            stereo_eye_projection(eye);
        draw_view_scene(true);  // the clip plane under this eye's view too
        draw_view_overlays();
    }
    // The mask is GL state that outlasts the frame; left as it is, later clears and drawing would
    // reach only the right eye's channels.
    if (anaglyph_on)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (stereo_on)
        glDrawBuffer(double_buffered ? GL_BACK : GL_FRONT);
    if (accumulating)
        accum_end_frame();
    end_view_frame();
}

void display_split_stereo()
{
    make_view_window_current();
    view_redisplay_pending = 0;
    // The window table's width may lag a reshape; GLUT's does not.
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    int half = width / 2;
    windows[VIEW_WINDOW].reshape_width = half;
    update_clear_colour((uint32_t)params.background);
    frame_locdirty = params.locdirty;
    glViewport(0, 0, half, height);
    // One clear serves both eyes because glClear ignores the viewport; inside the loop it would
    // wipe the left half.
    clear_for_frame();
    for (int eye = 0; eye < 2; ++eye) {
        glViewport(eye * half, 0, half, height);
        if (new_method)
            stereo_eye_projection(eye);
        if (stereo_background_image_hook)
            stereo_background_image_hook();
        draw_view_scene(true);  // the clip plane under this eye's view too
    }
    // The window-pixel overlays (the panel shown inside the view among them)
    // span the whole window once, rather than squeezed into each half.
    glViewport(0, 0, width, height);
    draw_view_overlays();
    if (accumulating)
        accum_end_frame();
    end_view_frame();
}

// ---- aa ----

// aa  |  aa EX EY EZ DX DY DZ UX UY UZ
void cmd_aa(CommandWords& w)
{
    // Any other count of numbers leaves the pose alone; the command then just prints it and asks
    // for a redraw.
    if (w.count == 9) {
        const double* n = w.doubles;
        Vector eye{n[0], n[1], n[2]}, direction{n[3], n[4], n[5]}, up{n[6], n[7], n[8]};
        // An eye needs somewhere to look and a way up that is not that way.
        bool usable = length_vector(direction) > 0 && length_vector(up) > 0;
        if (usable) {
            Vector unit_direction, unit_up;
            normalize_vector(unit_direction, direction);
            normalize_vector(unit_up, up);
            // A parallel pair would give a zero cross product for the sideways step in
            // stereo_eye_projection.
            usable = !is_parallel_vector(unit_direction, unit_up);
        }
        if (!usable) {
            print_error("!Bad value for parameter.");
            return;
        }
        stereo_set_eye(eye, direction, up);
        matrices_captured = 0;
    }
    print_message("Eye: %.3f %.3f %.3f\n", stereo_eye.x, stereo_eye.y, stereo_eye.z);
    print_message("Dir: %.3f %.3f %.3f\n", stereo_direction.x, stereo_direction.y,
                  stereo_direction.z);
    print_message("Up:  %.3f %.3f %.3f\n", stereo_up.x, stereo_up.y, stereo_up.z);
    post_redisplay();
}

// ---- anaglyph ----

static void anaglyph_start(const CommandWords& w)
{
    post_redisplay();
    // Here doubles runs one behind words: in `on 0.8 0.6`, words[1] is the option while doubles[1]
    // and doubles[2] are 0.8 and 0.6. A single level is ignored.
    if (w.count == 3) {
        anaglyph_grey_levels[0] = w.doubles[1];
        anaglyph_grey_levels[1] = w.doubles[2];
    }
    // Only the change from off keeps the user's colours: a second "on"
    // would save the grey settings in their place.
    if (!anaglyph_on) {
        saved_saturation = params.saturation;
        anaglyph_saved_scmode = params.scmode;
        mono_look_at = look_at_matrix;
    }
    params.saturation = 0;
    anaglyph_on = 1;
    set_colour_anaglyph(1);
    set_part_materials();
    if (stereo_palette_hook)
        stereo_palette_hook(anaglyph_on);
    print_message_text("\n\n *** Anaglyph stereo mode. Use ");
    print_message_text(anaglyph_masks[0][0] ? "red " : "blue (or cyan) ");
    print_message_text("filter over left eye, ");
    print_message_text(anaglyph_masks[1][2] ? "blue (or cyan) " : "red ");
    print_message_text("over right eye.\n");
    print_message_text("     To exit anaglyph mode, enter the command `anag off' or\n");
    print_message_text("     click on the `disable anaglyph stereo' button on the `Disp' panel.\n");
}

static void anaglyph_stop()
{
    bool was_on = anaglyph_on != 0;
    anaglyph_on = 0;
    set_colour_anaglyph(0);
    // Without a preceding start the saved saturation and camera are initial values or leftovers,
    // and restoring them would overwrite the current ones.
    if (was_on) {
        params.saturation = saved_saturation;
        // The eye passes left their frustum and look-at in force.
        look_at_matrix = mono_look_at;
        view_matrices_state = 1;
        if (graphics_up()) {
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixd(look_at_matrix.m);
            apply_projection();
        }
        // stereo_eye_projection left this at 2; it becomes 1 when projection_mode is 1 and 0
        // otherwise.
        orthographic_on = projection_mode == 1 ? 1 : 0;
        set_part_materials();
        if (stereo_palette_hook)
            stereo_palette_hook(anaglyph_on);
    }
    post_redisplay();
}

static void set_anaglyph_filters(const char* word)
{
    post_redisplay();
    // Starting from zero, a channel that is not named is not drawn for that eye. `r.gb` gives 1,
    // 0, 0 on the left and 0, 1, 1 on the right; a second dot changes nothing and other characters
    // are skipped.
    memset(anaglyph_masks, 0, sizeof anaglyph_masks);
    int eye = 0;
    for (const char* p = word; *p; ++p) {
        switch (*p) {
        case 'r':
        case 'R': anaglyph_masks[eye][0] = 1; break;
        case 'g':
        case 'G': anaglyph_masks[eye][1] = 1; break;
        case 'b':
        case 'B': anaglyph_masks[eye][2] = 1; break;
        case '.': eye = 1; break;
        default: break;
        }
    }
}

// anaglyph init|on [G1 G2] | z [N S F] | eye [S] | left | right | new | old
//          | off | sat [S] | FILTER (r.gb: left eye red, right green and blue)
void cmd_anaglyph(CommandWords& w)
{
    make_view_window_current();
    params.dirty = 1;
    const char* word = w.words[1];
    // Order picks abbreviations: "o" is on, "s" stayon, "sa" sat.
    constexpr const char* options[] = {"init", "on",     "z",   "eye", "left", "right",
                                       "new",  "old",    "stayon", "off", "sat"};
    int width, height;
    switch (w.count >= 1 ? find_keyword(word, options) : -1) {
    case 0:
    case 1:
        anaglyph_start(w);
        return;
    case 2:
        // Missing, zero and negative values keep the stored ones: `z 5 0 20` sets the first and
        // third and leaves the second.
        for (int i = 0; i < 3; ++i)
            if (w.count > i + 1 && w.doubles[i + 1] > 0)
                z_settings[i] = w.doubles[i + 1];
        print_message("Z settings: znear = %.2f, zscreen = %.2f, zfar = %.2f\n", z_settings[0],
                      z_settings[1], z_settings[2]);
        return;
    case 3:
        if (w.count >= 2)
            eye_separation = w.doubles[1];
        print_message("eye spacing = %.2f\n", eye_separation);
        if (w.count >= 2) {
            set_eye_separation(eye_separation);
            post_redisplay();
        }
        return;
    case 4:
    case 5:
        post_redisplay();
        stereo_eye_projection(find_keyword(word, options) == 4 ? 0 : 1);
        return;
    case 6:
        new_method = 1;
        print_message_text("new\n");
        view_window_size(width, height);
        init_stereo_eyes(width, height);
        post_redisplay();
        return;
    case 7:
        new_method = 0;
        print_message_text("old\n");
        post_redisplay();
        return;
    case 8:
        print_error("!Option `stayon' is now obsolete.");
        return;
    case 9:
        anaglyph_stop();
        return;
    case 10:
        if (w.count >= 2)
            anaglyph_saturation = w.doubles[1];
        print_message("Anaglyph saturation value set to %f.\n", anaglyph_saturation);
        return;
    default:
        break;
    }
    // A filter is known by its dot once no keyword has matched; the count is tested first so that
    // an absent word is not searched. This changes the masks without turning the mode on.
    if (w.count >= 1 && strchr(word, '.')) {
        set_anaglyph_filters(word);
        return;
    }
    print_error("!unrecognized option");
}
