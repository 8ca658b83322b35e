// DXF and point-list exports written quad by quad: the tube's path as a DXF
// curve or a point list, closed polylines and 3DFACE entities.
#include "media/dxf.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "media/commands.h"
#include "media/export_format.h"
#include "media/surface_writers.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tube_styles.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Turns the quads of a drawn tube into text, one entity or point at a time. An exporter opens the
// file, selects a writer by name, draws the knot, adds the closing text and closes the file, in
// that order. The per-quad functions take their corners from surface_quad, build the text in this
// one shared record and send it out in one piece. The path writers also share counters that
// export_tube_path has to set before it draws, so two exports cannot be interleaved.
static RecordText record;

// Goes straight to the export file past the record, so a record under construction must be written
// first to keep the text in order.
static void put_text(const char* text)
{
    write_export_bytes(text, strlen(text));
}

// Leaves the record filled; the per-quad functions clear it before they build the next one.
static void write_record()
{
    write_export_bytes(record.text, record.length());
}

bool open_dxf_with_head(const char* name, const char* head)
{
    if (!open_export_file(name, "w"))
        return false;
    copy_file_to_stream(folders[RESOURCE_FOLDER], head, export_file);
    // Set on the open descriptor, so the process umask does not narrow the bits as it does when a
    // file is created.
    fchmod(fileno(export_file), 0644);
    return true;
}

// ---- the path ----

static int path_start_side = 0;
// Divisor in path_point_due, so it must not be 0; cmd_qvpath refuses 0 and below before it gets
// here.
static int path_skip = 1;
static int path_quads = 0;
static int path_rings = 0;

// True for the quads whose corner C0 is the path's next point.
static bool path_point_due()
{
    bool due = false;
    int sides = params.nsegments > 0 ? params.nsegments : 1;
    // Quads are counted as nsegments to a ring. With 6 sides, start 2 and skip 3, quads 2, 8, 14
    // and 20 are rings 0 to 3, and the points come from quads 2 and 20.
    if (path_quads % sides == path_start_side) {
        int k = path_rings++;
        due = k % path_skip == 0;
    }
    // Counts the quads that give no point too, so a writer must ask exactly once per quad or the
    // later rings shift.
    ++path_quads;
    return due;
}

// Ends with group code 0 and no value: the next text has to be an entity name such as VERTEX or
// SEQEND.
void put_dxf_vertex(RecordText& r, const Vector& p, int flags)
{
    r.put("VERTEX\n  8\n0\n 10\n");
    r.put_fixed(p.x);
    // The given length of 5 bytes saves a strlen for each separator; it must change together with
    // the text.
    r.put("\n 20\n", 5);
    r.put_fixed(p.y);
    r.put("\n 30\n", 5);
    r.put_fixed(p.z);
    r.put("\n 70\n", 5);
    r.put_int(flags);
    r.put("\n  0\n", 5);
}

// The vertices stay an open sequence until export_tube_path writes DXF_SEQEND_TAIL after the
// drawing.
void path_end_quad()
{
    if (!path_point_due())
        return;
    record.clear();
    put_dxf_vertex(record, surface_quad.c0, 48);  // a 3D polyline's spline control point
    write_record();
}

void rawpath_end_quad()
{
    if (!path_point_due())
        return;
    const Vector& p = surface_quad.c0;
    record.clear();
    // Six decimals and single blanks, as in "1.000000 0.500000 -2.000000".
    record.put_triple(p.x, p.y, p.z);
    record.put("\n", 1);
    write_record();
}

static int positive_modulo(int a, int b)
{
    // The remainder takes the sign of a: -1 % 6 is -1, which becomes 5, so a start of -1 means the
    // last side. Needs b above 0.
    int r = a % b;
    return r < 0 ? r + b : r;
}

// Draws the knot once through a path writer, which picks the points while the quads go by. The
// ring and quad counters go back to 0 for each run, and a link of several components is refused
// before a file is opened.
void export_tube_path(const char* name, bool dxf, int start, int skip)
{
    path_skip = skip;
    path_rings = 0;
    if (ncomps != 1) {
        print_error("!This commands only works for one component knots.");
        return;
    }
    fix_twist_for_export(1);
    std::string file = name ? std::string(name) + (dxf ? ".dxf" : "")
                            : std::string(dxf ? "knot-path.dxf" : "knot-path");
    bool opened = dxf ? open_dxf_with_head(file.c_str(), "Bspline-curve-header.dxf")
                      : open_export_file(file.c_str(), "w");
    if (!opened)
        return;
    {
        ExportWriterScope writer(dxf ? "path" : "rawpath");
        path_quads = 0;
        // Any start is wrapped into the sides of a ring: with 6 sides, 8 becomes 2. Without this a
        // start beyond the last side would match no quad.
        path_start_side = positive_modulo(start, params.nsegments > 0 ? params.nsegments : 1);
        if (path_start_side != 0)
            print_message("Starting at vertex %d.\n", path_start_side);
        // Both settings are changed for this one drawing and put back below, so no return may come
        // in between. Strip tubes are kept as the mode; any other mode is replaced by smooth
        // tubes.
        int drawing = params.Drawing, mode = knot_drawing_mode;
        params.Drawing = 1;
        if (knot_drawing_mode != DRAW_STRIP_TUBES)
            knot_drawing_mode = DRAW_SMOOTH_TUBES;
        draw_knot();
        params.Drawing = drawing;
        knot_drawing_mode = mode;
        // The tail must go out after the last vertex and before the file is closed.
        if (dxf)
            put_text(DXF_SEQEND_TAIL);
        close_export_file();
    }
    print_message("Data written to file `%s'.\n", file.c_str());
}

// qvpath [NAME [START [SKIP|ncur]]]  |  pdxf [NAME [START [SKIP|ncur]]]
void cmd_qvpath(CommandWords& w)
{
    int skip = 1;
    if (w.count >= 3) {
        // The numbers are indexed one below the words: words[3] and ints[2] are the same argument.
        // As tube_quad_total reckons ncurve rings to a bead, "ncur" gives one point a bead.
        skip = is_abbrev(w.words[3], "ncur") ? params.ncurve : w.ints[2];
        if (skip <= 0) {
            print_error("!Skip value must be positive.");
            return;
        }
    }
    bool dxf = w.command && strcmp(w.command, "pdxf") == 0;  // exact: the matched row
    export_tube_path(w.count >= 1 ? w.words[1] : nullptr, dxf, w.count >= 2 ? w.ints[1] : 0,
                     skip);
}

// ---- polylines and faces ----

static void count_dxf_entity()
{
    // The count before the increment is tested, so from npoly 0 the reports come at entities 1,
    // 103 and 205. The exporters set export_quad_total before drawing for this.
    int n = params.npoly++;
    if (n % 102 == 0)
        print_percent(n + 1, export_quad_total);
}

static void put_dxf_coordinates(const char* codes[3], const Vector& p)
{
    // The codes carry the line breaks around them, including the one that ends the number before.
    record.put(codes[0]);
    record.put_fixed(p.x);
    record.put(codes[1]);
    record.put_fixed(p.y);
    record.put(codes[2]);
    record.put_fixed(p.z);
}

void dxf_polygon_end_quad()
{
    count_dxf_entity();
    const SurfaceQuad& q = surface_quad;
    record.clear();
    // The 66 and 1 pair announces vertices, which is why SEQEND has to follow them.
    record.put("POLYLINE\n  8\n0\n 66\n1\n 70\n8\n  0\n");
    // The first corner is repeated as a fifth vertex to close the outline, since the flags 8 do
    // not include the closed bit.
    for (const Vector* c : {&q.c0, &q.c1, &q.c2, &q.c3, &q.c0})
        put_dxf_vertex(record, *c, 32);  // a 3D polyline's vertex
    record.put("SEQEND\n  8\n0\n  0\n");
    write_record();
}

void broken_dxf_polygon_end_quad()
{
    // Must run before the record is built, because the polygon is made from surface_quad as it
    // stands at that moment.
    if (broken_offset_function)
        broken_offset_function();
    dxf_polygon_end_quad();
}

void write_dxf_3dface()
{
    const SurfaceQuad& q = surface_quad;
    record.clear();
    record.put("3DFACE\n  8\n0\n");
    count_dxf_entity();
    // The second digit of a code is the corner and the first the axis: corner 2 has x, y and z
    // under 12, 22 and 32. The first code has no leading line break because the layer line has
    // just ended.
    static const char* codes[4][3] = {{" 10\n", "\n 20\n", "\n 30\n"},
                                      {"\n 11\n", "\n 21\n", "\n 31\n"},
                                      {"\n 12\n", "\n 22\n", "\n 32\n"},
                                      {"\n 13\n", "\n 23\n", "\n 33\n"}};
    const Vector* corners[4] = {&q.c0, &q.c1, &q.c2, &q.c3};
    for (int i = 0; i < 4; ++i)
        put_dxf_coordinates(codes[i], *corners[i]);
    record.put("\n  0\n");
    write_record();
}

void broken_dxf_3dface_end_quad()
{
    if (broken_offset_function)
        broken_offset_function();
    write_dxf_3dface();
}

// The writer of a per-quad DXF export: the broken one when asked for or
// when a broken drawing function is in force.
static const char* dxf_writer(bool broken_asked, const char* plain, const char* broken)
{
    // A broken drawing in force wins even when the command did not ask for it.
    if (broken_asked || broken_drawing) {
        print_message_text("Drawing as a broken surface.\n");
        return broken;
    }
    return plain;
}

static int tube_quad_total()
{
    // For 6 sides, 100 beads and ncurve 4 this gives 2400. It feeds the messages and the
    // percentage and does not limit what is written.
    return params.nsegments * nbeads * params.ncurve;
}

void export_dxf_polylines(const char* name, bool broken_asked)
{
    std::string file = name ? std::string(name) + ".dxf" : "knot.dxf";
    if (!open_export_file(file.c_str(), "w"))
        return;
    fix_twist_for_export(0);
    {
        ExportWriterScope writer(nullptr);
        // Selected before the drawing starts, since the quads are written during
        // draw_export_frame.
        writer.select(dxf_writer(broken_asked, "polygon-dxf", "broken-polygon-dxf"));
        export_quad_total = tube_quad_total();
        print_message("*** NOTE: This outputs DXF polylines. Use `pfdxf' if you want 3DFACEes.\n"
                      "Number of polylines is %d.\n",
                      export_quad_total);
        copy_file_to_stream(folders[RESOURCE_FOLDER], "PolygonDXF", export_file);
        draw_export_frame();
        // Completes the group code 0 that the last entity left open, then ends the section and the
        // file.
        put_text("ENDSEC\n  0\nEOF\n");
        close_export_file();
    }
    print_message("-\nData written to file `%s'.\n", file.c_str());
}

void export_dxf_faces(const char* name, bool broken_asked)
{
    char file[COMMAND_WORD_SIZE + 8];
    // A name too long for the buffer is cut here; the 8 extra bytes leave room for the suffix
    // after a full command word.
    snprintf(file, sizeof file, "%s", name ? name : "knot");
    add_suffix(".dxf", file, sizeof file);
    if (!open_export_file(file, "w"))
        return;
    fix_twist_for_export(0);
    {
        ExportWriterScope writer(nullptr);
        writer.select(dxf_writer(broken_asked, "3dface-dxf", "broken-3dface-dxf"));
        export_quad_total = tube_quad_total();
        print_message("Number of faces is %d.\n", export_quad_total);
        // Ends on group code 0, so the name 3DFACE of the first record is its value.
        put_text("  0\nSECTION\n  2\nENTITIES\n  0\n");
        draw_export_frame();
        put_text("ENDSEC\n  0\nEOF\n\n");
        close_export_file();
    }
    print_message("-\nData written to file `%s'.\n", file);
}

// pgdxf [NAME [broken]]
void cmd_pgdxf(CommandWords& w)
{
    // The count is tested before a word is used, so a missing name reaches the exporter as null
    // and gets the default file name.
    export_dxf_polylines(w.count >= 1 ? w.words[1] : nullptr,
                         w.count >= 2 && is_abbrev(w.words[2], "broken"));
}

// pfdxf [NAME [broken]]
void cmd_pfdxf(CommandWords& w)
{
    export_dxf_faces(w.count >= 1 ? w.words[1] : nullptr,
                     w.count >= 2 && is_abbrev(w.words[2], "broken"));
}
