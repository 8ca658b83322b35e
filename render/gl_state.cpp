// The lights, two-sided lighting, polygon mode and shading, culling, the
// depth test, blending and the outline pass, with their commands.
#include "render/gl_state.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "knot/colour.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/materials.h"
#include "render/render_local.h"
#include "render/stereo.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// Holds the program's own record of the lights, shading, blending and outline switches, and sends
// changes to OpenGL. A light command edits a record in the light table, and apply_light then
// passes that record to GL, so edits to a light that is off wait until it is switched on. The
// table is sized from the GL limit on first use, which needs a current context. GL state belongs
// to a context, so functions that don't make the view window current themselves rely on their
// caller for it. Changes are shown by marking params.dirty or by posting a redisplay.
int light_count = 0;
int defined_light = 0;
int twosided_lighting = 0;
int lights_reset_count = 0;
double line_width_factor = 1.0;
// Follows GL_BLEND as the blending commands leave it; the outline pass turns blending on for
// itself without touching this.
unsigned char blending_on = 0;
unsigned char flat_shading = 0;
unsigned char outline_on = 0;

// Sized once and not resized after that, so references to its records stay good while a command
// runs.
static std::vector<Light> lights;
// The factors last given to glBlendFunc by the blending commands. A new pair is compared with
// them, so they must change together with the GL call.
static GLenum blend_source = GL_SRC_ALPHA;
static GLenum blend_destination = GL_ONE_MINUS_SRC_ALPHA;
static std::string twosided_pref_path;
// Set at the first reset_lights, so later resets keep the value in memory instead of reading the
// file again.
static bool twosided_preference_read = false;

static float unit_clamped(double x)
{
    return (float)(x < 0 ? 0 : x > 1 ? 1 : x);
}

// ---- lights ----

const Light* light_record(int index)
{
    // light_count is 0 until the table is made, so every index gives null before then.
    if (index < 0 || index >= light_count)
        return nullptr;
    return &lights[index];
}

const char* twosided_preference_path()
{
    // The path is built once and kept. While the folder is unknown the string stays empty, and the
    // next call tries again.
    if (twosided_pref_path.empty() && preferences_folder())
        twosided_pref_path = std::string(preferences_folder()) + "/" +
                             "MacOSX_OpenGL_Rendering_Problem_Twosided_Lighting_Workaround";
    return twosided_pref_path.c_str();
}

static void make_light_table()
{
    // A filled table is left alone, which keeps the light settings across calls. If GL reported no
    // lights the table stays empty, and the next call asks again.
    if (!lights.empty())
        return;
    GLint count = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    lights.assign(count > 0 ? count : 0, Light{});
    light_count = (int)lights.size();
}

// Leaves twosided_lighting as it was when the file is absent or empty. Otherwise the first line
// decides: a nonzero number turns it on, while 0 or text that doesn't start with a number turns it
// off.
static void read_twosided_preference()
{
    const char* path = twosided_preference_path();
    if (params.Debug)
        print_message("Looking for lighting preferences in file `%s'.\n", path);
    // An empty path means the preferences folder is unknown, which is handled like a missing file.
    FILE* file = *path ? fopen(path, "r") : nullptr;
    if (!file) {
        if (params.Debug)
            print_message_text("File not found, using default.");
        return;
    }
    if (params.Debug)
        print_message_text("Reading lighting preferences.");
    char text[32] = "";
    if (fgets(text, sizeof text, file)) {
        long value = strtol(text, nullptr, 10);
        twosided_lighting = value != 0;
    }
    fclose(file);
}

// Puts every record back to its defaults with the light off, then switches on light 0 alone. The
// saved two-sided preference is read on the first call, before the light model is sent, so that it
// takes effect at once.
void reset_lights()
{
    if (!graphics_up())
        return;
    make_light_table();
    for (int i = 0; i < light_count; ++i) {
        // The values follow the field order of Light: black ambient, white diffuse and specular,
        // then the position. Its w of 0 makes the light directional, shining from +z.
        lights[i] = Light{{0, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 0}, 0};
        glDisable(GL_LIGHT0 + i);
    }
    glEnable(GL_LIGHTING);
    lights_reset_count += 1;
    bool first = !twosided_preference_read;
    if (first) {
        twosided_preference_read = true;
        read_twosided_preference();
    }
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twosided_lighting);
    if (first && params.Debug)
        print_message_text(twosided_lighting
                               ? " *** Enabling twosided lighting to get around rendering bug!"
                               : " *** Not using twosided lighting.");
    apply_light(0, 1);
    params.dirty = 1;
}

// Reports a bad index to the user, so callers need only return. With eight lights the accepted
// range is 0 to 7.
static bool light_in_range(int index)
{
    if (index >= 0 && index < light_count)
        return true;
    print_error("!Odious value of %d for parameter (should be from 0 to %d)", index,
                light_count - 1);
    return false;
}

// Sends the whole record to GL when switching on, so it also serves to resend an edited light that
// is already on. Switching off touches GL only if the record says the light was on.
void apply_light(int index, int on)
{
    if (!graphics_up())
        return;
    make_light_table();
    if (!light_in_range(index))
        return;
    Light& l = lights[index];
    GLenum id = GL_LIGHT0 + index;
    if (on) {
        glLightfv(id, GL_DIFFUSE, l.diffuse);
        // GL transforms the position by the modelview matrix current at this call and stores the
        // result, so the same numbers can place the light differently under another matrix.
        glLightfv(id, GL_POSITION, l.position);
        glLightfv(id, GL_AMBIENT, l.ambient);
        glLightfv(id, GL_SPECULAR, l.specular);
        glEnable(id);
    } else if (l.on) {
        glDisable(id);
    }
    l.on = on;
    params.dirty = 1;
}

// Changes the GL light model, the variable that reset_lights sends again, and the preference file.
// The file is written last, so the setting holds for this run even when it can't be saved.
void set_twosided_lighting(int on)
{
    if (!graphics_up())
        return;
    print_message_text("Twosided lighting ");
    print_message_text(on ? "enabled.\n" : "disabled.\n");
    make_view_window_current();
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? 1 : 0);
    post_window_redisplay(VIEW_WINDOW);
    params.dirty = 1;
    twosided_lighting = on;
    const char* path = twosided_preference_path();
    if (!*path)
        return;
    // The preference is worth keeping, not worth a complaint when it can't be.
    if (FILE* file = fopen(path, "w")) {
        fputs(on ? "1\n" : "0\n", file);
        fclose(file);
    }
}

// Prints the record in the form of light commands, with the remarks after a % sign. The index must
// already be in range, as it isn't checked here.
static void print_light_report(int index)
{
    const Light& l = lights[index];
    print_message("light define %d %% currently ", index);
    print_message_text(l.on ? "on\n" : "off\n");
    print_message("light ambient %.2f %.2f %.2f %.2f  %% R G B A\n"
                  "light colour %.2f %.2f %.2f %.2f  %% R G B A\n"
                  "light specular %.2f %.2f %.2f %.2f  %% R G B A\n"
                  "light position %.2f %.2f %.2f %.2f  %% x y z w\n",
                  l.ambient[0], l.ambient[1], l.ambient[2], l.ambient[3], l.diffuse[0],
                  l.diffuse[1], l.diffuse[2], l.diffuse[3], l.specular[0], l.specular[1],
                  l.specular[2], l.specular[3], l.position[0], l.position[1], l.position[2],
                  l.position[3]);
}

// Needs an index the caller has checked. A light that is already off is left alone and causes no
// redraw.
static void switch_light_off(int index)
{
    Light& l = lights[index];
    if (!l.on)
        return;
    glDisable(GL_LIGHT0 + index);
    l.on = 0;
    params.dirty = 1;
}

// Sets the GL light model only: twosided_lighting and the preference file keep their values, and
// the next reset_lights sends that variable again.
static void set_light_model(const char* word)
{
    constexpr const char* models[] = {"local", "infinite", "twosided", "onesided"};
    switch (find_keyword(word, models)) {
    case 0:
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
        print_message_text("Lighting model set to local viewer.\n");
        break;
    case 1:
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
        print_message_text("Lighting model set to infinite viewer.\n");
        break;
    case 2:
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        print_message_text("Lighting model set to twosided.\n");
        break;
    case 3:
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
        print_message_text("Lighting model set to onesided.\n");
        break;
    default:
        print_message("Unknown option: `%s' (choose from: local infinite twosided onesided)\n",
                      word);
        break;
    }
    post_window_redisplay(VIEW_WINDOW);
}

static void copy_rgba(float* target, const double* values)
{
    for (int i = 0; i < 4; ++i)
        target[i] = (float)values[i];
}

// light KEYWORD [ARGUMENTS]; without a keyword, the report of the defined light
void cmd_light(CommandWords& w)
{
    if (!graphics_up())
        return;
    make_view_window_current();  // the lights belong to the view's context
    make_light_table();
    if (light_count == 0)
        return;
    // `light define` accepts 0 to 7 whatever the table's size, so the index is checked here before
    // it is used on the table.
    if (defined_light >= light_count)
        defined_light = 0;
    if (w.count == 0) {
        print_light_report(defined_light);
        return;
    }
    // Order picks abbreviations: "d" is diffuse, "de" define, "o" on, "u" unbind.
    constexpr const char* keywords[] = {
        "ambient",  "info",   "colour", "color",         "diffuse", "specular", "hcolour",
        "hcolor",   "position", "attenuation", "spotlight", "spotdirection", "model",
        "define",   "on",     "bind",   "off",           "unbind",  "unsat",    "brighten",
        "reset",
    };
    enum {
        AMBIENT, INFO, COLOUR, COLOR, DIFFUSE, SPECULAR, HCOLOUR, HCOLOR, POSITION,
        ATTENUATION, SPOTLIGHT, SPOTDIRECTION, MODEL, DEFINE, ON, BIND, OFF, UNBIND, UNSAT,
        BRIGHTEN, RESET,
    };
    const double* values = &w.doubles[1];  // words 2 to 5
    // Edits through this reference change only the record; the second switch below passes them on
    // to GL.
    Light& defined = lights[defined_light];
    int which = find_keyword(w.words[1], keywords);
    switch (which) {
    case AMBIENT:
        copy_rgba(defined.ambient, values);
        break;
    // The output reads as light commands: all lights off, then the settings of each lit light
    // followed by the command that turns it on.
    case INFO:
        print_message_text("light off all\n");
        for (int i = 0; i < light_count; ++i)
            if (lights[i].on) {
                print_light_report(i);
                print_message("light on %d\n", i);
            }
        break;
    case COLOUR:
    case COLOR:
    case DIFFUSE:
        copy_rgba(defined.diffuse, values);
        break;
    case SPECULAR:
        copy_rgba(defined.specular, values);
        break;
    // The three values go through the hue mapping, and the result is stored as the diffuse colour
    // with alpha 1.
    case HCOLOUR:
    case HCOLOR: {
        double red = 0, green = 0, blue = 0;
        hue_colour_mapping(values[0], values[1], values[2], &red, &green, &blue);
        defined.diffuse[0] = (float)red;
        defined.diffuse[1] = (float)green;
        defined.diffuse[2] = (float)blue;
        defined.diffuse[3] = 1;
        break;
    }
    case POSITION:
        for (int i = 0; i < 3; ++i)
            defined.position[i] = (float)values[i];
        // The count includes the keyword, so 5 means that w was given. `light position 0 0 1` gets
        // w 1, a light at that point; `light position 0 0 1 0` is a directional one.
        defined.position[3] = w.count == 5 ? (float)values[3] : 1.0f;
        break;
    case ATTENUATION:
    case SPOTLIGHT:
    case SPOTDIRECTION:
        print_error("!Not implemented yet.");
        break;
    case MODEL:
        set_light_model(w.words[2]);
        break;
    case DEFINE:
        if (w.ints[1] < 0 || w.ints[1] >= DEFINABLE_LIGHTS) {
            print_error("!Out of range error for parameter.");
            break;
        }
        defined_light = w.ints[1];  // OpenGL has at least eight lights
        if (params.verbose)
            print_message("Defining light %d.\n", w.ints[1]);
        break;
    case ON:
        // The count includes the keyword: `light on` acts on the defined light, and `light on 2`
        // has its number in ints[1].
        if (w.count == 1)
            apply_light(defined_light, 1);
        else if (is_abbrev(w.words[2], "all"))
            for (int i = 0; i < light_count; ++i)
                apply_light(i, 1);
        else
            apply_light(w.ints[1], 1);
        break;
    case BIND:
        // The light's number is the second argument here, so `light bind 0 2` switches on light 2.
        // `light bind` alone changes nothing.
        if (w.count == 3)
            apply_light(w.ints[2], 1);
        else if (w.count != 1)
            print_error("!Wrong number of parameters.");
        break;
    case OFF:
    case UNBIND:
        if (w.count == 1)
            switch_light_off(defined_light);
        else if (is_abbrev(w.words[2], "all"))
            for (int i = 0; i < light_count; ++i)
                switch_light_off(i);
        else if (light_in_range(w.ints[1]))
            switch_light_off(w.ints[1]);
        break;
    // Turns each lit light grey at the mean of its diffuse channels: 1, 0.5 and 0 all become 0.5.
    // Lights that are off keep their colour.
    case UNSAT:
        for (int i = 0; i < light_count; ++i) {
            Light& l = lights[i];
            if (!l.on)
                continue;
            float mean = (l.diffuse[0] + l.diffuse[1] + l.diffuse[2]) / 3;
            l.diffuse[0] = l.diffuse[1] = l.diffuse[2] = mean;
            apply_light(i, 1);
        }
        break;
    case BRIGHTEN:
        for (int i = 0; i < light_count; ++i) {
            Light& l = lights[i];
            if (!l.on)
                continue;
            // The amount is added to each channel and held within 0 to 1: 0.9 with 0.2 added gives
            // 1. A negative amount darkens.
            for (int k = 0; k < 3; ++k)
                l.diffuse[k] = unit_clamped(l.diffuse[k] + values[0]);
            apply_light(i, 1);
        }
        break;
    case RESET:
        reset_lights();
        break;
    default:
        break;
    }
    // Resends the defined light after an edit if it is lit. For an unlit one the values wait in
    // the table, since apply_light would also switch it on.
    switch (which) {
    case AMBIENT:
    case COLOUR:
    case COLOR:
    case DIFFUSE:
    case SPECULAR:
    case HCOLOUR:
    case HCOLOR:
    case POSITION:
        if (defined.on)
            apply_light(defined_light, 1);
        break;
    default:
        break;
    }
}

// ---- polygon mode, shading, culling, depth ----

void set_shade_model(const char* word, int count)
{
    if (!graphics_up())
        return;
    constexpr const char* models[] = {"gouraud", "smooth", "flat"};
    // Without a word the choice is smooth shading. An unknown word gives a negative index, which
    // matches neither branch and leaves the shading as it is.
    int which = count < 1 ? 0 : find_keyword(word, models);
    unsigned char before = flat_shading;
    if (which == 0 || which == 1) {
        if (flat_shading)
            glShadeModel(GL_SMOOTH);
        flat_shading = 0;
    } else if (which == 2) {
        glShadeModel(GL_FLAT);
        flat_shading = 1;
    }
    if (flat_shading != before)
        params.dirty = 1;
}

// Only sets the switch and asks for a redraw; the outline itself comes from draw_outline_pass when
// the scene is displayed.
void set_silhouette(int on)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    post_redisplay();
    outline_on = on != 0;
}

// On the view window, with a redisplay to show the change.
static void switch_view_capability(GLenum capability, int on)
{
    // The capability belongs to the current context, so the view window must be made current
    // before glEnable or glDisable.
    make_view_window_current();
    post_redisplay();
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void cmd_backface(int on)
{
    if (graphics_up())
        switch_view_capability(GL_CULL_FACE, on);
}

void cmd_zbuffer(int on)
{
    if (!graphics_up())
        return;
    switch_view_capability(GL_DEPTH_TEST, on);
    params.dirty = 1;
}

// backface ON (deprecated for `gloption backface`)
void cmd_backface(CommandWords& w)
{
    cmd_backface(w.ints[0]);
}

// zbuffer ON
void cmd_zbuffer(CommandWords& w)
{
    cmd_zbuffer(w.ints[0]);
}

// gloption OPTION [ARGUMENT]
void cmd_gloption(CommandWords& w)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    constexpr const char* options[] = {"polygonmode", "shademodel",  "reset",
                                       "backface",    "swapbuffers", "silhouette"};
    switch (find_keyword(w.words[1], options)) {
    case 0:
        // Only the first letter counts, so `f`, `fill` and `filled` do the same. A missing or
        // unknown word leaves the mode unchanged.
        switch (w.words[2][0]) {
        case 'f': glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
        case 'l': glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
        case 'p': glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
        default: break;
        }
        break;
    case 1:
        // The option word itself is taken off the count, so `gloption shademodel` alone passes 0
        // and selects smooth shading.
        set_shade_model(w.words[2], w.count - 1);
        break;
    case 2:
        reset_gl_options();
        break;
    case 3:
        cmd_backface(w.ints[1]);
        break;
    case 4:
        glutSwapBuffers();
        break;
    case 5:
        set_silhouette(w.ints[1]);
        break;
    default:
        print_error(
            "!Unknown option, choose from: polygonmode  shademodel  backface  silhouette  reset");
        // Returning here keeps an unknown option from marking the view as changed.
        return;
    }
    params.dirty = 1;
}

// zfunction [less|lequal|equal|greater|notequal|gequal|never|always]
void cmd_zfunction(CommandWords& w)
{
    if (!graphics_up())
        return;
    // Order picks abbreviations: "le" is less, "leq" lequal.
    constexpr const char* names[] = {"less",     "lequal", "equal", "greater",
                                     "notequal", "gequal", "never", "always"};
    // Runs parallel to names: the index found there picks the function here, so both lists must
    // keep the same order.
    constexpr GLenum functions[] = {GL_LESS,     GL_LEQUAL, GL_EQUAL, GL_GREATER,
                                    GL_NOTEQUAL, GL_GEQUAL, GL_NEVER, GL_ALWAYS};
    make_view_window_current();
    // Without a word the function is GL_LESS, which is also OpenGL's own default.
    int which = w.count == 0 ? 0 : find_keyword(w.words[1], names);
    if (which < 0) {
        print_error("!Unknown option.");
        return;
    }
    glDepthFunc(functions[which]);
    params.dirty = 1;
}

// ---- blending ----

namespace {

// Pairs the short name typed in the command with its OpenGL factor.
struct BlendFactor {
    const char* name;
    GLenum factor;
};

constexpr BlendFactor blend_factors[] = {
    {"zero", GL_ZERO},
    {"one", GL_ONE},
    {"dc", GL_DST_COLOR},
    {"mdc", GL_ONE_MINUS_DST_COLOR},
    {"sa", GL_SRC_ALPHA},
    {"msa", GL_ONE_MINUS_SRC_ALPHA},
    {"da", GL_DST_ALPHA},
    {"mda", GL_ONE_MINUS_DST_ALPHA},
    {"min-sa-mda", GL_SRC_ALPHA_SATURATE},
    {"min_sa_mda", GL_SRC_ALPHA_SATURATE},
    {"sc", GL_SRC_COLOR},
    {"msc", GL_ONE_MINUS_SRC_COLOR},
};

}  // namespace

// Returns false for an unknown name and leaves *factor untouched, so the caller must check the
// result before using the factor.
static bool blend_factor(const char* name, GLenum* factor)
{
    for (const BlendFactor& f : blend_factors)
        if (strcmp(name, f.name) == 0) {  // exact: the factor names are not abbreviated
            *factor = f.factor;
            return true;
        }
    return false;
}

void cmd_blendfunction(const char* word1, const char* word2, int count)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    // Tested before the count, because "off" comes with one word while a pair of factors needs
    // two.
    if (is_abbrev(word1, "off")) {
        if (blending_on)
            params.dirty = 1;
        blending_on = 0;
        glDisable(GL_BLEND);
        // The recorded factors go back to the alpha pair together with GL's, so the next command
        // compares against what GL really holds.
        blend_source = GL_SRC_ALPHA;
        blend_destination = GL_ONE_MINUS_SRC_ALPHA;
        glBlendFunc(blend_source, blend_destination);
        return;
    }
    if (count != 2) {
        print_error("!needs two parameters");
        return;
    }
    GLenum source = 0, destination = 0;
    if (!blend_factor(word1, &source) || !blend_factor(word2, &destination)) {
        print_error("!unknown blending functions");
        return;
    }
    // The source's own colour is refused as source factor, and the destination's colour and the
    // saturating factor as destination. `blendfunction sc zero` thus reports an error and turns
    // blending off, while the recorded factors stay.
    if (source == GL_SRC_COLOR || source == GL_ONE_MINUS_SRC_COLOR || destination == GL_DST_COLOR ||
        destination == GL_ONE_MINUS_DST_COLOR || destination == GL_SRC_ALPHA_SATURATE) {
        print_error("!illegal blending function");
        glDisable(GL_BLEND);
        blending_on = 0;
        return;
    }
    if (source == blend_source && destination == blend_destination)
        return;
    blend_source = source;
    blend_destination = destination;
    if (params.verbose > 1)
        print_message("blending functions set to %d, %d\n", (int)source, (int)destination);
    glBlendFunc(source, destination);
    glEnable(GL_BLEND);
    blending_on = 1;
    params.dirty = 1;
}

// Updates the GL factors, their record and blending_on together, and works on whichever context is
// current.
void enable_alpha_blending()
{
    if (!graphics_up())
        return;
    blend_source = GL_SRC_ALPHA;
    blend_destination = GL_ONE_MINUS_SRC_ALPHA;
    glBlendFunc(blend_source, blend_destination);
    glEnable(GL_BLEND);
    blending_on = 1;
}

// blendfunction off  |  blendfunction SOURCE DESTINATION
void cmd_blendfunction(CommandWords& w)
{
    cmd_blendfunction(w.words[1], w.words[2], w.count);
}

// ---- the outline pass ----

void draw_outline_pass()
{
    if (!graphics_up())
        return;
    // The saved groups must cover everything changed below: the colour, polygon mode and culling,
    // line width and smoothing, and blending. A state outside them would leak into later drawing.
    glPushAttrib(GL_CURRENT_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glLineWidth((float)(4.0 * line_width_factor));  // wider while tiles render
    glColor3f(0, 0, 0);
    // With front faces culled, the back faces are drawn as thick black lines. Where the depth test
    // is on, the knot already drawn hides their inner parts, and what sticks out past its edge
    // forms the outline.
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // Draws the whole scene a second time, now under the line settings above.
    scene_draw_function();
    glPopAttrib();
}

// ---- reset ----

void reset_gl_options()
{
    if (!graphics_up())
        return;
    make_view_window_current();
    // flat_shading stays as it was, as the shading menus expect
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
}

void reset_view_window_state()
{
    if (!graphics_up())
        return;
    make_view_window_current();
    // A null callback tells GLUT to stop calling the earlier one.
    glutPassiveMotionFunc(nullptr);
    glEnable(GL_LIGHTING);
    set_idle_callback(nullptr);
    glDisable(GL_SCISSOR_TEST);
}

void reset_view_viewport()
{
    // The width and height below are used only while the view window is open.
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    make_view_window_current();
    glViewport(0, 0, windows[VIEW_WINDOW].width, windows[VIEW_WINDOW].height);
    init_stereo_eyes(windows[VIEW_WINDOW].width, windows[VIEW_WINDOW].height);
    view_matrices_state = 1;
}

void reset_gl_switches()
{
    if (!graphics_up())
        return;
    // The count of 1 matches the single word "off", as if the command had been typed.
    cmd_blendfunction("off", "", 1);
    // Surfaces are wound so that culling is always right: it stays on, as
    // start-up leaves it.
    cmd_backface(1);
    cmd_zbuffer(1);
    cmd_clrfun("zf", 0, 1);
    set_double_buffering(1);
}

void reset_materials()
{
    if (!graphics_up())
        return;
    // The part materials are set first, and the three adjustments below are then laid over them.
    set_part_materials();
    set_material_colour("bead", 's', 5, 1, 1, 1);
    set_material_colour("knot", 'e', 5, 0, 0, 0);
    set_material_colour("s", 'e', 5, 0, 0, 0);
}

// Doesn't make the view window current, so it acts on the context the caller has chosen.
void set_gl_lighting(bool on)
{
    if (!graphics_up())
        return;
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

void reset_lighting_switches()
{
    if (!graphics_up())
        return;
    make_view_window_current();
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (glIsEnabled(GL_FOG))
        glDisable(GL_FOG);
}
