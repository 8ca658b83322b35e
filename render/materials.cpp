// The material table and its display lists, and the material commands.
#include "render/materials.h"

#include <GL/gl.h>

#include "knot/colour.h"
#include "render/commands.h"
#include "render/frame_cache.h"
#include "render/gl_state.h"
#include "render/stereo.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"

// clang-format off
static Material materials[MATERIAL_COUNT] = {
    // specular         diffuse            ambient              shine    emission         alpha
    {{0.5f, 0.5f, 0.5f}, {0.2f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.2f},   30.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
    {{1.0f, 1.0f, 1.0f}, {0.9f, 0.5f, 0.0f}, {0.3f, 0.3f, 0.0f},   30.0f, {0.4f, 0.2f, 0.0f}, 1.0f},
    {{0.3f, 0.4f, 0.2f}, {0.9f, 0.7f, 0.5f}, {0.3f, 0.1f, 0.0f},   20.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
    {{1.0f, 1.0f, 1.0f}, {0.9f, 0.7f, 0.5f}, {0.3f, 0.1f, 0.0f},  102.2f, {0.0f, 0.0f, 0.0f}, 1.0f},
    {{1.0f, 1.0f, 1.0f}, {0.9f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.0f},   30.0f, {0.4f, 0.0f, 0.0f}, 1.0f},
    {{0.0f, 0.0f, 0.0f}, {0.3f, 0.1f, 0.0f}, {0.06f, 0.04f, 0.0f}, 30.0f, {0.0f, 0.0f, 0.0f}, 0.5f},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f},   30.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
    {{0.5f, 0.5f, 0.5f}, {0.2f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.2f},   30.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
    {{0.5f, 0.27f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.3f, 0.3f, 0.3f},  20.0f, {0.15f, 0.08f, 0.0f}, 1.0f},
    {{0.5f, 0.5f, 0.5f}, {0.2f, 0.5f, 1.0f}, {0.0f, 0.2f, 0.2f},   30.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
    {{1.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f},   20.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
    {{1.0f, 1.0f, 1.0f}, {0.6f, 1.0f, 0.2f}, {0.2f, 0.2f, 0.2f},   22.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
};
// clang-format on

namespace {

// Several letters may lead to one record: L and s both give 0. Numbers 6 and 10 have no letter, so
// the setters that take a name cannot reach them.
struct MaterialLetter {
    char letter;
    int number;
};

// Names are told apart by their first character only (exact case).
constexpr MaterialLetter material_letters[] = {
    {'L', 0}, {'s', 0}, {'b', 1}, {'a', 2}, {'m', 3}, {'h', 4},
    {'4', 5}, {'c', 7}, {'k', 7}, {'C', 8}, {'R', 9}, {'S', 11},
};

// The first lists are built for front faces only; from material 10 on, and
// for every rebuild after that, for both faces.
constexpr int first_build_order[] = {0, 7, 5, 2, 1, 8, 6, 4, 3, 9, 11};

}  // namespace

static GLuint material_lists = 0;  // first of twelve consecutive ids; 0 until made
// The face is compiled into each list, so a change here affects only lists built afterwards.
// init_materials moves it to both faces, and nothing here sets it back.
static GLenum material_face = GL_FRONT;

// Compares only the first character, so "bead" and "b" both give 1. An empty name matches no entry
// and gives -1, the same as null.
int material_number(const char* name)
{
    if (!name)
        return -1;
    for (const MaterialLetter& m : material_letters)
        if (name[0] == m.letter)
            return m.number;
    return -1;
}

// An out-of-range number falls back to record 0, where use_material ignores it. The reference
// leads into the live table, so later colour changes show through it.
const Material& material_record(int number)
{
    if (number < 0 || number >= MATERIAL_COUNT)
        number = 0;
    return materials[number];
}

// Alpha goes out with all four colours, though under GL lighting the resulting alpha comes from
// the diffuse one. Between glNewList and glEndList the calls are recorded and not carried out,
// which is how build_material_list uses this; called directly, they change the current material at
// once.
void apply_material_values(const Material& m)
{
    if (!graphics_up())
        return;
    GLfloat ambient[4] = {m.ambient[0], m.ambient[1], m.ambient[2], m.alpha};
    GLfloat diffuse[4] = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.alpha};
    GLfloat specular[4] = {m.specular[0], m.specular[1], m.specular[2], m.alpha};
    GLfloat emission[4] = {m.emission[0], m.emission[1], m.emission[2], m.alpha};
    glMaterialfv(material_face, GL_AMBIENT, ambient);
    glMaterialfv(material_face, GL_DIFFUSE, diffuse);
    glMaterialfv(material_face, GL_SPECULAR, specular);
    glMaterialfv(material_face, GL_EMISSION, emission);
    glMaterialf(material_face, GL_SHININESS, m.shininess);
}

// GL_COMPILE stores the values as they are now, so a list goes stale when its record changes and
// has to be rebuilt. The caller must check first that material_lists is not 0.
static void build_material_list(int number)
{
    glNewList(material_lists + number, GL_COMPILE);
    apply_material_values(materials[number]);
    glEndList();
}

// A second call keeps the ids and rebuilds the contents. When glGenLists cannot reserve the block
// it returns 0, and the other methods then treat the lists as absent.
void init_materials()
{
    if (!graphics_up())
        return;
    if (!material_lists)
        material_lists = glGenLists(MATERIAL_COUNT);
    if (!material_lists)
        return;
    for (int number : first_build_order)
        build_material_list(number);
    // This has to stay between the two builds: the first eleven lists are compiled before it, list
    // 10 after it.
    material_face = GL_FRONT_AND_BACK;
    build_material_list(10);
}

void use_material(int number)
{
    if (!graphics_up() || !material_lists || number < 0 || number >= MATERIAL_COUNT)
        return;
    record_material_list(number);  // while the link's geometry is kept
    glCallList(material_lists + number);
}

static float unit_clamped(double x)
{
    return (float)(x < 0 ? 0 : x > 1 ? 1 : x);
}

// The colour of a material that a component letter names; none for another letter.
static float* component_colour(Material& m, char component)
{
    // The result points into m, so the caller changes the record by writing through it.
    switch (component) {
    case 'a': return m.ambient;
    case 0:
    case 'd': return m.diffuse;
    case 'e': return m.emission;
    case 's': return m.specular;
    default: return nullptr;
    }
}

// Checks the count, the letter and the name before it writes anything, so a refused call leaves
// the table as it was. The component letter counts only when count is 5.
void set_material_colour(const char* name, char component, int count, double x, double y,
                         double z)
{
    if (count < 2 || count > 5) {
        print_error("Incorrect number of arguments.");
        return;
    }
    if (count == 2)
        y = 0;
    // The component letter is checked before the material is looked up.
    if (count == 5 && !component_colour(materials[0], component)) {
        print_message("Unknown component: %c.\n", component);
        return;
    }
    int number = material_number(name);
    if (number < 0) {
        print_error("Unknown material.");
        return;
    }
    Material& m = materials[number];
    float* target = count == 5 ? component_colour(m, component) : m.diffuse;
    target[0] = unit_clamped(x);
    target[1] = unit_clamped(y);
    target[2] = unit_clamped(z);
    // Works from the clamped values: a diffuse colour of 0.9, 0.5, 0 gives an ambient of 0.18,
    // 0.1, 0. With count 5 the ambient stays put, even when the component is diffuse.
    if (count < 5)  // the ambient follows the diffuse colour
        for (int i = 0; i < 3; ++i)
            m.ambient[i] = 0.2f * m.diffuse[i];
    // The rebuilt list keeps its id, so use_material needs no change; calling it also puts the new
    // values into the current GL material.
    if (graphics_up() && material_lists) {
        build_material_list(number);
        glCallList(material_lists + number);
    }
    record_material_values(m);  // while the link's geometry is kept
    params.dirty = 1;
}

void set_material_rgb(const char* name, int count, double red, double green, double blue)
{
    set_material_colour(name, 0, count, red, green, blue);
}

// Fills in the values left out, turns them into red, green and blue, and leaves the checks of name
// and component to set_material_colour.
void set_material_hsv_component(const char* name, char component, int count, double hue,
                                double saturation, double value)
{
    switch (count) {
    case 2:
        saturation = 1;
        value = 1;
        break;
    case 3:
        value = 1;
        break;
    case 4:
    case 5:
        break;
    default:
        print_error("Incorrect number of arguments.");
        return;
    }
    double red = 0, green = 0, blue = 0;
    hue_colour_mapping(hue, saturation, value, &red, &green, &blue);
    // The mapping yields three channels whatever the count was, so 2 and 3 become 4. Passed on as
    // 2, the call would set green to 0.
    set_material_colour(name, component, count < 4 ? 4 : count, red, green, blue);
}

void set_material_hsv(const char* name, int count, double hue, double saturation, double value)
{
    set_material_hsv_component(name, 0, count, hue, saturation, value);
}

// matrgb NAME R [G [B]]  |  matrgb NAME R G B COMPONENT
void cmd_matrgb(CommandWords& w)
{
    // The fifth word is a component only when it was given; otherwise 0 selects diffuse.
    char component = w.count == 5 ? w.words[5][0] : 0;
    set_material_colour(w.words[1], component, w.count, w.doubles[1], w.doubles[2], w.doubles[3]);
}

void set_part_materials()
{
    if (anaglyph_on) {
        // Grey tubes, so each eye's mask passes the same light.
        set_material_rgb("bead", 4, 1, 1, 1);
        set_material_rgb("L", 4, anaglyph_grey_levels[0], anaglyph_grey_levels[0],
                         anaglyph_grey_levels[0]);
        set_material_rgb("R", 4, anaglyph_grey_levels[1], anaglyph_grey_levels[1],
                         anaglyph_grey_levels[1]);
        set_material_rgb("cyl", 4, anaglyph_grey_levels[1], anaglyph_grey_levels[1],
                         anaglyph_grey_levels[1]);
        set_material_rgb("arrow", 4, 1, 1, 1);
        params.scmode = 1;
        saturation_scale = anaglyph_saturation;
        return;
    }
    saturation_scale = 1;
    // anaglyph_saved_scmode has to hold the wanted mode before this branch runs, as it replaces
    // the current one.
    params.scmode = anaglyph_saved_scmode;
    // Count 5 sets one component and leaves the ambient alone. The bead's ambient is therefore
    // given outright below, since the four-word call in the anaglyph branch turns it into 0.2,
    // 0.2, 0.2.
    set_material_colour("cyl", 's', 5, 0.5, 0.5, 0.5);
    set_material_colour("cyl", 'd', 5, 0.2, 0.5, 1);
    set_material_colour("smoo", 's', 5, 0.5, 0.5, 0.5);
    set_material_colour("smoo", 'd', 5, 0.2, 0.5, 1);
    set_material_colour("bead", 'd', 5, 0.9, 0.5, 0);
    set_material_colour("bead", 'e', 5, 0.4, 0.2, 0);
    set_material_colour("bead", 'a', 5, 0.3, 0.3, 0);
}

// Unlike a colour value, an alpha out of range is refused and not clamped, and the record keeps
// its old one.
bool set_material_alpha(const char* name, double alpha)
{
    int number = material_number(name);
    if (number < 0) {
        print_error("Unknown material.");
        return false;
    }
    if (alpha < 0 || alpha > 1) {
        print_error("!Bad value for alpha.");
        return false;
    }
    materials[number].alpha = (float)alpha;
    // The current GL material keeps its old alpha until the list is next called.
    if (graphics_up() && material_lists)
        build_material_list(number);
    params.dirty = 1;
    return true;
}

// mathsv NAME H [S [V]]  |  mathsv NAME H S V COMPONENT
void cmd_mathsv(CommandWords& w)
{
    char component = w.count == 5 ? w.words[5][0] : 0;
    set_material_hsv_component(w.words[1], component, w.count, w.doubles[1], w.doubles[2],
                               w.doubles[3]);
}

// smat [NAME]: the material's values (material 0 without a name)
void cmd_smat(CommandWords& w)
{
    if (!graphics_up())
        return;
    // An unknown name gives -1, which has to be caught below before it is used as an index.
    int number = w.count >= 1 ? material_number(w.words[1]) : 0;
    if (number < 0) {
        print_error("Unknown material.");
        return;
    }
    const Material& m = materials[number];
    print_message("SPECULAR  %.2f %.2f %.2f\n", m.specular[0], m.specular[1], m.specular[2]);
    print_message("DIFFUSE   %.2f %.2f %.2f\n", m.diffuse[0], m.diffuse[1], m.diffuse[2]);
    print_message("AMBIENT   %.2f %.2f %.2f\n", m.ambient[0], m.ambient[1], m.ambient[2]);
    print_message("SHININESS %.2f\n", m.shininess);
    print_message("EMISSION  %.2f %.2f %.2f\n", m.emission[0], m.emission[1], m.emission[2]);
    print_message("ALPHA     %.2f\n", m.alpha);
}

// lmcolour: kept as a word, never built
void cmd_lmcolour(CommandWords&)
{
    if (graphics_up())
        print_error("!Not implemented yet.");
}

// alpha NAME A
void cmd_alpha(CommandWords& w)
{
    if (!graphics_up())
        return;
    // GL calls act on the current context, so the view's window has to be current before blending
    // is set and the list rebuilt.
    make_view_window_current();
    // Blending goes on before the arguments are checked, even when they are refused.
    enable_alpha_blending();
    set_material_alpha(w.words[1], w.doubles[1]);
}
