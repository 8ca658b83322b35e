// The view window's frame: the display callbacks and the scene drawer they
// call, clearing, single or double buffering, `display`, `dfunc` and the
// frame sequencer.
#include "render/display.h"
#include "render/display_options.h"
#include "render/gl_queries.h"
#include "render/scenery.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/knot_codes.h"
#include "analysis/rotors.h"
#include "construct/dla.h"
#include "construct/fourd/fourd.h"
#include "knot/text_formats.h"
#include "render/accumulation.h"
#include "render/clip_plane.h"
#include "render/commands.h"
#include "render/component_styles.h"
#include "render/dla_draw.h"
#include "render/display_extras.h"
#include "render/draw.h"
#include "render/extras_draw.h"
#include "render/gl_state.h"
#include "render/materials.h"
#include "render/render_local.h"
#include "render/shaders.h"
#include "render/stereo.h"
#include "render/screen_strings.h"
#include "render/surface.h"
#include "render/utility_sphere.h"
#include "render/view.h"
#include "knot/view_matrix.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/scripts.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Produces the frames of the view window and runs numbered sequences of them.
// install_display_function turns the display mode into a display callback and a scene drawer;
// display_scene clears the window, draws the scene under the view transform, adds overlays and
// then swaps or flushes, while the glowing mode draws its own frame. Commands change the shared
// mode, clear mask and buffering flags, which later frames read. The hooks start null and are
// skipped until something sets them. The frame sequencer stores texts for its actions and executes
// them for each frame number of a run.
DisplayRoutine display_function = display_scene;
DisplayRoutine scene_draw_function = draw_knot;
void (*celtic_display_hook)() = nullptr;
void (*vextrin_update_hook)() = nullptr;
void (*edit_overlay_hook)() = nullptr;
void (*dna_draw_model_hook)() = nullptr;
void (*text_overlay_hook)() = nullptr;
void (*video_capture_tick_hook)() = nullptr;
int display_function_mode = DISPLAY_NORMAL;
int glow_layers = 22;
int symmetry_order = 0;
int symmetry_mirror = 0;
int double_buffered = 1;
int clear_mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
int clear_once = 0;
int clear_trail = 0;
int frame_locdirty = 0;
unsigned char frames_running = 0;
int current_frame = 0;

// What `clrfun` last asked for; cmd_clrfun folds the two flags into clear_mask, which
// display_scene uses.
static unsigned char clear_colour_wanted = 1, clear_depth_wanted = 1;
static uint32_t last_clear_colour = 0;
static bool clear_colour_known = false;  // nothing given to OpenGL yet
// Borrowed buffers, null while unused: display_scene has them rewritten in each frame it draws
// itself, so their owner must keep them alive until they are replaced or set to null.
static char* dowker_text_buffer = nullptr;
static size_t dowker_text_capacity = 0;
static char* xinginfo_text_buffer = nullptr;
static size_t xinginfo_text_capacity = 0;

constexpr int DISPLAY_INTERVAL_COUNT = 30;
// Seconds that `display` waits before drawing; a value not above zero means no limit.
static double frame_period = -1;
static double last_display_time = -1;
// A ring of the latest times between `display` commands, with display_interval_index at the slot
// to be written next.
static double display_intervals[DISPLAY_INTERVAL_COUNT];
static int display_interval_index = 0;
static int display_refresh_count = 0;

// ---- colours ----

static float channel(uint32_t colour, int shift)
{
    // Red is the lowest byte, then green, blue and alpha: 0x0000ff40 gives red 64/255, about 0.25,
    // green 1, and blue and alpha 0.
    return (float)((colour >> shift) & 0xff) / 255.0f;
}

void set_gl_colour_packed(uint32_t colour)
{
    if (graphics_up())
        glColor4f(channel(colour, 0), channel(colour, 8), channel(colour, 16), channel(colour, 24));
}

// Does not record the colour in last_clear_colour. A caller that goes around update_clear_colour
// must set that itself, or a later update may be skipped as unchanged.
void set_gl_clear_colour_packed(uint32_t colour)
{
    if (graphics_up())
        glClearColor(channel(colour, 0), channel(colour, 8), channel(colour, 16),
                     channel(colour, 24));
}

void update_clear_colour(uint32_t colour)
{
    // The known flag matters for a first colour of 0, which equals the starting value of
    // last_clear_colour and would otherwise be taken as already set.
    if (clear_colour_known && colour == last_clear_colour)
        return;
    set_gl_clear_colour_packed(colour);
    last_clear_colour = colour;
    clear_colour_known = true;
}

// ---- the frame ----

void wind_front_faces(bool mirrored)
{
    if (graphics_up())
        glFrontFace(mirrored ? GL_CW : GL_CCW);
}

// The product is the determinant of the scaling, with params.scale counted once for each axis.
// Scale 2 with factors 1, -1, 1 gives -8, a mirror; two negative factors cancel out to a half
// turn.
bool view_scaling_mirrors()
{
    double s = params.scale;
    return s * s * s * nonprop_factors[0] * nonprop_factors[1] * nonprop_factors[2] < 0;
}

// OpenGL applies the last call first, so points are scaled, then turned, then shifted, and the
// shift is not scaled. The caller pushes the matrix beforehand and resets the winding afterwards,
// because glPopMatrix does not restore it.
void apply_view_transform()
{
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    glScaled(params.scale * nonprop_factors[0], params.scale * nonprop_factors[1],
             params.scale * nonprop_factors[2]);
    wind_front_faces(view_scaling_mirrors());
}

// Called once the picture is complete. Single buffering has nothing to swap, so the commands are
// just flushed; the capture hook runs after either.
void end_view_frame()
{
    if (double_buffered)
        glutSwapBuffers();
    else
        glFlush();
    if (video_capture_tick_hook)
        video_capture_tick_hook();
}

void draw_view_scene(bool transform)
{
    glPushMatrix();
    if (transform)
        apply_view_transform();
    enable_clip_plane();  // under this frame's view, so the plane follows every change
    // The DNA display hook runs here; the DNA model module is not in this build.
    glsl_begin_scene();
    // The replaceable part of the scene: draw_knot, the symmetric copies or the trough tubes, as
    // install_display_function chose. It alone runs between the shader calls.
    scene_draw_function();
    glsl_end_scene();
    if (outline_on)
        draw_outline_pass();
    if (dna_draw_model_hook)
        dna_draw_model_hook();
    draw_specials();
    rotors_draw();  // each rotor's show flag decides, with or without the special
    if (dla_shown())
        dla_draw();
    if (edit_overlay_hook)
        edit_overlay_hook();
    if (scenery_settings.on)
        draw_scenery();
    disable_clip_plane();
    glPopMatrix();
    // Undoes the winding that apply_view_transform may have reversed, so the overlays and the next
    // frame start from counter-clockwise front faces.
    wind_front_faces(false);
}

// Runs after draw_view_scene has popped its matrix, so overlays do not move with the knot.
void draw_view_overlays()
{
    draw_special_overlays();
    if (text_overlay_hook)
        text_overlay_hook();
}

void display_scene()
{
    if (!params.Drawing)
        return;
    // Split stereo is tested first and so wins over the other stereo modes. Either one takes over
    // the whole frame, and nothing below runs here.
    if (graphics_up() && split_stereo_on) {
        display_split_stereo();
        return;
    }
    if (graphics_up() && (stereo_on || anaglyph_on)) {
        display_stereo();
        return;
    }
    if (vextrin_update_hook)
        vextrin_update_hook();
    if (!graphics_up()) {
        draw_knot();  // exporters collect the knot through the drawing function
        return;
    }
    // One buffer is enough to ask for the codes. They are written before drawing, so text drawn
    // from these buffers matches this frame.
    if (dowker_text_buffer || xinginfo_text_buffer)
        dowker_code_to_string(dowker_text_buffer, dowker_text_capacity, xinginfo_text_buffer,
                              xinginfo_text_capacity);
    make_view_window_current();
    // Cleared before drawing starts, so a request raised while the frame is drawn still stands for
    // draw_pending_frame.
    view_redisplay_pending = 0;
    update_clear_colour((uint32_t)params.background);
    // Forces one full clear even when clear_mask is 0 and frames are otherwise drawn over each
    // other.
    if (clear_once) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        clear_once = 0;
    } else if (clear_mask) {
        glClear((GLbitfield)clear_mask);
    }
    if (background_image_shown())
        draw_background_image();
    // Kept before the scene is drawn, because the scene drawer sets params.locdirty back to 0.
    frame_locdirty = params.locdirty;

    draw_view_scene(!fly_on);  // the flying camera's look-at stands alone
    draw_view_overlays();
    if (accumulating)
        accum_end_frame();
    end_view_frame();
}

// Draws the knot once per layer with a growing tube radius, and puts params.cyl_rad back at the
// end. glow_layers must be at least 2, since the exponent divides by layers - 1. Without graphics
// the layers still go through draw_knot.
void display_glowing()
{
    double radius = params.cyl_rad;
    int layers = glow_layers;
    if (vextrin_update_hook)
        vextrin_update_hook();
    bool gl = graphics_up();
    if (gl) {
        view_redisplay_pending = 0;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glPushMatrix();
        apply_view_transform();
    }
    // From 0.06 to 3 times the radius, evenly on a logarithmic scale.
    for (int k = 0; k < layers; ++k) {
        // With 3 layers the factors are 0.06, 0.06 x sqrt(50), about 0.42, and 3, so neighbouring
        // layers differ by a constant ratio.
        params.cyl_rad = 0.06 * radius * pow(50.0, (double)k / (layers - 1));
        draw_knot();
    }
    if (gl) {
        glPopMatrix();
        wind_front_faces(false);
        if (accumulating)
            accum_end_frame();
        end_view_frame();
    }
    params.cyl_rad = radius;
}

// Copies are spread evenly about z: order 3 turns them by 0, 120 and 240 degrees. Either mirror
// setting adds a second copy to each. An order of 0, the starting value, draws nothing.
void draw_symmetric_copies()
{
    int n = symmetry_order;
    if (n <= 0 || !graphics_up())
        return;
    for (int i = 0; i < n; ++i) {
        glPushMatrix();
        glRotated(i * 360.0 / n, 0, 0, 1);
        draw_knot();
        if (symmetry_mirror == 1) {
            // A mirror image turns every face the other way round.
            GLint front = GL_CCW;
            // Read rather than assumed, since a mirrored view has already reversed the winding and
            // this mirror has to reverse it back.
            glGetIntegerv(GL_FRONT_FACE, &front);
            glScaled(-1, 1, 1);
            glFrontFace(front == GL_CCW ? GL_CW : GL_CCW);
            draw_knot();
            // The winding is not part of the matrix stack, so it has to be restored by hand before
            // the next copy.
            glFrontFace((GLenum)front);
        } else if (symmetry_mirror == 2) {  // a half turn about y, no mirror
            // Two negative factors keep the orientation, so the front faces need no change here.
            glScaled(-1, 1, -1);
            draw_knot();
        }
        glPopMatrix();
    }
}

static void set_display_callback(DisplayRoutine routine)
{
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    // glutDisplayFunc acts on the current window, so the view window must be made current first.
    make_view_window_current();
    glutDisplayFunc(routine);
}

// Glowing replaces the whole display callback and leaves the scene drawer alone; the other modes
// share display_scene and differ in the scene drawer. display_function is set even without a
// window, so direct calls follow the mode too.
void install_display_function()
{
    switch (display_function_mode) {
    case DISPLAY_GLOWING:
        display_function = display_glowing;
        set_display_callback(display_glowing);
        return;
    case DISPLAY_SYMMETRY:
        scene_draw_function = draw_symmetric_copies;
        break;
    case DISPLAY_TROUGH:
        scene_draw_function = draw_trough_tubes;
        break;
    default:
        scene_draw_function = draw_knot;
        break;
    }
    display_function = display_scene;
    set_display_callback(display_scene);
}

// Null switches this text off. The capacity is then forced to 0, so a stale size cannot go with a
// null buffer.
void set_dowker_text_buffer(char* buffer, size_t capacity)
{
    dowker_text_buffer = buffer;
    dowker_text_capacity = buffer ? capacity : 0;
}

void set_xinginfo_text_buffer(char* buffer, size_t capacity)
{
    xinginfo_text_buffer = buffer;
    xinginfo_text_capacity = buffer ? capacity : 0;
}

// Leaves the drawing to GLUT's loop, whereas draw_pending_frame draws at once.
void post_redisplay_if_dirty()
{
    check_for_dirt();
    if (params.dirty || params.locdirty) {
        make_view_window_current();
        post_redisplay();
    }
}

// Calls the display function directly, for code that needs the picture before control returns to
// GLUT. A frame already posted counts as well, even when nothing is dirty.
void draw_pending_frame()
{
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    check_for_dirt();
    if (!params.dirty && !params.locdirty && !view_redisplay_pending)
        return;
    make_view_window_current();
    display_function();
    // GLUT still owes the window the posted frame; it draws the same picture.
}

// Acts only while smooth tubes are on, and then replaces the whole drawing mode, so its other bits
// are dropped too. Radii up to 0.5 are kept.
void use_cylinders_for_lattice()
{
    if (!(knot_drawing_mode & DRAW_SMOOTH_TUBES))
        return;
    knot_drawing_mode = DRAW_CYLINDERS | DRAW_LARGE_BEADS;
    if (params.cyl_rad > 0.5)
        params.cyl_rad = 0.108;
}

// ---- start-up ----

void init_gl_state()
{
    if (!graphics_up())
        return;
    // Interaction mode 0 would be installed here with its keys and mouse;
    // the interaction-modes module is not in this build, so only its display
    // callback is.
    install_display_function();
    set_double_buffering(1);
    cmd_blendfunction("off", "", 1);
    cmd_zbuffer(1);
    // Asks for both buffers, depth by z and colour by f, so the first frames start from a full
    // clear.
    cmd_clrfun("zf", 0, 1);
    // The view transform scales through the matrix, which would scale normals and so the lighting;
    // this makes OpenGL bring them back to unit length.
    glEnable(GL_NORMALIZE);
    cmd_GLinfo(0, "");
    init_view_projection();
    init_materials();
    set_draw_function("normal");
    reset_lights();
    update_clear_colour((uint32_t)params.background);
    // Culling relies on wind_front_faces: under a mirroring scale, unreversed winding would drop
    // the faces turned to the viewer.
    glEnable(GL_CULL_FACE);
}

// ---- buffers ----

void set_double_buffering(int on)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    // The flag and the draw buffer change together, because end_view_frame picks swap or flush by
    // the flag.
    double_buffered = on ? 1 : 0;
    glDrawBuffer(on ? GL_BACK : GL_FRONT);
    if (params.Debug)
        fputs(on ? "Set to doublebuffering.\n" : "Set to singlebuffering.\n", stderr);
}

static bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void cmd_clrfun(const char* word, int number, int count)
{
    if (!graphics_up())
        return;
    if (count == 0) {
        print_message_text("Clearing these buffers: ");
        if (clear_colour_wanted)
            print_message_text("colour buffer  ");
        if (clear_depth_wanted)
            print_message_text("depth buffer");
        print_message_text("\n");
    } else if (is_letter(word[0])) {
        // Letters start from nothing wanted, so `clrfun c` clears colour and leaves depth alone.
        // They act in order: `zn` ends with neither, `nz` with depth.
        clear_colour_wanted = clear_depth_wanted = 0;
        clear_trail = 0;
        for (const char* p = word; *p; ++p) {
            switch (*p) {
            case 'A':
                // A clears both buffers immediately and returns, so letters after it are not read
                // and clear_mask is not rebuilt.
                make_view_window_current();
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                post_redisplay();
                return;
            case 'c':
            case 'f': clear_colour_wanted = 1; break;
            case 'd':
            case 'z': clear_depth_wanted = 1; break;
            case 'n': clear_colour_wanted = clear_depth_wanted = 0; break;
            case 't': clear_trail = 1; break;
            default:
                print_error("!Unknown option.");
                return;  // the wants read so far stay, the mask as it was
            }
        }
    } else {
        // Read as bits, 1 leaves the colour buffer out and 2 the depth buffer, so 3 leaves out
        // both. Other numbers keep the present choice.
        switch (number) {
        case 0: clear_colour_wanted = clear_depth_wanted = 1; break;
        case 1: clear_colour_wanted = 0, clear_depth_wanted = 1; break;
        case 2: clear_colour_wanted = 1, clear_depth_wanted = 0; break;
        case 3: clear_colour_wanted = clear_depth_wanted = 0; break;
        default: break;
        }
    }
    // May come out as 0, in which case display_scene skips glClear and draws over the previous
    // frame.
    clear_mask = (clear_colour_wanted ? GL_COLOR_BUFFER_BIT : 0) |
                 (clear_depth_wanted ? GL_DEPTH_BUFFER_BIT : 0);
}

// clrfun  |  clrfun 0..3  |  clrfun LETTERS (c f colour, d z depth, n neither, t trail, A now)
void cmd_clrfun(CommandWords& w)
{
    cmd_clrfun(w.words[1], w.ints[0], w.count);
}

// dbuffer
void cmd_dbuffer(CommandWords&)
{
    set_double_buffering(1);
}

// sbuffer
void cmd_sbuffer(CommandWords&)
{
    set_double_buffering(0);
}

// ---- display ----

static void draw_frame_now()
{
    // Unlike `display` with an unrecognised word, this does not switch drawing on, so
    // display_scene still returns early while params.Drawing is 0.
    int drawing = params.Drawing;
    display_function();
    params.Drawing = drawing;
}

// display  |  display query  |  display celtic  |  display limit F  |  display refresh N
void cmd_display(CommandWords& w)
{
    if (!graphics_up())
        return;
    // The whole period is waited in each command and drawing time comes on top: a limit of 25
    // waits 0.04 seconds, so the real rate stays below 25.
    if (frame_period > 0)
        wait_seconds(frame_period);
    double now = get_time();
    display_intervals[display_interval_index] = now - last_display_time;
    display_interval_index = (display_interval_index + 1) % DISPLAY_INTERVAL_COUNT;
    last_display_time = now;

    if (w.count == 0) {
        draw_frame_now();
        return;
    }
    if (w.count == 1) {
        constexpr const char* words[] = {"query", "celtic"};
        int drawing = params.Drawing;
        switch (find_keyword(w.words[1], words)) {
        case 0:
            for (int i = 0; i < DISPLAY_INTERVAL_COUNT; ++i) {
                double interval = display_intervals[i];
                // Prints rates, five rows of six, in slot order rather than by age. A slot not yet
                // filled holds 0 and prints as 0 instead of dividing by it.
                print_message("%.3f ", interval != 0 ? 1 / interval : 0.0);
                if (i % 6 == 5)
                    print_message_text("\n");
            }
            break;
        case 1:
            // The Celtic editor draws its own view; a build without it says
            // so rather than doing nothing.
            if (celtic_display_hook)
                celtic_display_hook();
            else
                print_error("!Celtic knotwork is not available in this build");
            return;
        default:
            // Any other single word draws a frame even while drawing is switched off; the old
            // setting comes back after the frame.
            params.Drawing = 1;
            break;
        }
        make_view_window_current();
        display_function();
        params.Drawing = drawing;
        return;
    }
    if (w.count == 2) {
        constexpr const char* words[] = {"limit", "refresh"};
        switch (find_keyword(w.words[1], words)) {
        case 0:
            // A rate not above zero takes the limit away.
            frame_period = w.doubles[1] > 0 ? 1 / w.doubles[1] : -1;
            break;
        case 1: {
            int n = w.ints[1];
            if (n < 1)
                break;
            // With N = 3 the counts 0, 3 and 6 redraw, so the first call does and then every
            // third. The count is shared by all values of N, and N below 1 is turned away above to
            // avoid a remainder by zero.
            if (display_refresh_count % n == 0)
                redraw_view_window();
            display_refresh_count++;
            break;
        }
        default:
            break;
        }
    }
}

// ---- dfunc ----

// dfunc normal|reset  |  dfunc glowing [N]  |  dfunc symmetry [ORDER [MIRROR]]  |  dfunc new
void cmd_dfunc(CommandWords& w)
{
    make_view_window_current();
    constexpr const char* options[] = {"normal", "reset", "glowing", "symmetry", "new"};
    switch (find_keyword(w.words[1], options)) {
    case 0:
    case 1:
        display_function_mode = DISPLAY_NORMAL;
        break;
    case 2:
        display_function_mode = DISPLAY_GLOWING;
        if (w.count >= 2)
            glow_layers = w.ints[1] < GLOW_LAYERS_MIN   ? GLOW_LAYERS_MIN
                          : w.ints[1] > GLOW_LAYERS_MAX ? GLOW_LAYERS_MAX
                                                        : w.ints[1];
        // Glowing layers add up on black, with culling on and no depth test.
        params.background = 0;
        // display_glowing clears without calling update_clear_colour, so a colour already given to
        // OpenGL has to be changed here.
        if (clear_colour_known && last_clear_colour != 0) {
            last_clear_colour = 0;
            set_gl_clear_colour_packed(0);
        }
        // The layer count was read above and the words are not used after this point, since
        // running other commands may overwrite them.
        execute_command_text("glop back t");
        execute_command_text("blend one one");
        execute_command_text("zbuff f");
        break;
    case 3:
        if (w.count >= 2) {
            // A bad order returns before anything is stored, so the order, the mirror setting and
            // the display mode stay as they were.
            if (w.ints[1] < 1 || w.ints[1] > SYMMETRY_ORDER_MAX) {
                print_error("!Bad value for parameter");
                return;
            }
            symmetry_order = w.ints[1];
            if (w.count >= 3)
                symmetry_mirror = w.ints[2];
        }
        display_function_mode = DISPLAY_SYMMETRY;
        break;
    case 4:
        display_function_mode = DISPLAY_TROUGH;
        break;
    default:
        print_error("!Unknown option.");
        return;
    }
    set_display_function_mode(display_function_mode);
}

void set_display_function_mode(int mode)
{
    make_view_window_current();
    display_function_mode = mode;
    install_display_function();
    post_redisplay();
}

// Takes away the limit set by `display limit`.
void reset_frame_period()
{
    frame_period = -1;
}

// Without graphics it returns before touching the mode, unlike set_display_function_mode, which
// records the mode in any case.
void reset_display_function()
{
    if (!graphics_up())
        return;
    make_view_window_current();
    display_function_mode = DISPLAY_NORMAL;
    install_display_function();
    post_redisplay();
}

// ---- the frame sequencer ----

namespace {

// Values index frame_actions and saved_frame_actions, with the count last to size both. The order
// here is not the order in which a run uses them.
enum FrameAction { SETUP, SCRIPT, POST, COMMAND, BEGIN, END, FRAME_ACTION_COUNT };

}  // namespace

static char* frame_actions[FRAME_ACTION_COUNT];
static char* saved_frame_actions[FRAME_ACTION_COUNT];

// Clearing frames_running also stops a run in progress: run_one_frame tests it before the next
// frame. The set saved by `frame push` is left alone.
void reset_frame_actions()
{
    frames_running = 0;
    current_frame = 0;
    for (char*& action : frame_actions)
        set_string(&action, nullptr);
    if (params.verbose)
        print_message_text("frame actions reset\n");
}

constexpr int FRAME_COMMAND_CONVERSIONS = 4;

// The frame command with the frame number in place of each integer
// conversion ("%%" stands for "%"). False after the complaint for more than
// four conversions or for any other kind of conversion.
static bool expand_frame_command(const char* text, int frame, std::string* out)
{
    // Cut before every conversion after the first: each piece holds one.
    std::vector<std::string> pieces(1);
    int conversions = 0;
    for (const char* p = text; *p; ++p) {
        // The pair is kept as it is and not counted; turning it into one percent sign is left to
        // the conversion step.
        if (p[0] == '%' && p[1] == '%') {
            pieces.back() += "%%";
            ++p;
            continue;
        }
        if (*p == '%') {
            if (++conversions > FRAME_COMMAND_CONVERSIONS) {
                print_error("!Too many percents in command line.");
                return false;
            }
            // For frame 7, `shot %03d of %d` is cut into `shot %03d of ` and `%d`, which give
            // `shot 007 of 7`. Text before the first conversion stays in the first piece.
            if (conversions > 1)
                pieces.emplace_back();
        }
        pieces.back() += *p;
    }
    std::string result;
    for (const std::string& piece : pieces) {
        UserConversion conversion;
        if (!split_user_conversion(piece.c_str(), false, false, &conversion)) {
            print_error("!frame command `%s' may hold integer conversions (d) and no other", text);
            return false;
        }
        result += apply_user_conversion(conversion, frame);
    }
    *out = result;
    return true;
}

static void run_shell_action(const char* action, int frame)
{
    // For frame 12 an action `prep` becomes the command line `.prep 12`.
    std::string line = std::string(".") + action + " " + std::to_string(frame);
    execute_command_text(line.c_str());
}

// One frame's actions; false when the run must stop.
static bool run_one_frame(int frame)
{
    // The user interrupt check of a tracking device would come first; the
    // device module is not in this build, and without a device it never fires.
    if (!keep_going || !frames_running || !program_running)
        return false;
    // Set before the actions run and kept after the run, so `frame +` counts on from the latest
    // frame begun.
    current_frame = frame;
    if (params.verbose)
        print_message("\nFrame #%d: \t\n", frame);
    if (params.fralert) {
        char message[64];
        snprintf(message, sizeof message, "  About to do frame #%d.  ", frame);
        // Cancel ends the whole run, not just this frame, and the end action is then left out.
        if (!alert(message, "OK", "Cancel"))
            return false;
    }
    // Each action is copied first: the lines it runs may change the actions.
    if (frame_actions[SETUP]) {
        std::string setup = frame_actions[SETUP];
        run_shell_action(setup.c_str(), frame);
    }
    // With popview the view is popped here as `pop` does it; the window
    // push and pop module is not in this build.
    if (frame_actions[SCRIPT]) {
        std::string script = frame_actions[SCRIPT];
        cmd_read(script.c_str());
    }
    if (frame_actions[POST]) {
        std::string post = frame_actions[POST];
        run_shell_action(post.c_str(), frame);
    }
    if (frame_actions[COMMAND]) {
        std::string command = frame_actions[COMMAND];
        std::string line;
        // A command text that cannot be expanded stops the run, though this frame's setup, script
        // and post actions have already been carried out.
        if (!expand_frame_command(command.c_str(), frame, &line))
            return false;
        execute_command_text(line.c_str());
    }
    if (params.verbose)
        print_message("Done frame #%d.\t\n", frame);
    return true;
}

static void run_frame_action(FrameAction which)
{
    if (!frame_actions[which])
        return;
    std::string line = frame_actions[which];
    execute_command_text(line.c_str());
}

void run_frames(int first, int last, int step)
{
    if (step == 0) {
        print_error("!Step size can't be zero.");
        return;
    }
    // The direction comes from the step's sign or from the order of the ends, and the stride is
    // the bare size. From 10 to 4, a step of 2 or -2 gives 10, 8, 6, 4.
    bool downward = step < 0 || first > last;
    int stride = step < 0 ? -step : step;
    // Remembered for nested runs, where a frame's script starts frames of its own.
    unsigned char outer = frames_running;
    frames_running = 1;
    if (params.verbose >= 3) {
        if (downward)
            print_message("start = %d, end = %d, step = %d.\n", -first, -last, stride);
        else
            print_message("start = %d, end = %d, step = %d.\n", first, last, stride);
    }
    // If this action resets the frame actions, frames_running is 0 and the first frame is refused.
    run_frame_action(BEGIN);
    bool completed = true;
    // In long arithmetic: a last frame near the int limits ends the loop.
    for (long long f = first; downward ? f >= last : f <= last; f += downward ? -stride : stride)
        if (!run_one_frame((int)f)) {
            completed = false;
            break;
        }
    // The end action is left out when a frame was refused or cancelled.
    if (completed)
        run_frame_action(END);
    // A run inside a frame's script leaves the outer run going, unless a
    // reset stopped everything.
    if (frames_running)
        frames_running = outer;
}

static void print_frame_actions()
{
    constexpr struct {
        const char* label;
        FrameAction action;
    } shown[] = {{"begin: ", BEGIN}, {"setup: ", SETUP},     {"script: ", SCRIPT},
                 {"post: ", POST},   {"command: ", COMMAND}, {"end: ", END}};
    for (const auto& s : shown) {
        print_message_text(s.label);
        print_string_or_none(frame_actions[s.action]);
    }
}

static void run_single_frame_word(const CommandWords& w)
{
    const char* word = w.words[1];
    if (word[0] == '+' || word[0] == '-') {
        // A bare sign means one frame on or back, and `+5` or `-3` gives the distance; both are
        // counted from current_frame.
        int offset = word[1] == '\0' ? (word[0] == '+' ? 1 : -1) : w.ints[0];
        run_frames(current_frame + offset, current_frame + offset, 1);
        return;
    }
    // There is one saved set, not a stack: a second push overwrites the first. The reset that
    // follows also puts the frame number back to 0.
    if (is_abbrev(word, "push")) {
        for (int i = 0; i < FRAME_ACTION_COUNT; ++i)
            set_string(&saved_frame_actions[i], frame_actions[i]);
        reset_frame_actions();
        return;
    }
    // Copies the saved set back without clearing it, so it can be popped again.
    if (is_abbrev(word, "pop")) {
        for (int i = 0; i < FRAME_ACTION_COUNT; ++i)
            set_string(&frame_actions[i], saved_frame_actions[i]);
        return;
    }
    // Refuses a word that is not a number, which would otherwise run a frame number nobody typed.
    if ((w.kinds[0] & (WORD_REAL | WORD_INTEGER)) == 0) {
        print_error("!missing parameter");
        return;
    }
    run_frames(w.ints[0], w.ints[0], 1);
}

// frame                      the actions
// frame reset | push | pop
// frame A | +K | -K          one frame
// frame ACTION TEXT          setup, script, save or command, post, begin, end
// frame A to B [step S] | frame A number N [step S]
void cmd_frame(CommandWords& w)
{
    // Tested before the word count, so `reset` works with further words after it.
    if (w.count >= 1 && is_abbrev(w.words[1], "reset")) {
        reset_frame_actions();
        return;
    }
    switch (w.count) {
    case 1:
        run_single_frame_word(w);
        return;
    case 2: {
        // Order picks abbreviations: "s" is setup, "sa" save.
        constexpr const char* names[] = {"setup", "script", "save", "command",
                                         "post",  "begin",  "end"};
        // Runs parallel to names; `save` and `command` share one slot, so the later of the two
        // replaces the earlier.
        constexpr FrameAction actions[] = {SETUP, SCRIPT, COMMAND, COMMAND, POST, BEGIN, END};
        int which = find_keyword(w.words[1], names);
        if (which < 0) {
            print_error("!unknown keyword `%s'", w.words[1]);
            return;
        }
        set_string_or_none(&frame_actions[actions[which]], w.words[2]);
        return;
    }
    case 3:
    case 5: {
        int a = w.ints[0], n = w.ints[2];
        int step = 1;
        if (w.count == 5) {
            if (!is_abbrev(w.words[4], "step")) {
                print_error("!wrong use of this function");
                return;
            }
            step = w.ints[4];
        }
        // `to` gives the last frame itself, `number` a count: `frame 10 number 4 step 5` ends at
        // 10 + 5 x 3 = 25 and runs 10, 15, 20, 25.
        if (is_abbrev(w.words[2], "to"))
            run_frames(a, n, step);
        else if (is_abbrev(w.words[2], "number"))
            run_frames(a, a + step * (n - 1), step);
        else
            print_error("!wrong use of this function");
        return;
    }
    case 0:
    case 4:
        print_frame_actions();
        return;
    default:
        return;
    }
}
