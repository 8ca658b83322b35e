// The Celtic grid constructor, called in-process and run once as the built
// program: its protocol lines, the knot file byte for byte, the image
// reader and the fatal exits.
#include "tools/celtic_grid/celtic_grid.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

extern char** environ;

namespace {

constexpr const char* GUARD = "48250002";

struct GridRun {
    int status;
    std::string out, err;
};

// celtic_grid_main with these words after the program name.
GridRun run_grid(const std::vector<std::string>& words)
{
    std::vector<std::string> text = {"QV-cons-CelticGrid"};
    text.insert(text.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : text)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    char *out = nullptr, *err = nullptr;
    size_t out_size = 0, err_size = 0;
    FILE* out_file = open_memstream(&out, &out_size);
    FILE* err_file = open_memstream(&err, &err_size);
    celtic_grid_set_output(out_file, err_file);
    GridRun run;
    run.status = celtic_grid_main((int)text.size(), argv.data());
    celtic_grid_set_output(nullptr, nullptr);
    fclose(out_file);
    fclose(err_file);
    run.out.assign(out, out_size);
    run.err.assign(err, err_size);
    free(out);
    free(err);
    return run;
}

std::string fatal_lines(const std::string& message)
{
    return "% Quorvane\n% no temp files\necho *** " + message + "\n";
}

// ---- the expected knot file, encoded here on its own ----

struct ExpectedCell {
    float corners[4][3];
    int neighbours[4];
    int edges[4];
};

void put_be32(std::string& s, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s += (char)(v >> shift & 0xff);
}

void put_float(std::string& s, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    put_be32(s, bits);
}

std::string mesh_file(const std::vector<ExpectedCell>& cells)
{
    std::string s = "Quorvane 1.0  \f\nCELT";
    put_be32(s, (uint32_t)(69 * cells.size() + 8));
    s += "Mesh";
    put_be32(s, (uint32_t)cells.size());
    for (const ExpectedCell& c : cells) {
        for (int k = 0; k < 4; ++k) {
            for (int a = 0; a < 3; ++a)
                put_float(s, c.corners[k][a]);
            put_be32(s, (uint32_t)c.neighbours[k]);
        }
        for (int k = 0; k < 4; ++k)
            s += (char)c.edges[k];
        s += '\0';
    }
    return s + "endf\n\n";
}

// The unit box worked by hand: faces z+, z-, x+, x-, y+, y-; every shared
// edge is walked both ways, so each face meets the four around it.
const std::vector<ExpectedCell> unit_box = {
    {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {5, 2, 4, 3}, {2, 2, 1, 1}},
    {{{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {3, 4, 2, 5}, {3, 3, 0, 0}},
    {{{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, {1, 4, 0, 5}, {2, 2, 1, 1}},
    {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {5, 0, 4, 1}, {3, 3, 0, 0}},
    {{{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, {3, 0, 2, 1}, {2, 2, 1, 1}},
    {{{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {1, 2, 0, 3}, {3, 3, 0, 0}},
};

// Every link is answered: b's edge back to a is a's edge to b.
void expect_mutual_links()
{
    for (long i = 0; i < grid_cell_count; ++i)
        for (int k = 0; k < 4; ++k) {
            const GridCell* b = grid_cells[i].neighbours[k];
            if (!b)
                continue;
            int f = grid_cells[i].neighbour_edges[k];
            ASSERT_EQ(b->neighbours[f], &grid_cells[i]) << "cell " << i << " edge " << k;
            ASSERT_EQ(b->neighbour_edges[f], k) << "cell " << i << " edge " << k;
        }
}

int linked_edges()
{
    int n = 0;
    for (long i = 0; i < grid_cell_count; ++i)
        for (int k = 0; k < 4; ++k)
            n += grid_cells[i].neighbours[k] != nullptr;
    return n;
}

std::string pgm(int width, int height, const std::string& pixels, const std::string& comment = "")
{
    return "P5\n" + comment + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
           pixels;
}

// The grid of these words after base name T, pass and guard, which must
// build: its standard error, and the knot file it loads.
std::string built_grid(const TestFolder& folder, std::vector<std::string> words,
                       std::string* err = nullptr)
{
    std::string base = folder.path("T");
    words.insert(words.begin(), {base, "0", GUARD});
    GridRun run = run_grid(words);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "% Quorvane\nload " + base + ".k\n");
    if (err)
        *err = run.err;
    return read_file(base + ".k");
}

}  // namespace

TEST(CelticGridTool, UnitBoxIsWrittenByteForByte)
{
    TestFolder folder;
    std::string err;
    std::string file = built_grid(folder, {"box", "", "1", "1", "1", "63"}, &err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(file.size(), 452u);
    EXPECT_EQ(file, mesh_file(unit_box));
}

TEST(CelticGridTool, TopFaceAloneHasNoNeighbours)
{
    TestFolder folder;
    std::vector<ExpectedCell> top = {
        {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {-1, -1, -1, -1}, {0, 0, 0, 0}}};
    EXPECT_EQ(built_grid(folder, {"b", "", "1", "1", "1", "16"}), mesh_file(top));
}

// Words are read as numbers plus a half, truncated. A box's absent and
// non-positive sizes are 1 and an absent face set is all six; a star has at
// least 3 sectors and 1 ring.
TEST(CelticGridTool, BoxAndStarSizes)
{
    struct Case {
        std::vector<std::string> words;
        long cells;
        int linked;  // edges with a neighbour
    } cases[] = {
        {{"box", "", "2", "1", "1", "63"}, 10, 40},
        {{"box", "", "1.5", "0.4", "-2", "63"}, 10, 40},  // 2, 1, 1
        {{"box"}, 6, 24},
        {{"box", "", "1", "1", "1", "0"}, 6, 24},
        {{"box", "", "2", "3", "1", "63"}, 22, 88},
        {{"box", "", "1", "1", "1", "3"}, 2, 0},   // x = +A and x = -A only
        {{"box", "", "2", "1", "1", "17"}, 3, 4},  // z = +C (two cells) meets x = +A
        {{"box", "", "3", "2", "1", "16"}, 6, 14},  // one face of 3 x 2
        {{"s", "", "2", "1"}, 3, 6},
        {{"s"}, 3, 6},
        {{"s", "", "4", "2", "30"}, 16, 48},  // 4 x 8 inside the sectors, 16 across
        {{"s", "", "5", "3"}, 45, 5 * 24 + 30},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(built_grid(folder, c.words).size(), 38u + 69u * (size_t)c.cells);
        EXPECT_EQ(grid_cell_count, c.cells);
        EXPECT_EQ(linked_edges(), c.linked);
        expect_mutual_links();
    }
}

// Three sectors of one cell each: the radial edges meet the sectors beside
// them, the rim edges nothing.
TEST(CelticGridTool, StarOfThreeByteForByte)
{
    TestFolder folder;
    std::string file = built_grid(folder, {"star", "", "3", "1", "0", "0"});
    const double pi = 3.14159265358979323846, h = pi / 3, r = 2;  // rings * 2 * rings
    std::vector<ExpectedCell> star;
    for (int k = 0; k < 3; ++k) {
        double t = pi / 2 + k * 2 * pi / 3;
        ExpectedCell c = {{{0, 0, 0},
                           {(float)(r / 2 * cos(t - h)), (float)(r / 2 * sin(t - h)), 0},
                           {(float)(r * cos(t)), (float)(r * sin(t)), 0},
                           {(float)(r / 2 * cos(t + h)), (float)(r / 2 * sin(t + h)), 0}},
                          {(k + 2) % 3, -1, -1, (k + 1) % 3},
                          {3, 0, 0, 0}};
        star.push_back(c);
    }
    EXPECT_EQ(file, mesh_file(star));
}

// Top row first at y = height - 1: cells 0 and 1 above, 2 and 3 below; 199
// is black, 200 and above white.
TEST(CelticGridTool, ImageByteForByte)
{
    TestFolder folder;
    std::string pixels = {0, 0, (char)255, (char)200, 10, (char)199};
    folder.write("pic.pgm", pgm(3, 2, pixels, "# drawn by hand\n"));
    std::string err, file = built_grid(folder, {"image", folder.path("pic")}, &err);
    EXPECT_EQ(err, "Opened file `" + folder.path("pic.pgm") +
                       "' of type P5 and size (3, 2).\nFound 4 black pixels.\nFound 4 cells.\n\n");
    std::vector<ExpectedCell> cells = {
        {{{0, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, {-1, 1, -1, -1}, {0, 3, 0, 0}},
        {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}, {2, -1, -1, 0}, {2, 0, 0, 1}},
        {{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {-1, 3, 1, -1}, {0, 3, 0, 0}},
        {{{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}}, {-1, -1, -1, 2}, {0, 0, 0, 1}},
    };
    EXPECT_EQ(file, mesh_file(cells));
}

// A name ending in ".pgm" in any case is opened as it is; others get it.
TEST(CelticGridTool, ImageSuffix)
{
    struct Case {
        const char* text;
        const char* result;
    } cases[] = {
        {"a", "a.pgm"},        {"a.pgm", "a.pgm"},       {"a.PGM", "a.PGM"},
        {"a.Pgm", "a.Pgm"},    {"pgm", "pgm.pgm"},       {"", ".pgm"},
        {"a.pgm.gz", "a.pgm.gz.pgm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(add_suffix_once(c.text, ".pgm"), c.result) << c.text;

    TestFolder folder;
    folder.write("UP.PGM", pgm(1, 1, std::string(1, '\0')));
    folder.write("down.pgm", pgm(1, 1, std::string(1, '\0')));
    EXPECT_EQ(run_grid({folder.path("T"), "0", GUARD, "i", folder.path("UP.PGM")}).status, 0);
    EXPECT_EQ(run_grid({folder.path("T"), "0", GUARD, "i", folder.path("down")}).status, 0);
    GridRun run = run_grid({folder.path("T"), "0", GUARD, "i", folder.path("UP")});
    EXPECT_EQ(run.err, "Can't open file `" + folder.path("UP.pgm") + "'.\n");
    EXPECT_EQ(run.out, fatal_lines("Can't open file `" + folder.path("UP.pgm") + "'."));
}

// The header: comments and blank lines between its lines, the height on a
// line of its own, the maximum value on the size line; P4 and P6 pass the
// header but are no PGM files.
TEST(CelticGridTool, ImageHeaders)
{
    const std::string two = std::string(2, '\0');
    const std::string long_comment = "#" + std::string(400, 'x') + "\n";
    struct Case {
        std::string file;
        std::string err;  // after the path of the file in the first message
        std::string fatal;
    } cases[] = {
        {"P5\n#c\n\n2\n# more\n1\n255\n" + two,
         "' of type P5 and size (2, 1).\nFound 2 black pixels.\nFound 2 cells.\n\n", ""},
        {"P5\n2 1 255\n" + two,
         "' of type P5 and size (2, 1).\nFound 2 black pixels.\nFound 2 cells.\n\n", ""},
        {"P5\r\n2 1\r\n255\n" + two,
         "' of type P5 and size (2, 1).\nFound 2 black pixels.\nFound 2 cells.\n\n", ""},
        {"P5\n" + long_comment + "2 1\n255\n" + two,
         "' of type P5 and size (2, 1).\nFound 2 black pixels.\nFound 2 cells.\n\n", ""},
        {"P4\n8 1\n" + std::string(1, '\0'), "' of type P4 and size (8, 1).\n",
         "File `@' is not a PGM file."},
        {"P6\n1 1\n255\n" + std::string(3, '\0'), "' of type P6 and size (1, 1).\n",
         "File `@' is not a PGM file."},
        {"P2\n1 1\n255\n0\n", "!' not a PBM, PGM, or PPM file.\n", "Can't open file `@'."},
        {"GIF89a", "!' not a PBM, PGM, or PPM file.\n", "Can't open file `@'."},
        {"", "!' not a PBM, PGM, or PPM file.\n", "Can't open file `@'."},
        {"P5\n2001 1\n255\n", "=Bad size of (2001, 1) for image, aborting load.\n",
         "Can't open file `@'."},
        {"P5\n1 0\n255\n", "=Bad size of (1, 0) for image, aborting load.\n",
         "Can't open file `@'."},
        {"P5\n-3 -3\n255\n", "=Bad size of (-3, -3) for image, aborting load.\n",
         "Can't open file `@'."},
        {"P5\n99999999999 2\n255\n",
         "=Bad size of (2147483647, 2) for image, aborting load.\n", "Can't open file `@'."},
        {"P5\n# only a comment\n", "=Bad size of (0, 0) for image, aborting load.\n",
         "Can't open file `@'."},
        {"P5\n3 2\n255\n" + two, "' of type P5 and size (3, 2).\nFound 2 of 6 pixels.\n",
         "File `@' is too short."},
    };
    for (const Case& c : cases) {
        TestFolder folder;
        std::string path = folder.write("x.pgm", c.file);
        GridRun run = run_grid({folder.path("T"), "0", GUARD, "image", path});
        SCOPED_TRACE(c.file.substr(0, 20));
        // "!" marks a message naming the file first, "=" one that does not.
        std::string err = c.err[0] == '!'   ? "File `" + path + c.err.substr(1)
                          : c.err[0] == '=' ? c.err.substr(1)
                                            : "Opened file `" + path + c.err;
        EXPECT_EQ(run.err, err);
        if (c.fatal.empty()) {
            EXPECT_EQ(run.status, 0);
            continue;
        }
        std::string fatal = c.fatal;
        fatal.replace(fatal.find('@'), 1, path);
        EXPECT_EQ(run.status, GRID_FATAL_STATUS);
        EXPECT_EQ(run.out, fatal_lines(fatal));
        EXPECT_TRUE(read_file(folder.path("T.k")).empty());
    }
}

// A stream that never ends: "P5", a newline, then a comment for ever.
static ssize_t endless_comment(void* cookie, char* buffer, size_t size)
{
    long& offset = *(long*)cookie;
    for (size_t k = 0; k < size; ++k, ++offset)
        buffer[k] = offset < 3 ? "P5\n"[offset] : '#';
    return (ssize_t)size;
}

// The header reader gives up on a header no file has, from a pipe or a
// device, instead of reading for ever.
TEST(CelticGridTool, EndlessHeaderIsGivenUp)
{
    long offset = 0;
    cookie_io_functions_t io = {endless_comment, nullptr, nullptr, nullptr};
    FILE* file = fopencookie(&offset, "r", io);
    ASSERT_NE(file, nullptr);
    char* err = nullptr;
    size_t err_size = 0;
    FILE* err_file = open_memstream(&err, &err_size);
    FILE* none = fopen("/dev/null", "w");
    celtic_grid_set_output(none, err_file);
    EXPECT_EQ(build_image_grid_from(file, "endless"), GRID_FATAL_STATUS);
    celtic_grid_set_output(nullptr, nullptr);
    fclose(file);
    fclose(none);
    fclose(err_file);
    EXPECT_EQ(std::string(err, err_size), "Bad size of (0, 0) for image, aborting load.\n");
    EXPECT_LT(offset, 2 << 20);
    free(err);
}

// An image too wide is refused by its header, before a cell is built or a
// pixel counted (the cells of the grid before are still there); 2000 pixels
// are still taken.
TEST(CelticGridTool, WideImageRefusedBeforeAnyCell)
{
    TestFolder folder;
    built_grid(folder, {"box"});
    const GridCell* before = grid_cells;
    std::string path = folder.write("wide.pgm", pgm(2001, 1, std::string(2001, '\0')));
    GridRun run = run_grid({folder.path("T"), "0", GUARD, "image", path});
    EXPECT_EQ(run.status, GRID_FATAL_STATUS);
    EXPECT_EQ(run.err, "Bad size of (2001, 1) for image, aborting load.\n");
    EXPECT_EQ(grid_cells, before);
    EXPECT_EQ(grid_cell_count, 6);
    path = folder.write("wide.pgm", pgm(2000, 1, std::string(2000, '\0')));
    EXPECT_EQ(run_grid({folder.path("T"), "0", GUARD, "image", path}).status, 0);
    EXPECT_EQ(grid_cell_count, 2000);
}

TEST(CelticGridTool, GridTypeWords)
{
    struct Case {
        const char* word;
        int code;
    } cases[] = {{"b", 1},  {"box", 1},   {"boxes", 0}, {"Box", 0},   {"s", 2},
                 {"star", 2}, {"stars", 0}, {"i", 3},     {"ima", 3},   {"image", 3},
                 {"v", 4},  {"voxel", 4}, {"", 0},      {"x", 0},     {"bx", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(grid_type_code(c.word), c.code) << c.word;
}

// Every fatal end: two lines after the first, status 1022, no file.
TEST(CelticGridTool, FatalExits)
{
    TestFolder folder;
    folder.write("big.pgm", pgm(600, 500, std::string(300000, '\0')));
    std::string t = folder.path("T");
    struct Case {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{t, "0", GUARD}, "too few arguments"},
        {{t, "0", "48250001", "box"}, "grid version mismatch (Quorvane 1, grid 2)"},
        {{t, "0", "none", "box"}, "grid version mismatch (Quorvane -48250000, grid 2)"},
        {{t, "0", "-99999999999", "box"},
         "grid version mismatch (Quorvane -2195733648, grid 2)"},
        {{t, "0", GUARD, "v"}, "not implemented yet"},
        {{t, "0", GUARD, "voxel", "", "1", "1", "1", "1"}, "not implemented yet"},
        {{t, "0", GUARD, "boxes"}, "unknown grid type"},
        {{t, "0", GUARD, ""}, "unknown grid type"},
        {{t, "0", GUARD, "image"}, "too few arguments"},
        {{t, "0", GUARD, "box", "", "500", "500", "1", "63"}, "too many cells"},
        {{t, "0", GUARD, "box", "", "1e300", "1", "1", "63"}, "too many cells"},
        {{t, "0", GUARD, "star", "", "3", "289"}, "too many cells"},
        {{t, "0", GUARD, "star", "", "nan", "inf"}, "too many cells"},
        {{t, "0", GUARD, "star", "", "3", "1", "inf"}, "Hideous values for parameters."},
        {{t, "0", GUARD, "box", "", "1", "1", "1", "64"}, "Hideous values for parameters."},
        {{t, "0", GUARD, "image", folder.path("big.pgm")}, "too many cells"},
        {{folder.path("no/T"), "0", GUARD, "box"}, "can't create `" + folder.path("no/T.k") + "'"},
    };
    for (const Case& c : cases) {
        GridRun run = run_grid(c.words);
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(run.status, GRID_FATAL_STATUS);
        EXPECT_EQ(run.out, fatal_lines(c.message));
        EXPECT_TRUE(read_file(t + ".k").empty());
    }
    // Built by hand, the other grids refuse what the words cannot give.
    FILE* none = fopen("/dev/null", "w");
    celtic_grid_set_output(none, nullptr);
    EXPECT_EQ(build_box_grid(0, 1, 1, 63), GRID_FATAL_STATUS);
    EXPECT_EQ(build_box_grid(1, 1, 1, 0), GRID_FATAL_STATUS);
    EXPECT_EQ(build_star_grid(0, 1, 2, 0), GRID_FATAL_STATUS);
    EXPECT_EQ(build_star_grid(3, 0, 0, 0), GRID_FATAL_STATUS);
    celtic_grid_set_output(nullptr, nullptr);
    fclose(none);
}

// An image without a black pixel is an empty grid the designer cannot load.
TEST(CelticGridTool, WhiteImageHasNoCells)
{
    TestFolder folder;
    std::string path = folder.write("white.pgm", pgm(2, 2, std::string(4, (char)255)));
    GridRun run = run_grid({folder.path("T"), "0", GUARD, "image", path});
    EXPECT_EQ(run.status, GRID_FATAL_STATUS);
    EXPECT_EQ(run.out, fatal_lines("no black pixels in `" + path + "'"));
}

// Text from the words reaches the designer's command language in the echo
// line: what would split, cut or redirect that line shows as '?'.
TEST(CelticGridTool, EchoLinesCarryNoCommandCharacters)
{
    TestFolder folder;
    std::string name = folder.path("a;b\"c\\d<e>f%g\th\x01i");
    GridRun run = run_grid({folder.path("T"), "0", GUARD, "image", name});
    EXPECT_EQ(run.out, fatal_lines("Can't open file `" + folder.path("a?b?c?d?e?f?g?h?i") +
                                   ".pgm'."));
    EXPECT_EQ(run.err, "Can't open file `" + name + ".pgm'.\n");  // as it is
    run = run_grid({folder.path("x\ny"), "0", GUARD, "box"});
    EXPECT_EQ(run.out, fatal_lines("can't create `" + folder.path("x?y") + ".k'"));
}

// A base name the load line would cut short is quoted in it.
TEST(CelticGridTool, LoadLineQuotesNamesWithBlanks)
{
    TestFolder folder;
    struct Case {
        std::string base;
        bool quoted;
    } cases[] = {{"two words", true}, {"semi;colon", true}, {"per%cent", true},
                 {"quote\"d", false}, {"plain", false}};
    for (const Case& c : cases) {
        std::string base = folder.path(c.base);
        GridRun run = run_grid({base, "0", GUARD, "box"});
        ASSERT_EQ(run.status, 0) << c.base;
        std::string name = base + ".k";
        EXPECT_EQ(run.out, "% Quorvane\nload " + (c.quoted ? "\"" + name + "\"" : name) + "\n");
        EXPECT_EQ(read_file(name).size(), 452u);
    }
    GridRun run = run_grid({folder.path("both \"kinds"), "0", GUARD, "box"});
    EXPECT_EQ(run.out, fatal_lines("can't create `" + folder.path("both ?kinds") + ".k'"));
}

// The program refuses a line of more than GRID_LINE_LIMIT characters whole:
// a load line that long is not written, an echo line is cut to fit.
TEST(CelticGridTool, LinesFitTheProgramsLimit)
{
    TestFolder folder;
    std::string deep = folder.path(std::string(200, 'd')) + "/" + std::string(200, 'e');
    ASSERT_EQ(mkdir(deep.substr(0, deep.rfind('/')).c_str(), 0700), 0);
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    // "load " + base + ".k" is exactly the limit
    std::string base = deep + "/" + std::string(GRID_LINE_LIMIT - 8 - deep.size(), 'f');
    GridRun run = run_grid({base, "0", GUARD, "box"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "% Quorvane\nload " + base + ".k\n");
    EXPECT_EQ(run.out.size() - strlen("% Quorvane\n"), GRID_LINE_LIMIT + 1u);

    base += "f";
    run = run_grid({base, "0", GUARD, "box"});
    EXPECT_EQ(run.status, GRID_FATAL_STATUS);
    std::string line = "echo *** file name too long: `" + base + ".k'";
    EXPECT_EQ(run.out, "% Quorvane\n% no temp files\n" + line.substr(0, GRID_LINE_LIMIT - 3) +
                           "...\n");
    EXPECT_TRUE(read_file(base + ".k").empty());

    std::string image = std::string(600, 'n');
    run = run_grid({folder.path("T"), "0", GUARD, "image", image});
    line = "echo *** Can't open file `" + image + ".pgm'.";
    EXPECT_EQ(run.out, "% Quorvane\n% no temp files\n" + line.substr(0, GRID_LINE_LIMIT - 3) +
                           "...\n");
}

// ---- the table of corners links exactly what the pair loop links ----

namespace {

struct Links {
    std::vector<long> neighbour;
    std::vector<int> edge;
};

Links links_of_grid()
{
    Links l;
    for (long i = 0; i < grid_cell_count; ++i)
        for (int k = 0; k < 4; ++k) {
            const GridCell* n = grid_cells[i].neighbours[k];
            l.neighbour.push_back(n ? n - grid_cells : -1);
            l.edge.push_back(grid_cells[i].neighbour_edges[k]);
        }
    return l;
}

void clear_links()
{
    for (long i = 0; i < grid_cell_count; ++i)
        for (int k = 0; k < 4; ++k) {
            grid_cells[i].neighbours[k] = nullptr;
            grid_cells[i].neighbour_edges[k] = 0;
        }
}

void expect_links_of_pair_loop()
{
    Links table = links_of_grid();
    clear_links();
    for (long a = 0; a < grid_cell_count; ++a)
        for (long b = a + 1; b < grid_cell_count; ++b)
            link_cell_pair(&grid_cells[a], &grid_cells[b]);
    Links pairs = links_of_grid();
    EXPECT_EQ(table.neighbour, pairs.neighbour);
    EXPECT_EQ(table.edge, pairs.edge);
}

// Cells whose corners come from a small crowded pool: edges that match
// several others, points just inside and just outside the tolerance, and
// across the table's bucket bounds.
void make_crowded_cells(unsigned seed, int count)
{
    free(grid_cells);
    grid_cells = (GridCell*)calloc((size_t)count, sizeof(GridCell));
    grid_cell_count = count;
    srand(seed);
    const double steps[] = {0, 0.004, 0.0099, 0.0101, 0.015, 0.02, 0.0301, 0.04};
    for (int i = 0; i < count; ++i) {
        grid_cells[i].index = i;
        for (int k = 0; k < 4; ++k)
            set_vector(grid_cells[i].corners[k], steps[rand() % 8] + rand() % 2,
                       steps[rand() % 8] - rand() % 2, rand() % 3 == 0 ? steps[rand() % 8] : 0);
    }
}

}  // namespace

TEST(CelticGridTool, CornerTableLinksAsThePairLoop)
{
    TestFolder folder;
    std::string pixels;
    srand(7);
    for (int p = 0; p < 30 * 20; ++p)
        pixels += (char)(rand() % 3 ? 0 : 255);
    std::string path = folder.write("noise.pgm", pgm(30, 20, pixels));
    const std::vector<std::string> grids[] = {
        {"box", "", "2", "3", "1", "63"},
        {"box", "", "3", "1", "2", "45"},
        {"star", "", "5", "3", "17"},
        {"star", "", "7", "2"},
        {"image", path},
    };
    for (const auto& words : grids) {
        std::vector<std::string> all = {folder.path("T"), "0", GUARD};
        all.insert(all.end(), words.begin(), words.end());
        ASSERT_EQ(run_grid(all).status, 0);
        SCOPED_TRACE(words[0]);
        expect_links_of_pair_loop();
    }
    for (unsigned seed = 1; seed <= 20; ++seed) {
        make_crowded_cells(seed, 60);
        ASSERT_EQ(link_grid_cells(), 0);
        SCOPED_TRACE(seed);
        expect_links_of_pair_loop();
    }
}

// ---- the built program ----

TEST(CelticGridTool, BuiltProgramInTheHome)
{
    std::string program = QV_CELTIC_GRID_PROGRAM;
    TestFolder folder;
    auto run_program = [&](std::vector<std::string> words, std::string& out) {
        words.insert(words.begin(), program);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        std::string out_path = folder.path("stdout");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid;
        int status = -1;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        out = read_file(out_path);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out, base = folder.path("T");
    EXPECT_EQ(run_program({base, "0", GUARD, "box", "", "1", "1", "1", "63"}, out), 0);
    EXPECT_EQ(out, "% Quorvane\nload " + base + ".k\n");
    EXPECT_EQ(read_file(base + ".k"), mesh_file(unit_box));
    EXPECT_EQ(run_program({base, "0", "48250003", "box"}, out), 254);
    EXPECT_EQ(out, fatal_lines("grid version mismatch (Quorvane 3, grid 2)"));
}
