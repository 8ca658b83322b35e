// The Celtic grid in the knot file: each record kind byte for byte, round
// trips, flag bytes read back, and the records the reader refuses or passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/output_capture.h"

#include "construct/celtic/celtic.h"
#include "knot/arena.h"
#include "knot/knot_file.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"

namespace {

// Highest byte first whatever the machine's own order, so the expected records are the same
// everywhere.
std::string be32(uint32_t v)
{
    return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

// Copies the bits of the single-precision value instead of converting it, so 0.1f gives its exact
// stored pattern.
std::string f32(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return be32(bits);
}

// Takes ints so that values such as 0xff need no cast, and adds them one by one so that zero bytes
// are kept.
std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out += (char)b;
    return out;
}

const std::string header = "Quorvane 1.0  \f\n";
const std::string ending = "endf\n\n\n\n";

// Saving and loading go through global state, so the arena is emptied on both sides of a test.
// With no components left, a saved file holds only the grid between header and end tag.
class CelticFile : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        set_parameter_defaults();
        params.verbose = 0;
        init_knot_arena();
        ncomps = nbeads = 0;
        celtic_auto_diagram = 0;
        forget_previous_complaint();
    }
    void TearDown() override
    {
        celtic_clear_paths();
        celtic_free_cells();
        celtic_grid_present = 0;
        celtic_grid_code = CELTIC_SHAPED_GRID_RECORD;
        celtic_auto_diagram = 1;
        ncomps = nbeads = 0;
        forget_kept_sections(nullptr);
    }

    // The whole file a save of the grid alone writes.
    static std::string saved()
    {
        char* text = nullptr;
        size_t length = 0;
        FILE* out = open_memstream(&text, &length);
        EXPECT_EQ(write_knot_file(out, 0), 1);
        // The text and its length are sure to be up to date only after the stream is closed or
        // flushed. The buffer then belongs to the caller, who frees it after copying.
        fclose(out);
        std::string file(text, length);
        free(text);
        return file;
    }

    // The section between the header and the end tag.
    static std::string saved_section()
    {
        std::string file = saved();
        EXPECT_EQ(file.substr(0, header.size()), header);
        EXPECT_EQ(file.substr(file.size() - ending.size()), ending);
        // Relies on the two checks above: the same lengths are cut off both ends.
        return file.substr(header.size(), file.size() - header.size() - ending.size());
    }

    // Loads header + sections + "endf"; what it printed goes to printed.
    static int loaded(const std::string& sections, std::string* printed = nullptr)
    {
        // The stream reads directly from this string, which therefore has to live until fclose.
        std::string file = header + sections + "endf";
        FILE* in = fmemopen(file.data(), file.size(), "rb");
        testing::internal::CaptureStdout();
        KnotFileExtras extras;
        // One stream serves both calls: the kind is recognised first, and the sections are read
        // only if it is a knot file. Otherwise the result is 0.
        int ok = recognise_knot_file(in, "test.k") == KnotFileKind::knot_file &&
                 read_knot_file_sections(in, &extras);
        std::string out = testing::internal::GetCapturedStdout();
        fclose(in);
        if (printed)
            *printed = out;
        return ok;
    }
};

CelticCell* cell_at(int i)
{
    return &celtic_cells[i];
}

// The length counts the tag, two sizes and one flag byte per cell: 4 + 8 + cells. Rows come before
// columns here, the reverse of make_celtic_grid.
std::string grid_record(int rows, int columns, const std::string& flags)
{
    return "CELT" + be32(rows * columns + 12) + "grid" + be32(rows) + be32(columns) + flags;
}

TEST_F(CelticFile, EachRecordKindByteForByte)
{
    // 2 columns x 3 rows: the primary breakline under cell 0 shows on both
    // sides, cell 3 is inactive, cell 5 has the secondary one of spoke 3.
    make_celtic_grid(2, 3, CELTIC_RECT, 0);
    // A flag byte holds primary breaks in its high half and secondary ones in its low half, bit k
    // for edge k; 0xff marks an inactive cell. Edge 0 of cell 0 gives 0x10, and the cell below
    // sees it as edge 2, 0x40.
    celtic_set_primary_break(cell_at(0), 0, 1);
    cell_at(3)->active = 0;
    // Written straight into the cell, not through the setter, so cell 4 on the other side stays 0
    // in the expected bytes.
    cell_at(5)->secondary_breaks[3] = 1;
    std::string grid = saved_section();
    EXPECT_EQ(grid, grid_record(3, 2, bytes({0x10, 0, 0x40, 0xff, 0, 0x08})));
    EXPECT_EQ(grid.size(), 26u);

    make_celtic_grid(4, 4, CELTIC_CIRC, 0.1);
    std::string shaped = saved_section();
    // 36 is tag 4, sizes 8, shape 4, parameter 4 and 16 flags.
    EXPECT_EQ(shaped, "CELT" + be32(36) + "Grid" + be32(4) + be32(4) + "CIRC" + f32(0.1f) +
                          std::string(16, '\0'));

    make_celtic_grid(1, 1, CELTIC_RECT, 0);
    // The writer picks the record by this code, so setting it is enough to get the basis form. Its
    // length is 4 + 8 + 24 for two vectors + 8 for shape and parameter + 1 flag = 45.
    celtic_grid_code = CELTIC_BASIS_GRID_RECORD;
    celtic_basis_a = {1, 0, 0};
    celtic_basis_b = {0, 0.5, 0};
    EXPECT_EQ(saved_section(), "CELT" + be32(45) + "AGrd" + be32(1) + be32(1) + f32(1) + f32(0) +
                                   f32(0) + f32(0) + f32(0.5f) + f32(0) + "RECT" + f32(0) +
                                   std::string(1, '\0'));

    make_celtic_grid(4, 2, CELTIC_RECT, 0);
    celtic_dual();
    celtic_set_secondary_break(cell_at(0), 1, 1);
    std::string mesh = saved_section();
    // A mesh cell takes 69 bytes: four times a corner of 12 and a neighbour index of 4, then 4
    // facing bytes and 1 flag byte. With tag and count, 8 cells make 8 + 8 x 69 = 560.
    ASSERT_EQ(mesh.size(), 8u + 560u);
    EXPECT_EQ(mesh.substr(0, 16), "CELT" + be32(560) + "Mesh" + be32(8));
    // cell 0: corners (-4, 0), (-2, 0), (-2, 2), (-4, 2); below it cell 4,
    // to its right cell 1; facing 2 3 0 1; spoke 1 marked
    std::string cell0 = f32(-4) + f32(0) + f32(0) + be32(4) + f32(-2) + f32(0) + f32(0) + be32(1) +
                        f32(-2) + f32(2) + f32(0) + be32(0xffffffff) + f32(-4) + f32(2) + f32(0) +
                        be32(0xffffffff) + bytes({2, 3, 0, 1, 0x02});
    EXPECT_EQ(mesh.substr(16, 69), cell0);
    // Skips the 16 bytes before the cells, cell 0, and the 64 bytes of corners and indices of cell
    // 1.
    EXPECT_EQ(mesh.substr(16 + 69 + 64, 5), bytes({2, 3, 0, 1, 0x08})) << "cell 1's spoke 3";
}

TEST_F(CelticFile, RoundTripsKeepTheRecordKind)
{
    const struct {
        const char* what;
        void (*make)();
        int32_t code;
    } cases[] = {
        {"grid", [] { make_celtic_grid(3, 2, CELTIC_RECT, 0); }, CELTIC_GRID_RECORD},
        {"Grid", [] { make_celtic_grid(5, 2, CELTIC_CIRC, 0.3); }, CELTIC_SHAPED_GRID_RECORD},
        {"AGrd",
         [] {
             make_celtic_grid(2, 2, CELTIC_RECT, 0);
             celtic_grid_code = CELTIC_BASIS_GRID_RECORD;
             celtic_basis_b = {0.25, 2, -1};
         },
         CELTIC_BASIS_GRID_RECORD},
        {"Mesh",
         [] {
             make_celtic_grid(3, 3, CELTIC_RECT, 0);
             celtic_rotate_grid(30);
         },
         CELTIC_MESH_RECORD},
    };
    for (const auto& c : cases) {
        c.make();
        set_rand_state(4);
        celtic_random("primary", 0.4, 1);
        celtic_random("secondary", 0.3, 1);
        cell_at(2)->active = 0;
        std::string first = saved_section();
        // Cells and code are wiped so that what is compared afterwards can only come from the
        // file.
        celtic_free_cells();
        celtic_grid_code = 0;
        std::string printed;
        ASSERT_EQ(loaded(first, &printed), 1) << c.what << printed;
        EXPECT_EQ(printed, "") << c.what;
        EXPECT_EQ(celtic_grid_code, c.code) << c.what;
        EXPECT_EQ(saved_section(), first) << c.what;
    }
    // 0.25 and 2 are exact in single precision and come back unchanged, unlike the 0.3 below.
    EXPECT_EQ(celtic_basis_b.x, 0.25);
    EXPECT_EQ(celtic_basis_b.y, 2);
    make_celtic_grid(5, 2, CELTIC_CIRC, 0.3);
    ASSERT_EQ(loaded(saved_section()), 1);
    EXPECT_EQ(celtic_shape_parameter, (double)0.3f) << "narrowed to single precision";
    EXPECT_EQ(celtic_shape, CELTIC_CIRC);
}

TEST_F(CelticFile, FlagBytesReadBack)
{
    // The record code 1 is "grid". The centre of a 3 x 3 grid marks all four
    // spokes; its four neighbours each mark the edge they share with it.
    ASSERT_EQ(loaded("CELT" + be32(21) + be32(1) + be32(3) + be32(3) +
                     bytes({0, 0x10, 0, 0x20, 0x0f, 0x80, 0, 0x40, 0})),
              1);
    EXPECT_EQ(celtic_grid_code, CELTIC_GRID_RECORD);
    CelticCell* centre = cell_at(4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(centre->primary_breaks[k], 1) << k;
        EXPECT_EQ(centre->secondary_breaks[k], 1) << k;
    }
    // All eight breaklines of an active cell: written as 255, read back inactive.
    std::string section = saved_section();
    // The flags start at byte 20, after section tag, length, record tag and two sizes. The centre
    // is now 0xf0 + 0x0f = 0xff, the same byte as an inactive cell.
    EXPECT_EQ(section.substr(20), bytes({0, 0x10, 0, 0x20, 0xff, 0x80, 0, 0x40, 0}));
    ASSERT_EQ(loaded(section), 1);
    EXPECT_EQ(cell_at(4)->active, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(cell_at(4)->secondary_breaks[k], 0) << k;

    // A secondary breakline beside an inactive cell comes back on the active
    // side only; a primary one on both.
    make_celtic_grid(3, 1, CELTIC_RECT, 0);
    celtic_set_secondary_break(cell_at(0), 1, 1);
    celtic_set_primary_break(cell_at(1), 1, 1);
    cell_at(1)->active = 0;
    section = saved_section();
    // The inactive middle cell is written as 0xff, so its own breaks are not in the file. What
    // comes back for it is derived from its neighbours, and the reader mirrors only primary
    // breaks.
    EXPECT_EQ(section.substr(20), bytes({0x02, 0xff, 0x80}));
    ASSERT_EQ(loaded(section), 1);
    EXPECT_EQ(cell_at(0)->secondary_breaks[1], 1);
    EXPECT_EQ(cell_at(1)->secondary_breaks[3], 0);
    EXPECT_EQ(cell_at(2)->primary_breaks[3], 1);
    EXPECT_EQ(cell_at(1)->primary_breaks[1], 1);
}

TEST_F(CelticFile, RefusedAndUnknownRecordsChangeNothing)
{
    make_celtic_grid(2, 2, CELTIC_RECT, 0);
    CelticCell* before = celtic_cells;
    // The cases fall into two groups: a bad shape or unknown record is passed over and the load
    // still succeeds, while a count above the limit ends it with 0. In both, the old grid stays.
    const struct {
        const char* what;
        std::string section;
        int result;
        std::string printed;
    } cases[] = {
        {"a circle of two cells, then a component",
         "CELT" + be32(22) + "Grid" + be32(1) + be32(2) + "CIRC" + f32(4) + bytes({0x10, 0x20}) +
             "compLOCF" + be32(12) + std::string(12, '\0'),
         1, " *** Bad value for parameter.\n"},
        {"an unknown record", "CELT" + be32(6) + "Xyzw" + bytes({1, 2}), 1,
         " *** Unknown file format in CELT section, skipping 2 bytes.\n\n"},
        {"too many cells", "CELT" + be32(250001 + 12) + "grid" + be32(1) + be32(250001), 0,
         " *** bad count (250001) in CELT section\n *** aborting load\n"},
        {"too many rows and columns", "CELT" + be32(250500 + 12) + "grid" + be32(500) + be32(501), 0,
         " *** bad count (250500) in CELT section\n *** aborting load\n"},
        {"a mesh too large, refused before its cells", "CELT" + be32(69 * 250001 + 8) + "Mesh" +
                                                           be32(250001),
         0, " *** bad count (250001) in CELT section\n *** aborting load\n"},
    };
    for (const auto& c : cases) {
        std::string printed;
        EXPECT_EQ(loaded(c.section, &printed), c.result) << c.what;
        EXPECT_EQ(printed, c.printed) << c.what;
        // The old cells must be the same block, not an equal copy made again.
        EXPECT_EQ(celtic_cells, before) << c.what;
        EXPECT_EQ(celtic_grid_code, CELTIC_GRID_RECORD) << c.what;
        EXPECT_EQ(cell_at(0)->primary_breaks[0], 0) << c.what;
    }
    // The first case above has already loaded a component, so the count starts from zero again.
    ncomps = nbeads = 0;
    ASSERT_EQ(loaded("CELT" + be32(22) + "Grid" + be32(1) + be32(2) + "CIRC" + f32(4) +
                     bytes({0x10, 0x20}) + "compLOCF" + be32(12) + std::string(12, '\0')),
              1);
    EXPECT_EQ(ncomps, 1) << "the load goes on after the refused record";
}

// A mesh whose neighbours do not answer each other, one a cell's own; every
// edit and the writer stay inside it.
TEST_F(CelticFile, NonMutualMeshNeighboursStayInBounds)
{
    // Builds one 69-byte cell, a square of side 2 with its lower left corner at (x, 0). A
    // neighbour of -1 becomes 0xffffffff, no neighbour.
    auto cell = [](float x, int32_t n0, int32_t n1, int32_t n2, int32_t n3, std::string facing,
                   int flags) {
        return f32(x) + f32(0) + f32(0) + be32((uint32_t)n0) + f32(x + 2) + f32(0) + f32(0) +
               be32((uint32_t)n1) + f32(x + 2) + f32(2) + f32(0) + be32((uint32_t)n2) + f32(x) +
               f32(2) + f32(0) + be32((uint32_t)n3) + facing + std::string(1, (char)flags);
    };
    // Cell 0 names itself on edge 3 and cell 1 on edge 1, but cell 1 does not name it back. Cell 1
    // names cell 2 on edge 0, while cell 2 names cell 1 on edge 3 as facing 2, where cell 1 has no
    // neighbour.
    std::string mesh = "CELT" + be32(69 * 3 + 8) + "Mesh" + be32(3) +
                       cell(0, -1, 1, -1, 0, bytes({0, 3, 0, 1}), 0xf0) +
                       cell(2, 2, -1, -1, -1, bytes({1, 0, 2, 3}), 0x1f) +
                       cell(4, -1, -1, -1, 1, bytes({0, 0, 0, 2}), 0);
    std::string printed;
    ASSERT_EQ(loaded(mesh, &printed), 1) << printed;
    ASSERT_EQ(celtic_cell_count(), 3);
    EXPECT_EQ(cell_at(0)->neighbours[3], cell_at(0));
    EXPECT_EQ(cell_at(0)->neighbours[1], cell_at(1));
    EXPECT_EQ(cell_at(1)->neighbours[3], nullptr);
    // The reader carries a primary break across by the facing number alone, so it arrives even
    // though cell 1 has no link back on that edge.
    EXPECT_EQ(cell_at(1)->primary_breaks[3], 1) << "from cell 0's edge 1";
    EXPECT_EQ(cell_at(1)->primary_breaks[0], 1);
    EXPECT_EQ(cell_at(2)->primary_breaks[1], 1) << "from cell 1's edge 0, facing 1";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(cell_at(0)->diagonals[k], nullptr) << "a read mesh links no diagonals";

    set_rand_state(11);
    testing::internal::CaptureStdout();  // the diagonals may find the neighbours inconsistent
    // Turning the three cells in rotation keeps changing edge numbers between the random edits and
    // the diagrams, so facing values are rewritten many times.
    for (int round = 0; round < 20; ++round) {
        celtic_random("secondary", 0.5, 1);
        celtic_random("primary", 0.5, 1);
        celtic_rotate_cell(cell_at(round % 3));
        celtic_diagram(nullptr, nullptr);
    }
    celtic_clear("active");
    celtic_mirror('y');
    testing::internal::GetCapturedStdout();
    std::string section = saved_section();
    ASSERT_EQ(section.size(), 8u + 69 * 3 + 8);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) {
            // Read as unsigned, so a stray -1 would be 255 and fail instead of passing as a small
            // number.
            unsigned char f = (unsigned char)section[16 + 69 * i + 64 + k];
            EXPECT_LE(f, 3) << "facing stays an edge number";
        }
    EXPECT_EQ(loaded(section), 1) << "what the writer wrote, the reader takes";
}

TEST_F(CelticFile, AMeshReadKeepsTheGeneratedSizes)
{
    make_celtic_grid(5, 3, CELTIC_CIRC, 2);
    // A mesh record carries no rows, columns or shape, so loading one leaves those globals as the
    // last generated grid set them.
    std::string one = "CELT" + be32(69 + 8) + "Mesh" + be32(1) + f32(0) + f32(0) + f32(0) +
                      be32(0xffffffff) + f32(1) + f32(0) + f32(0) + be32(0xffffffff) + f32(1) +
                      f32(1) + f32(0) + be32(0xffffffff) + f32(0) + f32(1) + f32(0) +
                      be32(0xffffffff) + bytes({2, 3, 0, 1, 0xff});
    ASSERT_EQ(loaded(one), 1);
    EXPECT_EQ(celtic_cell_count(), 1);
    EXPECT_EQ(cell_at(0)->active, 0);
    EXPECT_EQ(celtic_rows, 3);
    EXPECT_EQ(celtic_columns, 5);
    EXPECT_EQ(celtic_shape, CELTIC_CIRC);
    EXPECT_EQ(celtic_grid_code, CELTIC_MESH_RECORD);
    EXPECT_NEAR(cell_at(0)->centre.x, 0.5, 1e-12);
    EXPECT_EQ(saved_section(), one) << "written back as read";
}

// The section needs both the cells and the present flag. Each half of the test takes one of them
// away and expects a file of header and ending alone.
TEST_F(CelticFile, NoGridNoSection)
{
    celtic_grid_present = 1;
    EXPECT_EQ(saved(), header + ending) << "no cells";
    make_celtic_grid(2, 2, CELTIC_RECT, 0);
    celtic_grid_present = 0;
    EXPECT_EQ(saved(), header + ending) << "cells, but the grid was forgotten";
}

}  // namespace
