// Mesh exports of the link's tube surface: STL (ASCII, binary, binary with
// colours), Wavefront OBJ (one file per component) and JavaView JVX.
#include "media/stl_obj_jvx.h"

#include "knot/bounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/memory.h"
#include "media/commands.h"
#include "media/export_format.h"
#include "media/surface_writers.h"
#include "render/draw.h"
#include "render/surface.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Room for a typed name and any suffix added to it.
constexpr int EXPORT_NAME_SIZE = COMMAND_WORD_SIZE + 16;

// Both calls are told the size is EXPORT_NAME_SIZE, so the buffer passed in must really be that
// large. A longer name is cut to fit before the suffix is added.
static void export_file_name(char* buffer, const char* name, const char* suffix)
{
    snprintf(buffer, EXPORT_NAME_SIZE, "%s", name);
    add_suffix(suffix, buffer, EXPORT_NAME_SIZE);
}

// Sends the characters up to the terminating zero, and not the zero itself. It bypasses
// facet_buffer, so text put while facets are still held there would land ahead of them in the
// file.
static void put_text(const char* text)
{
    write_export_bytes(text, strlen(text));
}

// ---- STL ----

StlSettings stl_settings{1.0, 0.5, STL_COUNTER_CLOCKWISE, STL_ASCII};
// Working values of one export: export_stl sets the origin, the starting extent and the count
// before drawing, and the facet functions below read and update them.
StlExportState stl_state{};

// The values must stay equal to the initialiser of stl_settings above, or a reset would differ
// from the state at program start.
void reset_stl_settings()
{
    stl_settings = StlSettings{1.0, 0.5, STL_COUNTER_CLOCKWISE, STL_ASCII};
}

// Scratch text for one ASCII facet, cleared at the start of each and reused so that facets need no
// text object of their own.
static RecordText facet_text;

// During an export's frame the facets gather here and reach export_file in
// large writes; a facet written on its own goes straight to the file.
static unsigned char facet_buffer[1 << 16];
// Bytes of facet_buffer in use; the next record goes at this offset.
static size_t facet_buffer_fill = 0;
// True only while export_stl draws its frame. The buffer has to be flushed after the drawing,
// since nothing else writes out the last partial load.
static bool buffering_facets = false;
constexpr size_t BINARY_FACET_SIZE = 50;

// Calling this with an empty buffer is allowed and passes on zero bytes.
static void flush_facets()
{
    write_export_bytes(facet_buffer, facet_buffer_fill);
    facet_buffer_fill = 0;
}

// Room for n bytes at the end of the facet buffer.
static inline unsigned char* facet_room(size_t n)
{
    // There is no second check after the flush, so n must not exceed the buffer's 65536 bytes.
    // Binary records of 50 bytes fit 1310 times (65500 bytes); the next one flushes first.
    if (facet_buffer_fill + n > sizeof facet_buffer)
        flush_facets();
    unsigned char* p = facet_buffer + facet_buffer_fill;
    // The bytes count as used from here on, so the caller must fill all n of them before asking
    // for more room.
    facet_buffer_fill += n;
    return p;
}

// Binary STL is little-endian whatever the host is. The value 0x00000102 is stored as the bytes 02
// 01 00 00.
static inline void put_le32(unsigned char* p, uint32_t u)
{
    if constexpr (std::endian::native == std::endian::little)
        memcpy(p, &u, 4);
    else {
        p[0] = (unsigned char)u;
        p[1] = (unsigned char)(u >> 8);
        p[2] = (unsigned char)(u >> 16);
        p[3] = (unsigned char)(u >> 24);
    }
}

// Bit 15 marks a colour; five bits each of red, green and blue.
static uint16_t stl_colour_word()
{
    // Stays black when current_component names no existing component; the range test also keeps
    // the index within comps.
    double r = 0, g = 0, b = 0;
    if (current_component >= 0 && current_component < ncomps) {
        const double* c = comps[current_component].colour;
        r = c[0];
        g = c[1];
        b = c[2];
    }
    // Clamping keeps a channel from spilling into its neighbour's bits: 1.2 gives 37 and is cut to
    // 31. Pure red (1, 0, 0) makes 0x8000 + (31 << 10) = 0xFC00.
    auto five_bits = [](double x) { return (unsigned)std::clamp(round_to_int(x * 31), 0, 31); };
    return (uint16_t)(0x8000 + (five_bits(r) << 10) + (five_bits(g) << 5) + five_bits(b));
}

// Each coordinate is widened separately, so the result is a box and its corners need not be points
// that were written. export_stl starts it inside out, which lets the first point set both ends.
static inline void extend_extent(const Vector& p)
{
    Vector& low = stl_state.written_min;
    Vector& high = stl_state.written_max;
    low.x = std::min(low.x, p.x);
    low.y = std::min(low.y, p.y);
    low.z = std::min(low.z, p.z);
    high.x = std::max(high.x, p.x);
    high.y = std::max(high.y, p.y);
    high.z = std::max(high.z, p.z);
}

// Only appends to facet_text; emit_stl_facet writes the whole facet out afterwards.
static void put_facet_vertex(const Vector& v)
{
    facet_text.put("vertex ", 7);
    facet_text.put_triple(v.x, v.y, v.z);
    facet_text.put("\n", 1);
}

// The facet without the extent, which the quad writer takes once per quad.
[[gnu::always_inline]] static inline void emit_stl_facet(const Vector& a, const Vector& b,
                                                         const Vector& c)
{
    // The normal is the cross product of the edges a to b and a to c, taken before any reordering,
    // so it follows the order a, b, c in both ordering settings. For (0,0,0), (1,0,0), (0,1,0) it
    // is (0,0,1).
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    Vector n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0) {  // a degenerate facet keeps the zero normal
        double inverse = 1 / length;
        n = Vector{n.x * inverse, n.y * inverse, n.z * inverse};
    }
    bool clockwise = stl_settings.ordering == STL_CLOCKWISE;
    // Swapping the last two corners reverses the direction of travel while a stays first: a, b, c
    // becomes a, c, b.
    const Vector& second = clockwise ? c : b;
    const Vector& third = clockwise ? b : c;

    if (stl_settings.flavour == STL_ASCII) {
        facet_text.clear();
        facet_text.put("facet normal ", 13);
        facet_text.put_triple(n.x, n.y, n.z);
        facet_text.put("\nouter loop\n", 12);
        put_facet_vertex(a);
        put_facet_vertex(second);
        put_facet_vertex(third);
        facet_text.put("endloop\nendfacet\n", 17);
        // facet_room can't hold a text larger than the whole buffer, hence the length test.
        if (buffering_facets && facet_text.length() <= sizeof facet_buffer)
            memcpy(facet_room(facet_text.length()), facet_text.text, facet_text.length());
        else
            write_export_bytes(facet_text.text, facet_text.length());
    } else {
        // The record is built in locals and stored once: stores through a
        // byte pointer would make every global be read again after them.
        const float values[12] = {(float)n.x,      (float)n.y,      (float)n.z,
                                  (float)a.x,      (float)a.y,      (float)a.z,
                                  (float)second.x, (float)second.y, (float)second.z,
                                  (float)third.x,  (float)third.y,  (float)third.z};
        // Twelve 4-byte floats take bytes 0 to 47, and the two attribute bytes at 48 and 49
        // complete the 50.
        unsigned char record[BINARY_FACET_SIZE];
        // On a little-endian host the floats already lie in memory as the file wants them;
        // elsewhere each one's bit pattern goes through put_le32.
        if constexpr (std::endian::native == std::endian::little)
            memcpy(record, values, sizeof values);
        else
            for (int k = 0; k < 12; ++k)
                put_le32(record + 4 * k, std::bit_cast<uint32_t>(values[k]));
        // Plain binary leaves the attribute at zero; only the colour flavour fills it, from the
        // component being drawn.
        uint16_t attribute = stl_settings.flavour == STL_COLOUR ? stl_colour_word() : 0;
        record[48] = (unsigned char)attribute;
        record[49] = (unsigned char)(attribute >> 8);
        if (buffering_facets)
            memcpy(facet_room(BINARY_FACET_SIZE), record, BINARY_FACET_SIZE);
        else
            write_export_bytes(record, BINARY_FACET_SIZE);
    }
    // Counted for every flavour, since export_stl compares the total with the number it announced
    // in the binary header.
    ++stl_state.facet_count;
}

// The corners must already be in output coordinates: unlike stl_end_quad, this applies neither
// scale nor origin. Outside an export's frame the facet goes straight to the file.
void write_stl_facet(const Vector& a, const Vector& b, const Vector& c)
{
    emit_stl_facet(a, b, c);
    extend_extent(a);
    extend_extent(b);
    extend_extent(c);
}

// Takes its input from surface_quad, whose four corners must be set before the call, and turns
// them into two facets.
void stl_end_quad()
{
    const SurfaceQuad& q = surface_quad;
    const double s = stl_settings.scale;
    const Vector& o = stl_state.origin;
    // Moves the origin first and then scales. With scale 2 and origin x at -1.5, a corner at x =
    // 0.5 lands at 2 * 2.0 = 4.
    auto place = [&](const Vector& c) {
        return Vector{s * (c.x - o.x), s * (c.y - o.y), s * (c.z - o.z)};
    };
    Vector p0 = place(q.c0), p1 = place(q.c1), p2 = place(q.c2), p3 = place(q.c3);
    // The quads run counter-clockwise seen from outside: the ordering
    // setting alone decides the facets' vertex order.
    emit_stl_facet(p0, p1, p2);
    // The triangles share the diagonal p0 to p2 and run along it in opposite directions, which
    // keeps both facing the same way.
    emit_stl_facet(p2, p3, p0);
    // The two facets' corners are the quad's four.
    Vector low = p0, high = p0;
    // Reducing the quad to its own low and high points needs two extent updates, where going facet
    // by facet would take six.
    for (const Vector* p : {&p1, &p2, &p3}) {
        low = Vector{std::min(low.x, p->x), std::min(low.y, p->y), std::min(low.z, p->z)};
        high = Vector{std::max(high.x, p->x), std::max(high.y, p->y), std::max(high.z, p->z)};
    }
    extend_extent(low);
    extend_extent(high);
}

// Fills all 80 bytes without a final zero, so the header is a block of bytes and not a C string.
void stl_binary_header(unsigned char header[80])
{
    memset(header, '\n', 80);
    header[79] = '\f';
    char date[64];
    utc_date_text(date, sizeof date);
    // The text and its terminating zero byte within the 80 bytes, cut if need be.
    char text[192];
    int n = snprintf(text, sizeof text, "Created by Quorvane (%s) %s\n", PROGRAM_WEB_SITE, date);
    // snprintf returns the length the full text would have had, or a negative number on failure. A
    // result of 120 is cut to 79 and a failure counts as 0, so index n below stays within the
    // header.
    n = std::clamp(n, 0, 79);
    memcpy(header, text, (size_t)n);
    header[n] = '\0';
    // The zero just stored is turned into a newline here as well, so the text runs on into the
    // padding. If the text fills 79 bytes, that newline replaces the form feed in the last place.
    for (int i = 0; i < 80; ++i)
        if (header[i] == '\0' || header[i] == '\r')
            header[i] = '\n';
}

static bool any_open_component()
{
    for (int c = 0; c < ncomps; ++c)
        if (!comps[c].closed)
            return true;
    return false;
}

// count says how many of the arguments were given: 1 for the name, 2 with the scale, 3 with the
// margin. A given scale or margin is stored in stl_settings, so later exports use it too. The
// checks on the link come before the file is opened, so a refusal there touches no file.
void export_stl(const char* name, int count, double scale, double margin)
{
    if (ncomps == 0) {
        print_error("!nothing to output");
        return;
    }
    // This is an equality and not a bit test: smooth tubes combined with any other drawing mode
    // are refused too.
    if (knot_drawing_mode != DRAW_SMOOTH_TUBES) {
        print_error("!only works for smooth tubes drawing mode");
        return;
    }
    if (any_open_component()) {
        print_error("!open ended components not supported yet");
        return;
    }
    char file_name[EXPORT_NAME_SIZE];
    export_file_name(file_name, count >= 1 ? name : "knot", ".stl");
    const int flavour = stl_settings.flavour;
    // Binary flavours open with "wb" so that no platform translates bytes that happen to look like
    // line ends.
    if (!open_export_file(file_name, flavour == STL_ASCII ? "w" : "wb"))
        return;
    if (count >= 2) {
        // Written as a negation so that a NaN scale is rejected as well. The file is already open
        // here and must be closed before leaving.
        if (!(scale > 0)) {
            print_error("!Scale must be positive.");
            close_export_file();
            return;
        }
        stl_settings.scale = scale;
    }
    if (count >= 3)
        stl_settings.margin = margin;

    // An extent turned inside out, so the first vertex written replaces both ends.
    stl_state.written_min = Vector{1e8, 1e8, 1e8};
    stl_state.written_max = Vector{-1e8, -1e8, -1e8};
    Vector low, high;
    // The high corner is the first argument here, and the low one the second.
    knot_bounding_box(high, low);
    // The tube reaches cyl_rad beyond its centre line, and the margin comes on top. With a box low
    // of -3, radius 0.2 and margin 0.5 the origin is -3.7; the tube's side at -3.2 then lands at
    // 0.5 times the scale.
    double gap = params.cyl_rad + stl_settings.margin;
    stl_state.origin = Vector{low.x - gap, low.y - gap, low.z - gap};
    const Vector& o = stl_state.origin;
    print_message("Vertex_StL = %f * [Vertex_QV - (%f, %f, %f)], using margin of %f QV units.\n",
                  stl_settings.scale, o.x, o.y, o.z, stl_settings.margin);

    fix_twist_for_export(1);
    {
        ExportWriterScope writer("StL");
        // Every component is closed here, so each bead starts one edge of nsegments * ncurve
        // quads, at two facets a quad. 100 beads with 8 and 4 give 6400. The binary header needs
        // this number before anything is drawn.
        const int expected = 2 * params.nsegments * params.ncurve * nbeads;
        stl_state.facet_count = 0;
        if (flavour == STL_ASCII) {
            put_text("solid ");
            put_text(file_name);
            put_text("\n");
        } else {
            // The 80 header bytes are followed by the 4-byte facet count.
            unsigned char header[84];
            stl_binary_header(header);
            put_le32(header + 80, (uint32_t)expected);
            write_export_bytes(header, sizeof header);
        }
        buffering_facets = true;
        draw_export_frame();
        // Must come before the closing line, which put_text sends straight to the file, and before
        // the file is closed.
        flush_facets();
        buffering_facets = false;
        if (flavour == STL_ASCII)
            put_text("endsolid\n");
        // A binary file already carries the expected count in its header, so a difference is
        // reported and not corrected.
        if (stl_state.facet_count != expected)
            print_error("!Warning: error in number of facets (expected %d, output %d).", expected,
                        stl_state.facet_count);
        close_export_file();
    }

    const Vector& low_w = stl_state.written_min;
    const Vector& high_w = stl_state.written_max;
    print_message("Model extent: %f < x < %f, %f < y < %f, %f < z < %f.\nVertices ordered ",
                  low_w.x, high_w.x, low_w.y, high_w.y, low_w.z, high_w.z);
    const char* kind = flavour == STL_ASCII ? "ASCII" : flavour == STL_BINARY ? "Binary" : "Colour";
    // The leading %s supplies an extra C, turning CW into CCW.
    print_message("%sCW as seen from outside. %s StL data (%d facets) written to file `%s'.\n",
                  stl_settings.ordering == STL_COUNTER_CLOCKWISE ? "C" : "", kind,
                  stl_state.facet_count, file_name);
    // Tests the coordinates actually written, after scaling and shifting; zero counts as
    // non-positive.
    if (low_w.x <= 0 || low_w.y <= 0 || low_w.z <= 0)
        print_message_text(
            "Non-positive vertex coordinates, you should increase the value of the margin.\n");
}

// Keyword lists: the first entry a word abbreviates wins.
static constexpr const char* ordering_words[] = {"cw", "ccw"};
// Runs parallel to ordering_words: the index found in the word list picks the value, so entries
// must be added to both in the same place.
static constexpr int ordering_values[] = {STL_CLOCKWISE, STL_COUNTER_CLOCKWISE};
static constexpr const char* flavour_words[] = {"ascii", "binary", "colour", "color"};
// Both spellings of colour map to the same value, so it doesn't matter which of them a short form
// matches first.
static constexpr int flavour_values[] = {STL_ASCII, STL_BINARY, STL_COLOUR, STL_COLOUR};

// Returns the index of the match, or -1 when no word fits. Callers must test for -1 before they
// index the value list.
template <size_t N>
static int pick_nocase(const char* word, const char* const (&words)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (is_abbrev_nocase(word, words[i]))
            return (int)i;
    return -1;
}

// stlout ordering cw|ccw  |  stlout flavour ascii|binary|colour  |  stlout [NAME [SCALE [MARGIN]]]
void cmd_stlout(CommandWords& w)
{
    // A setting is recognised only with exactly two arguments. With one argument the word is a
    // file name, so `stlout ordering` exports a model under that name.
    if (w.count == 2 && is_abbrev(w.words[1], "ordering")) {
        int i = pick_nocase(w.words[2], ordering_words);
        if (i < 0) {
            print_error("!Unknown option, choose from CW or CCW.");
            return;
        }
        stl_settings.ordering = ordering_values[i];
        print_message("Vertex ordering set to %sCW as seen from outside.\n",
                      stl_settings.ordering == STL_COUNTER_CLOCKWISE ? "C" : "");
        return;
    }
    if (w.count == 2 && (is_abbrev(w.words[1], "flavour") || is_abbrev(w.words[1], "flavor"))) {
        int i = pick_nocase(w.words[2], flavour_words);
        if (i < 0) {
            print_error("!unknown option, choose from ascii, binary, or colour");
            return;
        }
        stl_settings.flavour = flavour_values[i];
        const char* shown = stl_settings.flavour == STL_ASCII    ? "ASCII.\n"
                            : stl_settings.flavour == STL_BINARY ? "binary.\n"
                                                                 : "colour.\n";
        print_message("StL flavour set to %s", shown);
        return;
    }
    std::string name = w.count >= 1 ? w.words[1] : "";
    // The number arrays are indexed one lower than the words: the first argument is words[1],
    // while the second is doubles[1] and the third doubles[2].
    export_stl(name.c_str(), w.count, w.count >= 2 ? w.doubles[1] : 0.0,
               w.count >= 3 ? w.doubles[2] : 0.0);
}

// ---- OBJ ----

int obj_component_limit = 12;
// Increased after each group name is made, so successive exports get knot00, knot01 and so on,
// including the component files of one command.
int obj_group_counter = 0;

static bool link_is_one_closed_component()
{
    return ncomps == 1 && comps[0].closed;
}

// The meaning of option depends on count: with two or more it must be the word normals and name is
// the file, with one it is itself the file name, and with none the file is called knot. Returns 1
// when the file was written and 0 when it was refused or couldn't be opened.
int write_obj(const char* option, const char* name, int count)
{
    // Cleared on every call, so normals asked for in an earlier export don't carry over.
    wavefront_normals = 0;
    const char* base = "knot";
    if (count >= 2) {
        if (!is_abbrev(option, "normals")) {
            print_error("!Unknown option: `%s'.", option);
            return 0;
        }
        wavefront_normals = 1;
        base = name;
    } else if (count == 1)
        base = option;
    char file_name[EXPORT_NAME_SIZE];
    export_file_name(file_name, base, ".obj");
    if (!open_export_file(file_name, "w"))
        return 0;

    fix_twist_for_export(1);
    int total = nbeads * params.nsegments * params.ncurve;
    bool broken = broken_drawing != 0;
    if (broken)
        print_message_text("Drawing as a broken surface.\n");
    {
        ExportWriterScope writer(broken ? "bwavefront-1" : "wavefront-1");
        // The same frame is drawn twice: the first pass writes and numbers the vertices, and the
        // second writes polygons that refer to those numbers. The link and the drawing parameters
        // must not change in between.
        begin_wavefront_vertex_pass(total, link_is_one_closed_component());
        put_text("\ng\n");
        print_message_text("Writing vertices.\n");
        draw_export_frame();
        end_wavefront_vertex_pass();

        char group[32];
        snprintf(group, sizeof group, "\ng knot%02d\n", obj_group_counter++);
        put_text(group);
        // From here the same drawing calls produce polygons; the vertex pass has to be ended
        // before this switch.
        writer.select(broken ? "bwavefront-2" : "wavefront-2");
        print_message_text("\nWriting polygons.\n");
        draw_export_frame();
        close_export_file();
    }
    print_message("\nData written to file `%s'.\n", file_name);
    return 1;
}

// The link reduced to component j alone, as component 0; the caller puts
// the whole link back from the knot memory.
static void keep_only_component(int j)
{
    // Taken as a copy, because comps[0] is overwritten below.
    Component k = comps[j];
    int n = std::max(k.last - k.first + 1, 0);
    // The ranges may overlap, hence memmove. A component with beads 10 to 14 has n = 5; its beads
    // move to places 0 to 4, and first and last become 0 and 4. A component already at the front
    // needs no move.
    if (n > 0 && k.first > 0) {
        memmove(beads, beads + k.first, (size_t)n * sizeof(Vector));
        if (masses_on && bead_masses)
            memmove(bead_masses, bead_masses + k.first, (size_t)n * sizeof(double));
    }
    k.first = 0;
    k.last = n - 1;
    comps[0] = k;
    ncomps = 1;
    nbeads = n;
    // The beads have new indices, so their links must be rebuilt, and only once comps, ncomps and
    // nbeads describe the reduced link.
    relink_components();
    params.dirty = params.locdirty = 1;
}

// Runs one action with messages switched off and then puts back the previous setting, so it can be
// used when output was already silent.
static int quietly(int (*action)(const char*, int), const char* name, int mode)
{
    int silent = params.silent;
    params.silent = 1;
    int result = action(name, mode);
    params.silent = silent;
    return result;
}

// Gives memory_save the parameter list that quietly expects; the int is not used.
static int save_link(const char* name, int)
{
    return memory_save(name);
}

// One file per component: base0.obj, base1.obj, ...
static void write_obj_components(const std::string& base, const std::string& option, int count)
{
    static constexpr const char* memory_name = ".objout";
    // keep_only_component overwrites the link in place, so nothing may be changed until the copy
    // is stored.
    if (!quietly(save_link, memory_name, 0)) {
        print_error("!Can't get memory to store the link.");
        return;
    }
    // ncomps is 1 while a component is being written; the loop relies on memory_load restoring the
    // full count before the condition is tested again.
    for (int j = 0; j < ncomps; ++j) {
        std::string made = base + std::to_string(j);
        keep_only_component(j);
        // Two arguments mean the form with normals, so the option is passed on for write_obj to
        // check. Otherwise the made name goes in the option's place, where write_obj looks for it
        // when count is 1.
        int written = count == 2 ? write_obj(option.c_str(), made.c_str(), 2)
                                 : write_obj(made.c_str(), "", 1);
        // Loaded before the result is examined, so the user's link comes back even when the file
        // could not be written.
        quietly(memory_load, memory_name, 0);
        if (!written)
            return;
    }
    print_message_text("Each link component's data written to separate files: ");
    for (int j = 0; j < ncomps; ++j)
        print_message(" `%s%d.obj'", base.c_str(), j);
    print_message_text(".\n");
}

// objout maxcomps N  |  objout [NAME]  |  objout normals NAME
void cmd_objout(CommandWords& w)
{
    // export_jvx sets these affixes to JVX tags, so they have to be put back for every OBJ export.
    set_wavefront_affixes("v ", "", "f ", "");
    if (w.count == 2 && strcmp(w.words[1], "maxcomps") == 0) {  // exact: not an abbreviation
        obj_component_limit = w.ints[1];
        print_message("Maximum number of components allowed set to %d.\n", obj_component_limit);
        return;
    }
    std::string first = w.count >= 1 ? w.words[1] : "";
    std::string second = w.count >= 2 ? w.words[2] : "";
    // A single component is written under the plain name, with no number added, and isn't subject
    // to the component limit.
    if (ncomps == 1) {
        write_obj(first.c_str(), second.c_str(), w.count);
        return;
    }
    if (ncomps == 0) {
        print_error("!Nothing to export!");
        return;
    }
    if (ncomps > obj_component_limit) {
        print_message_text("Too many components!  To increase the number use the command:\n"
                           "    objout maxcomps N\n");
        print_message_text("where `N' is an integer.\n");
        return;
    }
    if (w.count > 2) {
        print_error("!Wrong number of arguments for this command.");
        return;
    }
    // With `objout normals trefoil` the base is the second word and the files are trefoil0.obj,
    // trefoil1.obj and so on; with one word it is that word.
    std::string base = w.count == 2 ? second : w.count == 1 ? first : "knot";
    write_obj_components(base, first, w.count);
}

// ---- JVX ----

const Vector icosahedron_vertices[12] = {
    {-0.975677, 0.177816, 0.128204},  {-0.623196, -0.436643, -0.648822},
    {-0.550563, -0.758025, 0.349683}, {-0.437594, 0.598061, -0.671442},
    {-0.320072, 0.078054, 0.944172},  {-0.250253, 0.916162, 0.313083},
    {0.250254, -0.916162, -0.313082}, {0.320073, -0.078055, -0.944172},
    {0.437594, -0.598061, 0.671442},  {0.550564, 0.758025, -0.349683},
    {0.623196, 0.436643, 0.648822},   {0.975677, -0.177816, -0.128204},
};

// Each row indexes icosahedron_vertices from 0. The JVX bead writer puts these numbers out
// unchanged, so the order of the vertices must not be altered alone.
const int icosahedron_faces[20][3] = {
    {9, 10, 11}, {10, 4, 8}, {9, 11, 7}, {11, 8, 6}, {9, 7, 3},  {7, 6, 1},  {9, 3, 5},
    {3, 1, 0},   {9, 5, 10}, {5, 0, 4},  {8, 11, 10}, {2, 8, 4}, {6, 7, 11}, {2, 6, 8},
    {1, 3, 7},   {2, 1, 6},  {0, 5, 3},  {2, 0, 1},  {4, 10, 5}, {2, 4, 0},
};

// Shared by the JVX writers below. Text gathered here must be passed to jvx_write before put_text
// is used, or it would appear later in the file than intended.
static RecordText jvx_text;

static void jvx_write()
{
    write_export_bytes(jvx_text.text, jvx_text.length());
    jvx_text.clear();
}

// Markup characters of a name as entities, so any file name makes a title.
static std::string xml_escaped(const char* text)
{
    // Each source character is looked at once, so the ampersand that begins an entity is never
    // escaped a second time.
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *p;
        }
    }
    return out;
}

// Leaves the model and geometries elements open; export_jvx closes them after the last geometry.
static void write_jvx_header(const char* title)
{
    char date[64];
    utc_date_text(date, sizeof date);
    char line[160];
    put_text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\"?>\n");
    put_text("<!DOCTYPE jvx-model SYSTEM \"http://www.javaview.de/rsrc/jvx.dtd\">\n");
    put_text("<jvx-model>\n");
    snprintf(line, sizeof line, "  <meta generator=\"Quorvane %.4f (build %d%s)\"/>\n",
             VERSION_NUMBER, BUILD_NUMBER, BUILD_TAG);
    put_text(line);
    put_text("  <meta date=\"");
    put_text(date);
    put_text("\"/>\n");
    put_text("  <version type=\"dump\">0.10</version>\n");
    put_text("  <title>");
    put_text(xml_escaped(title).c_str());
    put_text("</title>\n");
    put_text("  <geometries>\n");
}

// The number is written ahead of the points, so the caller must know the exact count, including
// any filler point.
static void write_point_set_head(int points)
{
    jvx_text.put("      <pointSet point=\"hide\" dim=\"3\">\n        <points num=\"");
    jvx_text.put_int(points);
    jvx_text.put("\">\n");
    jvx_write();
}

static void write_point_set_tail()
{
    put_text("          <thickness>2.0</thickness>\n"
             "          <color type=\"rgb\">255 0 0</color>\n"
             "          <colorTag type=\"rgb\">255 0 255</colorTag>\n"
             "        </points>\n"
             "      </pointSet>\n");
}

static void write_face_set_head(int faces)
{
    jvx_text.put("      <faceSet edge=\"show\" face=\"show\">\n        <faces num=\"");
    jvx_text.put_int(faces);
    jvx_text.put("\">\n");
    jvx_write();
}

// Only appends, like put_box_point; write_face_set_tail sends the text out at its end.
static void put_rgb(int r, int g, int b)
{
    jvx_text.put_int(r);
    jvx_text.put(" ", 1);
    jvx_text.put_int(g);
    jvx_text.put(" ", 1);
    jvx_text.put_int(b);
}

static void put_box_point(const Vector& p)
{
    jvx_text.put("        <p>");
    jvx_text.put_triple(p.x, p.y, p.z);
    jvx_text.put("</p>\n");
}

static void write_face_set_tail(const double colour[3], const Vector& low, const Vector& high)
{
    double r = colour[0], g = colour[1], b = colour[2];
    // Edges get a grey that is darker the brighter the faces are. A colour of (0.2, 0.4, 0.1)
    // gives 255 * 0.6 = 153, a black face gets white edges, and a face with one full channel gets
    // black ones.
    int edge = round_to_int(255 * (1 - std::max({r, g, b})));
    jvx_text.put("          <color type=\"rgb\">");
    put_rgb(round_to_int(255 * r), round_to_int(255 * g), round_to_int(255 * b));
    jvx_text.put("</color>\n"
                 "          <colorTag type=\"rgb\">255 0 255</colorTag>\n"
                 "        </faces>\n"
                 "        <edges>\n"
                 "          <thickness>1.0</thickness>\n"
                 "          <color type=\"rgb\">");
    put_rgb(edge, edge, edge);
    jvx_text.put("</color>\n"
                 "          <colorTag type=\"rgb\">255 0 0</colorTag>\n"
                 "        </edges>\n"
                 "      </faceSet>\n"
                 "      <bndbox visible=\"hide\">\n");
    put_box_point(low);
    put_box_point(high);
    jvx_text.put("      </bndbox>\n"
                 "      <center visible=\"hide\">\n"
                 "        <p>0.0 0.0 0.0</p>\n"
                 "      </center>\n");
    jvx_write();
}

static void write_geometry_head(const char* kind, int number)
{
    jvx_text.put("    <geometry name=\"");
    jvx_text.put(kind);
    jvx_text.put(" #");
    jvx_text.put_int(number);
    jvx_text.put("\">\n");
    jvx_write();
}

// One frame of component i's tube alone, through the writer selected.
static void draw_component_tube(int i)
{
    int mode = knot_drawing_mode;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;  // cylinders and beads get geometries of their own
    // This narrowing is not undone here, unlike the drawing mode; export_jvx widens the range
    // again when all geometries are done.
    first_drawn_component = last_drawn_component = i;
    draw_export_frame();
    knot_drawing_mode = mode;
}

static void write_jvx_component(int i, ExportWriterScope& writer, const Vector& low,
                                const Vector& high)
{
    const Component& k = comps[i];
    // The vertices of a closed tube: one per section point, for every curve step of every bead.
    int total = (k.last - k.first + 1) * params.nsegments * params.ncurve;
    write_geometry_head("Component", i);

    // The point count leads the points: the vertex pass is held in memory
    // until it is known.
    char* points = nullptr;
    size_t points_size = 0;
    FILE* held = open_memstream(&points, &points_size);
    // Kept so that the real file can be put back after the vertex pass; until then the vertex
    // writer's output goes to the memory stream.
    FILE* file = export_file;
    if (held)
        export_file = held;
    else {  // without the memory stream, the count the closed tube would have
        write_point_set_head(total + 1);
        put_text("<p>0.0 0.0 0.0</p>\n");
    }
    writer.select("wavefront-1");
    begin_wavefront_vertex_pass(total, k.closed != 0);
    draw_component_tube(i);
    end_wavefront_vertex_pass();
    if (held) {
        // The buffer and its size are dependable only once the stream is closed or flushed. The
        // real file must be back in export_file before the next write.
        fclose(held);
        export_file = file;
        // One more than the vertices, for the filler point at index 0: 400 vertices numbered 1 to
        // 400 are announced as 401 points.
        write_point_set_head(export_numbering.vertex_count + 1);
        put_text("<p>0.0 0.0 0.0</p>\n");  // JVX counts points from 0, the faces from 1
        write_export_bytes(points, points_size);
    }
    // The buffer of open_memstream belongs to the caller. When no stream was opened the pointer is
    // null, and free then does nothing.
    free(points);
    write_point_set_tail();

    // The count comes from the numbering that the vertex pass has just filled in, so this can't be
    // moved ahead of that pass.
    write_face_set_head(wavefront_face_count(export_numbering));
    writer.select("wavefront-2");
    draw_component_tube(i);
    write_face_set_tail(k.colour, low, high);
    put_text("    </geometry>\n");
}

// ---- cylinders: each edge's quads leave their two ends in a buffer ----

static std::vector<Vector> cylinder_points;
// Quads stored for the current edge, two points each; write_jvx_cylinder resets it before drawing.
static int cylinder_quads = 0;
// The quad corners at the edge's bead and at its next bead: a straight
// cylinder ends its quads at its second end, a mitred one begins them there.
static bool mitred_cylinder_points = false;

// Stands in for the quad writer while cylinders are collected. Quad 3 fills places 6 and 7; quads
// beyond the buffer's room are dropped and not counted.
static void cylinder_end_quad()
{
    size_t at = 2 * (size_t)cylinder_quads;
    if (at + 1 < cylinder_points.size()) {
        const SurfaceQuad& q = surface_quad;
        // In both cases the even place gets the corner at bead i and the odd place the one at the
        // next bead, which the interpolation in write_jvx_cylinder depends on.
        cylinder_points[at] = mitred_cylinder_points ? q.c0 : q.c3;
        cylinder_points[at + 1] = mitred_cylinder_points ? q.c3 : q.c0;
        ++cylinder_quads;
    }
}

// Draws the edge once to collect its side lines in cylinder_points, then writes each line as a row
// of points and joins neighbouring rows with quads. The callbacks set by write_jvx_cylinders must
// be in place.
static void write_jvx_cylinder(int i, int c, int next)
{
    const Vector& a = beads[i];
    const Vector& b = beads[next];
    double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    // The number of pieces along the edge, each about 0.9 long: length 2.0 gives 2.22, so 2
    // pieces, while 0.3 rounds to 0 and is raised to 1. It divides t below and so must not be
    // zero.
    int p = round_to_int(std::sqrt(dx * dx + dy * dy + dz * dz) / 0.9);
    if (p <= 0)
        p = 1;
    cylinder_quads = 0;
    // Both drawn from the next bead back to bead i, so that the sides turn
    // counter-clockwise about that direction and the faces below, which run
    // along the edge and then around, face outward.
    mitred_cylinder_points = !(knot_drawing_mode & DRAW_CYLINDERS);
    if (!mitred_cylinder_points) {
        draw_cylinder(b, a, params.cyl_rad);
    } else {
        Vector before, after;
        // The neighbours are handed on in reverse, after first and before last, to match the
        // drawing direction from the next bead back to bead i.
        mitre_neighbours(comps[c], i, before, after);
        draw_mitred_cylinder(after, b, a, before, params.cyl_rad);
    }
    int sides = cylinder_quads;
    if (sides == 0)  // coinciding beads: no cylinder to describe
        return;

    write_geometry_head("Cylinder", i);
    // Each side line has p + 1 points, as both ends are included. 8 sides and 2 pieces make 24
    // points and 16 faces.
    write_point_set_head(sides * (p + 1));
    for (int s = 0; s < sides; ++s) {
        const Vector& A = cylinder_points[2 * s];
        const Vector& B = cylinder_points[2 * s + 1];
        // Point t of side s gets the number s * (p + 1) + t, which the faces below count on.
        for (int t = 0; t <= p; ++t) {
            double f = (double)t / p;
            jvx_text.put("<p>");
            jvx_text.put_triple(A.x * (1 - f) + B.x * f, A.y * (1 - f) + B.y * f,
                                A.z * (1 - f) + B.z * f, 3);
            jvx_text.put("</p>\n");
            jvx_write();
        }
    }
    write_point_set_tail();
    write_face_set_head(p * sides);
    int N = sides * (p + 1);
    // k stops one short of each row's last point. The remainder by N joins the last side to the
    // first: with 8 sides and p = 2, k = 21 gives the face 21, 22, 1, 0.
    for (int s = 0; s < sides; ++s)
        for (int k = s * (p + 1); k < s * (p + 1) + p; ++k) {
            jvx_text.put("<f>");
            jvx_text.put_int(k);
            jvx_text.put(" ", 1);
            jvx_text.put_int(k + 1);
            jvx_text.put(" ", 1);
            jvx_text.put_int((k + p + 2) % N);
            jvx_text.put(" ", 1);
            jvx_text.put_int((k + p + 1) % N);
            jvx_text.put("</f>\n");
            jvx_write();
        }
    // This box spans the two beads' centres only and leaves out the cylinder's radius.
    Vector low{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    Vector high{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    write_face_set_tail(comps[c].colour, low, high);
    put_text("    </geometry>\n");
}

static void write_jvx_cylinders()
{
    // Comes first because the buffer below is sized from nsegments.
    check_section_counts();
    // The callbacks are shared with all other drawing, so the whole set is saved here and put back
    // after the last cylinder.
    SurfaceCallbacks saved = surface_callbacks;
    surface_callbacks.begin_quad = empty_callback;
    surface_callbacks.emit_normal = discard_vertex;
    surface_callbacks.emit_vertex = discard_vertex;
    surface_callbacks.end_quad = cylinder_end_quad;
    // Two points per side. The size stays fixed for all edges, and cylinder_end_quad uses it as
    // its limit.
    cylinder_points.assign(2 * (size_t)std::max(params.nsegments, 2), Vector{0, 0, 0});
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // A component with fewer than two beads has no edge.
        if (k.last <= k.first)
            continue;
        // In a closed component the last bead also starts an edge, back to the first through
        // next_bead. Beads 0 to 4 give 5 edges when closed and 4 when open.
        int last = k.closed ? k.last : k.last - 1;
        for (int i = k.first; i <= last; ++i)
            write_jvx_cylinder(i, c, next_bead[i]);
    }
    surface_callbacks = saved;
    cylinder_points.clear();
    // clear alone keeps the memory; this asks for it to be released.
    cylinder_points.shrink_to_fit();
}

// The box passed in is that of the whole link, not of this bead, unlike the one a cylinder gets.
static void write_jvx_bead(int i, const Vector& low, const Vector& high)
{
    write_geometry_head("Bead", i);
    write_point_set_head(12);
    const Vector& b = beads[i];
    double r = params.bead_radius;
    // Written in table order, so a point's number equals its index in the table and the face rows
    // need no conversion.
    for (const Vector& v : icosahedron_vertices) {
        jvx_text.put("<p>");
        jvx_text.put_triple(b.x + r * v.x, b.y + r * v.y, b.z + r * v.z);
        jvx_text.put("</p>\n");
    }
    jvx_write();
    write_point_set_tail();
    write_face_set_head(20);
    for (const auto& f : icosahedron_faces) {
        jvx_text.put("<f>");
        jvx_text.put_int(f[0]);
        jvx_text.put(" ", 1);
        jvx_text.put_int(f[1]);
        jvx_text.put(" ", 1);
        jvx_text.put_int(f[2]);
        jvx_text.put("</f>\n");
    }
    jvx_write();
    static constexpr double yellow[3] = {1, 1, 0};
    write_face_set_tail(yellow, low, high);
    put_text("    </geometry>\n");
}

// Writes one geometry per component for tubes, per edge for cylinders and per bead for beads. The
// drawing mode is a set of bits tested independently, so one file can hold several of these kinds.
void export_jvx(const char* name)
{
    if (ncomps == 0) {
        print_error("!Nothing to output!");
        return;
    }
    char file_name[EXPORT_NAME_SIZE];
    export_file_name(file_name, name, ".jvx");
    if (!open_export_file(file_name, "w"))
        return;
    fix_twist_for_export(1);
    write_jvx_header(file_name);
    jvx_text.clear();
    {
        // No writer is chosen yet; write_jvx_component selects the vertex and polygon writers in
        // turn.
        ExportWriterScope writer(nullptr);
        set_wavefront_affixes("<p>", "</p>", "<f>", "</f>");
        wavefront_normals = 0;
        Vector low, high;
        knot_bounding_box(high, low);
        // Progress messages from the many small drawings are suppressed, and the previous setting
        // is restored before the final message.
        int silent = params.silent;
        params.silent = 1;
        int mode = knot_drawing_mode;
        if (mode & DRAW_SMOOTH_TUBES)
            for (int i = 0; i < ncomps; ++i)
                write_jvx_component(i, writer, low, high);
        if (mode & (DRAW_CYLINDERS | DRAW_MITRED_CYLINDERS))
            write_jvx_cylinders();
        if (mode & (DRAW_BEADS | DRAW_LARGE_BEADS))
            for (int i = 0; i < nbeads; ++i)
                write_jvx_bead(i, low, high);
        params.silent = silent;
    }
    first_drawn_component = 0;
    // Far above any component number, so later drawing covers the whole link again after
    // draw_component_tube narrowed the range.
    last_drawn_component = 1000000000;
    put_text("  </geometries>\n</jvx-model>\n");
    close_export_file();
    print_message("Data written to file `%s'.\n", file_name);
}

// jvxout [NAME]
void cmd_jvxout(CommandWords& w)
{
    std::string name = w.count >= 1 ? w.words[1] : "knot";
    export_jvx(name.c_str());
}
