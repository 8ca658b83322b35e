// The display extras' settings of `3doptions`, their two palettes, and the
// picture drawn behind everything or inside the scene.
#include "render/display_options.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/forces.h"
#include "render/commands.h"
#include "render/draw.h"
#include "render/tubes.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// Holds the settings that `3doptions` changes, along with the one background texture, and draws
// that texture as a quad. A command enters at cmd_3doptions, and run_3d_option writes the values
// straight into the shared settings or passes the words on to the point, line or picture commands.
// An option that succeeds marks the view dirty. Pictures are read through hook pointers that start
// out null, and a load without its hook yields no picture. init_3d_options has to run before the
// axis labels are used, because they start as null pointers.
SpecialOptions special_options = {
    .axis_labels = {nullptr, nullptr, nullptr},
    .ascale = 8.0, .font = 4,
    .colx = 0, .coly = 0, .colz = 0, .colg = 0, .colG = 0, .cole = 0,
    .cols = 0xffffffff, .colt = 0xffffffff, .colp = 0xffffffff,
    .cola = 0, .colb = 0, .colc = 0, .cold = 0, .colF = 0,
    .colus = 0xffffffff, .colo = 0,
    .oscale = 1.0, .ostep = 20, .ostart = 3, .anagtex = 0,
    .ipos = {10, 10, 0.1}, .ochmax = 254.0,
};

// A texture of 0 means no picture is loaded. The corners are worked out by load_background_image
// from the picture's shape and `scale`, while their z holds the depth set by `bgimage depth` and
// survives a new load. draw_scale and depth_offset come in only at drawing time.
BackgroundImage background_image = {
    .texture = 0, .corner0 = {0, 0, 0}, .corner1 = {0, 0, 0},
    .scale = 10.0, .default_scale = 54.0, .scale_multiplier = 1.0, .draw_scale = 1.0,
    .depth_offset = -6.0, .alpha_key = 0, .key = {0, 0, 0}, .background = 0,
};

double base_line_width = 1.0;

// The loader returns pixels of four bytes each and fills in width and height; the other arguments
// are the key colour and whether keying is on. The caller releases the result with free(), so it
// must come from malloc or a relative.
uint32_t* (*bg_load_ppm_keyed_hook)(const char*, int*, int*, unsigned char, unsigned char,
                                    unsigned char, int) = nullptr;
uint32_t* (*bg_load_pix_keyed_hook)(const char*, int*, int*, unsigned char, unsigned char,
                                    unsigned char, int) = nullptr;
uint32_t* (*bg_load_pam_hook)(const char*, int*, int*) = nullptr;
// Width and height go in as the requested size and are read back after the call. The result is
// three bytes per pixel and is released with free() as well.
unsigned char* (*bg_read_frame_buffer_hook)(int&, int&, unsigned, unsigned) = nullptr;

// Packs with red in the low byte and alpha fixed at 255: 255, 204, 153 gives 0xff99ccff. The
// components must already lie in 0 to 255, as nothing masks them and a larger value would spill
// into the next byte.
static PackedColour pack_ints(int red, int green, int blue)
{
    return (PackedColour)red | (PackedColour)green << 8 | (PackedColour)blue << 16 | 0xff000000u;
}

// Alpha is forced to 255 whatever the mapping puts in the top byte.
static PackedColour pack_hsv(double hue, double saturation, double value)
{
    return hue_colour_mapping(hue, saturation, value, nullptr, nullptr, nullptr) | 0xff000000u;
}

// Serves the built-in palette words, so the parser's result is not looked at. The zeros set
// beforehand keep the colour defined, as opaque black, if nothing gets written.
static PackedColour pack_word(const char* word)
{
    int red = 0, green = 0, blue = 0;
    parse_colour_ints(word, &red, &green, &blue, nullptr, nullptr, nullptr);
    return pack_ints(red, green, blue);
}

// ---- defaults ----

namespace {
// The colours are kept as words and parsed when the palette is applied. The saturations are
// separate because the hues are the same in both palettes and only their strength differs.
struct Palette {
    const char *cola, *colb, *colc, *cold;
    double axis_saturation, colg_saturation, cole_saturation;
    const char* colF;
};
}  // namespace

constexpr Palette colour_palette{"xffffcc99", "xff336699", "xffffcc99", "xff99ccff",
                                 0.5, 0.7, 0.3, "xffff00"};
// Zero saturation removes the hue, so the axis colours, which differ only by hue, become alike
// here.
constexpr Palette grey_palette{"xffcccccc", "xff666666", "xffcccccc", "xffcccccc",
                               0, 0, 0, "x999999"};

// Applies one palette and puts the other options and the gravity direction back to their defaults.
// colus is not touched and keeps its value. The dirty flag is not set here.
void init_3d_options(int grey)
{
    int silent = params.silent;
    params.silent = 1;  // the palette words' notes are not for the user
    SpecialOptions& o = special_options;
    const Palette& p = grey ? grey_palette : colour_palette;
    static constexpr const char* labels[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // The labels are heap copies owned by special_options. The first call frees null, which is
        // harmless; storing a literal instead of a copy would break the next free.
        free(o.axis_labels[i]);
        o.axis_labels[i] = strdup(labels[i]);
    }
    o.ascale = 8.0;
    o.font = 4;
    o.cola = pack_word(p.cola);
    o.colb = pack_word(p.colb);
    o.colc = pack_word(p.colc);
    o.cold = pack_word(p.cold);
    o.colx = pack_hsv(0, p.axis_saturation, 1);
    o.coly = pack_hsv(60, p.axis_saturation, 1);
    o.colz = pack_hsv(120, p.axis_saturation, 1);
    o.colg = pack_hsv(33, p.colg_saturation, 1);
    o.colG = pack_hsv(33, 0, 1);
    o.cole = pack_hsv(33, p.cole_saturation, 1);
    o.cols = 0xffffffff;
    o.colt = pack_word("xffffff");
    o.colp = pack_word("#fff");
    o.colF = pack_word(p.colF);
    o.colo = 0;
    o.oscale = 1.0;
    o.ostep = 20;
    o.ostart = 3;
    o.anagtex = 0;
    o.ipos[0] = 10;
    o.ipos[1] = 10;
    o.ipos[2] = 0.1;
    o.ochmax = 254.0;
    gravity_direction = Vector{0, -1, 0};
    // Restores the saved value instead of writing 0, so a caller that was already silent stays
    // silent.
    params.silent = silent;
}

// Takes the grey palette when the anaglyph hook is set and answers non-zero, else the coloured
// one. Picture keying goes off, but a loaded picture and its scale remain.
void reset_3d_options()
{
    init_3d_options(anaglyph_on_hook && anaglyph_on_hook());
    background_image.alpha_key = 0;
}

int anaglyph_texture_option()
{
    return special_options.anagtex;
}

// ---- the options ----

bool parse_special_colour(PackedColour* target, const CommandWords& w, int count)
{
    // count includes the option word, so 2 means a single colour word and other counts are read as
    // hue, saturation and value. Numbers are indexed one lower than words: doubles[1] is the value
    // of words[2].
    if (count == 2) {
        int red, green, blue;
        // Parsing into locals first leaves the stored colour unchanged when the word is refused.
        if (!parse_colour_ints(w.words[2], &red, &green, &blue, nullptr, nullptr, nullptr))
            return false;
        *target = pack_ints(red, green, blue);
        return true;
    }
    *target = pack_hsv(w.doubles[1], w.doubles[2], w.doubles[3]);
    return true;
}

void set_open_hue_max(double h)
{
    special_options.ochmax = h;
}

// The shared body of `point` and `line`: the size or width, and smoothing.
static void point_or_line_options(const CommandWords& w, bool line)
{
    if (!graphics_up())
        return;
    // Line width, point size and smoothing belong to the current GL context, so the view window
    // must be current before they are set.
    make_view_window_current();
    const char* what = line ? "line" : "point";
    double value = w.doubles[2];
    // For `3doptions line width 2.5`, words[2] is "width" and doubles[2] is 2.5.
    if (is_abbrev(w.words[2], line ? "width" : "size")) {
        // GL rejects a width or size that is not positive, so it is refused before base_line_width
        // or the GL state changes.
        if (value <= 0) {
            if (line)
                print_error("!line width must be positive, not something like %f", value);
            else
                print_error("!point size must be positive, not something like %f", value);
            return;
        }
        if (line) {
            base_line_width = value;
            glLineWidth((float)value);
            print_message("line width set to %f\n", value);
        } else {
            glPointSize((float)value);
            print_message("point size set to %f\n", value);
        }
    } else if (is_abbrev(w.words[2], "smooth")) {
        GLenum cap = line ? GL_LINE_SMOOTH : GL_POINT_SMOOTH;
        if (w.ints[2])
            glEnable(cap);
        else
            glDisable(cap);
        print_message("%s antialiasing %s", what, w.ints[2] ? "enabled\n" : "disabled\n");
    } else {
        print_error("!unrecognized options `%s'", w.words[2]);
    }
}

void cmd_point_options(const CommandWords& w, int)
{
    point_or_line_options(w, false);
}

void cmd_line_options(const CommandWords& w, int)
{
    point_or_line_options(w, true);
}

// The colour options in the order that picks abbreviations ("col" is colx).
namespace {
// The pointer to member lets one loop serve all these options: a row names the field, and the loop
// applies it to special_options.
struct ColourOption {
    const char* name;
    PackedColour SpecialOptions::* colour;
};
}  // namespace

constexpr ColourOption colour_options[] = {
    {"colx", &SpecialOptions::colx}, {"coly", &SpecialOptions::coly},
    {"colz", &SpecialOptions::colz}, {"colg", &SpecialOptions::colg},
    {"colG", &SpecialOptions::colG}, {"cole", &SpecialOptions::cole},
    {"cols", &SpecialOptions::cols}, {"colt", &SpecialOptions::colt},
    {"colp", &SpecialOptions::colp}, {"cola", &SpecialOptions::cola},
    {"colb", &SpecialOptions::colb}, {"colc", &SpecialOptions::colc},
    {"cold", &SpecialOptions::cold}, {"colF", &SpecialOptions::colF},
    {"colus", &SpecialOptions::colus}, {"colo", &SpecialOptions::colo},
};

// Returns false when the option refused.
static bool run_3d_option(const CommandWords& w, int count)
{
    SpecialOptions& o = special_options;
    const char* option = w.words[1];
    // Where a shortened word fits several options, the earliest test wins. Adding or moving a
    // branch can therefore change what existing abbreviations select.
    if (is_abbrev(option, "axes") || is_abbrev(option, "axis")) {
        if (count != 4) {
            print_error("Needs three labels.");
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            free(o.axis_labels[i]);
            o.axis_labels[i] = strdup(w.words[2 + i]);
        }
        return true;
    }
    if (is_abbrev(option, "font")) {
        o.font = w.ints[1];
        return true;
    }
    if (is_abbrev(option, "ascale")) {
        o.ascale = w.doubles[1];
        return true;
    }
    for (const ColourOption& c : colour_options)
        if (is_abbrev(option, c.name))
            return parse_special_colour(&(o.*c.colour), w, count);
    if (is_abbrev(option, "oscale")) {
        o.oscale = w.doubles[1];
        return true;
    }
    if (is_abbrev(option, "ostep")) {
        // A step below 1 is raised to 1, so `ostep 0` stores 1.
        o.ostep = std::max(w.ints[1], 1);
        return true;
    }
    if (is_abbrev(option, "ostart")) {
        o.ostart = std::max(w.ints[1], 0);
        return true;
    }
    if (is_abbrev(option, "anagtex")) {
        // Only the presence of a further word counts, not its value; the bare option switches it
        // off.
        o.anagtex = count > 1;
        print_message(o.anagtex ? "on\n" : "off\n");
        return true;
    }
    if (is_abbrev(option, "gravity")) {
        // Without exactly three numbers this only reports the current direction, and still counts
        // as success.
        if (count != 4) {
            const Vector& g = gravity_direction;
            print_message("gravity direction: (%f, %f, %f)\n", g.x, g.y, g.z);
            return true;
        }
        Vector g{w.doubles[1], w.doubles[2], w.doubles[3]};
        // A zero vector has no direction and can't be normalized. The check comes before
        // gravity_direction is written, so a refusal keeps the old one. A valid (0, -2, 0) is
        // stored as (0, -1, 0).
        if (is_zero_vector(g)) {
            print_error("!Bad value for parameter.");
            return false;
        }
        normalize_vector(gravity_direction, g);
        return true;
    }
    if (is_abbrev(option, "ipos")) {
        o.ipos[0] = w.doubles[1];
        o.ipos[1] = w.doubles[2];
        o.ipos[2] = count > 3 ? w.doubles[3] : 0.1;
        return true;
    }
    if (is_abbrev(option, "point")) {
        // The count passed on leaves out the option word.
        cmd_point_options(w, count - 1);
        return true;
    }
    if (is_abbrev(option, "line")) {
        cmd_line_options(w, count - 1);
        return true;
    }
    if (is_abbrev(option, "bgimage")) {
        // Without graphics the option is skipped quietly and still reported as successful, so a
        // script goes on without an error.
        if (graphics_up())
            cmd_bgimage(w, count - 1);
        return true;
    }
    if (is_abbrev(option, "bead")) {
        if (graphics_up())
            set_sphere_resolution(w.ints[1], w.ints[2]);
        return true;
    }
    if (is_abbrev(option, "maxnseg")) {
        set_max_nseg(w.ints[1]);
        return true;
    }
    if (is_abbrev(option, "maxncur")) {
        set_max_ncur(w.ints[1]);
        return true;
    }
    if (is_abbrev(option, "ochmax")) {
        set_open_hue_max(w.doubles[1]);
        print_message("open component hue maximum set to %f\n", o.ochmax);
        return true;
    }
    print_error("!Unknown option `%s'", option);
    return false;
}

// 3doptions OPTION [WORD [WORD [WORD]]]
void cmd_3doptions(CommandWords& w)
{
    int count = std::min((int)w.count, 4);  // the option and three words at most
    if (run_3d_option(w, count))
        params.dirty = 1;
}

// ---- the background picture ----

static void delete_background_texture()
{
    // Deleting needs a live GL context, but the name is zeroed either way, so a stale texture is
    // not drawn later.
    if (background_image.texture && graphics_up())
        glDeleteTextures(1, &background_image.texture);
    background_image.texture = 0;
}

static bool ends_with(const std::string& name, const char* tail)
{
    // The length test must come first: for a name shorter than the tail, the unsigned subtraction
    // would wrap round to a huge offset.
    size_t n = strlen(tail);
    return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;  // exact: a suffix
}

// The picture named by word 2 as RGBA (or RGB for the window's own) pixels.
static void* read_background_pixels(const CommandWords& w, int n, int* width, int* height,
                                    GLenum* format)
{
    BackgroundImage& b = background_image;
    std::string name = w.words[2];
    *format = GL_RGBA;
    if (name == "*") {  // exact: the window's own picture
        *format = GL_RGB;
        // The size is the third word after `bgimage`: `* 20 256` asks for 256 by 256. Without it
        // the hook receives 0 for both and has to fill in the real size, since the loader refuses
        // anything below 1.
        int size = n >= 3 ? w.ints[3] : 0;
        *width = *height = size;
        if (!bg_read_frame_buffer_hook)
            return nullptr;
        GLint buffer = GL_BACK;  // what the window shows: the buffer its frames go to
        glGetIntegerv(GL_DRAW_BUFFER, &buffer);
        return bg_read_frame_buffer_hook(*width, *height, (unsigned)buffer, GL_RGB);
    }
    if (ends_with(name, ".pix"))
        return bg_load_pix_keyed_hook ? bg_load_pix_keyed_hook(name.c_str(), width, height,
                                                               b.key[0], b.key[1], b.key[2],
                                                               b.alpha_key)
                                      : nullptr;
    // This loader takes no key colour, so `bgimage alpha` has no effect on .pam pictures.
    if (ends_with(name, ".pam"))
        return bg_load_pam_hook ? bg_load_pam_hook(name.c_str(), width, height) : nullptr;
    // Other names are taken as .ppm files: "sky" becomes "sky.ppm", and "sky.png" becomes
    // "sky.png.ppm".
    if (!ends_with(name, ".ppm"))
        name += ".ppm";
    return bg_load_ppm_keyed_hook ? bg_load_ppm_keyed_hook(name.c_str(), width, height, b.key[0],
                                                           b.key[1], b.key[2], b.alpha_key)
                                  : nullptr;
}

// The old texture goes before the new picture is read, so a failed load leaves no picture at all,
// and draw_background_quad then draws nothing.
static void load_background_image(const CommandWords& w, int n)
{
    BackgroundImage& b = background_image;
    delete_background_texture();
    make_view_window_current();
    int width = 0, height = 0;
    GLenum format = GL_RGBA;
    void* pixels = read_background_pixels(w, n, &width, &height, &format);
    if (!pixels || width < 1 || height < 1) {
        free(pixels);
        return;
    }
    glGenTextures(1, &b.texture);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    // Rows are tightly packed. An RGB row 5 pixels wide has 15 bytes, and GL's default alignment
    // of 4 would expect 16 and skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping stops linear filtering from blending in the opposite edge along the border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    // glTexImage2D has copied the pixels by now, so the buffer can go.
    free(pixels);
    if (params.verbose)
        print_message("Background texture image of size %d x %d loaded from file `%s' (%d).\n",
                      width, height, w.words[2], (int)b.texture);
    // Scales the picture as if it were 1280 wide, keeping its proportions. For 800 x 600 at scale
    // 10, fit is 1.6 and the half sizes are 400 / 10 * 1.6 = 64 and 300 / 10 * 1.6 = 48. A larger
    // scale makes a smaller quad, and a scale of 0 must not get this far.
    double s = b.scale, fit = 1280.0 / width;
    double z = b.corner0.z;
    b.corner0 = Vector{-width / 2.0 / s * fit, -height / 2.0 / s * fit, z};
    b.corner1 = Vector{width / 2.0 / s * fit, height / 2.0 / s * fit, z};
}

// 3doptions bgimage alpha on|off | scale S | multiplier M | depth D | NAME [SCALE [background]]
void cmd_bgimage(const CommandWords& w, int n)
{
    BackgroundImage& b = background_image;
    const char* word2 = n >= 1 ? w.words[2] : "";
    const char* word3 = n >= 2 ? w.words[3] : "";
    // The second word must start with 'o', else the line is read as a request for a picture named
    // "alpha".
    if (strcmp(word2, "alpha") == 0 && word3[0] == 'o') {  // exact: the design's spelling
        print_message("bgimage alpha turned ");
        if (strcmp(word3, "off") == 0) {  // exact
            print_message("off\n");
            b.alpha_key = 0;
        } else if (strcmp(word3, "on") == 0) {  // exact
            print_message("on, setting pixels with colour rgbi:%d/%d/%d to transparent\n",
                          b.key[0], b.key[1], b.key[2]);
            b.alpha_key = 1;
        } else {
            print_error("!odious use of command");
        }
        return;
    }
    // Needs exactly two words; a lone `scale` falls through and is taken as a picture name. The
    // new default affects later loads only, not the picture already shown.
    if (n == 2 && is_abbrev(word2, "scale")) {
        b.default_scale = w.doubles[2];
        print_message("default scale set to %f\n", b.default_scale);
        return;
    }
    if (n == 2 && is_abbrev(word2, "multiplier")) {
        b.scale_multiplier = w.doubles[2];
        print_message("default image scale multiplier set to %f\n", b.scale_multiplier);
        return;
    }
    // With no value this just reports the depth. Both corners get the same z, which keeps the quad
    // parallel to the xy plane.
    if (is_abbrev(word2, "depth")) {
        if (n >= 2)
            b.corner0.z = b.corner1.z = w.doubles[2];
        print_message("image depth is %f\n", b.corner0.z);
        params.dirty = 1;
        post_window_redisplay(VIEW_WINDOW);
        return;
    }
    if (n == 0)
        return;
    // The settings above stay available in secure mode; from here on a named file would be read.
    if (secure_mode && strcmp(word2, "*") != 0) {  // exact: only the window's own picture
        print_error("!not allowed when running securely: %s", "3doptions bgimage");
        return;
    }
    double scale = b.scale;
    if (n >= 2) {
        // A given scale of 0 stands for the default: with the starting values, 54 * 1 = 54. With a
        // multiplier of 2, a scale of 20 becomes 40. When no scale is given, the last one is kept
        // and the multiplier is not applied again.
        scale = (w.doubles[2] == 0 ? b.default_scale : w.doubles[2]) * b.scale_multiplier;
        // load_background_image divides by the scale. Testing the local value first keeps a zero,
        // for instance from a zero multiplier, out of the stored setting.
        if (scale == 0) {
            print_error("!bgimage scale can't be 0");
            return;
        }
    }
    b.scale = scale;
    if (n == 1) {
        print_message("\n");
    } else {
        print_message("bgimage_scale set to %f", b.scale);
        if (n >= 3 && is_abbrev(w.words[4], "background")) {
            b.background = 1;
            print_message(", image used as a background\n");
        } else {
            print_message("\n");
        }
    }
    load_background_image(w, n);
}

// Draws in the transform, depth test and lighting the caller has in force, so the picture can
// stand inside the scene.
void draw_background_quad()
{
    const BackgroundImage& b = background_image;
    if (!b.texture || !graphics_up())
        return;
    // draw_scale stretches the depth as well, but depth_offset is added unscaled: depth 2 at
    // draw_scale 0.5 gives 2 * 0.5 - 6 = -5.
    double d = b.draw_scale, z = b.corner0.z * d + b.depth_offset;
    double x0 = b.corner0.x * d, y0 = b.corner0.y * d, x1 = b.corner1.x * d, y1 = b.corner1.y * d;
    // These groups cover the enables, alpha function, current colour, texture binding and texture
    // environment changed below. The early return comes before the push, so push and pop stay
    // paired.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
    // White times the texel leaves the picture's own colours under GL_MODULATE.
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glEnable(GL_TEXTURE_2D);
    // Generated coordinates would override the glTexCoord2d calls below.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_ALPHA_TEST);  // keyed pixels leave what is behind them
    glAlphaFunc(GL_GREATER, 0);
    glBegin(GL_QUADS);
    // The first pixel row lands on the lower edge, so a loader must deliver rows from the bottom
    // up for an upright picture.
    glTexCoord2d(0, 0);
    glVertex3d(x0, y0, z);
    glTexCoord2d(1, 0);
    glVertex3d(x1, y0, z);
    glTexCoord2d(1, 1);
    glVertex3d(x1, y1, z);
    glTexCoord2d(0, 1);
    glVertex3d(x0, y1, z);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

// With the depth test off, the quad ignores depth and writes none, so whatever is drawn afterwards
// covers it. It therefore has to come before the scene. Lighting is off so that the picture keeps
// its own brightness.
void draw_background_image()
{
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    draw_background_quad();
    glPopAttrib();
}

// Both parts are needed: the flag can stay set after a failed load, when there is no texture to
// show.
bool background_image_shown()
{
    return background_image.background && background_image.texture;
}
