// The drawing-function selector: every row after every other leaves no slot
// null, each row installs what it names and leaves the rest, abbreviations
// pick the earlier row, export names only for the exporters, the broken
// flag, the draw command's forms, and the plain set of start-up.
#include "media/stl_obj_jvx.h"
#include "media/surface_writers.h"
#include "render/surface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/support/test_folder.h"

#include "construct/satellite.h"
#include "knot/arena.h"
#include "render/tube_styles.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "surface_recorder.h"

namespace {

using Primitive0 = void (*)();
using CornerFn = void (*)(const Vector&);

// Checks what selecting a drawing function does to the ten callback slots, the recorded name, the
// broken flag, params and the printed text. The fixture makes the plain set a recorder, so rows
// that fall back on plain members draw into a list instead of through GL. Tests select by a direct
// call or through the draw command, then compare slots by address. Both callback sets and the
// parameters are global, so SetUp puts them in a known state and the order of selections within a
// test matters: a row may keep what the row before it installed.
const char* const all_names[] = {
    "normal", "nothing", "anormal", "bnormal", "spectrum", "forces", "broken", "sbroken",
    "newbroken", "tbroken", "t2broken", "texture", "rnormal", "snormal", "cnormal", "dnormal",
    "circ", "flat", "SE", "shadow", "wshadow", "hflat", "enormal", "postscript",
    "broken-postscript", "companion", "optik", "NURBS", "wavefront-1", "bwavefront-1", "alias",
    "wavefront-2", "StL", "bwavefront-2", "raw", "path", "rawpath", "vertex", "polygon-dxf",
    "broken-polygon-dxf", "3dface-dxf", "broken-3dface-dxf", "skipping",
};

// A set of distinct routines that no row installs, so that a slot a row
// leaves alone is recognised as kept.
int marks = 0;
// Each routine adds a different amount, so no two bodies are alike. A linker that folds identical
// functions could otherwise give two of them one address, and a slot holding the wrong one would
// compare equal.
void mark_normal(const Vector&) { marks += 1; }
void mark_vertex(const Vector&) { marks += 2; }
void mark_begin_polygon() { marks += 3; }
void mark_end_polygon() { marks += 4; }
void mark_begin_quad() { marks += 5; }
void mark_end_quad() { marks += 6; }
void mark_begin_line_strip() { marks += 7; }
void mark_end_line_strip() { marks += 8; }
void mark_begin_line_loop() { marks += 9; }
void mark_end_line_loop() { marks += 10; }

// Each slot has its own routine, so two slots exchanged by mistake would show as well.
constexpr SurfaceCallbacks marked{
    .emit_normal = mark_normal,
    .emit_vertex = mark_vertex,
    .begin_polygon = mark_begin_polygon,
    .end_polygon = mark_end_polygon,
    .begin_quad = mark_begin_quad,
    .end_quad = mark_end_quad,
    .begin_line_strip = mark_begin_line_strip,
    .end_line_strip = mark_end_line_strip,
    .begin_line_loop = mark_begin_line_loop,
    .end_line_loop = mark_end_line_loop,
};

// Drawing code calls through the slots, so a null one would crash at the first primitive of its
// kind.
bool no_null_slot(const SurfaceCallbacks& s)
{
    return s.emit_normal && s.emit_vertex && s.begin_polygon && s.end_polygon && s.begin_quad &&
           s.end_quad && s.begin_line_strip && s.end_line_strip && s.begin_line_loop &&
           s.end_line_loop;
}

// A slot added to SurfaceCallbacks has to be added here and in no_null_slot, or changes to it pass
// unnoticed.
bool same_set(const SurfaceCallbacks& a, const SurfaceCallbacks& b)
{
    return a.emit_normal == b.emit_normal && a.emit_vertex == b.emit_vertex &&
           a.begin_polygon == b.begin_polygon && a.end_polygon == b.end_polygon &&
           a.begin_quad == b.begin_quad && a.end_quad == b.end_quad &&
           a.begin_line_strip == b.begin_line_strip && a.end_line_strip == b.end_line_strip &&
           a.begin_line_loop == b.begin_line_loop && a.end_line_loop == b.end_line_loop;
}

// One unit square through the generators' quad protocol.
void emit_quad()
{
    // The corners travel in the global surface_quad rather than as arguments, so they must be in
    // place before emit_surface_quad runs. They go counter-clockwise seen from positive z, the
    // side the normals point to.
    SurfaceQuad& q = surface_quad;
    q.c0 = {0, 0, 0};
    q.c1 = {1, 0, 0};
    q.c2 = {1, 1, 0};
    q.c3 = {0, 1, 0};
    q.nm0 = q.nm1 = q.nm2 = q.nm3 = Vector{0, 0, 1};
    // The quad goes through whichever callbacks are installed at this moment.
    emit_surface_quad();
}

// Gives each test the recorder as the plain set, default parameters, and a temporary resource
// folder with scripts for the shadow rows. TearDown returns the selector to normal and restores
// the resource folder entry before the members it points into are destroyed.
class SurfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        set_parameter_defaults();
        // This follows the defaults so that they cannot undo it; tests here compare the whole
        // printed text.
        params.verbose = 0;
        program_running = 1;
        make_resource_folder();
        // The plain set must be the recorder before any selection, since rows copy their plain
        // members from it.
        gl_surface_callbacks = recording_callbacks();
        surface_callbacks = gl_surface_callbacks;
        // Lets the tests select export rows by a direct call, as an exporter would.
        allow_export_draw_functions = 1;
        // Some rows set the offset function and others keep it, so it starts from a fixed value.
        broken_offset_function = normal_broken_offset;
        clear_recorded();
    }

    void TearDown() override
    {
        // A selection marks params.dirty, so it comes before the parameters go back to their
        // defaults.
        set_draw_function("normal");
        clear_recorded();
        set_parameter_defaults();
        program_running = 0;
        // The entry points into the member resource, which is about to be destroyed, so it has to
        // be put back here.
        folders[RESOURCE_FOLDER] = saved_resource;
    }

    // A resource folder whose shadow scripts set k, so their running shows.
    void make_resource_folder()
    {
        ASSERT_FALSE(folder.path().empty());
        // The two values differ, so k tells which of the scripts ran.
        write_script("draw-shadow.qvs", "k = 77\n");
        write_script("draw-wshadow.qvs", "k = 78\n");
        saved_resource = folders[RESOURCE_FOLDER];
        // The folder table holds a bare char pointer, so the path needs an owner that lives as
        // long as the test.
        resource = folder.path();
        folders[RESOURCE_FOLDER] = resource.data();
    }

    void write_script(const char* name, const char* text)
    {
        FILE* f = fopen(folder.path(name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    }

    TestFolder folder;         // removed with the fixture
    std::string resource;      // the text folders[RESOURCE_FOLDER] points to
    char* saved_resource = nullptr;
};

// Selects quietly, returning what was printed.
std::string select_quietly(const char* name)
{
    // Only one capture of stdout can be open at a time, so this must not be called while a test is
    // capturing.
    testing::internal::CaptureStdout();
    set_draw_function(name);
    return testing::internal::GetCapturedStdout();
}

TEST_F(SurfaceTest, EveryRowAfterEveryOtherLeavesNoSlotNull)
{
    for (const char* first : all_names)
        for (const char* second : all_names) {
            // Each of the 43 x 43 pairs starts from the plain set, so a null slot can only come
            // from the two rows named in the message.
            surface_callbacks = gl_surface_callbacks;
            select_quietly(first);
            select_quietly(second);
            EXPECT_TRUE(no_null_slot(surface_callbacks)) << first << " then " << second;
            // The whole-quad callbacks may change slots while they draw.
            testing::internal::CaptureStdout();
            // The second quad runs through whatever slots the first one left behind.
            emit_quad();
            emit_quad();
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(no_null_slot(surface_callbacks))
                << first << " then " << second << ", after two quads";
        }
}

// How a row sets one slot: left as it was, the plain member, or a routine.
struct Want {
    // With set, only the pointer that fits the slot's signature counts: routine for slots without
    // arguments, corner for the vertex and normal slots.
    enum Kind { keep, plain, set } kind = keep;
    Primitive0 routine = nullptr;
    CornerFn corner = nullptr;
};
const Want K{};
const Want G{Want::plain};
// S and C differ only in which of the two pointers they fill.
Want S(Primitive0 f) { return {Want::set, f, nullptr}; }
Want C(CornerFn f) { return {Want::set, nullptr, f}; }
// E and D together describe rows that do their work in end_quad: the begin call does nothing and
// the single corners and normals are dropped.
const Want E = S(empty_callback);
const Want D = C(discard_vertex);

struct RowCase {
    const char* name;
    // One entry, lines, stands for the four line slots, begin and end of strip and loop, which
    // each row treats alike.
    Want begin_quad, end_quad, vertex, normal, begin_polygon, end_polygon, lines;
};

// Compares one slot with the value its Want calls for. For keep and plain the wanted pointer is
// null and is not looked at. Kept and plain values must differ for the check to mean anything,
// which is why the caller starts from the marked set and not from the plain one.
template <class F>
void expect_slot(F slot, F kept, F plain, const Want& want, F wanted, const char* name,
                 const char* slot_name)
{
    switch (want.kind) {
    case Want::keep: EXPECT_EQ(slot, kept) << name << ": " << slot_name << " kept"; break;
    case Want::plain: EXPECT_EQ(slot, plain) << name << ": " << slot_name << " plain"; break;
    case Want::set: EXPECT_EQ(slot, wanted) << name << ": " << slot_name; break;
    }
}

TEST_F(SurfaceTest, EachRowInstallsWhatItNamesAndKeepsTheRest)
{
    // Both postscript rows end their quads in this routine, which prints a notice instead of
    // writing.
    const Want W = S(unavailable_export_writer);
    const RowCase cases[] = {
        {"normal", G, G, G, G, G, G, G},
        {"nothing", E, E, D, D, E, E, E},
        {"anormal", G, S(anormal_end_quad), G, G, G, G, K},
        {"bnormal", S(spectrum_begin_quad), G, G, G, K, K, K},
        {"spectrum", S(spectrum_begin_quad), G, G, G, K, K, K},
        {"forces", S(forces_begin_quad), G, G, G, K, K, K},
        {"broken", S(broken_begin_quad), G, G, G, S(broken_begin_quad), G, K},
        {"sbroken", S(sbroken_begin_quad), G, G, G, G, G, K},
        {"newbroken", S(newbroken_begin_quad), G, G, G, G, G, K},
        {"tbroken", S(tbroken_begin_quad), G, C(texture_vertex), G, G, G, K},
        {"t2broken", S(tbroken_begin_quad), G, G, G, G, G, K},
        {"texture", S(texture_begin_quad), G, C(texture_vertex), G, K, K, K},
        {"rnormal", S(rnormal_begin_quad), G, G, G, K, K, K},
        {"snormal", S(snormal_begin_quad), G, G, G, K, K, K},
        {"cnormal", S(cnormal_begin_quad), G, G, G, K, K, K},
        {"dnormal", S(dnormal_begin_quad), S(dnormal_end_quad), G, G, K, K, K},
        {"circ", S(circ_begin_quad), G, G, G, K, K, K},
        {"flat", E, S(flat_end_quad), D, D, K, K, K},
        {"SE", E, S(se_end_quad), D, D, K, K, K},
        {"shadow", K, K, K, K, K, K, K},
        {"wshadow", K, K, K, K, K, K, K},
        {"hflat", E, S(hflat_end_quad), D, D, K, K, K},
        {"enormal", S(enormal_begin_quad), G, G, G, K, K, K},
        {"postscript", E, W, D, D, K, K, K},
        {"broken-postscript", E, W, D, D, K, K, K},
        {"companion", E, S(collect_companion_ring), D, D, K, K, K},
        {"optik", S(optik_begin_quad), S(optik_end_quad), C(optik_vertex), C(optik_normal), K, K, K},
        {"NURBS", E, S(nurbs_end_quad), D, D, K, K, K},
        {"wavefront-1", E, S(wavefront1_end_quad), D, D, K, K, K},
        {"bwavefront-1", E, S(bwavefront1_end_quad), D, D, K, K, K},
        {"alias", E, S(alias_end_quad), D, D, K, K, K},
        {"wavefront-2", E, S(wavefront2_end_quad), D, D, K, K, K},
        {"StL", E, S(stl_end_quad), D, D, K, K, K},
        {"bwavefront-2", E, S(bwavefront2_end_quad), D, D, K, K, K},
        {"raw", E, S(raw_end_quad), D, D, K, K, K},
        {"path", E, S(path_end_quad), D, D, K, K, K},
        {"rawpath", E, S(rawpath_end_quad), D, D, K, K, K},
        {"vertex", E, S(vertex_end_quad), D, D, K, K, K},
        {"polygon-dxf", E, S(dxf_polygon_end_quad), D, D, K, K, K},
        {"broken-polygon-dxf", E, S(broken_dxf_polygon_end_quad), D, D, K, K, K},
        {"3dface-dxf", E, S(write_dxf_3dface), D, D, K, K, K},
        {"broken-3dface-dxf", E, S(broken_dxf_3dface_end_quad), D, D, K, K, K},
        {"skipping", S(skipping_begin_quad), E, K, K, K, K, K},
    };
    // A row added to one list but not to the other stops the test here, before the comparison.
    ASSERT_EQ(std::size(cases), std::size(all_names));
    const SurfaceCallbacks& g = gl_surface_callbacks;
    for (const RowCase& c : cases) {
        // Marking all slots afresh keeps one row's result from leaking into the next. After
        // "anormal", for example, the line slots still hold marks, end_quad holds anormal_end_quad
        // and the other five hold the recorder's routines.
        surface_callbacks = marked;
        // For shadow and wshadow this runs a script and installs nothing, hence their rows of K.
        select_quietly(c.name);
        const SurfaceCallbacks& s = surface_callbacks;
        const char* n = c.name;
        expect_slot(s.begin_quad, marked.begin_quad, g.begin_quad, c.begin_quad,
                    c.begin_quad.routine, n, "begin_quad");
        expect_slot(s.end_quad, marked.end_quad, g.end_quad, c.end_quad, c.end_quad.routine, n,
                    "end_quad");
        expect_slot(s.emit_vertex, marked.emit_vertex, g.emit_vertex, c.vertex, c.vertex.corner,
                    n, "emit_vertex");
        expect_slot(s.emit_normal, marked.emit_normal, g.emit_normal, c.normal, c.normal.corner,
                    n, "emit_normal");
        expect_slot(s.begin_polygon, marked.begin_polygon, g.begin_polygon, c.begin_polygon,
                    c.begin_polygon.routine, n, "begin_polygon");
        expect_slot(s.end_polygon, marked.end_polygon, g.end_polygon, c.end_polygon,
                    c.end_polygon.routine, n, "end_polygon");
        // The four line slots are checked one by one against the same entry, each with its own
        // kept and plain routine.
        expect_slot(s.begin_line_strip, marked.begin_line_strip, g.begin_line_strip, c.lines,
                    c.lines.routine, n, "begin_line_strip");
        expect_slot(s.end_line_strip, marked.end_line_strip, g.end_line_strip, c.lines,
                    c.lines.routine, n, "end_line_strip");
        expect_slot(s.begin_line_loop, marked.begin_line_loop, g.begin_line_loop, c.lines,
                    c.lines.routine, n, "begin_line_loop");
        expect_slot(s.end_line_loop, marked.end_line_loop, g.end_line_loop, c.lines,
                    c.lines.routine, n, "end_line_loop");
    }
}

TEST_F(SurfaceTest, AbbreviationsPickTheEarlierRow)
{
    struct Case {
        const char* typed;
        const char* selected;  // none: nothing matches
    };
    // A typed word matches a row whose name begins with it, and the first such row wins, even over
    // a closer fit: "w" gives wshadow though wavefront-1 also begins so. "broken-" is longer than
    // "broken" and so passes on to broken-postscript. Case counts, so "S" and "s" differ, and a
    // word longer than the name, such as "normals", matches nothing, as does an empty one.
    const Case cases[] = {
        {"n", "normal"},       {"no", "normal"},        {"not", "nothing"},
        {"s", "spectrum"},     {"sb", "sbroken"},       {"t", "tbroken"},
        {"t2", "t2broken"},    {"c", "cnormal"},        {"f", "forces"},
        {"w", "wshadow"},      {"b", "bnormal"},        {"br", "broken"},
        {"broken-", "broken-postscript"},                {"r", "rnormal"},
        {"ra", "raw"},         {"a", "anormal"},        {"al", "alias"},
        {"S", "SE"},           {"St", "StL"},           {"p", "postscript"},
        {"wa", "wavefront-1"}, {"wavefront-2", "wavefront-2"},
        {"3", "3dface-dxf"},   {"N", "NURBS"},          {"sk", "skipping"},
        {"", nullptr},         {"normals", nullptr},    {"x", nullptr},
        {"se", nullptr},       {"Normal", nullptr},
    };
    for (const Case& c : cases) {
        const char* got = draw_function_full_name(c.typed);
        // A null selected means that the lookup itself must return null, not some default row.
        if (!c.selected)
            EXPECT_EQ(got, nullptr) << c.typed;
        else
            EXPECT_STREQ(got ? got : "(none)", c.selected) << c.typed;
    }
}

TEST_F(SurfaceTest, ExportNamesOnlyWhileAllowed)
{
    const char* exports[] = {
        "postscript", "broken-postscript", "companion", "optik", "NURBS", "wavefront-1",
        "bwavefront-1", "alias", "wavefront-2", "StL", "bwavefront-2", "raw", "path",
        "rawpath", "vertex", "polygon-dxf", "broken-polygon-dxf", "3dface-dxf",
        "broken-3dface-dxf",
    };
    for (const char* name : exports) {
        // Each name is looked up with the flag off and then on, so the flag alone accounts for the
        // two answers.
        allow_export_draw_functions = 0;
        EXPECT_EQ(draw_function_full_name(name), nullptr) << name;
        allow_export_draw_functions = 1;
        EXPECT_STREQ(draw_function_full_name(name), name);
    }
    // Barred, the comparison goes on with the later rows.
    allow_export_draw_functions = 0;
    EXPECT_STREQ(draw_function_full_name("s"), "spectrum");
    // The rows beginning with p are postscript, path and polygon-dxf, all of them export names, so
    // nothing is left to match.
    EXPECT_EQ(draw_function_full_name("p"), nullptr);
    EXPECT_EQ(draw_function_full_name("bw"), nullptr);
}

TEST_F(SurfaceTest, DrawCommandBarsExportNames)
{
    // One abbreviation and three full names, since the bar has to hold for both ways of writing.
    const char* lines[] = {"draw p", "draw postscript", "draw StL", "draw broken-3dface-dxf"};
    for (const char* line : lines) {
        select_quietly("cnormal");
        // A copy, because the selection would change the global set under a reference.
        SurfaceCallbacks before = surface_callbacks;
        int complaints = complaint_count;
        testing::internal::CaptureStdout();
        execute_command_text(line);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, " *** Unknown drawing function.\n") << line;
        EXPECT_EQ(complaint_count, complaints + 1) << line;
        EXPECT_TRUE(same_set(surface_callbacks, before)) << line;
        EXPECT_STREQ(draw_function_name, "cnormal") << line;
        // The flag was 1 before the command and must be 1 again after it, so barring the names
        // lasts only for the command's own selection.
        EXPECT_EQ(allow_export_draw_functions, 1) << line;
    }
    // The exporters' own call gets the collector (here: its stand-in).
    select_quietly("postscript");
    // A direct call with the flag on still reaches the row that the command has just refused.
    EXPECT_EQ(surface_callbacks.end_quad, unavailable_export_writer);
    EXPECT_STREQ(draw_function_name, "postscript");
}

TEST_F(SurfaceTest, ExportWithoutWriterSaysSoOncePerSelection)
{
    select_quietly("postscript");
    testing::internal::CaptureStdout();
    // Two quads are drawn but the notice is expected once, as a surface of many quads would
    // otherwise repeat it for each.
    emit_quad();
    emit_quad();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " *** export writer `postscript' is not available in this build\n");
    EXPECT_EQ(count_recorded(Primitive::vertex), 0) << "nothing is drawn";
    // A new selection makes the notice due again, and it carries the name of the new row.
    select_quietly("broken-postscript");
    testing::internal::CaptureStdout();
    emit_quad();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " *** export writer `broken-postscript' is not available in this build\n");
}

TEST_F(SurfaceTest, BrokenFlagFollowsTheRowInForce)
{
    for (const char* name : all_names) {
        std::string n = name;
        // The flag goes with these nine rows and not with the spelling: broken-postscript has the
        // word in its name and still leaves the flag at 0.
        bool broken = n == "broken" || n == "sbroken" || n == "newbroken" || n == "tbroken" ||
                      n == "t2broken" || n == "bwavefront-1" || n == "bwavefront-2" ||
                      n == "broken-polygon-dxf" || n == "broken-3dface-dxf";
        // Starting with the flag at 1 makes each row prove that it clears it. That includes shadow
        // and wshadow, which leave the slots alone.
        select_quietly("broken");
        ASSERT_EQ(broken_drawing, 1);
        select_quietly(name);
        EXPECT_EQ(broken_drawing, broken ? 1 : 0) << name;
    }
    // A name that matches nothing still clears the flag.
    select_quietly("broken");
    select_quietly("nonsense");
    EXPECT_EQ(broken_drawing, 0);
}

TEST_F(SurfaceTest, BrokenThenNormalIsThePlainSet)
{
    select_quietly("broken");
    // The normal row sets all ten slots, so nothing of the broken row can remain, its changed
    // begin_polygon included.
    select_quietly("normal");
    EXPECT_EQ(broken_drawing, 0);
    EXPECT_TRUE(same_set(surface_callbacks, gl_surface_callbacks));
}

TEST_F(SurfaceTest, NothingThenCnormalKeepsCapsAndLinesInvisible)
{
    select_quietly("nothing");
    // The cnormal row sets only the quad, vertex and normal slots. The polygon and line slots
    // therefore keep the empty routines that "nothing" put there, and only quads become visible
    // again.
    select_quietly("cnormal");
    const SurfaceCallbacks& s = surface_callbacks;
    EXPECT_EQ(s.begin_polygon, empty_callback);
    EXPECT_EQ(s.end_polygon, empty_callback);
    EXPECT_EQ(s.begin_line_strip, empty_callback);
    EXPECT_EQ(s.end_line_strip, empty_callback);
    EXPECT_EQ(s.begin_line_loop, empty_callback);
    EXPECT_EQ(s.end_line_loop, empty_callback);
    EXPECT_EQ(s.begin_quad, cnormal_begin_quad);
}

// The selection keeps discard in the corner slots; each drawn quad then
// gets the plain ones from the skipping callback itself.
TEST_F(SurfaceTest, FlatThenSkippingDrawsTheQuadsItKeeps)
{
    select_quietly("flat");
    // The skipping row replaces begin_quad and end_quad and keeps the other slots, so flat's
    // discarding corner slots are still in place when the quad starts.
    select_quietly("skipping");
    EXPECT_EQ(surface_callbacks.emit_vertex, discard_vertex);
    EXPECT_EQ(surface_callbacks.emit_normal, discard_vertex);
    // With par_Npoly at zero, the one quad emitted is among those the row keeps.
    params.par_Npoly = 0;
    emit_quad();
    EXPECT_EQ(count_recorded(Primitive::vertex), 4);
    // The kept quad is drawn as a polygon: one begin_polygon is recorded around the four corners.
    EXPECT_EQ(count_recorded(Primitive::begin_polygon), 1);
}

TEST_F(SurfaceTest, SkippingNeedsAPositivePeriod)
{
    struct Case {
        int i, j, k;
        bool refused;
        int k_after;
    };
    // The sum decides, not the single values: -3 + 1 + 2 is 0 and is refused, while 0 + 1 + 0 is
    // accepted with k at 0. A refusal sets k to 102, which makes the sum positive in all three
    // refused cases, for instance -3 + 1 + 102 = 100. Accepted values stay as they are.
    const Case cases[] = {
        {0, 0, 0, true, 102}, {0, 0, -5, true, 102}, {-3, 1, 2, true, 102},
        {0, 0, 1000, false, 1000}, {2, 3, 1, false, 1}, {0, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        params.i = c.i;
        params.j = c.j;
        params.k = c.k;
        // From the marked set, skipping_begin_quad can only come from this selection and not from
        // the case before.
        surface_callbacks = marked;
        std::string out = select_quietly("skipping");
        EXPECT_EQ(out, c.refused ? " *** i + j + k must be greater than zero.\n" : "")
            << c.i << " " << c.j << " " << c.k;
        EXPECT_EQ(params.k, c.k_after);
        EXPECT_EQ(surface_callbacks.begin_quad, skipping_begin_quad) << "selected all the same";
        EXPECT_STREQ(draw_function_name, "skipping");
    }
}

TEST_F(SurfaceTest, DrawCommandForms)
{
    struct Case {
        const char* line;
        const char* output;
        const char* name_after;  // draw_function_name afterwards
    };
    // The order of the last two cases matters: "draw S -1" prints the values that the line before
    // it stored. It also records the full name SE, while "sb" is recorded as typed. The forms
    // "draw normal 1" and "draw flat 2 3" print nothing and leave the recorded name alone.
    const Case cases[] = {
        {"draw", " *** Needs at least one argument.\n", "cnormal"},
        {"draw xyz", " *** Unknown drawing function.\n", "cnormal"},
        {"draw sb", "", "sb"},
        {"draw normal 1", "", "cnormal"},
        {"draw flat 2 3", "", "cnormal"},
        {"draw SE 0.5 0.1 0.2 3 10",
         "Rendering parameters set to: linear = 0.500000, quadratic = 0.100000, ambient = "
         "0.200000, clamp = 3, maxdist (not used) = 10.00\n",
         "SE"},
        {"draw S -1", "Rendering parameters set to: linear = 0.500000, quadratic = 0.100000, "
                      "ambient = 0.200000, clamp = 3, maxdist (not used) = 10.00\n",
         "SE"},
    };
    for (const Case& c : cases) {
        // Each line starts from the same name, so "cnormal" afterwards means that the line
        // recorded none.
        select_quietly("cnormal");
        testing::internal::CaptureStdout();
        execute_command_text(c.line);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output) << c.line;
        EXPECT_STREQ(draw_function_name, c.name_after) << c.line;
    }
    EXPECT_EQ(params.background, 0) << "SE blackens the background";
    EXPECT_DOUBLE_EQ(rendering_parameters.linear, 0.5);
    EXPECT_DOUBLE_EQ(rendering_parameters.quadratic, 0.1);
    EXPECT_DOUBLE_EQ(rendering_parameters.ambient, 0.2);
    EXPECT_EQ(rendering_parameters.clamp, 3);
    // The distance is stored squared: the 10 given becomes 100.
    EXPECT_DOUBLE_EQ(rendering_parameters.maxdist_squared, 100);
}

TEST_F(SurfaceTest, ShadowRunsItsScriptAndRecordsNothing)
{
    struct Case {
        const char* name;
        int k_after;
    };
    // The short forms go through the same lookup: "sh" reaches shadow, and "w" reaches wshadow
    // ahead of the wavefront rows.
    const Case cases[] = {{"shadow", 77}, {"sh", 77}, {"wshadow", 78}, {"w", 78}};
    for (const Case& c : cases) {
        select_quietly("cnormal");
        SurfaceCallbacks before = surface_callbacks;
        params.dirty = 0;
        // Neither script sets 1000, so the value found afterwards proves that the right one ran.
        params.k = 1000;
        select_quietly(c.name);
        EXPECT_EQ(params.k, c.k_after) << c.name;
        EXPECT_STREQ(draw_function_name, "cnormal") << c.name;
        // No selection is recorded, so the view is not marked as changed, although the script has
        // altered k.
        EXPECT_EQ(params.dirty, 0) << c.name;
        EXPECT_TRUE(same_set(surface_callbacks, before)) << c.name;
    }
}

TEST_F(SurfaceTest, SelectionRecordsTheNameAsWrittenAndMarksTheView)
{
    const char* names[] = {"normal", "n", "sb", "hfl", "SE", "skipping"};
    for (const char* name : names) {
        // The mark is cleared before each name, otherwise the first selection would satisfy all
        // the later checks.
        params.dirty = 0;
        select_quietly(name);
        // An abbreviation is kept as typed: after "sb" the name is "sb" and not "sbroken".
        EXPECT_STREQ(draw_function_name, name);
        EXPECT_EQ(params.dirty, 1) << name;
    }
    params.dirty = 0;
    select_quietly("unknown");
    EXPECT_STREQ(draw_function_name, "skipping") << "an unknown name changes nothing";
    EXPECT_EQ(params.dirty, 0);
}

TEST_F(SurfaceTest, SaveRestoreSelectsTheRememberedFunctionAgain)
{
    select_quietly("cn");
    // The argument 0 remembers the current function and 1 selects it again.
    save_restore_draw_function(0);
    select_quietly("flat");
    // With two selections in between, the restore must go back to the remembered name and not
    // merely to the previous one.
    select_quietly("nothing");
    save_restore_draw_function(1);
    // The name comes back as it was typed, since the restore selects by that text again.
    EXPECT_STREQ(draw_function_name, "cn");
    EXPECT_EQ(surface_callbacks.begin_quad, cnormal_begin_quad);
    // An exporter's own name while exports are allowed comes back too.
    select_quietly("StL");
    save_restore_draw_function(0);
    select_quietly("normal");
    save_restore_draw_function(1);
    EXPECT_EQ(surface_callbacks.end_quad, stl_end_quad);
}

TEST_F(SurfaceTest, RowsThatSetTheOffset)
{
    // Neither t2broken nor texture installs this offset, so the values below must come from the
    // rows themselves.
    broken_offset_function = perspective_broken_offset;
    select_quietly("t2broken");
    EXPECT_EQ(broken_offset_function, blend_broken_offset);
    select_quietly("texture");
    EXPECT_EQ(broken_offset_function, normal_broken_offset);
    // The two rows before left other offsets, so finding this one after tbroken shows that the row
    // did not touch it.
    broken_offset_function = matrix_broken_offset;
    select_quietly("tbroken");
    EXPECT_EQ(broken_offset_function, matrix_broken_offset) << "tbroken keeps the offset";
}

TEST_F(SurfaceTest, ForcesSetsFmaxOnlyWhileItIsZero)
{
    // The arena is set up before the test writes into accelerations.
    init_knot_arena();
    int saved = nbeads;
    nbeads = 3;
    // The lengths are 1, 5 and 5. Beads 1 and 2 tie, and the earlier one is reported.
    accelerations[0] = {1, 0, 0};
    accelerations[1] = {0, 3, 4};
    accelerations[2] = {0, 5, 0};
    params.fmax = 0;
    EXPECT_EQ(select_quietly("forces"), "Maximum force of 5.000000 on bead 1 (`fmax' set).\n")
        << "the first bead of the largest length";
    EXPECT_DOUBLE_EQ(params.fmax, 5);
    // A value other than zero counts as chosen by the user: it is kept and nothing is printed.
    params.fmax = 2.5;
    EXPECT_EQ(select_quietly("f"), "");
    EXPECT_DOUBLE_EQ(params.fmax, 2.5);
    // Without beads no length is compared, and the notice shows -1 and -102 in place of a force
    // and a bead.
    nbeads = 0;
    params.fmax = 0;
    EXPECT_EQ(select_quietly("forces"), "Maximum force of -1.000000 on bead -102 (`fmax' set).\n");
    // The bead count is global and has to be given back to the tests that follow.
    nbeads = saved;
}

TEST_F(SurfaceTest, StartUpFillsThePlainSet)
{
    // This replaces the fixture's recorder with the GL routines; the next SetUp installs the
    // recorder again.
    init_surface_callbacks();
    const SurfaceCallbacks& g = gl_surface_callbacks;
    EXPECT_EQ(g.emit_normal, gl_emit_normal);
    EXPECT_EQ(g.emit_vertex, gl_emit_vertex);
    EXPECT_EQ(g.begin_polygon, gl_begin_polygon);
    // One routine closes all four kinds of primitive, since ending one in GL does not depend on
    // how it was begun.
    EXPECT_EQ(g.end_polygon, gl_end_primitive);
    EXPECT_EQ(g.begin_quad, gl_begin_quads);
    EXPECT_EQ(g.end_quad, gl_end_primitive);
    EXPECT_EQ(g.begin_line_strip, gl_begin_line_strip);
    EXPECT_EQ(g.end_line_strip, gl_end_primitive);
    EXPECT_EQ(g.begin_line_loop, gl_begin_line_loop);
    EXPECT_EQ(g.end_line_loop, gl_end_primitive);
    // Without graphics the view draws nothing.
    EXPECT_STREQ(draw_function_name, "nothing");
    EXPECT_EQ(surface_callbacks.begin_quad, empty_callback);
    // Graphics count as enabled only during this call, which is enough to make start-up choose
    // normal instead of nothing.
    graphics_enabled = 1;
    init_surface_callbacks();
    graphics_enabled = 0;
    EXPECT_STREQ(draw_function_name, "normal");
    EXPECT_TRUE(same_set(surface_callbacks, gl_surface_callbacks));
    // The plain members are safe without a GL context.
    emit_quad();
    surface_callbacks.begin_line_loop();
    surface_callbacks.end_line_loop();
}

}  // namespace
