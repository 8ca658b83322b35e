// The knot's texture and the `texture` command. OpenGL holds the texture;
// this module keeps the picture waiting to become it and the modes it is
// drawn with, so that they can be given again before every frame.
#include "render/texture.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/freeglut.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "analysis/geometry.h"
#include "knot/arena.h"
#include "render/commands.h"
#include "render/display_options.h"
#include "render/render_local.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// A picture, whether a checkerboard, a grab of the view or a file, first becomes a malloc'd
// waiting image in one static record, and is then turned into a mipmapped GL texture and freed.
// The command runs one option, binds the image if one is waiting, and asks for a redraw. Modes and
// repeats live in the same record, so they can be applied again when a texture is bound and around
// each drawing of the knot. File loading goes through three hooks, and a load fails while its hook
// is unset. The binding and mode calls need a current GL context, which the command arranges
// first.
unsigned char* (*texture_load_ppm_hook)(const char*, int*, int*) = nullptr;
unsigned char* (*texture_load_pix_hook)(const char*, int*, int*) = nullptr;
uint32_t* (*texture_load_pam_hook)(const char*, int*, int*, double) = nullptr;

namespace {
struct TextureState {
    unsigned char* image;  // malloc'd; freed once bound
    int width, height;
    GLenum image_format;   // GL_RGB or GL_RGBA, set by whatever made the image
    bool image_has_alpha;  // it came from a PAM file
    // 0 until the first image is bound; 0 names GL's default texture, so binding it is still
    // legal.
    GLuint texture_id;
    GLint app_mode;
    int gen_mode;
    // Kept as given: -1 takes the count from the tube's own segments or beads, and 0 lets
    // set_texture_repeats choose.
    int repeat_u, repeat_v;
    // Handed to the PAM loader, so a change shows only in images loaded afterwards.
    double pam_alpha;
    bool texturing;
    bool save_ppm;  // toggled by "write"; nothing reads it yet
};
}  // namespace

static TextureState texture = {
    .image = nullptr, .width = 128, .height = 128, .image_format = GL_RGB,
    .image_has_alpha = false, .texture_id = 0, .app_mode = GL_MODULATE,
    .gen_mode = TEXTURE_GEN_ENVIRONMENT, .repeat_u = 0, .repeat_v = 0, .pam_alpha = 1,
    .texturing = false, .save_ppm = false,
};

// Clearing the pointer makes a second call harmless and tells cmd_texture that nothing waits to be
// bound.
static void drop_waiting_image()
{
    free(texture.image);
    texture.image = nullptr;
}

// Takes ownership of the pixels, which must come from malloc because drop_waiting_image releases
// them with free. The caller must not free them afterwards.
static void set_waiting_image(void* pixels, int width, int height, GLenum format)
{
    drop_waiting_image();
    texture.image = static_cast<unsigned char*>(pixels);
    texture.width = width;
    texture.height = height;
    texture.image_format = format;
}

// ---- making the waiting image ----

bool make_checker_texture(int width, int height, int count)
{
    drop_waiting_image();
    // The count includes the option word: 2 means one number, giving a square; 3 means both were
    // given; anything else makes 128 x 128.
    if (count == 2)
        height = width;
    else if (count != 3)
        width = height = 128;
    // Also bounds the allocation below: at most 8192 x 8192 x 3 = 201326592 bytes.
    if (width < 1 || width > 8192 || height < 1 || height > 8192) {
        print_error_dd("Values of %d for width and/or %d for height are absurd.", width, height);
        return false;
    }
    if (params.verbose)
        print_message("Making a checkerboard texture of size %dx%d pixels.\n", width, height);
    auto* pixels = static_cast<unsigned char*>(malloc((size_t)width * height * 3));
    if (!pixels) {
        print_error("!can't get memory for image");
        return false;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Squares are 8 pixels wide. Pixel (0, 0) gives 0, black; (8, 0) gives 1, white; (8,
            // 8) gives 2, whose low bit is 0, black again.
            unsigned char c = ((x / 8 + y / 8) & 1) ? 255 : 0;
            unsigned char* p = pixels + 3 * ((size_t)x + (size_t)y * width);
            p[0] = p[1] = p[2] = c;
        }
    texture.image_has_alpha = false;
    set_waiting_image(pixels, width, height, GL_RGB);
    return true;
}

// What the view window shows, at its full size.
static bool grab_view_texture()
{
    if (!bg_read_frame_buffer_hook)
        return false;
    int width = 0, height = 0;
    // Mesa reads a swapped front buffer back empty; the window's frames are
    // in the buffer they are drawn to.
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    unsigned char* pixels = bg_read_frame_buffer_hook(width, height, (unsigned)buffer, GL_RGB);
    if (!pixels)
        return false;
    if (width < 1 || height < 1) {
        // The pixels have not been handed to the waiting image yet, so they must be released here.
        free(pixels);
        return false;
    }
    texture.image_has_alpha = false;
    set_waiting_image(pixels, width, height, GL_RGB);
    return true;
}

// The suffix picks the loader and the pixel format. Any name without .pix or .pam is treated as
// PPM, with the suffix added when absent: "wood" loads "wood.ppm". On failure no image waits, but
// the texture already bound stays in use.
bool load_texture_image(const char* name)
{
    texture.image_has_alpha = false;
    drop_waiting_image();
    int width = 0, height = 0;
    void* pixels = nullptr;
    GLenum format = GL_RGB;
    if (has_suffix(".pix", name)) {
        if (texture_load_pix_hook)
            pixels = texture_load_pix_hook(name, &width, &height);
    } else if (has_suffix(".pam", name)) {
        texture.image_has_alpha = true;
        format = GL_RGBA;
        if (texture_load_pam_hook)
            pixels = texture_load_pam_hook(name, &width, &height, texture.pam_alpha);
    } else {
        std::string path = name;
        if (!has_suffix(".ppm", name))
            path += ".ppm";
        if (texture_load_ppm_hook)
            pixels = texture_load_ppm_hook(path.c_str(), &width, &height);
    }
    if (!pixels)
        return false;
    set_waiting_image(pixels, width, height, format);
    return true;
}

// ---- modes ----

// Order picks abbreviations.
static constexpr const char* app_mode_words[] = {"decal", "modulate", "blend", "replace"};
// Parallel to app_mode_words: the keyword's index selects the value, so both arrays must change
// together. The same holds for the generation modes below.
static constexpr GLint app_mode_values[] = {GL_DECAL, GL_MODULATE, GL_BLEND, GL_REPLACE};
static constexpr const char* gen_mode_words[] = {"environment", "normal", "eye", "object"};
static constexpr int gen_mode_values[] = {TEXTURE_GEN_ENVIRONMENT, TEXTURE_GEN_NORMAL,
                                          TEXTURE_GEN_EYE, TEXTURE_GEN_OBJECT};

// The keyword the word abbreviates, or -1 after naming the choices.
template <size_t N>
static int mode_keyword(const char* word, const char* const (&keywords)[N], const char* kind)
{
    int k = find_keyword(word, keywords);
    if (k >= 0)
        return k;
    print_error("!Unknown texture %s `%s'.", kind, word);
    std::string choices = "Choose from:";
    for (const char* keyword : keywords)
        choices += std::string(" ") + keyword;
    print_error_text(choices.c_str());
    return -1;
}

// Not stored in the texture object but in the texture environment, so it takes effect without
// binding anything.
bool set_texture_app_mode(const char* word)
{
    int k = mode_keyword(word, app_mode_words, "application mode");
    if (k < 0)
        return false;
    texture.app_mode = app_mode_values[k];
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texture.app_mode);
    return true;
}

bool set_texture_gen_mode(const char* word)
{
    int k = mode_keyword(word, gen_mode_words, "mode");
    if (k < 0)
        return false;
    texture.gen_mode = gen_mode_values[k];
    apply_texture_modes();
    return true;
}

// The environment mode and coordinate generation of the knot's texture.
static void set_texture_generation()
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texture.app_mode);
    GLint generation = 0;
    switch (texture.gen_mode) {
    case TEXTURE_GEN_OBJECT:
        generation = GL_OBJECT_LINEAR;
        break;
    case TEXTURE_GEN_EYE:
        generation = GL_EYE_LINEAR;
        break;
    case TEXTURE_GEN_ENVIRONMENT:
        generation = GL_SPHERE_MAP;
        break;
    // TEXTURE_GEN_NORMAL comes here: the coordinates are those given with the vertices, so GL must
    // not generate its own over them.
    default:
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        return;
    }
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, generation);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, generation);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
}

void apply_texture_modes()
{
    // Wrap parameters belong to the bound texture object, so the knot's texture has to be bound
    // before they are set.
    glBindTexture(GL_TEXTURE_2D, texture.texture_id);
    set_texture_generation();
    if (texture.gen_mode == TEXTURE_GEN_NORMAL)
        set_texture_repeats(texture.repeat_u, texture.repeat_v);
    // make_mipmapped_texture sets GL_CLAMP, but in these two modes the picture is meant to repeat
    // when coordinates run outside 0 to 1.
    if (texture.gen_mode == TEXTURE_GEN_NORMAL || texture.gen_mode == TEXTURE_GEN_EYE) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
}

// ---- repeats ----

static double int_range(double x)
{
    // Clamping comes before any conversion to int, since converting a double outside int's range
    // is undefined. For example, 3e9 becomes 2147483647.
    if (!(x < (double)INT_MAX))  // NaN too: a tube of no radius repeats as far as it can
        return INT_MAX;
    return x > (double)INT_MIN ? x : INT_MIN;
}

void set_texture_repeats(int u, int v)
{
    if (ncomps <= 0)
        return;
    if (u == -1)
        u = params.nsegments;
    // Multiplied as doubles, so a long knot with many curve steps cannot overflow int before the
    // clamp.
    if (v == -1)
        v = (int)int_range((double)nbeads * params.ncurve);
    int U = u != 0 ? u : 4;
    double circumference = 2 * std::numbers::pi * params.cyl_rad;
    for (int c = 0; c < ncomps; ++c) {
        Component& k = comps[c];
        k.u_repeat = U;
        // With v of 0, the repeats along the tube follow those around it, keeping the picture's
        // proportions. If component_edge_stats returns 62.83 and the radius is 0.5, the
        // circumference is about 3.1416, the ratio 20, and with U at 4 v_repeat is 80. A radius of
        // 0 would divide by zero, so U is used instead.
        if (v != 0)
            k.v_repeat = v;
        else if (params.cyl_rad > 0)
            k.v_repeat = int_range(std::round(
                component_edge_stats(false, c, nullptr, nullptr, nullptr) / circumference * U));
        else
            k.v_repeat = U;
        if (params.Debug)
            print_message("Component #%d: u_repeat = %f, v_repeat = %f\n", c, k.u_repeat,
                          k.v_repeat);
    }
}

// ---- binding and the makers ----

unsigned make_mipmapped_texture(const void* pixels, int width, int height, unsigned format)
{
    GLuint name = 0;
    // The rows are packed without padding. An RGB row 5 pixels wide has 15 bytes, and GL's default
    // alignment of 4 would step 16 and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // GLU rescales sizes that are not powers of two and builds every level the mipmap filter
    // needs. GL copies the pixels, so the caller still owns them.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, (GLenum)format, GL_UNSIGNED_BYTE,
                      pixels);
    // The new texture is left bound, and the caller must delete it.
    return name;
}

unsigned make_rgb_texture(const void* pixels, int width, int height)
{
    return make_mipmapped_texture(pixels, width, height, GL_RGB);
}

void bind_texture_image()
{
    if (!texture.image) {
        print_error("!Attempt to bind null texture!");
        return;
    }
    // The knot keeps one texture at a time; without this, each new image would leave the old one
    // in GL's memory.
    if (texture.texture_id)
        glDeleteTextures(1, &texture.texture_id);
    texture.texture_id = make_mipmapped_texture(texture.image, texture.width, texture.height,
                                                texture.image_format);
    // Must follow the assignment of texture_id, because it binds that id before setting the modes.
    apply_texture_modes();
    drop_waiting_image();
}

// ---- drawing ----

bool knot_texturing()
{
    return texture.texturing;
}

void begin_knot_texturing()
{
    if (!graphics_up())
        return;
    // Other pictures bind their own textures and switch generation off.
    glBindTexture(GL_TEXTURE_2D, texture.texture_id);
    // The environment and generation are context state and are set again each time; the wrap modes
    // stay with the texture object and need no repeating.
    set_texture_generation();
    glEnable(GL_TEXTURE_2D);
}

// Generation is switched off along with texturing, so that later pictures with their own
// coordinates are not drawn with the knot's.
void end_knot_texturing()
{
    if (!graphics_up())
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void texturing_off()
{
    texture.texturing = false;
}

// Affects the next PAM file loaded; a texture already bound keeps the alpha it was loaded with.
void reset_texture_factor()
{
    texture.pam_alpha = 1;
}

// ---- the command ----

static void redisplay_view()
{
    post_window_redisplay(VIEW_WINDOW);
}

// Word 1 names no option: a file, alone or after a coordinate mode. False
// when nothing was loaded.
static bool texture_from_file(const CommandWords& w)
{
    const char* file = nullptr;
    if (w.count == 2)
        file = w.words[2];
    else if (w.count == 1)
        file = w.words[1];
    if (!file) {
        print_error("!inappropriate use of `texture' command!");
        return false;
    }
    // Tested before the mode is set, so a refused command changes nothing.
    if (secure_mode) {
        print_error("!not allowed when running securely: %s", "texture");
        return false;
    }
    // The mode is applied before the file is read, so it stays changed even if the load then
    // fails.
    if (w.count == 2 && !set_texture_gen_mode(w.words[1]))
        return false;
    return load_texture_image(file);
}

// One option of `texture`; false when it failed and nothing more is done.
static bool run_texture_option(const CommandWords& w)
{
    // The tests run in order and the first match wins: "a" means "appmode" rather than "alpha",
    // and "r" means "reset" rather than "repeat". A file whose name abbreviates an option is taken
    // as that option.
    const char* option = w.words[1];
    if (w.count == 0)
        return texture_from_file(w);
    if (is_abbrev(option, "checker"))
        return make_checker_texture(w.ints[1], w.ints[2], w.count);
    if (is_abbrev(option, "view"))
        return grab_view_texture();
    if (is_abbrev(option, "highlights")) {
        print_error("!No longer supported.");
    } else if (is_abbrev(option, "off")) {
        // The texture object is kept, so "on" brings the same picture back without loading it
        // again.
        texture.texturing = false;
        redisplay_view();
    } else if (is_abbrev(option, "on")) {
        texture.texturing = true;
        redisplay_view();
    } else if (is_abbrev(option, "reset")) {
        drop_waiting_image();
        set_texture_gen_mode("envir");
        set_texture_app_mode("modu");
        texture.texturing = false;
        redisplay_view();
    } else if (is_abbrev(option, "write")) {
        texture.save_ppm = !texture.save_ppm;
        print_message_text(texture.save_ppm ? "Will save PPM file.\n" : "Will not save PPM file.\n");
    } else if (is_abbrev(option, "appmode")) {
        return set_texture_app_mode(w.words[2]);
    } else if (is_abbrev(option, "mode")) {
        return set_texture_gen_mode(w.words[2]);
    } else if (is_abbrev(option, "repeat")) {
        // Stored as well as applied, because apply_texture_modes gives the repeats again whenever
        // the mode is TEXTURE_GEN_NORMAL.
        texture.repeat_u = w.ints[1];
        texture.repeat_v = w.ints[2];
        set_texture_repeats(texture.repeat_u, texture.repeat_v);
    } else if (is_abbrev(option, "alpha")) {
        texture.pam_alpha = w.doubles[1];
    } else {
        return texture_from_file(w);
    }
    return true;
}

void cmd_texture(CommandWords& w)
{
    if (!graphics_up())
        return;
    // Comes before the option runs, because the makers and mode setters act on the context of the
    // current window.
    make_view_window_current();
    if (!run_texture_option(w))
        return;
    // Only the options that make a picture leave one waiting, so this test separates them from the
    // mode changes. Binding does not switch texturing on; that takes "on".
    if (texture.image)
        bind_texture_image();
    redisplay_view();
    params.dirty = 1;
}
