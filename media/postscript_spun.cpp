// The spun surface in PostScript: its quads for psout's collector, and the
// depth-sorted wire frame that surface style 102 captures into spun-knot.ps.
#include "media/postscript_spun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "construct/fourd/fourd.h"
#include "media/postscript.h"
#include "render/draw.h"
#include "render/surface.h"
#include "runtime/messages.h"
#include "runtime/paths.h"

// Turns the spun surface into PostScript by two separate routes. One walks spin_segments and sends
// its visible quads, each with a single flat normal, through the shared surface_quad to
// postscript_end_quad. The other is a capture: begin opens a temporary file, quad appends edges
// with their depths, and end sorts them and builds spun-knot.ps. These three share capture_stream
// and capture_name and must run in that order; with no open stream, quad and end do nothing.
void postscript_spun_surface()
{
    current_component = 0;
    for (int i = 0; i < nspin_segments; ++i) {
        const SpinSegment4d& s = spin_segments[i];
        if (!s.visible)
            continue;
        SurfaceQuad& q = surface_quad;
        q.c0 = s.q0;
        q.c1 = s.q3;
        q.c2 = s.q2;
        q.c3 = s.q1;
        Vector a, b, n;
        // The normal comes from the two edges leaving q0. If it points against ps_axis_z it is
        // flipped, so both windings give a normal on the viewing axis's side.
        sub_vector(a, s.q3, s.q0);
        sub_vector(b, s.q1, s.q0);
        cross_vector(n, a, b);
        normalize_vector(n, n);
        if (dot_vector(n, ps_axis_z) < 0)
            negate_self_vector(n);
        q.nm0 = q.nm1 = q.nm2 = q.nm3 = n;
        postscript_end_quad();
    }
}

// ---- the style 102 capture ----

static FILE* capture_stream = nullptr;
static char capture_name[1024] = "";

bool spun_capture_begin()
{
    temporary_file_name(capture_name, sizeof capture_name);
    capture_stream = fopen(capture_name, "w");
    return capture_stream != nullptr;
}

void spun_capture_quad(const SpinSegment4d& s)
{
    if (!capture_stream)
        return;
    // The sort key is the edge's mean depth: ends at z 1 and 3 give 2. Only the edges q0-q1 and
    // q1-q2 are written.
    fprintf(capture_stream, "%f   %f %f   %f %f\n", (s.q0.z + s.q1.z) / 2, s.q0.x, s.q0.y, s.q1.x,
            s.q1.y);
    fprintf(capture_stream, "%f   %f %f   %f %f\n", (s.q2.z + s.q1.z) / 2, s.q2.x, s.q2.y, s.q1.x,
            s.q1.y);
}

struct CaptureLine {
    double depth;
    std::string rest;  // the text after the depth
    double x0, y0, x1, y1;
};

// The captured lines by depth, then by their text; false when they cannot be read.
static bool read_capture(std::vector<CaptureLine>& lines)
{
    FILE* in = fopen(capture_name, "r");
    if (!in)
        return false;
    char text[256];
    while (fgets(text, sizeof text, in)) {
        CaptureLine l;
        char* end = nullptr;
        l.depth = strtod(text, &end);
        if (end == text || sscanf(end, "%lf %lf %lf %lf", &l.x0, &l.y0, &l.x1, &l.y1) != 4)
            continue;
        l.rest = end;
        lines.push_back(std::move(l));
    }
    fclose(in);
    // Equal depths fall back to comparing text, not numbers, so x 10 comes before x 9. This makes
    // the order independent of the capture order.
    std::stable_sort(lines.begin(), lines.end(), [](const CaptureLine& a, const CaptureLine& b) {
        return a.depth < b.depth || (a.depth == b.depth && a.rest < b.rest);
    });
    return true;
}

void spun_capture_end()
{
    if (!capture_stream)
        return;
    // Closing flushes the buffered lines; read_capture opens the file again by name.
    fclose(capture_stream);
    capture_stream = nullptr;
    print_message("Sorting ... ");
    std::vector<CaptureLine> lines;
    char sorted_name[1100];
    snprintf(sorted_name, sizeof sorted_name, "%sS", capture_name);
    FILE* sorted = read_capture(lines) ? fopen(sorted_name, "w") : nullptr;
    if (!sorted) {
        print_error("!can't sort the captured spun surface");
        remove_temporary_files(capture_name);
        return;
    }
    for (const CaptureLine& l : lines)
        fprintf(sorted, "%f %f %f %f P\n", l.x0, l.y0, l.x1, l.y1);
    // Likewise closed before it is copied by name below.
    fclose(sorted);
    FILE* out = fopen("spun-knot.ps", "w");
    if (!out) {
        print_error("!can't create file `spun-knot.ps'");
        remove_temporary_files(capture_name);
        return;
    }
    print_message("Done.\nCopying prologue files ... ");
    // The prologue goes first because the data lines call P, which PostScript must know by then.
    copy_file_to_stream(folders[RESOURCE_FOLDER], "ps/adjbbox.ps", out);
    copy_file_to_stream(folders[RESOURCE_FOLDER], "ps/spun-knot-wire-frame.pro", out);
    print_message("Done.\nCopying data file ... ");
    copy_file_to_stream(nullptr, sorted_name, out);
    print_message("Done.\n");
    fprintf(out, "\n\ngrestore\n\nshowpage\n\n");
    fclose(out);
    print_message("Data written to file `spun-knot.ps'.\n");
    remove_temporary_files(capture_name);  // the sorted copy shares the name
}
