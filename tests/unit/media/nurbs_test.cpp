// The control-vertex net and its writers: the SDL head's knot lines for
// closed and open nets, SDL rows, the DXF mesh orders (plain and wrapped),
// the POV-Ray inner points and their tangent planes, and the net's bounds.
#include "media/nurbs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"

#include "export_helpers.h"
#include "knot/arena.h"
#include "media/dxf.h"
#include "render/surface.h"
#include "runtime/paths.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

// Fills the global control-vertex net, runs one of its writers while HeldExport collects the
// output, and takes the text apart again to check it. The net comes either from open_net, with
// points that reveal their own index, or from a tube around a link. The SDL head leaves the net in
// place, but the SDL rows, DXF and POV-Ray writers release it, so loops build a new net on each
// pass and copy whatever they need later. Net, parameters and export_file are shared by the whole
// process, which is why TearDown resets them.
class NurbsTest : public testing::Test {
protected:
    void SetUp() override { start_batch_drawing(); }
    void TearDown() override
    {
        release_control_vertices();
        export_file = nullptr;
        nbeads = ncomps = 0;
        set_parameter_defaults();
    }

    // An open net of u x v points whose element r x u + s is (s, r, 10 s + r).
    static Vector* open_net(int u, int v)
    {
        Vector* points = nullptr;
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        // The pointer handed back belongs to the net and ends with release_control_vertices.
        EXPECT_EQ(alloc_control_vertices(u, v, &points, export_file), 1);
        // With u = 4, the point s = 1, r = 2 is element 9 and holds (1, 2, 12).
        for (int r = 0; r < v; ++r)
            for (int s = 0; s < u; ++s)
                points[r * u + s] = Vector{(double)s, (double)r, 10.0 * s + r};
        return points;
    }
};

// The length is compared first, because the subtraction would wrap for a text shorter than the
// tail.
bool ends_with(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives the text between the first from and the next to, or an empty string when from is absent.
// If only to is absent, the rest of the text comes back.
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
    size_t a = text.find(from);
    if (a == std::string::npos)
        return "";
    a += from.size();
    return text.substr(a, text.find(to, a) - a);
}

TEST_F(NurbsTest, SdlHeadKnotLinesForClosedAndOpenNets)
{
    // A closed direction of n points has knots 0 to n + 4, so V = 2 ends at 6. The V line keeps
    // that form for open nets too: V = 1 ends at 5. An open U has n + 2 knots, as in 2, 2, 2, 3,
    // 4, 4, 4 for n = 5.
    struct Case {
        int open, u, v;
        const char* uknots;
        const char* vknots;
    } cases[] = {
        // U = 12 closed: 0..16, broken before 7.0 and 15.0.
        {0, 12, 2,
         " 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0,\n                7.0, 8.0, 9.0, 10.0, 11.0,"
         " 12.0, 13.0, 14.0,\n                15.0, 16.0",
         " 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0"},
        // U = 5 open: the ends repeated three times.
        {1, 5, 1, " 2.0, 2.0, 2.0, 3.0, 4.0, 4.0, 4.0", " 0.0, 1.0, 2.0, 3.0, 4.0, 5.0"},
        {1, 2, 1, " 2.0, 2.0, 2.0, 2.0", " 0.0, 1.0, 2.0, 3.0, 4.0, 5.0"},
    };
    for (const Case& c : cases) {
        HeldExport held;
        if (c.open) {
            open_net(c.u, c.v);
        } else {
            // A tube net: U sides, V = ncurve x nbeads rings.
            make_closed_link({circle_beads(c.v, 3)});
            params.nsegments = c.u;
            params.ncurve = 1;
            // Run inside printed_by to keep its message about the net's size out of the test
            // output.
            printed_by([] { alloc_tube_control_vertices(); });
        }
        write_sdl_patch_header("P", "S");
        std::string text = held.finish();
        SCOPED_TRACE(text);
        EXPECT_EQ(between(text, "uknots = (", " ),\n"), c.uknots);
        EXPECT_EQ(between(text, "vknots = (", " ),\n"), c.vknots);
        EXPECT_EQ(text.find("uclosed = TRUE, vclosed = TRUE,\n") != std::string::npos, !c.open);
        // rfind from position 0 can only match at the very start, so this is a prefix test.
        EXPECT_EQ(text.rfind("patch P (\n", 0), 0u);
        EXPECT_NE(text.find("     shader = ( S ),\n"), std::string::npos);
        EXPECT_TRUE(ends_with(text, " ),\n     cvs = (\n"));
        EXPECT_NE(control_vertex_net().points, nullptr);  // the head keeps the net
        // Needed on each pass, because the next one allocates a net of another size.
        release_control_vertices();
    }
}

TEST_F(NurbsTest, SdlRowsRepeatTheirFirstThreeEntries)
{
    // Comes before open_net, which passes the current export_file on to the allocation.
    HeldExport held;
    open_net(4, 5);
    params.weight = 0.5;
    std::string printed = printed_by([] { write_sdl_patch_cvs("P"); });
    std::string text = held.finish();
    EXPECT_EQ(control_vertex_net().points, nullptr);
    EXPECT_NE(printed.find("-\n"), std::string::npos);
    // An open net has U rows, each of V + 3 entries: side s, rings j mod V.
    std::vector<std::string> rows;
    // The step of 11 is the length of the row opening that was just found.
    for (size_t at = 0; (at = text.find("          (", at)) != std::string::npos; at += 11)
        rows.push_back(text.substr(at, text.find(" )", at) - at));
    ASSERT_EQ(rows.size(), 4u);
    for (int s = 0; s < 4; ++s) {
        std::vector<std::string> entries;
        // The search starts inside the coordinates and stops at the bracket that closes them, so
        // the weight is left out of the entry.
        for (size_t at = 0; (at = rows[s].find("cv((", at)) != std::string::npos; at += 4)
            entries.push_back(rows[s].substr(at, rows[s].find(')', at + 5) - at));
        ASSERT_EQ(entries.size(), 8u);
        // Entries 5, 6 and 7 repeat rings 0, 1 and 2: row 2, entry 6 must read (2, 1, 21).
        for (int j = 0; j < 8; ++j) {
            char want[128];
            snprintf(want, sizeof want, "cv(( %f, %f, %f", (double)s, (double)(j % 5),
                     10.0 * s + j % 5);
            EXPECT_EQ(entries[j], want) << "row " << s << " entry " << j;
        }
    }
    EXPECT_NE(text.find("), 0.500000)"), std::string::npos);
    EXPECT_TRUE(ends_with(text, "0) )\n    )\n);  /* End of patch P */\n\n"));
}

// The vertex records of a mesh file, as (x, y, z) texts.
std::vector<std::string> mesh_vertices(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t at = 0; (at = text.find("VERTEX\n  8\n0\n 10\n", at)) != std::string::npos;) {
        // The marker is 17 characters long, which puts the position on the x value. The group
        // codes 20 and 30 then introduce y and z.
        at += 17;
        double x, y, z;
        sscanf(text.c_str() + at, "%lf\n 20\n%lf\n 30\n%lf", &x, &y, &z);
        // Formatted again by fixed_text, as the expected points are, so both sides are compared at
        // the same printed precision.
        out.push_back(fixed_text(Vector{x, y, z}));
    }
    return out;
}

TEST_F(NurbsTest, DxfMeshOrdersPlainAndWrapped)
{
    struct Case {
        // Extra columns and rows that repeat the net from its start. With 2 and 3, the 3 x 4 net
        // becomes 5 columns by 7 rows, and the last point is column 4 % 3 = 1, row 6 % 4 = 2, or
        // (1, 2, 12).
        int ufudge, vfudge;
    } cases[] = {{0, 0}, {1, 0}, {0, 2}, {2, 3}};
    const int U = 3, V = 4;
    for (const Case& c : cases) {
        HeldExport held;
        open_net(U, V);
        printed_by([&] {
            if (c.ufudge || c.vfudge)
                write_dxf_bspline_vertices_wrapped(c.ufudge, c.vfudge);
            else
                write_dxf_bspline_vertices();
        });
        std::string text = held.finish();
        int rows = V + c.vfudge, columns = U + c.ufudge;
        char counts[96];
        // The output starts with a bare value because its group code 71 is the last line of the
        // head, as in the head file written by the test further down.
        snprintf(counts, sizeof counts, "%d\n 72\n%d\n 73\n%d\n 74\n%d\n  0\n", rows, columns, rows,
                 columns);
        EXPECT_EQ(text.rfind(counts, 0), 0u);
        std::vector<std::string> got = mesh_vertices(text);
        ASSERT_EQ((int)got.size(), rows * columns);
        for (int r = 0; r < rows; ++r)
            for (int s = 0; s < columns; ++s)
                EXPECT_EQ(got[r * columns + s],
                          fixed_text(Vector{(double)(s % U), (double)(r % V), 10.0 * (s % U) + r % V}));
        EXPECT_TRUE(ends_with(text, "\n  0\nSEQEND\n  8\n0\n  0\nENDSEC\n  0\nEOF\n"));
        EXPECT_EQ(control_vertex_net().points, nullptr);
    }
    // No net: the complaint and nothing written.
    HeldExport held;
    EXPECT_EQ(printed_by([] { write_dxf_bspline_vertices(); }),
              " *** Memory for control vertices not allocated.\n");
    EXPECT_EQ(held.finish(), "");
}

struct Patch {
    Vector p[16];  // A, Au, Bu, B, Av, Ai, Bi, Bv, Cv, Ci, Di, Dv, C, Cu, Du, D
};

// Each patch is found by its "v_steps 3," text, and the next sixteen bracketed vectors are its
// points in file order. The search for the next patch goes on from the last vector.
std::vector<Patch> povray_patches(const std::string& text)
{
    std::vector<Patch> out;
    for (size_t at = 0; (at = text.find("v_steps 3,", at)) != std::string::npos;) {
        Patch p;
        size_t q = at;
        for (Vector& v : p.p) {
            q = text.find('<', q) + 1;
            sscanf(text.c_str() + q, "%lf, %lf, %lf", &v.x, &v.y, &v.z);
        }
        out.push_back(p);
        at = q;
    }
    return out;
}

double distance(const Vector& a, const Vector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(NurbsTest, PovrayInnerPointsAndTangentPlanes)
{
    make_trefoil_link(20);
    for (int bezplane : {0, 1}) {
        params.bezplane = bezplane;
        HeldExport held;
        printed_by([] {
            ExportWriterScope writer("NURBS");
            // The net has to exist before the frame is drawn, because the drawing fills it. The
            // assertion on filled below confirms that every point arrived.
            alloc_tube_control_vertices();
            draw_export_frame();
        });
        ControlVertexNet net = control_vertex_net();
        ASSERT_EQ(net.filled, net.u_count * net.v_count);
        // Copied now, because write_povray_patches releases the net and leaves the pointers in
        // this struct dangling.
        std::vector<Vector> normals(net.normals, net.normals + net.filled);
        std::vector<Vector> points(net.points, net.points + net.filled);
        // Reset on both passes, so the object is called knot0 each time.
        optik_patch_counter = 0;
        write_povray_patches();
        std::string text = held.finish();
        std::vector<Patch> patches = povray_patches(text);
        ASSERT_EQ((int)patches.size(), net.u_count * net.v_count);
        EXPECT_NE(text.find("object {knot0}\n"), std::string::npos);
        const int U = net.u_count;
        for (int c = 0; c < U; ++c)
            for (int e = 0; e < net.v_count; ++e) {
                // The patches run ring by ring within one side, while the net runs side by side
                // within one ring. That is why the patch index is c * v_count + e and the point
                // index is e * U + c.
                const Patch& p = patches[c * net.v_count + e];
                // Inner point = its two edge points minus the corner.
                const int inner[4][4] = {{5, 1, 4, 0}, {6, 7, 2, 3}, {9, 8, 13, 12}, {10, 11, 14, 15}};
                for (const auto& k : inner) {
                    Vector want{p.p[k[1]].x + p.p[k[2]].x - p.p[k[3]].x,
                                p.p[k[1]].y + p.p[k[2]].y - p.p[k[3]].y,
                                p.p[k[1]].z + p.p[k[2]].z - p.p[k[3]].z};
                    // The points are read back from printed decimals, so the roundings of several
                    // values add up.
                    EXPECT_LT(distance(p.p[k[0]], want), 5e-6);
                }
                EXPECT_LT(distance(p.p[0], points[e * U + c]), 1e-6);
                if (bezplane) {
                    // A's edge points lie in the plane through A across its normal.
                    const Vector& m = normals[e * U + c];
                    for (int k : {1, 4}) {
                        Vector d{p.p[k].x - p.p[0].x, p.p[k].y - p.p[0].y, p.p[k].z - p.p[0].z};
                        // The offset from A has no part along the normal when the edge point lies
                        // in the tangent plane.
                        EXPECT_NEAR(m.x * d.x + m.y * d.y + m.z * d.z, 0, 1e-5);
                    }
                }
            }
        EXPECT_EQ(control_vertex_net().points, nullptr);
    }
}

TEST_F(NurbsTest, NetBoundsAndRefusedAllocations)
{
    // The square's four beads with ncurve 1 give four rings, and four sides make a net of 16
    // points.
    make_square_link(2);
    params.nsegments = 4;
    params.ncurve = 1;
    std::string printed = printed_by([] { alloc_tube_control_vertices(); });
    EXPECT_EQ(printed, "Number of CVs in U is 4, in V is 4.\n");
    // Quads past U x V are ignored.
    for (int n = 0; n < 20; ++n) {
        // The quad's number is stored as x, so finding 15 in the last point shows that the first
        // 16 were kept in order and the other four dropped.
        surface_quad.c0 = Vector{(double)n, 0, 0};
        nurbs_end_quad();
    }
    EXPECT_EQ(control_vertex_net().filled, 16);
    EXPECT_EQ(control_vertex_net().points[15].x, 15);
    release_control_vertices();

    Vector* points = nullptr;
    // A size that can't be met: the call returns 0, the caller's pointer stays null and no net is
    // left behind.
    EXPECT_EQ(printed_by([&] { EXPECT_EQ(alloc_control_vertices(INT_MAX, 4, &points, nullptr), 0); }),
              " *** Can't allocate memory for control vertices.\n");
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(control_vertex_net().points, nullptr);
    // The SDL and POV-Ray writers write nothing without a net.
    HeldExport held;
    write_sdl_patch_header("P", "S");
    write_sdl_patch_cvs("P");
    write_povray_patches();
    EXPECT_EQ(held.finish(), "");
}

}  // namespace

namespace {

// A DXF head is copied from the resource folder and the file made 644; a
// missing head is reported and the file still opens, empty.
TEST_F(NurbsTest, DxfHeadCopiedOrReportedMissing)
{
    TestFolder resource, work;
    ASSERT_FALSE(resource.path().empty());
    {
        FILE* head = fopen(resource.path("Head.dxf").c_str(), "w");
        fputs("  0\nSECTION\n 71\n", head);
        fclose(head);
    }
    // The folder table is global, so the old entry is put back after the loop.
    char* saved = folders[RESOURCE_FOLDER];
    std::string folder = resource.path();
    // Only lends the string's buffer, so folder has to stay alive and unchanged while the table
    // points to it.
    folders[RESOURCE_FOLDER] = folder.data();
    struct Case {
        const char* head;
        const char* printed;
        const char* text;
    } cases[] = {
        {"Head.dxf", "", "  0\nSECTION\n 71\nmore\n"},
        {"Missing.dxf", " *** can't find file ", "more\n"},
    };
    for (const Case& c : cases) {
        std::string target = work.path("out.dxf");
        std::string printed = printed_by([&] {
            ASSERT_TRUE(open_dxf_with_head(target.c_str(), c.head));
            fputs("more\n", export_file);
            close_export_file();
        });
        // Only the start of the message is compared, since the file's name follows it.
        EXPECT_EQ(printed.substr(0, strlen(c.printed)), c.printed) << c.head;
        EXPECT_EQ(read_file(target), c.text) << c.head;
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0644u) << c.head;
    }
    folders[RESOURCE_FOLDER] = saved;
}

}  // namespace
