// The Celtic grid constructor: box, star and image grids of quadrilateral
// cells, their edge links, and the knot file the designer loads.
#include "tools/celtic_grid/celtic_grid.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "construct/celtic/celtic_handshake.h"
#include "knot/fields.h"

GridCell* grid_cells = nullptr;
long grid_cell_count = 0;

static FILE* grid_out_stream = nullptr;
static FILE* grid_err_stream = nullptr;

static FILE* grid_out()
{
    return grid_out_stream ? grid_out_stream : stdout;
}

static FILE* grid_err()
{
    return grid_err_stream ? grid_err_stream : stderr;
}

void celtic_grid_set_output(FILE* out, FILE* err)
{
    grid_out_stream = out;
    grid_err_stream = err;
}

// ---- the fatal exit ----

// The designer runs the echo line through its command language, where these
// would split the line, end it at a comment or redirect it.
static void make_echo_safe(std::string& text)
{
    for (char& c : text) {
        unsigned char u = (unsigned char)c;
        if (u < 32 || u == 127 || strchr(";\"\\<>%", c))
            c = '?';
    }
}

int grid_fatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    make_echo_safe(text);
    static constexpr char echo[] = "echo *** ";
    constexpr size_t room = GRID_LINE_LIMIT - (sizeof echo - 1);
    if (text.size() > room)
        text = text.substr(0, room - 3) + "...";  // a longer line would be dropped whole
    fprintf(grid_out(), "%% no temp files\n%s%s\n", echo, text.c_str());
    fflush(grid_out());
    return GRID_FATAL_STATUS;
}

// ---- the cells ----

static void free_grid_cells()
{
    free(grid_cells);
    grid_cells = nullptr;
    grid_cell_count = 0;
}

// A zeroed array of count cells numbered in order (count as a double, so a
// product of sizes cannot overflow before it is checked).
static int allocate_grid_cells(double count)
{
    free_grid_cells();
    if (!(count <= (double)GRID_CELL_LIMIT))
        return grid_fatal("too many cells");
    long n = (long)count;
    grid_cells = (GridCell*)calloc(n > 0 ? (size_t)n : 1, sizeof(GridCell));
    if (!grid_cells)
        return grid_fatal("out of memory for %ld cells", n);
    grid_cell_count = n;
    for (long i = 0; i < n; ++i)
        grid_cells[i].index = (int)i;
    return 0;
}

GridCell* subdivide_quad(const Vector& p0, const Vector& p1, const Vector& p2, const Vector& p3,
                         int rows, int columns, GridCell* cells)
{
    double e0 = 0;
    for (int i = 0; i < rows; ++i) {
        double e1 = e0 + 1.0 / rows;
        Vector l0, l1, r0, r1;
        interpolate_vector(l0, p3, p0, e0);
        interpolate_vector(l1, p3, p0, e1);
        interpolate_vector(r0, p2, p1, e0);
        interpolate_vector(r1, p2, p1, e1);
        double f0 = 0;
        for (int j = 0; j < columns; ++j) {
            double f1 = f0 + 1.0 / columns;
            GridCell* cell = cells++;
            interpolate_vector(cell->corners[0], l1, r1, f0);
            interpolate_vector(cell->corners[1], l1, r1, f1);
            interpolate_vector(cell->corners[2], l0, r0, f1);
            interpolate_vector(cell->corners[3], l0, r0, f0);
            f0 = f1;
        }
        e0 = e1;
    }
    return cells;
}

// ---- linking ----

static bool corners_match(const Vector& p, const Vector& q)
{
    return std::fabs(p.x - q.x) <= GRID_CORNER_TOLERANCE &&
           std::fabs(p.y - q.y) <= GRID_CORNER_TOLERANCE &&
           std::fabs(p.z - q.z) <= GRID_CORNER_TOLERANCE;
}

// Edge i of a and edge k of b are one edge walked the other way round.
static bool edges_match(const GridCell* a, int i, const GridCell* b, int k)
{
    return corners_match(a->corners[i], b->corners[(k + 1) % 4]) &&
           corners_match(a->corners[(i + 1) % 4], b->corners[k]);
}

void link_cell_pair(GridCell* a, GridCell* b)
{
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (edges_match(a, i, b, k)) {
                a->neighbours[i] = b;
                b->neighbours[k] = a;
                a->neighbour_edges[i] = (unsigned char)k;
                b->neighbour_edges[k] = (unsigned char)i;
            }
}

// Corners are found through buckets four tolerances wide, offset so that
// whole and even coordinates sit in the middle of one: a corner's matches lie
// in its own bucket or in the one beside it on the side it is near.
static constexpr double BUCKET_WIDTH = 4 * GRID_CORNER_TOLERANCE;

namespace {

// The buckets a point within the tolerance of a corner may lie in, one or
// two a coordinate; the first is the corner's own.
struct CornerBuckets {
    int64_t options[3][2];
    int counts[3];
};

// Open addressing over every edge, filed under the buckets of its end corner
// and then its start corner (where a matching edge starts and ends). An entry
// is the high half of the key and the edge's number (cell * 4 + edge) plus 1,
// 0 when empty. The table is far larger than the caches, so slots are
// fetched a few cells ahead of their use.
struct EdgeTable {
    uint64_t mask = 0;
    uint64_t* entries = nullptr;
};

}  // namespace

constexpr long FETCH_AHEAD = 4;  // cells

static void corner_buckets(const Vector& corner, CornerBuckets& b)
{
    const double u[3] = {corner.x, corner.y, corner.z};
    for (int k = 0; k < 3; ++k) {
        double t = (u[k] + BUCKET_WIDTH / 2) * (1 / BUCKET_WIDTH);
        if (!(t > -1e15 && t < 1e15))
            t = 0;  // far out or not a number: one shared bucket, the exact test decides
        int64_t q = (int64_t)t;
        q -= (double)q > t;  // floor
        double f = t - (double)q;
        b.options[k][0] = q;
        b.options[k][1] = f < 0.5 ? q - 1 : q + 1;
        b.counts[k] = f < 0.3 || f > 0.7 ? 2 : 1;
    }
}

static void cell_buckets(const GridCell& cell, CornerBuckets b[4])
{
    for (int k = 0; k < 4; ++k)
        corner_buckets(cell.corners[k], b[k]);
}

// The key of a corner pair, each corner through one choice of its buckets.
static uint64_t edge_key(const CornerBuckets& first, const int c1[3], const CornerBuckets& second,
                         const int c2[3])
{
    uint64_t h = (uint64_t)first.options[0][c1[0]] * 0x9e3779b97f4a7c15ULL;
    h += (uint64_t)first.options[1][c1[1]] * 0xc2b2ae3d27d4eb4fULL;
    h += (uint64_t)first.options[2][c1[2]] * 0x165667b19e3779f9ULL;
    h += (uint64_t)second.options[0][c2[0]] * 0xd6e8feb86659fd93ULL;
    h += (uint64_t)second.options[1][c2[1]] * 0xff51afd7ed558ccdULL;
    h += (uint64_t)second.options[2][c2[2]] * 0xc4ceb9fe1a85ec53ULL;
    // splitmix64's finaliser
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ h >> 31;
}

static constexpr int own_bucket[3] = {0, 0, 0};

static bool build_edge_table(EdgeTable& table)
{
    uint64_t n = (uint64_t)grid_cell_count * 4;
    uint64_t size = 16;
    while (size < 2 * n)
        size <<= 1;
    table.mask = size - 1;
    table.entries = (uint64_t*)calloc(size, sizeof(uint64_t));
    uint64_t* keys = (uint64_t*)malloc((n ? n : 1) * sizeof(uint64_t));
    if (!table.entries || !keys) {
        free(keys);
        return false;
    }
    for (long x = 0; x < grid_cell_count; ++x) {
        CornerBuckets b[4];
        cell_buckets(grid_cells[x], b);
        for (int k = 0; k < 4; ++k)
            keys[4 * x + k] = edge_key(b[(k + 1) % 4], own_bucket, b[k], own_bucket);
    }
    for (uint64_t e = 0; e < n; ++e) {
        if (e + 4 * FETCH_AHEAD < n)
            __builtin_prefetch(&table.entries[keys[e + 4 * FETCH_AHEAD] & table.mask], 1);
        uint64_t slot = keys[e] & table.mask;
        while (table.entries[slot])
            slot = (slot + 1) & table.mask;
        table.entries[slot] = (keys[e] & 0xffffffff00000000ULL) | (e + 1);
    }
    free(keys);
    return true;
}

// The pair loop writes a slot last from the highest partner above the cell,
// at its highest matching edge; failing that from the highest one below.
static bool later_write(long cell, long partner, int edge, long best, int best_edge)
{
    if (best < 0)
        return true;
    bool above = partner > cell, best_above = best > cell;
    if (above != best_above)
        return above;
    if (partner != best)
        return partner > best;
    return edge > best_edge;
}

// Edge j of cell x against every filed edge near its reversed corners.
static void link_edge(const EdgeTable& table, long x, int j, const CornerBuckets b[4])
{
    GridCell& cell = grid_cells[x];
    const CornerBuckets& start = b[j];
    const CornerBuckets& end = b[(j + 1) % 4];
    long best = -1;
    int best_edge = 0;
    int c[6] = {0, 0, 0, 0, 0, 0};  // the choice of each coordinate's bucket
    const int counts[6] = {start.counts[0], start.counts[1], start.counts[2],
                           end.counts[0],   end.counts[1],   end.counts[2]};
    for (;;) {
        uint64_t key = edge_key(start, c, end, c + 3);
        for (uint64_t slot = key & table.mask; table.entries[slot];
             slot = (slot + 1) & table.mask) {
            uint64_t entry = table.entries[slot];
            if ((entry ^ key) >> 32)
                continue;
            uint64_t edge = (entry & 0xffffffffULL) - 1;
            long y = (long)(edge / 4);
            int k = (int)(edge % 4);
            if (y != x && edges_match(&cell, j, &grid_cells[y], k) &&
                later_write(x, y, k, best, best_edge)) {
                best = y;
                best_edge = k;
            }
        }
        int k = 0;
        while (k < 6 && ++c[k] == counts[k])
            c[k++] = 0;
        if (k == 6)
            break;
    }
    if (best >= 0) {
        cell.neighbours[j] = &grid_cells[best];
        cell.neighbour_edges[j] = (unsigned char)best_edge;
    }
}

int link_grid_cells()
{
    EdgeTable table;
    if (!build_edge_table(table)) {
        free(table.entries);
        return grid_fatal("out of memory for the links of %ld cells", grid_cell_count);
    }
    CornerBuckets ring[FETCH_AHEAD + 1][4];
    for (long x = 0; x < grid_cell_count && x < FETCH_AHEAD; ++x)
        cell_buckets(grid_cells[x], ring[x % (FETCH_AHEAD + 1)]);
    for (long x = 0; x < grid_cell_count; ++x) {
        long ahead = x + FETCH_AHEAD;
        if (ahead < grid_cell_count) {
            CornerBuckets* b = ring[ahead % (FETCH_AHEAD + 1)];
            cell_buckets(grid_cells[ahead], b);
            for (int j = 0; j < 4; ++j)
                __builtin_prefetch(
                    &table.entries[edge_key(b[j], own_bucket, b[(j + 1) % 4], own_bucket) &
                                   table.mask]);
        }
        for (int j = 0; j < 4; ++j)
            link_edge(table, x, j, ring[x % (FETCH_AHEAD + 1)]);
    }
    free(table.entries);
    return 0;
}

// ---- box and star ----

namespace {

// One face of the box: corner signs of (A, B, C) for P0..P3, and which of
// A, B, C counts its rows and its columns.
struct BoxFace {
    int bit;
    int signs[4][3];
    int rows, columns;  // 0 A, 1 B, 2 C
};

}  // namespace

// In the order the faces continue the cell array.
static constexpr BoxFace box_faces[] = {
    {16, {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, 1, 0},
    {32, {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, 0, 1},
    {1, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, 2, 1},
    {2, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, 1, 2},
    {4, {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, 0, 2},
    {8, {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, 2, 0},
};

int build_box_grid(int a, int b, int c, int faces)
{
    // A face set of none of the six faces would make an empty grid.
    if (a <= 0 || b <= 0 || c <= 0 || faces == 0 || (faces & 63) == 0)
        return grid_fatal("Hideous values for parameters.");
    const double size[3] = {(double)a, (double)b, (double)c};
    double count = 0;
    for (const BoxFace& face : box_faces)
        if (faces & face.bit)
            count += size[face.rows] * size[face.columns];
    if (int status = allocate_grid_cells(count))
        return status;
    GridCell* next = grid_cells;
    for (const BoxFace& face : box_faces) {
        if (!(faces & face.bit))
            continue;
        Vector p[4];
        for (int k = 0; k < 4; ++k)
            set_vector(p[k], face.signs[k][0] * size[0], face.signs[k][1] * size[1],
                       face.signs[k][2] * size[2]);
        next = subdivide_quad(p[0], p[1], p[2], p[3], (int)size[face.rows],
                              (int)size[face.columns], next);
    }
    return link_grid_cells();
}

int build_star_grid(int sectors, int rings, double size, double angle)
{
    if (sectors < 1 || rings < 1 || !std::isfinite(size) || !std::isfinite(angle))
        return grid_fatal("Hideous values for parameters.");
    if (int status = allocate_grid_cells((double)sectors * rings * rings))
        return status;
    const double pi = 3.14159265358979323846;
    double radius = rings * size, half = pi / sectors;
    Vector origin = {0, 0, 0};
    GridCell* next = grid_cells;
    for (int k = 0; k < sectors; ++k) {
        double theta = angle + k * 2 * pi / sectors;
        Vector p1 = {radius / 2 * std::cos(theta - half), radius / 2 * std::sin(theta - half), 0};
        Vector p2 = {radius * std::cos(theta), radius * std::sin(theta), 0};
        Vector p3 = {radius / 2 * std::cos(theta + half), radius / 2 * std::sin(theta + half), 0};
        next = subdivide_quad(origin, p1, p2, p3, rings, rings, next);
    }
    return link_grid_cells();
}

// ---- the image ----

// No header is near this long; an endless stream (a pipe, a device) ends
// the header here.
static constexpr long PNM_HEADER_LIMIT = 1 << 20;

// One line of at most size - 1 characters, the rest of a longer one passed
// over; 0 at the end of the file or of the header's budget of bytes.
static int read_header_line(FILE* file, char* line, int size, long& budget)
{
    int n = 0, c;
    bool any = false;
    while (budget > 0 && (c = fgetc(file)) != EOF) {
        --budget;
        any = true;
        if (c == '\n')
            break;
        if (n < size - 1)
            line[n++] = (char)c;
    }
    line[n] = '\0';
    return any;
}

// The next line that is neither blank nor a comment.
static int read_content_line(FILE* file, char* line, int size, long& budget)
{
    while (read_header_line(file, line, size, budget)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')
            ++p;
        if (*p && *p != '#')
            return 1;
    }
    return 0;
}

// Up to max leading decimal integers of text, each clamped to an int.
static int read_header_numbers(const char* text, int* values, int max)
{
    int n = 0;
    const char* p = text;
    while (n < max) {
        char* end;
        long v = strtol(p, &end, 10);
        if (end == p)
            break;
        values[n++] = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
        p = end;
    }
    return n;
}

int grid_read_pnm_header(FILE* file, const char* name, GridPnmHeader& header)
{
    header = GridPnmHeader{0, 0, 0};
    long budget = PNM_HEADER_LIMIT;
    char first[30];
    if (!read_header_line(file, first, sizeof first, budget) || first[0] != 'P' || first[1] < '4' ||
        first[1] > '6') {
        fprintf(grid_err(), "File `%s' not a PBM, PGM, or PPM file.\n", name);
        return 0;
    }
    header.type = first[1];
    char line[300];
    int values[3];
    // The maximum value may end the size line (or the height line).
    bool have_maximum = false;
    if (read_content_line(file, line, sizeof line, budget)) {
        int got = read_header_numbers(line, values, 3);
        if (got >= 1)
            header.width = values[0];
        if (got >= 2)
            header.height = values[1];
        have_maximum = got == 3;
        if (got == 1 && read_content_line(file, line, sizeof line, budget)) {
            got = read_header_numbers(line, values, 2);
            if (got >= 1)
                header.height = values[0];
            have_maximum = got == 2;
        }
    }
    if (header.type != '4' && !have_maximum)
        read_content_line(file, line, sizeof line, budget);
    if (header.width < 1 || header.width > GRID_IMAGE_SIZE_LIMIT || header.height < 1 ||
        header.height > GRID_IMAGE_SIZE_LIMIT) {
        fprintf(grid_err(), "Bad size of (%d, %d) for image, aborting load.\n", header.width,
                header.height);
        return 0;
    }
    fprintf(grid_err(), "Opened file `%s' of type P%c and size (%d, %d).\n", name, header.type,
            header.width, header.height);
    return 1;
}

int build_image_grid_from(FILE* file, const char* name)
{
    GridPnmHeader header;
    if (!grid_read_pnm_header(file, name, header))
        return grid_fatal("Can't open file `%s'.", name);
    if (header.type != '5')
        return grid_fatal("File `%s' is not a PGM file.", name);
    size_t size = (size_t)header.width * (size_t)header.height;
    unsigned char* pixels = (unsigned char*)malloc(size);
    if (!pixels)
        return grid_fatal("out of memory for the pixels of `%s'", name);
    size_t got = fread(pixels, 1, size, file);
    if (got < size) {
        fprintf(grid_err(), "Found %zu of %zu pixels.\n", got, size);
        free(pixels);
        return grid_fatal("File `%s' is too short.", name);
    }
    long black = 0;
    for (size_t p = 0; p < size; ++p)
        black += pixels[p] < GRID_BLACK_LEVEL;
    fprintf(grid_err(), "Found %ld black pixels.\n", black);
    if (black == 0) {
        // An empty grid is one the designer refuses to load.
        free(pixels);
        return grid_fatal("no black pixels in `%s'", name);
    }
    if (int status = allocate_grid_cells((double)black)) {
        free(pixels);
        return status;
    }
    GridCell* next = grid_cells;
    const unsigned char* pixel = pixels;
    for (int row = 0; row < header.height; ++row) {
        double y = header.height - 1 - row;
        for (int x = 0; x < header.width; ++x, ++pixel) {
            if (*pixel >= GRID_BLACK_LEVEL)
                continue;
            GridCell* cell = next++;
            set_vector(cell->corners[0], x, y, 0);
            set_vector(cell->corners[1], x + 1, y, 0);
            set_vector(cell->corners[2], x + 1, y + 1, 0);
            set_vector(cell->corners[3], x, y + 1, 0);
        }
    }
    free(pixels);
    fprintf(grid_err(), "Found %ld cells.\n\n", grid_cell_count);
    return link_grid_cells();
}

int build_image_grid(const char* name)
{
    FILE* file = fopen(name, "rb");
    if (!file) {
        fprintf(grid_err(), "Can't open file `%s'.\n", name);
        return grid_fatal("Can't open file `%s'.", name);
    }
    int status = build_image_grid_from(file, name);
    fclose(file);
    return status;
}

std::string add_suffix_once(const char* text, const char* suffix)
{
    size_t n = strlen(text), m = strlen(suffix);
    if (n >= m && strcasecmp(text + n - m, suffix) == 0)
        return text;
    return std::string(text) + suffix;
}

// ---- the knot file ----

int write_grid_knot_stream(FILE* file)
{
    static constexpr char header[] = "Quorvane 1.0  \f\n";
    static constexpr int32_t mesh_code = (int32_t)('M' << 24 | 'e' << 16 | 's' << 8 | 'h');
    fwrite(header, 1, sizeof header - 1, file);
    fwrite("CELT", 1, 4, file);
    write_be32((int32_t)(69 * grid_cell_count + 8), file);
    write_be32(mesh_code, file);
    write_be32((int32_t)grid_cell_count, file);
    for (long i = 0; i < grid_cell_count; ++i) {
        const GridCell& cell = grid_cells[i];
        for (int k = 0; k < 4; ++k) {
            write_be_vector(cell.corners[k], file);
            write_be32(cell.neighbours[k] ? cell.neighbours[k]->index : -1, file);
        }
        for (int k = 0; k < 4; ++k)
            fputc(cell.neighbour_edges[k], file);
        fputc(0, file);  // active, no breaklines
    }
    fwrite("endf\n\n", 1, 6, file);
    return !ferror(file);
}

int write_grid_knot_file(const char* name)
{
    FILE* file = fopen(name, "wb");
    if (!file)
        return grid_fatal("can't create `%s'", name);
    // A large grid is many megabytes: few large writes.
    setvbuf(file, nullptr, _IOFBF, 1 << 20);
    int written = write_grid_knot_stream(file);
    if (fclose(file) != 0 || !written) {
        remove(name);  // a part of a grid would load as a broken one
        return grid_fatal("can't create `%s'", name);
    }
    return 0;
}

// ---- the program ----

// The load line goes through the command language: a blank, ';' or '%'
// would cut the name short, so such a name is quoted, and a name no line can
// carry is refused.
static bool name_fits_load_line(const std::string& name, bool& quoted)
{
    quoted = false;
    bool has_quote = false;
    for (char c : name) {
        unsigned char u = (unsigned char)c;
        if (u < 32 || u == 127)
            return false;
        if (c == ' ' || c == ';' || c == '%')
            quoted = true;
        if (c == '"')
            has_quote = true;
    }
    return !(quoted && has_quote);
}

static bool name_fits_line_limit(const std::string& name, bool quoted)
{
    return strlen("load ") + name.size() + (quoted ? 2 : 0) <= (size_t)GRID_LINE_LIMIT;
}

static double number_word(int argc, char** argv, int k)
{
    return k < argc ? strtod(argv[k], nullptr) : 0.0;
}

// The number plus a half, truncated towards zero; bounded so that the
// conversion is defined (a size this far out is too many cells anyway).
static int rounded_word(int argc, char** argv, int k)
{
    double v = number_word(argc, argv, k) + 0.5;
    if (std::isnan(v))
        return 0;
    return v < -1e9 ? -1000000000 : v > 1e9 ? 1000000000 : (int)v;
}

static int build_grid(int argc, char** argv)
{
    // Read as an int, as the designer writes it.
    long guard = strtol(argv[3], nullptr, 10);
    guard = guard < INT_MIN ? INT_MIN : guard > INT_MAX ? INT_MAX : guard;
    if (guard != CELTIC_HANDSHAKE)
        return grid_fatal("grid version mismatch (Quorvane %lld, grid %d)",
                          (long long)guard - CELTIC_HANDSHAKE_BASE, CELTIC_GRID_VERSION);
    switch (grid_type_code(argv[4])) {
    case 1: {
        int a = rounded_word(argc, argv, 6), b = rounded_word(argc, argv, 7),
            c = rounded_word(argc, argv, 8), f = rounded_word(argc, argv, 9);
        return build_box_grid(a <= 0 ? 1 : a, b <= 0 ? 1 : b, c <= 0 ? 1 : c, f <= 0 ? 63 : f);
    }
    case 2: {
        int n = rounded_word(argc, argv, 6), m = rounded_word(argc, argv, 7);
        if (n < 3)
            n = 3;
        if (m < 1)
            m = 1;
        double angle = (number_word(argc, argv, 8) + 90) * 0.017453292519943295;
        return build_star_grid(n, m, 2.0 * m, angle);
    }
    case 3:
        if (argc < 6)
            return grid_fatal("too few arguments");
        return build_image_grid(add_suffix_once(argv[5], ".pgm").c_str());
    case 4:
        return grid_fatal("not implemented yet");
    default:
        return grid_fatal("unknown grid type");
    }
}

int grid_type_code(const char* word)
{
    // In the order of their codes, 1 to 4.
    static constexpr const char* types[] = {"box", "star", "image", "voxel"};
    size_t n = strlen(word);
    if (n == 0)
        return 0;
    for (int k = 0; k < 4; ++k)
        if (n <= strlen(types[k]) && strncmp(word, types[k], n) == 0)
            return k + 1;
    return 0;
}

int celtic_grid_main(int argc, char** argv)
{
    fputs("% Quorvane\n", grid_out());
    if (argc < 5)
        return grid_fatal("too few arguments");
    if (int status = build_grid(argc, argv))
        return status;
    std::string name = std::string(argv[1]) + ".k";
    bool quoted;
    if (!name_fits_load_line(name, quoted))
        return grid_fatal("can't create `%s'", name.c_str());
    if (!name_fits_line_limit(name, quoted))
        return grid_fatal("file name too long: `%s'", name.c_str());
    if (int status = write_grid_knot_file(name.c_str()))
        return status;
    fprintf(grid_out(), quoted ? "load \"%s\"\n" : "load %s\n", name.c_str());
    fflush(grid_out());
    return 0;
}
