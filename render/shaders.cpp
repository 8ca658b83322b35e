// The `glsl` command: one GLSL program at a time, loaded from the shader
// files of the read path, with the uniforms of the programs it knows.
#include "render/shaders.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "knot/arena.h"
#include "knot/colour.h"
#include "render/commands.h"
#include "render/gl_state.h"
#include "render/noise.h"
#include "render/orbs.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// Builds a GLSL program from a vertex and a fragment source found by name, gives its uniforms
// their starting values and switches it on and off around the drawing of the scene. cmd_glsl leads
// to glsl_load_shader, which frees the old program, links the new one and calls its entry in
// known_programs. That entry may also set bead_uniform_mode and offset_animated, which decide what
// glsl_bead_uniform and glsl_animate_offset send later. Uniform values go to the program in use,
// so these updates belong between glsl_begin_scene and glsl_end_scene. Without a program, drawing
// stays fixed-function.
unsigned int shader_program = 0;
unsigned int noise_texture = 0;
// Picks what glsl_bead_uniform sends for a bead; glsl_off and each load put it back to
// BEAD_UNIFORM_NONE.
int bead_uniform_mode = BEAD_UNIFORM_NONE;
// Multiplies bead positions in the scaled-position mode: with 0.5, a bead at (2, 4, -6) sends the
// offset (1, 2, -3). Loading a program does not reset it.
double bead_offset_scale = 1;
bool offset_animated = false;
// Four components are stepped, of which the first three reach the "Offset" uniform.
ShaderOffsets shader_offsets = {};

// ---- uniforms of the current program ----

// Loading reports a missing uniform; the updates of every frame and bead do not.
static bool report_missing_uniforms = true;

static GLint uniform_location(const char* name)
{
    // The lookup asks shader_program, while the glUniform calls write to the program in use, so
    // the two must be the same whenever a setter runs.
    GLint at = glGetUniformLocation(shader_program, name);
    if (at < 0 && report_missing_uniforms)
        print_message("no such uniform named `%s'\n", name);
    return at;  // -1 sets nothing
}

// The number of values picks the glUniform call and has to match the type declared in the shader:
// OpenGL rejects two floats for a vec3, for example, and leaves the uniform unchanged.
static void set_uniform(const char* name, double a)
{
    glUniform1f(uniform_location(name), (float)a);
}

static void set_uniform(const char* name, double a, double b)
{
    glUniform2f(uniform_location(name), (float)a, (float)b);
}

static void set_uniform(const char* name, double a, double b, double c)
{
    glUniform3f(uniform_location(name), (float)a, (float)b, (float)c);
}

static void set_uniform(const char* name, const Vector& v)
{
    set_uniform(name, v.x, v.y, v.z);
}

// A sampler takes its texture unit as an integer, so the float setters cannot serve for it.
static void set_sampler(const char* name, int unit)
{
    glUniform1i(uniform_location(name), unit);
}

static void set_offset_uniform()
{
    const float* o = shader_offsets.offsets;
    set_uniform("Offset", o[0], o[1], o[2]);
}

// One component of the "Offset" animation.
static void animate_offset_component(int k, float from, float step, float minimum, float maximum)
{
    // One animated component is enough to have glsl_animate_offset step them all; the others hold
    // still, because a load leaves their steps at 0.
    offset_animated = true;
    shader_offsets.offsets[k] = from;
    shader_offsets.steps[k] = step;
    shader_offsets.minimums[k] = minimum;
    shader_offsets.maximums[k] = maximum;
}

// The search starts at word 3, after the option and the program name, and the first match decides.
// In `glsl shader fire col1 C`, word 3 matches "col1" and word 4 is parsed over the default; a
// keyword at the very end leaves the default in place.
void shader_colour_option(Vector& colour, const char* keyword, const CommandWords& w, double red,
                          double green, double blue)
{
    colour = {red, green, blue};
    for (int k = 3; k <= w.count; ++k) {
        if (!is_abbrev_nocase(w.words[k], keyword))
            continue;
        if (k < w.count)
            parse_colour_rgb(w.words[k + 1], &colour.x, &colour.y, &colour.z);
        break;
    }
    if (params.verbose > 2)
        print_message("setting %s to %f %f %f\n", keyword, colour.x, colour.y, colour.z);
}

// ---- the programs with uniforms of their own ----

static void set_up_gooch(const CommandWords& w)
{
    // Each row is a warm colour followed by a cool one.
    static constexpr float pairs[4][6] = {
        {0.6f, 0.6f, 0, 0, 0, 0.6f},
        {1, 0.7f, 0.1f, 0.3f, 0.1f, 0.5f},
        {0.5f, 0.7f, 0.2f, 0, 0, 0.5f},
        {1, 0, 0, 0, 0, 1},
    };
    // ints[2] belongs to words[3], the first argument after the name, since the number arrays do
    // not count the command word. A choice outside 0 to 3 falls back to row 0.
    int choice = w.count >= 3 ? w.ints[2] : 0;
    if (choice < 0 || choice > 3)
        choice = 0;
    const float* p = pairs[choice];
    set_uniform("WarmColor", p[0], p[1], p[2]);
    set_uniform("CoolColor", p[3], p[4], p[5]);
    set_uniform("SurfaceColor", 0.75, 0.75, 0.75);
    set_uniform("LightPosition", 0, 10, 0);
    set_uniform("DiffuseWarm", 0.4);
    set_uniform("DiffuseCool", 0.4);
    // glsl_load_shader clears this at each load, so the next program starts without the outline.
    outline_on = 1;
}

static void set_up_orb(const CommandWords&)
{
    // glsl_bead_uniform will ask for an orb colour bead by bead, so the orbs are allocated before
    // that mode is chosen. The colour set below holds until the first such update.
    allocate_orbs();
    set_uniform("OrbColour", 1, 0.3, 0);
    bead_uniform_mode = BEAD_UNIFORM_ORB_COLOUR;
}

static void set_up_fire(const CommandWords& w)
{
    Vector first, second;
    shader_colour_option(first, "col1", w, 0.8, 0.7, 0);
    shader_colour_option(second, "col2", w, 0.6, 0.1, 0);
    set_uniform("LightPosition", 0, 0, 4);
    set_uniform("NoiseScale", 1.2);
    set_uniform("Scale", 0.4);
    set_uniform("Color1", first);
    set_uniform("Color2", second);
    // Only a starting value: glsl_bead_uniform replaces it with the bead's position times
    // bead_offset_scale.
    set_uniform("Offset", 0, 0, 0);
    set_sampler("Noise", 0);
    bead_uniform_mode = BEAD_UNIFORM_SCALED_POSITION;
}

static void set_up_inferno(const CommandWords& w)
{
    animate_offset_component(0, 0, -0.01f, -10000, 0);
    // The two numbers after the name are optional one by one: with a single argument Scale takes
    // it and Extent stays 0.7.
    set_uniform("Scale", w.count >= 3 ? w.doubles[2] : 0.6);
    set_uniform("Extent", w.count >= 4 ? w.doubles[3] : 0.7);
    set_uniform("FireColor1", 0.8, 0.7, 0);
    set_uniform("FireColor2", 0.6, 0.1, 0);
    set_sampler("sampler3d", 0);
    set_offset_uniform();
    bead_uniform_mode = BEAD_UNIFORM_POSITION;
}

static void set_up_polkadot(const CommandWords&)
{
    set_uniform("LightPosition", 2, 1, 4);
    set_uniform("SpecularContribution", 0.36);
    set_uniform("Spacing", 0.6, 0.6, 0.5);
    set_uniform("DotSize", 0.26);
    set_uniform("ModelColor", 0.75, 0.2, 0.1);
    set_uniform("PolkaDotColor", 1, 1, 1);
}

static void set_up_eroded(const CommandWords&)
{
    // Offset y starts at 0 and rises by 0.001 a frame, turns just past 0.25 after about 250
    // frames, then falls for about 700 more until it turns just past -0.45.
    animate_offset_component(1, 0, 0.001f, -0.45f, 0.25f);
    set_uniform("LightPosition", 0, 0, 4);
    set_uniform("Scale", 0.6);
    set_offset_uniform();
    set_sampler("sampler3d", 0);
}

static void set_up_cloud(const CommandWords& w)
{
    Vector sky, cloud, light;
    shader_colour_option(sky, "skycolour", w, 0, 0, 0.8);
    shader_colour_option(cloud, "cloudcolour", w, 0.8, 0.8, 0.8);
    // The light position goes through the colour parser too, with x, y and z in the places of red,
    // green and blue.
    shader_colour_option(light, "lightpos", w, 0, 0, 4);
    set_uniform("LightPos", light);
    set_uniform("Scale", 0.6);
    set_uniform("SkyColor", sky);
    set_uniform("CloudColor", cloud);
    set_sampler("Noise", 0);
}

static void set_up_brick(const CommandWords&)
{
    // This value can be replaced while the program is loaded, with `glsl brcl`.
    set_uniform("BrickColor", 1, 0.3, 0.3);
    set_uniform("MortarColor", 0.85, 1, 0.84);
    set_uniform("BrickSize", 0.6, 0.3);
    set_uniform("BrickPct", 0.9, 0.85);
    set_uniform("LightPosition", 5, 5, 10);
}

static void set_up_wood1(const CommandWords&)
{
    set_uniform("GrainSizeRecip", 1);
    set_uniform("Scale", 1);
    set_uniform("LightPosition", 0, 0, 4);
    set_uniform("DarkColor", 0.6, 0.3, 0.1);
    set_uniform("spread", 0.15, 0.075, 0);
}

static void set_up_wood2(const CommandWords&)
{
    set_uniform("LightPos", 0, 0, 4);
    set_uniform("Scale", 2);
    set_uniform("LightWoodColor", 0.6, 0.3, 0.1);
    set_uniform("DarkWoodColor", 0.4, 0.2, 0.07);
    set_uniform("RingFreq", 4);
    // Three values here, for a vec3, where the Fire program's uniform of the same name takes a
    // single float.
    set_uniform("NoiseScale", 0.5, 0.1, 0.1);
    set_uniform("Noisiness", 3);
    set_sampler("Noise", 0);
    set_uniform("GrainThreshold", 0.5);
    set_uniform("LightGrains", 1);
    set_uniform("GrainScale", 27);
}

static void set_up_toon(const CommandWords&)
{
    // With no bead mode and no animation chosen, nothing in the frame updates touches these values
    // after the load.
    set_uniform("Edge", 0.5);
    set_uniform("Phong", 0.98);
    set_uniform("DiffuseColor", 0, 0.25, 1);
    set_uniform("PhongColor", 0.75, 0.75, 1);
}

static void set_up_lattice(const CommandWords&)
{
    set_uniform("LightPosition", 4, 4, 4);
    set_uniform("LightColor", 0.9, 0.8, 0.7);
    set_uniform("EyePosition", 0, 0, 4);
    set_uniform("Specular", 0.2, 0.2, 0.2);
    set_uniform("Ambient", 0.2, 0.2, 0.2);
    set_uniform("Kd", 0.8);
    set_uniform("SurfaceColor", 0.9, 0.7, 0.25);
    set_uniform("Scale", 10, 10);
    set_uniform("Threshold", 0.13, 0.13);
    // Runs last, when the program and its uniforms are already in place, so settings made by these
    // commands are not overwritten by the rest of the load.
    execute_command_text("<init-lattice-shader.qvs");
}

namespace {
// A name missing from the table still loads, but with no uniforms set, no noise texture and no
// bead updates. As only the first letter is raised, `cloud1` finds its row while `CLOUD1` does
// not.
struct KnownProgram {
    const char* name;  // compared exactly, after the first letter is raised
    bool noise;        // samples the 3-D noise texture
    void (*set_up)(const CommandWords& w);
};
}  // namespace

// The first row whose name matches is used.
static constexpr KnownProgram known_programs[] = {
    {"Gooch", false, set_up_gooch},     {"Orb", false, set_up_orb},
    {"Fire", true, set_up_fire},        {"Inferno", true, set_up_inferno},
    {"Polkadot", false, set_up_polkadot}, {"Eroded", true, set_up_eroded},
    {"Cloud1", true, set_up_cloud},     {"Brick", false, set_up_brick},
    {"Wood1", false, set_up_wood1},     {"Wood2", true, set_up_wood2},
    {"Toon", false, set_up_toon},       {"Lattice", false, set_up_lattice},
};

// ---- loading ----

bool read_shader_source(const char* name, const char* extension, std::string& text)
{
    // The 32 extra bytes leave room for what is put around the name: "shaders/", the dot, a
    // four-letter extension and the terminator take 8 + 1 + 4 + 1 = 14.
    char path[COMMAND_WORD_SIZE + 32];
    snprintf(path, sizeof path, "shaders/%s.%s", name, extension);
    FILE* file = nullptr;
    if (!open_regular_in_path(path, "r", &file))
        return false;
    // Reached only with an open file, so text keeps its old content when none is found.
    text.clear();
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, file)) > 0)
        text.append(block, n);
    fclose(file);
    return true;
}

// The compiler's or linker's log, printed after its message.
static void print_shader_log(bool program, GLuint object)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // OpenGL counts the terminator in this length, so 1 means an empty log.
    if (length <= 1)
        return;
    std::vector<char> log((size_t)length + 1, '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    size_t n = strlen(log.data());
    if (n == 0)
        return;
    print_message_text(log.data());
    if (log[n - 1] != '\n')
        print_message_text("\n");
}

// A compiled shader object, or 0 after the message and the log.
static GLuint compile_shader(GLenum kind, const std::string& source, const char* name,
                             const char* extension)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // The null length array makes OpenGL read up to the terminator that c_str provides. The source
    // is copied in this call, so the string need not outlive it.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    print_error("!shader `%s.%s' did not compile:", name, extension);
    print_shader_log(false, shader);
    glDeleteShader(shader);
    return 0;
}

// The linked program of both sources, or 0 after the messages.
static GLuint build_program(const std::string& vertex, const std::string& fragment,
                            const char* name)
{
    // Both are compiled before either is tested, so that one load reports the errors of both.
    GLuint v = compile_shader(GL_VERTEX_SHADER, vertex, name, "vert");
    GLuint f = compile_shader(GL_FRAGMENT_SHADER, fragment, name, "frag");
    if (!v || !f) {
        // One of the two may be 0, which glDeleteShader ignores.
        glDeleteShader(v);
        glDeleteShader(f);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glDeleteShader(v);  // they live on in the program
    glDeleteShader(f);
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return program;
    print_error("!shader `%s' did not link:", name);
    print_shader_log(true, program);
    glDeleteProgram(program);  // the shaders go with it
    return 0;
}

static void delete_program()
{
    // OpenGL only marks a program for deletion while it is in use, so it is taken out of use
    // first.
    glUseProgram(0);
    if (shader_program) {
        // build_program attaches two shaders, so eight places are enough. It has already marked
        // them for deletion, and detaching lets OpenGL free them.
        GLuint attached[8];
        GLsizei n = 0;
        glGetAttachedShaders(shader_program, 8, &n, attached);
        for (GLsizei k = 0; k < n; ++k)
            glDetachShader(shader_program, attached[k]);
        glDeleteProgram(shader_program);
        shader_program = 0;
    }
    // The texture lasts as long as its program; a load makes a new one if the new program samples
    // noise.
    if (noise_texture) {
        GLuint texture = noise_texture;
        glDeleteTextures(1, &texture);
        noise_texture = 0;
    }
}

void glsl_off()
{
    // These are cleared even without graphics, whereas the GL calls below need the view window's
    // context.
    bead_uniform_mode = BEAD_UNIFORM_NONE;
    offset_animated = false;
    if (!graphics_up())
        return;
    make_view_window_current();
    delete_program();
}

// The caller must have graphics up and the view window current, as cmd_glsl sees to. The old
// program goes first, so a missing file or a failed build ends with no program and not with the
// previous one.
void glsl_load_shader(CommandWords& w)
{
    bead_uniform_mode = BEAD_UNIFORM_NONE;
    offset_animated = false;
    outline_on = 0;
    delete_program();
    if (strcmp(w.words[2], "none") == 0)  // exact: the one name that loads nothing
        return;
    char name[COMMAND_WORD_SIZE];
    snprintf(name, sizeof name, "%s", w.words[2]);
    // `fire` becomes `Fire`, so the files looked for are shaders/Fire.vert and shaders/Fire.frag.
    // The cast is needed because toupper is undefined for negative char values.
    name[0] = (char)toupper((unsigned char)name[0]);
    std::string vertex, fragment;
    bool found = read_shader_source(name, "vert", vertex);
    found = read_shader_source(name, "frag", fragment) && found;
    if (!found) {
        print_error("!one or more shaders not found");
        return;
    }
    GLuint program = build_program(vertex, fragment, name);
    if (!program)
        return;  // drawing stays fixed-function
    // This and the next call must come before set_up: uniform_location asks shader_program, and
    // glUniform writes to the program in use.
    shader_program = program;
    glUseProgram(program);
    // Drops the steps and limits of the previous program, which would otherwise go on moving
    // components that the new one does not set.
    shader_offsets = {};
    for (const KnownProgram& known : known_programs) {
        if (strcmp(name, known.name) != 0)  // exact: the names the uniforms belong to
            continue;
        if (known.noise) {
            // Unit 0 is the one that the samplers are given and that glsl_begin_scene binds the
            // texture to.
            glActiveTexture(GL_TEXTURE0);
            noise_texture = make_noise_texture();
        }
        known.set_up(w);
        break;
    }
    glUseProgram(0);  // the display function makes it current around the knot
}

// ---- each frame ----

void glsl_animate_offset()
{
    if (!shader_program || !offset_animated)
        return;
    ShaderOffsets& s = shader_offsets;
    for (int k = 0; k < 4; ++k) {
        s.offsets[k] += s.steps[k];
        // The test follows the step, so a component goes up to one step past its limit and turns
        // back on the next frame. One whose step and limits are 0 stays at 0.
        if (s.offsets[k] < s.minimums[k] || s.offsets[k] > s.maximums[k])
            s.steps[k] = -s.steps[k];
    }
    report_missing_uniforms = false;
    set_offset_uniform();
    report_missing_uniforms = true;
}

// Needs the program in use, since the setters write there. It is quiet about missing uniforms,
// which would otherwise print a message for every bead.
void glsl_bead_uniform(int bead)
{
    if (!shader_program || bead < 0 || bead >= maxbeads)
        return;
    report_missing_uniforms = false;
    const Vector& at = beads[bead];
    switch (bead_uniform_mode) {
    case BEAD_UNIFORM_POSITION:
        shader_offsets.offsets[0] = (float)at.x;
        shader_offsets.offsets[1] = (float)at.y;
        shader_offsets.offsets[2] = (float)at.z;
        set_offset_uniform();
        break;
    case BEAD_UNIFORM_SCALED_POSITION: {
        // Sent directly, so shader_offsets keeps what it had, unlike in the plain position mode.
        double s = bead_offset_scale;
        set_uniform("Offset", s * at.x, s * at.y, s * at.z);
        break;
    }
    case BEAD_UNIFORM_ORB_COLOUR:
        set_uniform("OrbColour", orb_colour_now(bead));
        break;
    default:
        break;
    }
    // Back on for the next load and for `glsl brcl`, both of which report a missing uniform.
    report_missing_uniforms = true;
}

void glsl_begin_scene()
{
    if (!graphics_up() || !shader_program)
        return;
    glUseProgram(shader_program);
    // The animation is stepped only for programs with a noise texture; Inferno and Eroded, whose
    // set-up starts an animation, are both marked for one.
    if (noise_texture) {
        glsl_animate_offset();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, noise_texture);
    }
}

void glsl_end_scene()
{
    if (!graphics_up())
        return;
    if (noise_texture)
        glBindTexture(GL_TEXTURE_3D, 0);
    // Done even when no program is loaded, where it changes nothing.
    glUseProgram(0);
}

// ---- the command ----

// glsl shader NAME [ARGS] | colour C | moff S | off | brcl R G B
void cmd_glsl(CommandWords& w)
{
    if (!graphics_up())
        return;
    // Programs and textures belong to a GL context, so the view's has to be current before they
    // are made or freed.
    make_view_window_current();
    const char* option = w.words[1];
    if (is_abbrev(option, "shader")) {
        // Of the options, only this one is refused in secure mode; the others work on what is
        // already loaded.
        if (secure_mode) {
            print_error("!not allowed when running securely: %s", "glsl shader");
            return;
        }
        glsl_load_shader(w);
    } else if (is_abbrev(option, "colour")) {
        Vector colour;
        if (w.count >= 3)
            parse_colour_rgb(w.words[2], &colour.x, &colour.y, &colour.z);
    } else if (is_abbrev(option, "moff")) {
        bead_offset_scale = w.doubles[1];
    } else if (is_abbrev(option, "off")) {
        glsl_off();
    } else if (is_abbrev(option, "brcl")) {
        if (!shader_program) {
            print_error("!no shader program is loaded");
            return;
        }
        // The load ends with no program in use, so it is put in use just for this call. A program
        // without BrickColor gets the missing-uniform message.
        glUseProgram(shader_program);
        set_uniform("BrickColor", w.doubles[1], w.doubles[2], w.doubles[3]);
        glUseProgram(0);
    } else {
        print_error("!unknown option `%s'", option);
        return;
    }
    // Refused and unknown options have returned by now, so they do not ask for a redraw.
    params.dirty = 1;
    post_window_redisplay(VIEW_WINDOW);
}
