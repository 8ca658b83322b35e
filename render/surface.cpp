// The callback sets through which all surface geometry is emitted, the
// drawing-function selector that fills them by name, and the draw command.
#include "render/surface.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <iterator>
#include <string>

#include "construct/satellite.h"
#include "render/commands.h"
#include "render/export_callbacks.h"
#include "render/tube_styles.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// The plain set, also the sets' value before start-up fills them, so that no
// slot is ever null.
static constexpr SurfaceCallbacks plain_gl_callbacks{
    .emit_normal = gl_emit_normal,
    .emit_vertex = gl_emit_vertex,
    .begin_polygon = gl_begin_polygon,
    .end_polygon = gl_end_primitive,
    .begin_quad = gl_begin_quads,
    .end_quad = gl_end_primitive,
    .begin_line_strip = gl_begin_line_strip,
    .end_line_strip = gl_end_primitive,
    .begin_line_loop = gl_begin_line_loop,
    .end_line_loop = gl_end_primitive,
};

// Every member is copied at static initialisation. Rows that ask for the plain routine copy from
// this set when they are selected, so it has to hold its final values before the first selection.
SurfaceCallbacks gl_surface_callbacks = plain_gl_callbacks;
// Changed slot by slot in install_row. What a slot holds therefore depends on the sequence of
// selections so far, not on the last name alone.
SurfaceCallbacks surface_callbacks = plain_gl_callbacks;
SurfaceQuad surface_quad;

char draw_function_name[DRAW_FUNCTION_NAME_SIZE];
// Cleared at the start of each selection and set again only by rows built with breaks(), after
// their callbacks are in place.
int broken_drawing = 0;
// Normally 1, so code that calls set_draw_function directly can reach the export rows. cmd_draw
// lowers it to 0 around a typed name.
int allow_export_draw_functions = 1;

// ---- the plain OpenGL members ----

void gl_emit_normal(const Vector& n)
{
    // GL calls without a current context are undefined, hence the test here and in the other plain
    // members. The address of x is passed as an array of three doubles, so x, y and z must stay
    // adjacent doubles in Vector.
    if (graphics_up())
        glNormal3dv(&n.x);
}

void gl_emit_vertex(const Vector& v)
{
    if (graphics_up())
        glVertex3dv(&v.x);
}

void gl_begin_polygon()
{
    if (graphics_up())
        glBegin(GL_POLYGON);
}

void gl_begin_quads()
{
    if (graphics_up())
        glBegin(GL_QUADS);
}

void gl_begin_line_strip()
{
    if (graphics_up())
        glBegin(GL_LINE_STRIP);
}

void gl_begin_line_loop()
{
    if (graphics_up())
        glBegin(GL_LINE_LOOP);
}

// Serves all four end slots (polygon, quad, line strip, line loop), because glEnd closes whichever
// primitive was begun.
void gl_end_primitive()
{
    if (graphics_up())
        glEnd();
}

void empty_callback() {}

// Its address has a meaning beyond doing nothing: emit_surface_quad compares both corner slots
// with it and, when both match, goes straight from begin_quad to end_quad. Another empty routine
// in these slots would draw the same but lose that shortcut.
void discard_vertex(const Vector&) {}

// ---- export names without a writer ----

static const char* selected_export_name = "";
static bool export_reported = false;

// Sits in the end-quad slot, so it runs once per quad. The flag keeps a surface of thousands of
// quads down to one message, and set_draw_function clears it when an export row is selected.
void unavailable_export_writer()
{
    if (export_reported)
        return;
    export_reported = true;
    print_error("!export writer `%s' is not available in this build", selected_export_name);
}

// ---- the drawing functions ----

namespace {

// What a row does to one slot: keep leaves the present routine, gl takes the matching member of
// gl_surface_callbacks, set installs the row's own routine.
enum class SlotHow : unsigned char { keep, gl, set };

// The default is keep, so a slot that a row never mentions is left alone without the row having to
// say so.
template <class F>
struct SlotSpec {
    SlotHow how = SlotHow::keep;
    F routine = nullptr;
};

using Primitive = void (*)();
using Corner = void (*)(const Vector&);
using PrimitiveSpec = SlotSpec<Primitive>;
using CornerSpec = SlotSpec<Corner>;

// Holds no routine, because the right one depends on the slot. The same constant gives
// gl_begin_quads in begin_quad and gl_end_primitive in end_quad, as install receives the plain
// member of the slot being filled.
constexpr PrimitiveSpec GL{SlotHow::gl, nullptr};
constexpr CornerSpec GL_CORNER{SlotHow::gl, nullptr};
constexpr PrimitiveSpec EMPTY{SlotHow::set, empty_callback};
constexpr CornerSpec DISCARD{SlotHow::set, discard_vertex};

constexpr PrimitiveSpec own(Primitive f)
{
    return {SlotHow::set, f};
}

constexpr CornerSpec own_corner(Corner f)
{
    return {SlotHow::set, f};
}

// Three states, since most rows neither need GL_COLOR_MATERIAL nor turn it off. With keep, the
// state left by an earlier selection carries on: after "spectrum" has switched it on, "circ"
// leaves it on and "normal" switches it off.
enum class ColourMaterial : unsigned char { keep, on, off };

// One drawing function: the slots it sets (every slot it does not name stays
// as it is) and its side effects. Built by chaining, so each row names its
// slots where it sets them.
struct DrawFunctionRow {
    const char* name = nullptr;
    // Makes find_draw_function pass over the row while allow_export_draw_functions is 0.
    bool export_only = false;
    PrimitiveSpec begin_quad{}, end_quad{};
    CornerSpec emit_vertex{}, emit_normal{};
    PrimitiveSpec begin_polygon{}, end_polygon{};
    PrimitiveSpec begin_line_strip{}, end_line_strip{}, begin_line_loop{}, end_line_loop{};
    bool broken = false;
    ColourMaterial colour_material = ColourMaterial::keep;
    void (*before)() = nullptr;    // runs before the slots are installed
    void (*after)() = nullptr;     // runs after them
    const char* script = nullptr;  // runs this resource script instead of selecting

    // Like the other chaining members, works on a copy and returns it, so a row can be built as a
    // constant expression. A later call replaces what an earlier one set: "optik" starts from
    // writer_row and then overrides its quads and corners, keeping the name and export_only.
    constexpr DrawFunctionRow quads(PrimitiveSpec begin, PrimitiveSpec end) const
    {
        DrawFunctionRow r = *this;
        r.begin_quad = begin;
        r.end_quad = end;
        return r;
    }
    constexpr DrawFunctionRow corners(CornerSpec vertex, CornerSpec normal) const
    {
        DrawFunctionRow r = *this;
        r.emit_vertex = vertex;
        r.emit_normal = normal;
        return r;
    }
    constexpr DrawFunctionRow polygons(PrimitiveSpec begin, PrimitiveSpec end) const
    {
        DrawFunctionRow r = *this;
        r.begin_polygon = begin;
        r.end_polygon = end;
        return r;
    }
    // One spec goes into begin and end slots alike, so it suits only GL, which is resolved per
    // slot, or a routine such as EMPTY that fits all four.
    constexpr DrawFunctionRow lines(PrimitiveSpec all) const  // both line pairs
    {
        DrawFunctionRow r = *this;
        r.begin_line_strip = r.end_line_strip = r.begin_line_loop = r.end_line_loop = all;
        return r;
    }
    constexpr DrawFunctionRow breaks() const
    {
        DrawFunctionRow r = *this;
        r.broken = true;
        return r;
    }
    constexpr DrawFunctionRow colour(ColourMaterial c) const
    {
        DrawFunctionRow r = *this;
        r.colour_material = c;
        return r;
    }
    constexpr DrawFunctionRow first(void (*f)()) const
    {
        DrawFunctionRow r = *this;
        r.before = f;
        return r;
    }
    constexpr DrawFunctionRow then(void (*f)()) const
    {
        DrawFunctionRow r = *this;
        r.after = f;
        return r;
    }
};

constexpr DrawFunctionRow named(const char* name)
{
    DrawFunctionRow r;
    r.name = name;
    return r;
}

// Only name and script matter in such a row: set_draw_function returns after running the script
// and never reaches the slots or side effects.
constexpr DrawFunctionRow script_row(const char* name, const char* script)
{
    DrawFunctionRow r;
    r.name = name;
    r.script = script;
    return r;
}

// An export name: its writer is not in this build, so it draws nothing and
// says so (the name is only reachable while exports are allowed).
constexpr DrawFunctionRow export_row(const char* name)
{
    DrawFunctionRow r = named(name).quads(EMPTY, own(unavailable_export_writer))
                            .corners(DISCARD, DISCARD);
    r.export_only = true;
    return r;
}

// An export name with its writer: the end-quad callback writes each quad.
constexpr DrawFunctionRow writer_row(const char* name, Primitive end_quad)
{
    DrawFunctionRow r = named(name).quads(EMPTY, own(end_quad)).corners(DISCARD, DISCARD);
    r.export_only = true;
    return r;
}

// Runs before the slots are installed, so the skipping callbacks start with a checked sum. With i,
// j and k all 0, the message is printed and k becomes 102, which makes the sum 102.
void check_skipping_period()
{
    if (params.i + params.j + params.k <= 0) {
        print_error("!i + j + k must be greater than zero.");
        params.k = 102;
    }
}

// The offset routine is a global that outlasts the selection. "t2broken" sets this one and
// "texture" sets the normal one; the other rows leave it as it was.
void use_blend_offset()
{
    broken_offset_function = blend_broken_offset;
}

void use_normal_offset()
{
    broken_offset_function = normal_broken_offset;
}

// The parameter is changed even without graphics; the clear colour is GL state and needs a
// context.
void black_background()
{
    params.background = 0;
    if (graphics_up())
        glClearColor(0, 0, 0, 1);
}

constexpr ColourMaterial ON = ColourMaterial::on;

// Order is the language: a name selects the first row it abbreviates, so
// "n" is "normal", "s" "spectrum" and "t" "tbroken".
// clang-format off
constexpr DrawFunctionRow draw_function_rows[] = {
    named("normal").quads(GL, GL).corners(GL_CORNER, GL_CORNER).polygons(GL, GL).lines(GL)
        .colour(ColourMaterial::off),
    named("nothing").quads(EMPTY, EMPTY).corners(DISCARD, DISCARD).polygons(EMPTY, EMPTY)
        .lines(EMPTY),
    named("anormal").quads(GL, own(anormal_end_quad)).corners(GL_CORNER, GL_CORNER)
        .polygons(GL, GL),
    named("bnormal").quads(own(spectrum_begin_quad), GL).corners(GL_CORNER, GL_CORNER).colour(ON),
    named("spectrum").quads(own(spectrum_begin_quad), GL).corners(GL_CORNER, GL_CORNER).colour(ON),
    named("forces").quads(own(forces_begin_quad), GL).corners(GL_CORNER, GL_CORNER)
        .first(prepare_forces_colouring),
    named("broken").quads(own(broken_begin_quad), GL).corners(GL_CORNER, GL_CORNER)
        .polygons(own(broken_begin_quad), GL).breaks(),
    named("sbroken").quads(own(sbroken_begin_quad), GL).corners(GL_CORNER, GL_CORNER)
        .polygons(GL, GL).breaks().colour(ON),
    named("newbroken").quads(own(newbroken_begin_quad), GL).corners(GL_CORNER, GL_CORNER)
        .polygons(GL, GL).breaks(),
    named("tbroken").quads(own(tbroken_begin_quad), GL).corners(own_corner(texture_vertex), GL_CORNER)
        .polygons(GL, GL).breaks(),
    named("t2broken").quads(own(tbroken_begin_quad), GL).corners(GL_CORNER, GL_CORNER)
        .polygons(GL, GL).breaks().then(use_blend_offset),
    named("texture").quads(own(texture_begin_quad), GL).corners(own_corner(texture_vertex), GL_CORNER)
        .then(use_normal_offset),
    named("rnormal").quads(own(rnormal_begin_quad), GL).corners(GL_CORNER, GL_CORNER).colour(ON),
    named("snormal").quads(own(snormal_begin_quad), GL).corners(GL_CORNER, GL_CORNER).colour(ON),
    named("cnormal").quads(own(cnormal_begin_quad), GL).corners(GL_CORNER, GL_CORNER),
    named("dnormal").quads(own(dnormal_begin_quad), own(dnormal_end_quad))
        .corners(GL_CORNER, GL_CORNER),
    named("circ").quads(own(circ_begin_quad), GL).corners(GL_CORNER, GL_CORNER),
    named("flat").quads(EMPTY, own(flat_end_quad)).corners(DISCARD, DISCARD),
    named("SE").quads(EMPTY, own(se_end_quad)).corners(DISCARD, DISCARD).then(black_background),
    script_row("shadow", "draw-shadow.qvs"),
    script_row("wshadow", "draw-wshadow.qvs"),
    named("hflat").quads(EMPTY, own(hflat_end_quad)).corners(DISCARD, DISCARD),
    named("enormal").quads(own(enormal_begin_quad), GL).corners(GL_CORNER, GL_CORNER),
    export_row("postscript"),
    export_row("broken-postscript"),
    writer_row("companion", collect_companion_ring),
    writer_row("optik", optik_end_quad).quads(own(optik_begin_quad), own(optik_end_quad))
        .corners(own_corner(optik_vertex), own_corner(optik_normal)),
    writer_row("NURBS", nurbs_end_quad),
    writer_row("wavefront-1", wavefront1_end_quad),
    writer_row("bwavefront-1", bwavefront1_end_quad).breaks(),
    writer_row("alias", alias_end_quad),
    writer_row("wavefront-2", wavefront2_end_quad),
    writer_row("StL", stl_end_quad),
    writer_row("bwavefront-2", bwavefront2_end_quad).breaks(),
    writer_row("raw", raw_end_quad),
    writer_row("path", path_end_quad),
    writer_row("rawpath", rawpath_end_quad),
    writer_row("vertex", vertex_end_quad),
    writer_row("polygon-dxf", dxf_polygon_end_quad),
    writer_row("broken-polygon-dxf", broken_dxf_polygon_end_quad).breaks(),
    writer_row("3dface-dxf", write_dxf_3dface),
    writer_row("broken-3dface-dxf", broken_dxf_3dface_end_quad).breaks(),
    named("skipping").quads(own(skipping_begin_quad), EMPTY).first(check_skipping_period),
};
// clang-format on
static_assert(std::size(draw_function_rows) == 43);

// The spec's routine is read only for set; for gl it is null and must not be stored. With keep,
// neither branch runs and the slot holds its old value. After "nothing", for example, "spectrum"
// replaces the quad and corner slots, while the polygon and line slots stay empty.
template <class F>
void install(F& slot, const SlotSpec<F>& spec, F plain)
{
    if (spec.how == SlotHow::gl)
        slot = plain;
    else if (spec.how == SlotHow::set)
        slot = spec.routine;
}

// Pairs each slot of the set in force with the same slot of the row and of the plain set. A slot
// added to SurfaceCallbacks needs its own line here, or no row can ever change it.
void install_row(const DrawFunctionRow& row)
{
    SurfaceCallbacks& s = surface_callbacks;
    const SurfaceCallbacks& g = gl_surface_callbacks;
    install(s.begin_quad, row.begin_quad, g.begin_quad);
    install(s.end_quad, row.end_quad, g.end_quad);
    install(s.emit_vertex, row.emit_vertex, g.emit_vertex);
    install(s.emit_normal, row.emit_normal, g.emit_normal);
    install(s.begin_polygon, row.begin_polygon, g.begin_polygon);
    install(s.end_polygon, row.end_polygon, g.end_polygon);
    install(s.begin_line_strip, row.begin_line_strip, g.begin_line_strip);
    install(s.end_line_strip, row.end_line_strip, g.end_line_strip);
    install(s.begin_line_loop, row.begin_line_loop, g.begin_line_loop);
    install(s.end_line_loop, row.end_line_loop, g.end_line_loop);
}

// The shadow looks are scripts of the resource folder, run as a "<" line.
void run_resource_script(const char* name)
{
    std::string line = "<";
    if (folders[RESOURCE_FOLDER])
        line += std::string("\"") + folders[RESOURCE_FOLDER] + "/" + name + "\"";
    else
        line += name;
    // The command has the form <"FOLDER/draw-shadow.qvs"; without a resource folder the bare
    // script name follows the "<".
    execute_command_text(line.c_str());
}

// The first row the name abbreviates; export rows only while exports are allowed.
const DrawFunctionRow* find_draw_function(const char* name)
{
    // The table is searched from the top and the first match wins, so a new row placed early can
    // take over abbreviations that used to reach a later one. Passing over export rows also
    // changes what a short name finds, not just whether it is found.
    for (const DrawFunctionRow& r : draw_function_rows) {
        if (r.export_only && !allow_export_draw_functions)
            continue;
        if (is_abbrev(name, r.name))
            return &r;
    }
    return nullptr;
}

}  // namespace

// Gives the exclusive upper bound for draw_function_info's index.
int draw_function_count()
{
    return (int)std::size(draw_function_rows);
}

DrawFunctionInfo draw_function_info(int index)
{
    // A blank record has a null name, so a caller must test the name before printing it.
    if (index < 0 || index >= draw_function_count())
        return {};
    const DrawFunctionRow& r = draw_function_rows[index];
    return {r.name, r.export_only, r.script != nullptr};
}

// Obeys allow_export_draw_functions like a real selection, but changes nothing. The text returned
// belongs to the constant table and must not be freed.
const char* draw_function_full_name(const char* name)
{
    const DrawFunctionRow* row = find_draw_function(name);
    return row ? row->name : nullptr;
}

// Looks the name up, then either runs a script or does the selection in a fixed order: the row's
// before routine, the slots, the broken flag, the colour material, the export report, the after
// routine, and last the remembered name.
void set_draw_function(const char* name)
{
    // save_restore_draw_function and scripts can lead back here, and draw_function_name itself may
    // be the argument, so the work below uses a private copy.
    std::string given = name ? name : "";  // the caller's text may be overwritten below
    broken_drawing = 0;
    // GL state belongs to the context of the current window. Without this, the colour material and
    // clear colour set below could land in another window than the view.
    if (graphics_up() && windows[VIEW_WINDOW].open)
        glutSetWindow(windows[VIEW_WINDOW].id);

    const DrawFunctionRow* row = find_draw_function(given.c_str());
    if (!row) {
        print_error("!Unknown drawing function.");
        return;
    }
    // The script's own commands decide what is selected. Returning here keeps the script row's
    // name out of draw_function_name, so a later restore does not run the script again by that
    // name.
    if (row->script) {
        run_resource_script(row->script);
        return;
    }
    if (row->before)
        row->before();
    install_row(*row);
    if (row->broken)
        broken_drawing = 1;
    if (row->colour_material != ColourMaterial::keep && graphics_up()) {
        if (row->colour_material == ColourMaterial::on)
            glEnable(GL_COLOR_MATERIAL);
        else
            glDisable(GL_COLOR_MATERIAL);
    }
    if (row->export_only) {
        // Points into the constant table, so the name stays valid for the message printed later
        // from the end-quad slot.
        selected_export_name = row->name;
        export_reported = false;
    }
    if (row->after)
        row->after();
    // Stored as typed, so an abbreviation is looked up again on restore. Text beyond 31 characters
    // is cut; the longest table name, "broken-polygon-dxf", has 18.
    snprintf(draw_function_name, sizeof draw_function_name, "%s", given.c_str());
    params.dirty = 1;
}

// The plain set must be filled first, as "normal" copies its members from there. Both "normal" and
// "nothing" name all ten slots, so whichever is chosen leaves no slot to chance.
void init_surface_callbacks()
{
    gl_surface_callbacks = plain_gl_callbacks;
    surface_callbacks = gl_surface_callbacks;
    set_draw_function(graphics_enabled ? "normal" : "nothing");
}

void save_restore_draw_function(int mode)
{
    // There is one remembered name, not a stack: a second call with mode 0 replaces the first.
    // Modes other than 0 and 1 do nothing.
    static char remembered[DRAW_FUNCTION_NAME_SIZE];
    if (mode == 0)
        snprintf(remembered, sizeof remembered, "%s", draw_function_name);
    else if (mode == 1 && remembered[0]) {  // before any selection there is nothing to restore
        char name[DRAW_FUNCTION_NAME_SIZE];
        snprintf(name, sizeof name, "%s", remembered);
        set_draw_function(name);
    }
}

// draw NAME  |  draw SE LINEAR [QUADRATIC [AMBIENT [CLAMP [MAXDIST]]]]
void cmd_draw(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!Needs at least one argument.");
        return;
    }
    if (w.count == 1) {
        // Export names are for the exporters, never typed.
        allow_export_draw_functions = 0;
        set_draw_function(w.words[1]);
        // Restored whether or not the name was found, so that code selecting export rows
        // afterwards still reaches them.
        allow_export_draw_functions = 1;
        return;
    }
    // Numbers after the name are taken for "SE" alone; with any other name the command ends
    // without changing the selection.
    if (!is_abbrev(w.words[1], "SE"))
        return;
    set_draw_function("SE");
    // The number arrays run one behind the words: LINEAR is word 2 and doubles[1]. CLAMP, the
    // fourth number, is read as an integer and so comes from ints[4], while MAXDIST is doubles[5].
    // The count less one tells how many numbers were really given.
    set_rendering_parameters(w.ints[4], w.count - 1, w.doubles[1], w.doubles[2], w.doubles[3],
                             w.doubles[5]);
}
