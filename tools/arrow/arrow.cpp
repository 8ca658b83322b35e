// The arrow and tube scenery constructor: the pass-0 script, the readers of
// the temporary file and the OBJ export, and the EOBJ writers.
#include "tools/arrow/arrow.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns an exported knot mesh into a scenery object in two passes. Pass 0 prints the commands that
// write a temporary file and an OBJ export; the other pass reads both, writes an EOBJ file and
// prints the commands that load it. What is printed is meant to be run as commands, so errors are
// printed as `echo` lines and passed up as a status. The mesh is shared: read_obj_mesh fills it,
// second_pass moves its positions for an arrow, and the writers read it, so they have to run in
// that order.
static FILE* arrow_output = nullptr;
static ArrowMesh mesh;

static FILE* out()
{
    return arrow_output ? arrow_output : stdout;
}

// Null sends the output back to stdout. The stream stays the caller's: it is flushed here but not
// closed.
void set_arrow_output(FILE* file)
{
    arrow_output = file;
}

// Refers to the shared mesh, so the next read_obj_mesh changes what the caller sees. After an
// arrow pass the positions are the lifted ones.
const ArrowMesh& arrow_mesh()
{
    return mesh;
}

// Does not end the program: callers return its value at once. The text goes out as it is, so
// anything taken from the user has to pass through echo_safe_text first.
int arrow_fatal(const char* text)
{
    fprintf(out(), "echo *** error: %s\n", text);
    fflush(out());
    return arrow_fatal_status;
}

std::string echo_safe_text(const char* text)
{
    std::string safe = text;
    for (char& c : safe) {
        // Where char is signed, bytes above 127 are negative and would count as control characters
        // without this cast.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || strchr(";\"\\<>%", c))
            c = '?';
    }
    return safe;
}

// ---- reading ----

// The next line into buffer, at most arrow_line_limit characters of it
// without its newline; the rest of a longer line is passed over, never read
// as a line of its own. False at the end of the file.
static bool read_limited_line(FILE* file, char (&buffer)[arrow_line_limit + 1])
{
    int length = 0, c;
    bool any = false;
    while ((c = getc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        // Characters past the limit are still read, which keeps the next call at the start of a
        // real line.
        if (length < arrow_line_limit)
            buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
    // True for an empty line and for a last line without a newline; false when not one character
    // was left.
    return any;
}

// The text from character `from` on, or "" when the line is shorter.
static const char* from_character(const char* line, size_t from)
{
    return strlen(line) >= from ? line + from : "";
}

// A decimal int as %d reads it; false for none or one out of range.
static bool scan_int(const char*& p, long long& value)
{
    char* end;
    errno = 0;
    long v = strtol(p, &end, 10);
    // long can be wider than int, so the int range is checked as well as ERANGE. On failure p and
    // value stay as they were.
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = v;
    p = end;
    return true;
}

static bool scan_double(const char*& p, double& value)
{
    char* end;
    value = strtod(p, &end);
    if (end == p)
        return false;
    p = end;
    return true;
}

static bool scan_vector(const char* p, Vector& v)
{
    // Stops at the first missing number, which can leave v partly filled; callers drop it when
    // this is false.
    return scan_double(p, v.x) && scan_double(p, v.y) && scan_double(p, v.z);
}

// "%d//%d %d//%d %d//%d %d//%d": the four vertex numbers of a face.
static bool scan_face(const char* p, long long (&vertex)[4])
{
    for (long long& v : vertex) {
        // The normal's number is read to check the form and then dropped: the writers use the
        // vertex number for both the position and the normal.
        long long normal;
        if (!scan_int(p, v) || strncmp(p, "//", 2) != 0)
            return false;
        p += 2;
        if (!scan_int(p, normal))
            return false;
    }
    return true;
}

int read_temporary_file(FILE* file, ArrowKnotData& data)
{
    char line[arrow_line_limit + 1];
    data = ArrowKnotData{};
    // The result can be ignored, because an empty file leaves an empty line and the first count
    // then fails to scan.
    read_limited_line(file, line);
    const char* p = line;
    long long counts[4];
    for (long long& count : counts)
        if (!scan_int(p, count))
            return arrow_fatal("invalid data in temporary file");
    data.ncomps = static_cast<int>(counts[0]);
    data.nbeads = static_cast<int>(counts[1]);
    data.nseg = static_cast<int>(counts[2]);
    data.ncurnbeads = static_cast<int>(counts[3]);

    read_limited_line(file, line);
    // The first three characters are a prefix before the three colour numbers.
    p = from_character(line, 3);
    for (double& c : data.rgb)
        if (!scan_double(p, c))
            return arrow_fatal("invalid colour data in temporary file");

    read_limited_line(file, line);
    // A line too short to have a character 16 gives "" and so counts as closed.
    data.open = strncmp(from_character(line, 16), "open", 4) == 0;
    return 0;
}

// The three numbers of text as the next entry of store, when there is room.
static int store_vector(const char* text, std::vector<Vector>& store, int& count, long long room,
                        const char* bad, const char* full)
{
    Vector v;
    if (!scan_vector(text, v))
        return arrow_fatal(bad);
    // Bounds how far a file that does not match the expected counts can grow the mesh.
    if (count >= room)
        return arrow_fatal(full);
    store.push_back(v);
    ++count;
    return 0;
}

int read_obj_mesh(FILE* file, int expected_vertices, int expected_polygons)
{
    mesh = ArrowMesh{};
    // Added as long long, since an expected count near INT_MAX plus the margin would overflow an
    // int.
    const long long vertex_room = static_cast<long long>(expected_vertices) + arrow_room_margin;
    const long long quad_room = static_cast<long long>(expected_polygons) + arrow_room_margin;
    char line[arrow_line_limit + 1];
    while (read_limited_line(file, line)) {
        // Has to come before the plain 'v' test, which would take normals for positions. Lines
        // starting with other letters than v and f are passed over.
        if (line[0] == 'v' && line[1] == 'n') {
            int status = store_vector(from_character(line, 3), mesh.normals, mesh.nnormals,
                                      vertex_room, "bad data for normal", "too many normals");
            if (status)
                return status;
        } else if (line[0] == 'v') {
            int status = store_vector(from_character(line, 2), mesh.positions, mesh.nvertices,
                                      vertex_room, "bad data for vertex", "too many vertices");
            if (status)
                return status;
        } else if (line[0] == 'f') {
            long long vertex[4];
            if (!scan_face(from_character(line, 2), vertex))
                return arrow_fatal("bad data for vertex");
            if (mesh.nquads >= quad_room)
                return arrow_fatal("too many faces");
            // OBJ numbers start at 1, the mesh's at 0. The range is not checked here;
            // write_tube_eobj folds the numbers into it.
            for (long long v : vertex)
                mesh.quads.push_back(v - 1);
            ++mesh.nquads;
        }
    }
    return 0;
}

// ---- writing ----

static long long positive_modulo(long long value, long long modulus)
{
    // The remainder takes the sign of value: -1 % 12 is -1, which becomes 11. The modulus must be
    // positive.
    long long r = value % modulus;
    return r < 0 ? r + modulus : r;
}

// A normal the export did not write counts as the zero vector.
static Vector normal_of(long long vertex)
{
    // Tests the upper bound alone, so vertex must not be negative; callers pass loop counters or
    // results of positive_modulo.
    return vertex < mesh.nnormals ? mesh.normals[vertex] : Vector{0, 0, 0};
}

static Vector position_of(long long vertex)
{
    return vertex < mesh.nvertices ? mesh.positions[vertex] : Vector{0, 0, 0};
}

static void write_vector_line(FILE* file, const Vector& v)
{
    fprintf(file, "%f %f %f\n", v.x, v.y, v.z);
}

// Closes the file; a write that failed on the way is fatal.
static int finish_eobj(FILE* file)
{
    // Read before fclose, after which the stream may not be touched. fclose can fail too, when it
    // writes out what was still buffered.
    bool failed = ferror(file) != 0;
    if (fclose(file) != 0 || failed)
        return arrow_fatal("can't write EOBJ file");
    return 0;
}

int write_tube_eobj(const char* name, int nvertices, int npolygons, const double rgb[3])
{
    FILE* file = fopen(name, "w");
    if (!file)
        return arrow_fatal("can't open EOBJ file");
    fprintf(file, "# scenery A\n%d\n", 2 * nvertices);
    for (int v = 0; v < nvertices; ++v) {
        write_vector_line(file, normal_of(v));
        write_vector_line(file, position_of(v));
    }
    fprintf(file, "c %f %f %f\n", rgb[0], rgb[1], rgb[2]);
    // The export may hold fewer faces than expected, and the quads may not be read past their end.
    int faces = npolygons < mesh.nquads ? npolygons : mesh.nquads;
    for (int q = 0; q < faces; ++q) {
        fputc('F', file);
        for (int corner = 0; corner < 4; ++corner) {
            long long a = positive_modulo(mesh.quads[4 * q + corner], nvertices);
            // Position first, then normal: vertex 3 gives "7 6".
            fprintf(file, " %lld %lld", 2 * a + 1, 2 * a);
        }
        fputc('\n', file);
    }
    return finish_eobj(file);
}

// Writes nseg rim points around the ring that starts at base, then the tip, and for a fancy head
// two normals per rim point. write_arrowhead_faces and the count in write_arrow_eobj depend on
// this order and number of lines.
void write_arrowhead_vertices(FILE* file, int npolygons, long long base, int nseg, bool fancy,
                              double head_length)
{
    const long long P = npolygons;
    const int n = nseg;
    Vector axis;
    // Two neighbouring normals lie across the tube, so their cross product points along it; the
    // order around the ring decides which way.
    cross_vector(axis, normal_of(positive_modulo(base, P)), normal_of(positive_modulo(base + 1, P)));
    normalize_vector(axis, axis);

    Vector sum{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        long long k = positive_modulo(base + i, P);
        Vector p = position_of(k), lifted;
        mult_vector(lifted, 0.44, normal_of(k));
        add_vector(lifted, lifted, p);
        write_vector_line(file, lifted);
        // Sums the ring's own points, not the lifted ones, so that the mean below is the ring's
        // centre, from which the tip is set head_length along the axis.
        add_vector(sum, sum, p);
    }
    Vector tip;
    mult_vector(tip, 1.0 / n, sum);
    Vector along;
    mult_vector(along, head_length, axis);
    add_vector(tip, tip, along);
    write_vector_line(file, tip);
    if (!fancy)
        return;

    // The normal of q turned perpendicular to the cone's slant line from q.
    auto slant_normal = [&](long long q) {
        Vector d, foot, side, g;
        mult_vector(foot, 1.08, normal_of(q));
        add_vector(foot, foot, position_of(q));
        sub_vector(d, tip, foot);
        cross_vector(side, normal_of(q), d);
        // d x (normal x d) is the normal without its part along d, scaled by the square of d's
        // length; normalizing removes the scale.
        cross_vector(g, d, side);
        normalize_vector(g, g);
        return g;
    };
    for (int i = 1; i <= n; ++i) {
        long long j = positive_modulo(base + i - 1, P);
        long long next = positive_modulo(base + (i == n ? 0 : i), P);
        Vector g = slant_normal(j), shared;
        // The sum of two neighbouring slant normals, normalized, gives the tip a normal for the
        // face between them. The last face closes the ring with the first point.
        add_vector(shared, g, slant_normal(next));
        normalize_vector(shared, shared);
        write_vector_line(file, g);
        write_vector_line(file, shared);
    }
}

void write_arrowhead_faces(FILE* file, long long first_line, int nseg, bool fancy)
{
    // L is the first rim line and T the tip. For a fancy head, T + 2i - 1 is the slant normal of
    // rim point i and T + 2i the shared normal of face i, with i from 1.
    const long long L = first_line, T = first_line + nseg;
    fputc('f', file);
    // The base runs backwards so that it faces away from the sides. With L = 10 and nseg = 3 it is
    // "f 12 11 10", and the plain sides are "f 10 11 13", "f 11 12 13" and "f 12 10 13".
    for (long long line = L + nseg - 1; line >= L; --line)
        fprintf(file, " %lld", line);
    fputc('\n', file);
    for (int i = 1; i <= nseg; ++i) {
        int d = i == nseg ? 0 : i;
        if (fancy)  // position line first in every pair
            fprintf(file, "F %lld %lld %lld %lld %lld %lld\n", L + i - 1, T + 2 * i - 1, L + d,
                    T + 2 * d + 1, T, T + 2 * i);
        else
            fprintf(file, "f %lld %lld %lld\n", L + i - 1, L + d, T);
    }
}

int write_arrow_eobj(const char* name, int npolygons, bool fancy, bool head, long long s,
                     long long m, double head_length, const double rgb[3], int nseg)
{
    FILE* file = fopen(name, "w");
    if (!file)
        return arrow_fatal("can't open EOBJ file");
    // m sections need m + 1 rings of n vertices.
    const long long n = nseg, P = npolygons, r = (m + 1) * n;
    // Must equal the number of vector lines written below. With n = 12 and m = 2, r is 36, so a
    // fancy arrow with a head has 72 + 37 = 109.
    const long long count = (fancy ? 2 * r : r) + (head ? (fancy ? 3 * n : n) + 1 : 0);
    fprintf(file, "# scenery %c\n%lld\n", fancy ? 'B' : 'C', count);
    for (long long i = 0; i < r; ++i) {
        // Starts s rings in and wraps at the end of the mesh, so an arrow may run past the last
        // vertex and go on from the first.
        long long k = positive_modulo(s * n + i, P);
        if (fancy)
            write_vector_line(file, normal_of(k));
        write_vector_line(file, position_of(k));
    }
    // The head stands on the last ring of the shaft, m rings after the start.
    if (head)
        write_arrowhead_vertices(file, npolygons, n * (s + m), nseg, fancy, head_length);
    fprintf(file, "c %f %f %f\n", rgb[0], rgb[1], rgb[2]);
    for (long long i = 0; i < m; ++i)
        for (long long k = 0; k < n; ++k) {
            // Closes the ring: with n = 12, i = 0 and k = 11 the corners are 11, 0, 12 and 23.
            long long next = (k + 1) % n;
            long long corner[4] = {i * n + k, i * n + next, (i + 1) * n + next, (i + 1) * n + k};
            if (fancy)  // position line first in every pair
                fprintf(file, "F %lld %lld %lld %lld %lld %lld %lld %lld\n", 2 * corner[0] + 1,
                        2 * corner[0], 2 * corner[1] + 1, 2 * corner[1], 2 * corner[2] + 1,
                        2 * corner[2], 2 * corner[3] + 1, 2 * corner[3]);
            else
                fprintf(file, "f %lld %lld %lld %lld\n", corner[0], corner[1], corner[2],
                        corner[3]);
        }
    // The head's lines follow the shaft's, which take 2r lines with normals and r without.
    if (head)
        write_arrowhead_faces(file, fancy ? 2 * r : r, nseg, fancy);
    return finish_eobj(file);
}

// ---- the passes ----

// Characters that would change the meaning of the command lines the base
// name is printed into.
static bool is_safe_base_name(const char* name)
{
    if (!*name)
        return false;
    // A space is tested by itself because echo_safe_text keeps it. A '?' in the name is refused
    // too, since it looks the same as a replaced character.
    for (const char* p = name; *p; ++p)
        if (*p == ' ' || echo_safe_text(std::string(1, *p).c_str())[0] == '?')
            return false;
    return true;
}

static void print_first_pass(const char* base, bool tube)
{
    FILE* o = out();
    fprintf(o, "%% run again\n");
    // These three commands fill the temporary file in the order read_temporary_file takes its
    // lines: counts, colour, open.
    fprintf(o, "info s > %s\n", base);
    fprintf(o, "colour >> %s\n", base);
    fprintf(o, "open >> %s\n", base);
    fprintf(o, "silent=t\n");
    // The tube export needs other drawing parameters, so they are saved before and restored after
    // it.
    if (tube)
        fprintf(o, "parsave\ndraw brok\nbroff=0\nobjout norm %s\nparrestore\n", base);
    else
        fprintf(o, "objout norm %s\n", base);
    fprintf(o, "silent=f\n");
}

// value·ncur + 0.5 truncated towards zero, as a double so that no value
// overflows; NaN becomes 0.
static double sections_of(const char* word, int ncur)
{
    // Half is added before truncating: "2.3" with ncur 5 gives 11.5 + 0.5 = 12. A word that is no
    // number reads as 0.
    double sections = std::trunc(atof(word) * ncur + 0.5);
    return std::isnan(sections) ? 0.0 : sections;
}

static int second_pass(const char* base, bool tube, int argc, char** argv)
{
    std::string name = base;
    FILE* file = fopen(base, "r");
    if (!file)
        return arrow_fatal("can't open temporary file");
    ArrowKnotData data;
    int status = read_temporary_file(file, data);
    // Closed before the status is looked at, so the error return leaves no open file.
    fclose(file);
    if (status)
        return status;
    if (data.ncomps != 1)
        return arrow_fatal("only works for proper knots (one string)");
    // Comes before the division by nbeads below.
    if (data.nbeads <= 0 || data.nseg <= 0)
        return arrow_fatal("invalid data in temporary file");

    const int ncur = data.ncurnbeads / data.nbeads;
    long long npolygons = static_cast<long long>(data.nseg) * data.ncurnbeads;
    // An open knot has no sections joining its last bead to its first. With 10 beads, nseg 12 and
    // ncurnbeads 60, ncur is 6 and 720 polygons become 720 - 72 = 648.
    if (data.open)
        npolygons -= static_cast<long long>(data.nseg) * ncur;
    // Every count below stays inside an int.
    if (npolygons <= 0 || 4 * npolygons > INT_MAX - arrow_room_margin)
        return arrow_fatal("invalid data in temporary file");
    const int expected = static_cast<int>(tube ? 4 * npolygons : npolygons);
    fprintf(out(), "echo ncomps = %d, nseg = %d, ncur = %d, nvertices = %d, npolygons = %d, "
                   "rgb = (%.2f, %.2f, %.2f)\n",
            1, data.nseg, ncur, expected, static_cast<int>(npolygons), data.rgb[0], data.rgb[1],
            data.rgb[2]);

    file = fopen((name + ".obj").c_str(), "r");
    if (!file)
        return arrow_fatal("can't open OBJ file");
    status = read_obj_mesh(file, expected, static_cast<int>(npolygons));
    fclose(file);
    if (status)
        return status;
    int nvertices = expected;
    // A difference within the reader's margin is not an error: the count read wins, since the
    // writers number and wrap vertices by it.
    if (mesh.nvertices != expected) {
        fprintf(out(), "echo adjusting number of vertices from %d to %d\n", expected,
                mesh.nvertices);
        nvertices = mesh.nvertices;
    }
    // Zero would be the modulus when vertex numbers are wrapped.
    if (nvertices == 0)
        return arrow_fatal("no vertices in OBJ file");

    // The start and length set here are already in sections; words from the command line are
    // multiplied by ncur. Only the arrow uses these four values.
    double start = 0, length = 108, head_length = 4, offset = 0.4;
    if (argc > 4)
        start = sections_of(argv[4], ncur);
    if (argc > 5)
        length = sections_of(argv[5], ncur);
    if (argc > 6)
        head_length = atof(argv[6]);
    if (argc > 7)
        offset = atof(argv[7]);

    std::string eobj = name + ".eobj";
    if (tube)
        status = write_tube_eobj(eobj.c_str(), nvertices, static_cast<int>(npolygons), data.rgb);
    else {
        // Arrow vertices are numbered from here on modulo the count read.
        int P = nvertices;
        // Moves the points outwards in the shared mesh itself, before writing, so that shaft and
        // head both start from the lifted surface.
        for (int v = 0; v < P; ++v) {
            Vector lift;
            mult_vector(lift, offset, normal_of(v));
            add_vector(mesh.positions[v], mesh.positions[v], lift);
        }
        // At least one section; at most what keeps the line numbers in range.
        const long long n = data.nseg;
        // With nseg 12 this is 89478485 sections. An infinite length also ends up here.
        const double longest = static_cast<double>(INT_MAX / 2 / n);
        double m = length < 1 ? 1 : length > longest ? longest : length;
        // Starts that differ by P sections begin at the same vertex, so the remainder loses
        // nothing and fits the cast. It may be negative, which positive_modulo folds back. An
        // infinite start would give NaN, hence 0.
        double s = std::isfinite(start) ? std::fmod(start, P) : 0.0;
        status = write_arrow_eobj(eobj.c_str(), P, data.nseg > 9, true, static_cast<long long>(s),
                                  static_cast<long long>(m), head_length, data.rgb, data.nseg);
    }
    if (status)
        return status;
    // Printed once the file is complete and closed, so the commands do not load a half-written
    // object.
    fprintf(out(), "scen on\nscen obj %s\n", eobj.c_str());
    return 0;
}

int arrow_main(int argc, char** argv)
{
    fprintf(out(), "%% Quorvane\n");
    int status;
    if (argc < 3)
        status = arrow_fatal("needs a base name and a pass number");
    else if (!is_safe_base_name(argv[1])) {
        // The refused name is shown in a line that is itself run as a command, so its special
        // characters are replaced first.
        std::string text = "unsafe temporary base name `" + echo_safe_text(argv[1]) + "'";
        status = arrow_fatal(text.c_str());
    } else {
        bool tube = argc > 3 && strcmp(argv[3], "tube") == 0;  // exact: case matters
        // A word that is no number reads as 0 and so gives the first pass; any other number gives
        // the second.
        if (strtol(argv[2], nullptr, 10) == 0) {
            print_first_pass(argv[1], tube);
            status = 0;
        } else
            status = second_pass(argv[1], tube, argc, argv);
    }
    fflush(out());
    return status;
}
