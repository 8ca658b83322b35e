// The tube radius calculator and the surface colours of the `surface` command.
#include "render/tube_radius.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

#include "knot/arena.h"
#include "knot/colour.h"
#include "render/commands.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/tubes.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

namespace {

// Computes the tube radius, either from a fixed formula or from a small postfix program, and keeps
// an optional colour for each bead. define_radius_program feeds words to compile_radius_word,
// which checks the stack depth and appends nodes to a linked list. compute_tube_radius runs that
// list on radius_stack, stores the result in tube_rings and then sets the current bead's colour.
// radius_top serves both phases, as the predicted depth while compiling and as the real one while
// running, so the operations themselves test no bounds.
struct SurfaceColour {
    double red, green, blue;  // red -1: no colour
};

}  // namespace

// ---- the program ----

static RadiusNode* program_head;
static RadiusNode* program_tail;
static double radius_stack[RADIUS_STACK_SIZE];
static int radius_top = -1;  // during compilation: the depth the program will have
static int program_active;
static const RadiusNode* evaluation_cursor;
static double vcn_real;  // `vcn` as a real, taken when an evaluation starts
static int overflow_error;
static int underflow_error;  // or a word that is not a number

static SurfaceColour* surface_colours;
static int surface_colour_count;
// Lets the material be set once when the current bead changes and not at each call for the same
// bead.
static int last_coloured_bead = -1;

static constexpr double pi = std::numbers::pi;

// The inner asin(sin x) folds x into a zigzag between -pi/2 and pi/2, which 2/pi scales to -1..1.
// It keeps step with the sine: 0 at 0, 1 at pi/2, and 0.5 at 3 pi/4, where asin gives pi/4.
static double triangle_wave(double x)
{
    return (2 / pi) * std::asin(std::sin(x));
}

// The value is read through the pointer at each run, so a changed parameter takes effect without
// compiling the program again.
static void op_push(const RadiusNode& node)
{
    radius_stack[++radius_top] = *node.value;
}

static void op_cos(const RadiusNode&)
{
    radius_stack[radius_top] = std::cos(radius_stack[radius_top]);
}

static void op_sin(const RadiusNode&)
{
    radius_stack[radius_top] = std::sin(radius_stack[radius_top]);
}

// The shift by a quarter period puts the peak at 0, as a cosine has it: an argument of 0 gives
// triangle_wave(pi / 2) = 1.
static void op_csaw(const RadiusNode&)
{
    radius_stack[radius_top] = triangle_wave(radius_stack[radius_top] + pi / 2);
}

static void op_ssaw(const RadiusNode&)
{
    radius_stack[radius_top] = triangle_wave(radius_stack[radius_top]);
}

static void op_csquare(const RadiusNode&)
{
    double& x = radius_stack[radius_top];
    x = triangle_wave(x + pi / 2) > 0 ? 1 : -1;
}

// The test is strict, so an argument of 0, where the wave is 0, gives -1.
static void op_ssquare(const RadiusNode&)
{
    double& x = radius_stack[radius_top];
    x = triangle_wave(x) > 0 ? 1 : -1;
}

// A negative operand stays as it is, since its root would be NaN.
static void op_sqrt(const RadiusNode&)
{
    double& x = radius_stack[radius_top];
    if (x >= 0)
        x = std::sqrt(x);
}

static void op_clamp(const RadiusNode&)
{
    double& x = radius_stack[radius_top];
    if (x < 0)
        x = 0;
    else if (x > 1)
        x = 1;
}

// In the words with two operands b is the top, and the result replaces the value below it: "5 2
// sub" leaves 3.
static void op_add(const RadiusNode&)
{
    double b = radius_stack[radius_top--];
    radius_stack[radius_top] += b;
}

static void op_sub(const RadiusNode&)
{
    double b = radius_stack[radius_top--];
    radius_stack[radius_top] -= b;
}

static void op_mul(const RadiusNode&)
{
    double b = radius_stack[radius_top--];
    radius_stack[radius_top] *= b;
}

// The divisor is popped even when it is 0, which keeps the depth as compiled; the dividend then
// stays, so "6 0 div" leaves 6.
static void op_div(const RadiusNode&)
{
    double b = radius_stack[radius_top--];
    if (b != 0)
        radius_stack[radius_top] /= b;
}

static void op_dup(const RadiusNode&)
{
    radius_stack[radius_top + 1] = radius_stack[radius_top];
    radius_top++;
}

static void op_exch(const RadiusNode&)
{
    double b = radius_stack[radius_top];
    radius_stack[radius_top] = radius_stack[radius_top - 1];
    radius_stack[radius_top - 1] = b;
}

static void op_min(const RadiusNode&)
{
    double b = radius_stack[radius_top--];
    if (b < radius_stack[radius_top])
        radius_stack[radius_top] = b;
}

static void op_max(const RadiusNode&)
{
    double b = radius_stack[radius_top--];
    if (b > radius_stack[radius_top])
        radius_stack[radius_top] = b;
}

static const double constant_pi = pi;
static const double constant_piby4 = pi / 4;
static const double constant_piby2 = pi / 2;
static const double constant_twopi = 2 * pi;

namespace {

// The compiler knows a word only by needs and effect. Both have to match what the operation does
// to radius_top, or the predicted depth would be wrong and a run could leave the stack's bounds.
struct RadiusWord {
    const char* word;
    int needs;
    int effect;  // depth change
    void (*operation)(const RadiusNode& node);
    const double* value;  // what a push reads
};

}  // namespace

// Compared exactly, so the order does not matter.
static const RadiusWord radius_words[] = {
    {"cos", 1, 0, op_cos, nullptr},
    {"sin", 1, 0, op_sin, nullptr},
    {"csaw", 1, 0, op_csaw, nullptr},
    {"ssaw", 1, 0, op_ssaw, nullptr},
    {"csquare", 1, 0, op_csquare, nullptr},
    {"ssquare", 1, 0, op_ssquare, nullptr},
    {"sqrt", 1, 0, op_sqrt, nullptr},
    {"clamp", 1, 0, op_clamp, nullptr},
    {"add", 2, -1, op_add, nullptr},
    {"sub", 2, -1, op_sub, nullptr},
    {"mul", 2, -1, op_mul, nullptr},
    {"div", 2, -1, op_div, nullptr},
    {"dup", 1, 1, op_dup, nullptr},
    {"exch", 2, 0, op_exch, nullptr},
    {"min", 2, -1, op_min, nullptr},
    {"max", 2, -1, op_max, nullptr},
    {"pi", 0, 1, op_push, &constant_pi},
    {"piby4", 0, 1, op_push, &constant_piby4},
    {"piby2", 0, 1, op_push, &constant_piby2},
    {"twopi", 0, 1, op_push, &constant_twopi},
    {"arc", 0, 1, op_push, &params.HVB},
    {"vcA", 0, 1, op_push, &params.vcA},
    {"vcphi", 0, 1, op_push, &params.vcphi},
    {"vcn", 0, 1, op_push, &vcn_real},
    {"cyl", 0, 1, op_push, &params.cyl_rad},
    {"T", 0, 1, op_push, &frame_time},
};

static void discard_program()
{
    RadiusNode* node = program_head;
    while (node) {
        RadiusNode* next = node->next;
        delete node;
        node = next;
    }
    program_head = program_tail = nullptr;
    radius_top = -1;
}

void free_radius_program()
{
    program_active = 0;
    discard_program();
}

int radius_program_active()
{
    return program_active;
}

// A null value marks a literal: the node then points at its own constant, so op_push reads
// literals and parameters alike. A copied node would still point into the first one, so nodes stay
// where they were allocated.
static bool append_node(void (*operation)(const RadiusNode&), const double* value,
                        double constant)
{
    RadiusNode* node = new (std::nothrow) RadiusNode{nullptr, value, constant, operation};
    if (!node) {
        print_error_text("!Stack overflow.\n");
        overflow_error = 1;
        discard_program();
        return false;
    }
    if (!value)
        node->value = &node->constant;
    if (program_tail)
        program_tail->next = node;
    else
        program_head = node;
    program_tail = node;
    return true;
}

// A refused word discards the whole program, not just itself. "init" drops the words before it and
// lets the next ones start from an empty stack.
bool compile_radius_word(const char* word)
{
    if (strcmp(word, "init") == 0) {  // exact: program words are case-sensitive keywords
        discard_program();
        return true;
    }
    const RadiusWord* known = nullptr;
    for (const RadiusWord& entry : radius_words)
        if (strcmp(word, entry.word) == 0) {  // exact: as above
            known = &entry;
            break;
        }
    int effect = 1;
    if (known) {
        // The depth is radius_top + 1: "add" after a single number has depth 1 but needs 2, and is
        // refused here before it can ever run.
        if (radius_top + 1 < known->needs) {
            print_error("!stack underflow for `%s' command", word);
            underflow_error = 1;
            discard_program();
            return false;
        }
        if (!append_node(known->operation, known->value, 0))
            return false;
        effect = known->effect;
    } else if (std::isdigit((unsigned char)word[0]) || word[0] == '+' || word[0] == '-' ||
               word[0] == '.') {
        if (!append_node(op_push, nullptr, strtod(word, nullptr)))
            return false;
    } else {
        print_error("!parameter `%s' is not a number", word);
        underflow_error = 1;
        discard_program();
        return false;
    }
    // radius_top is an index, so at this value the stack is full and a push would write past its
    // end. The word's node is already in the list and goes with the rest.
    if (radius_top == RADIUS_STACK_SIZE - 1) {
        print_error_text("!Stack overflow.\n");
        overflow_error = 1;
        discard_program();
        return false;
    }
    radius_top += effect;
    return true;
}

// The old program is gone even if a new word is refused: the list is then empty, program_active
// becomes 0 and the default radius applies. An empty word list has the same effect.
void define_radius_program(const char* const* words, int count)
{
    discard_program();
    overflow_error = underflow_error = 0;
    for (int i = 0; i < count; ++i)
        if (!compile_radius_word(words[i]))
            break;
    program_active = program_head != nullptr;
}

// With cyl_rad 0.2 and vcA 0.5 the radius swings between 0.1 and 0.3. A vcn of 0 drops the whole
// factor, phase included.
double default_tube_radius()
{
    if (params.vcn == 0)
        return params.cyl_rad;
    return params.cyl_rad * (1 + params.vcA * std::cos(params.vcn * params.HVB + params.vcphi));
}

void compute_tube_radius()
{
    if (!program_active) {
        tube_rings.tube_radius = default_tube_radius();
        return;
    }
    // Each operation moves radius_top by its compiled effect, so the run ends at the predicted
    // depth. The radius is the bottom value, not the top: "cyl 2 mul" leaves cyl * 2 there, and "1
    // 2" gives 1.
    radius_top = -1;
    vcn_real = params.vcn;
    for (evaluation_cursor = program_head; evaluation_cursor;
         evaluation_cursor = evaluation_cursor->next)
        evaluation_cursor->operation(*evaluation_cursor);
    // A non-empty program always leaves its first value; the check is for safety.
    tube_rings.tube_radius = radius_top >= 0 ? radius_stack[0] : default_tube_radius();

    if (surface_colours && current_bead != last_coloured_bead) {
        if (current_bead >= 0 && current_bead < surface_colour_count) {
            const SurfaceColour& c = surface_colours[current_bead];
            // A bead without a colour sets nothing, so the material stays as it was. The limit
            // lies between the mark -1 and the lowest real red, 0.
            if (c.red > -0.5)
                set_material_rgb("smoothtubes", 3, c.red, c.green, c.blue);
        }
        last_coloured_bead = current_bead;
    }
}

// ---- surface colours ----

static void uncolour_all()
{
    for (int i = 0; i < surface_colour_count; ++i)
        surface_colours[i] = SurfaceColour{-1, 0, 0};
}

// The table is sized by maxbeads when first needed and keeps that size until it is dropped. With
// maxbeads at 0 one entry is allocated but none counted, so set_surface_colour refuses every bead.
static bool make_surface_colours()
{
    if (surface_colours)
        return true;
    int count = maxbeads > 0 ? maxbeads : 0;
    surface_colours = new (std::nothrow) SurfaceColour[count > 0 ? count : 1];
    if (!surface_colours)
        return false;
    surface_colour_count = count;
    uncolour_all();
    return true;
}

// Dropping also switches the radius program off but leaves its nodes, which the next definition or
// free_radius_program deletes.
void reset_surface_colours(bool drop)
{
    if (drop) {
        program_active = 0;
        delete[] surface_colours;
        surface_colours = nullptr;
        surface_colour_count = 0;
        last_coloured_bead = -1;
    } else {
        uncolour_all();
    }
}

bool set_surface_colour(int bead, const char* colour, double rgb[3])
{
    if (!make_surface_colours() || bead < 0 || bead >= surface_colour_count)
        return false;
    SurfaceColour& c = surface_colours[bead];
    int silent = params.silent;
    params.silent = 1;  // the parser's own complaints are not shown
    parse_colour_rgb(colour, &c.red, &c.green, &c.blue);
    params.silent = silent;
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
    return true;
}

// surface radfunction [WORD ...] | surface colour (init | BEAD COLOUR ...)
void cmd_surface(CommandWords& w)
{
    const char* option = w.count >= 1 ? w.words[1] : "";
    if (is_abbrev(option, "radfunction")) {
        const char* words[MAX_COMMAND_WORDS];
        int count = 0;
        for (int i = 2; i <= w.count; ++i)
            words[count++] = w.words[i];
        define_radius_program(words, count);
        redraw_view_window();
        return;
    }
    if (!is_abbrev(option, "colour") && !is_abbrev(option, "color")) {
        print_error("!unknown option, choose one of: radfunc  colour");
        return;
    }
    make_surface_colours();
    if (w.count >= 2 && is_abbrev(w.words[2], "init")) {
        uncolour_all();
    } else {
        // The number of word i is ints[i - 1]: in "surface colour 3 red 5 blue" the first pass has
        // i = 2, bead 3 from ints[1] and "red" from words[3]. A refused bead is passed over
        // without a message and the later pairs still count.
        for (int i = 2; i <= w.count; i += 2) {
            int bead = w.ints[i - 1];
            const char* colour = i + 1 <= w.count ? w.words[i + 1] : "";
            double rgb[3];
            if (set_surface_colour(bead, colour, rgb))
                print_message("colour at bead #%d set to (%.2f, %.2f, %.2f)\n", bead, rgb[0],
                              rgb[1], rgb[2]);
        }
    }
    redraw_view_window();
}
