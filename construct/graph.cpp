// Graph mode: the builders of graphs (tree, penta, random), their colouring,
// the representation switch, the graph's relaxation, listing and files.
#include "construct/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/forces.h"
#include "analysis/relax.h"
#include "construct/commands.h"
#include "construct/placing.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Keeps a graph as beads plus an adjacency in one of two layouts, chosen by graph_rep: a matrix
// packed to the pairs i < j, or a fixed block of neighbour slots per vertex. Builders and the file
// reader fill the adjacency and positions, set nbeads and then call knot_changed_hook. Relaxation
// reads the adjacency to choose forces and moves the beads directly, which leaves the velocities
// free to hold hues. Files carry no mark of their layout, so they must be read in the
// representation they were written in.
int graph_colouring = 0;
// move_vertices holds vertices numbered above this at z = 0. The large start value lies beyond the
// vertices in use, so none is flattened.
int graph_flatten_index = 1000000;
// The kind that list_add stores with new edges. Whoever changes it has to set it back to 0, as
// cmd_penta does.
int graph_edge_kind = 0;

constexpr int TREE_DEFAULT_LIMIT = 102;

// ---- the adjacency ----

static uint16_t* vertex_list(int v)
{
    // The product is taken in long long so that it cannot overflow an int.
    return graph_adjacency_list + (long long)v * GRAPH_LIST_SLOTS;
}

static int list_length(int v)
{
    const uint16_t* slots = vertex_list(v);
    int k = 0;
    // The count limit comes first because a full list need not contain an end mark within its
    // usable slots.
    while (k < GRAPH_MAX_NEIGHBOURS && slots[k] != GRAPH_LIST_END)
        ++k;
    return k;
}

// j joins i's list in the current edge kind unless it is there already;
// false when the list is full.
static bool list_add(int i, int j)
{
    uint16_t* slots = vertex_list(i);
    int k = 0;
    // An existing entry is left as it stands, so adding the edge again under another kind does not
    // change its kind.
    for (; k < GRAPH_MAX_NEIGHBOURS && slots[k] != GRAPH_LIST_END; ++k)
        if (graph_entry_vertex(slots[k]) == j)
            return true;
    if (k == GRAPH_MAX_NEIGHBOURS)
        return false;
    // The kind takes the top four bits and the vertex the low twelve: kind 1 with vertex 37 gives
    // 0x1025. No end mark is written, since clear_adjacency has already filled the slots that
    // follow with it.
    slots[k] = (uint16_t)((graph_edge_kind & 0xf) << 12 | (j & 0xfff));
    return true;
}

static void add_edge(int i, int j)
{
    // A list needs the edge at both ends, while the matrix has one entry per pair. The matrix
    // branch does not sort the pair, so callers pass i < j.
    if (graph_rep == 2) {
        list_add(i, j);
        list_add(j, i);
    } else {
        graph_adjacency_matrix[graph_pair_index(i, j, nbeads)] = 1;
    }
}

bool graph_adjacent(int i, int j)
{
    if (i == j || i < 0 || j < 0 || i >= nbeads || j >= nbeads)
        return false;
    if (graph_rep == 2) {
        if (!graph_adjacency_list)
            return false;
        const uint16_t* slots = vertex_list(i);
        for (int k = 0; k < GRAPH_MAX_NEIGHBOURS && slots[k] != GRAPH_LIST_END; ++k)
            if (graph_entry_vertex(slots[k]) == j)
                return true;
        return false;
    }
    if (!graph_adjacency_matrix)
        return false;
    // Only pairs with the smaller index first have a place in the packed matrix.
    if (i > j)
        std::swap(i, j);
    return graph_adjacency_matrix[graph_pair_index(i, j, nbeads)] != 0;
}

double& graph_hue(int v)
{
    return velocities[v].x;
}

// The buffer the representation in force reads.
static bool adjacency_present()
{
    return graph_rep == 2 ? graph_adjacency_list != nullptr : graph_adjacency_matrix != nullptr;
}

// No edges among n vertices: all that a graph of n vertices reads, and all
// of the matrix that its file holds (n x n entries).
static void clear_adjacency(int n)
{
    // Filling with 0xff bytes makes each 16-bit slot all ones, which is the end mark, so every
    // list starts empty.
    if (graph_rep == 2)
        memset(graph_adjacency_list, 0xff, (size_t)n * GRAPH_LIST_SLOTS * sizeof(uint16_t));
    else
        memset(graph_adjacency_matrix, 0, (size_t)n * n * sizeof(int16_t));
}

static void random_positions(int first, int count)
{
    for (int v = first; v < first + count; ++v) {
        beads[v].x = rand_real(-params.pgsize, params.pgsize);
        beads[v].y = rand_real(-params.pgsize, params.pgsize);
        beads[v].z = rand_real(-params.pgsize, params.pgsize);
    }
}

static int vertex_limit()
{
    return graph_rep == 2 ? GRAPH_LIST_MAX_VERTICES : GRAPH_MATRIX_MAX_VERTICES;
}

// ---- graph ----

// graph [matrix | list]
void cmd_graph(CommandWords& w)
{
    if (w.count >= 1) {
        int chosen = 0;
        if (is_abbrev(w.words[1], "matrix"))
            chosen = 1;
        else if (is_abbrev(w.words[1], "list"))
            chosen = 2;
        else
            print_error("Unknown parameter, use one of (matrix, list).");
        // The old edges would read as nonsense in the other layout.
        if (chosen && graph_mode && maxbeads > 0 && !make_graph_adjacency(chosen))
            print_error("!can't get memory for the graph of %d beads", maxbeads);
        else if (chosen) {
            graph_rep = chosen;
            params.dirty = 1;
        }
    }
    print_message_text("Graph representation is ");
    print_message_text(graph_rep == 2 ? "ADJACENCY_LIST.\n" : "ADJACENCY_MATRIX.\n");
}

// ---- cgraph ----

// cgraph [HSTART [HINCR]]
void cmd_cgraph(CommandWords& w)
{
    if (!graph_mode) {
        // The hues live in the velocities, which a knot needs for itself.
        print_error("!Must be in graph mode.");
        return;
    }
    if (w.count == 1)
        params.hstart = w.doubles[0];
    else if (w.count == 2) {
        params.hstart = w.doubles[0];
        params.hincr = w.doubles[1];
    }
    for (int v = 0; v < nbeads; ++v)
        graph_hue(v) = v == 0 ? params.hstart : -1022;
    // The flag lasts until the next relax_graph, which clears it.
    graph_colouring = 1;
    params.dirty = 1;
}

// ---- tree ----

namespace {
// State shared by all branches of one growing tree. While it grows, the adjacency buffer is used
// as a full side x side square, because packed positions depend on the final vertex count. con and
// bra are the chances that a new vertex continues the chain or splits in two, and otherwise the
// branch ends there.
struct TreeGrowth {
    int16_t* square;
    int side;
    int largest;  // the largest vertex index allowed
    int next_free;
    int branches;
    double con, bra;
};
}  // namespace

// Adds a vertex to a, then draws what follows. With con = 0.6 and bra = 0.3, a draw of 0.5 extends
// the chain, 0.8 starts two branches and 0.95 stops. Chains run in the loop, so only splits deepen
// the recursion.
static void grow_tree(TreeGrowth& t, int a)
{
    for (;;) {
        // The limit is tested before each new vertex, so once it is reached all pending branches
        // end without adding anything.
        if (t.next_free > t.largest)
            return;
        int b = t.next_free++;
        t.square[(long long)a * t.side + b] = 1;
        t.square[(long long)b * t.side + a] = 1;
        double u = rand_uniform();
        if (u < t.con) {
            a = b;
            continue;
        }
        if (u < t.con + t.bra) {
            grow_tree(t, b);
            grow_tree(t, b);
            ++t.branches;
        }
        return;
    }
}

// tree CON BRA [ROOT [LIMIT]]
void cmd_tree(CommandWords& w)
{
    if (!graph_mode) {
        print_error("!Must be in graph mode.");
        return;
    }
    if (graph_rep != 1) {
        print_error("This command only works for MATRIX repr.");
        return;
    }
    if (!graph_adjacency_matrix) {
        print_error("Memory not allocated.");
        return;
    }
    int limit = TREE_DEFAULT_LIMIT;
    // A limit of 0 asks for as many as there is room for, and the cap below then brings it to
    // maxbeads - 1.
    if (w.count >= 4)
        limit = w.ints[3] == 0 ? maxbeads : w.ints[3];
    if (limit > maxbeads - 1)
        limit = maxbeads - 1;
    if (limit < 3)
        limit = 3;

    // Vertex 0 is the root and exists from the start, so the next free index is 1 and the largest
    // is limit - 1.
    TreeGrowth t{graph_adjacency_matrix, limit, limit - 1, 1, 0, w.doubles[0], w.doubles[1]};
    int root = w.ints[2];
    print_message("Constructing a random tree with P (con, bra) =  (%.3g, %.3g).\n", t.con, t.bra);
    print_message("Number of branches at root is %d.  Bead limit set to %d.\n", root, limit);
    memset(t.square, 0, (size_t)limit * limit * sizeof(int16_t));
    // Branches grow one after another, so an early one that uses up the limit leaves nothing for
    // the rest.
    for (int r = 0; r < root; ++r)
        grow_tree(t, 0);

    int n = t.next_free;
    print_message("Number of binary branches is %d.\n", t.branches);
    print_message("Number of beads is %d.\n", n);
    if (n >= 1)
        print_message("Branch to bead ratio is %.3g\n", (double)t.branches / n);
    // Each packed position lies before the square entry it takes, so the
    // rows can be packed in place; what is left of the square is cleared
    // so that the file's n x n entries hold nothing else.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            t.square[graph_pair_index(i, j, n)] = t.square[(long long)i * limit + j];
    // A tree of 4 vertices packs into 6 entries. With limit 102 the other 10398 of the square's
    // 10404 are cleared.
    long long packed = (long long)n * (n - 1) / 2;
    memset(t.square + packed, 0, (size_t)((long long)limit * limit - packed) * sizeof(int16_t));
    nbeads = n;
    random_positions(0, n);
    knot_changed_hook();
}

// ---- penta ----

// penta [N [constrain | join]]
void cmd_penta(CommandWords& w)
{
    if (!graph_mode) {
        print_error("!Must be in graph mode.");
        return;
    }
    int rings = w.count >= 1 ? w.ints[0] : 3;
    bool constrain = w.count >= 2 && is_abbrev(w.words[2], "constrain");
    // Join edges carry a kind of their own, which only list entries can store, so the word has no
    // effect in the matrix representation.
    bool join = w.count >= 2 && graph_rep == 2 && is_abbrev(w.words[2], "join");
    if (rings < 1) {
        print_error("!penta needs at least one ring (%d)", rings);
        return;
    }
    // Ring r has 5 * 2^r vertices, so 3 rings make 5 + 10 + 20 = 35. The sum stops as soon as it
    // passes the limit, which keeps a huge ring count from overflowing.
    long long total = 0;
    for (int r = 0; r < rings && total <= vertex_limit(); ++r)
        total += 5LL << r;
    if (total > vertex_limit()) {
        print_error("!too many vertices (%d)", (int)total);
        return;
    }
    int n = (int)total;
    if (n > maxbeads && !allocate_beads(n, 1))
        return;
    if (!adjacency_present() && !make_graph_adjacency(graph_rep)) {
        print_error("!can't get memory for the graph of %d beads", maxbeads);
        return;
    }

    clear_adjacency(n);
    // Flattening left over from an earlier constrained graph would otherwise act on this one.
    graph_flatten_index = 1000000;
    graph_edge_kind = 0;
    std::vector<int> ring_of(n), place(n), ring_start(rings + 1);
    int v = 0;
    for (int r = 0; r < rings; ++r) {
        ring_start[r] = v;
        for (int p = 0; p < 5 << r; ++p, ++v) {
            ring_of[v] = r;
            place[v] = p;
            random_positions(v, 1);
        }
    }
    ring_start[rings] = n;
    // For 3 rings this is 14, so vertices 15 to 34, the outermost ring, stay in the plane z = 0.
    if (constrain && rings >= 2)
        graph_flatten_index = ring_start[rings - 1] - 1;
    // Must be set before the edges are added, because the matrix index of a pair depends on the
    // vertex count.
    nbeads = n;
    if (join) {
        int first = ring_start[rings - 1], size = 5 << (rings - 1);
        for (int a = first; a < n; ++a) {
            // Picks the vertex half way round the outermost ring. With 3 rings, 15 pairs with 25,
            // and 25 leads back to 15, which the next test drops so that each pair is made once.
            int b = first + (place[a] + size / 2) % size;
            if (b <= a)
                continue;
            graph_edge_kind = 1;
            add_edge(a, b);
            print_message("Making adjacent: (%d, %d).\n", a, b);
            graph_edge_kind = 0;
        }
    }
    print_message("Number of beads is %d.\n", n);

    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            int ri = ring_of[i], rj = ring_of[j];
            // Neighbours differ by 1, and the second case closes the ring: for ring 1, vertices 5
            // and 14 give 14 - 5 + 1 = 10, its size.
            bool ring_edge = ri == rj && (j - i == 1 || (5 << ri) == j - i + 1);
            // Every ring after the first starts at an odd index (5, 15, 35), so an even j has an
            // odd place and each inner vertex gets exactly one spoke: 6 joins 0, 8 joins 1 and 14
            // joins 4.
            bool spoke = rj == ri + 1 && j % 2 == 0 && place[i] == place[j] / 2;
            if (ring_edge || spoke)
                add_edge(i, j);
        }
    centre_link(nullptr);
    knot_changed_hook();
}

// ---- relaxation ----

static void move_vertices()
{
    for (int v = 0; v < nbeads; ++v) {
        Vector step;
        // The force moves the vertex directly, with no velocity carried from step to step, since
        // the velocities hold the hues.
        mult_vector(step, time_step, accelerations[v]);
        double length = length_vector(step);
        // Too long a step keeps its direction and is shortened: length 0.5 with max_dr 0.1 is
        // scaled by 0.2.
        if (length > params.max_dr)
            mult_vector(step, params.max_dr / length, step);
        add_vector(beads[v], beads[v], step);
        if (v > graph_flatten_index)
            beads[v].z = 0;
    }
}

static void add_pair_force(int i, int j, const Vector& f)
{
    // f is the force on i, and j gets its opposite, so a pair does not push the graph as a whole.
    add_vector(accelerations[i], accelerations[i], f);
    sub_vector(accelerations[j], accelerations[j], f);
}

void relax_graph(int steps)
{
    graph_colouring = 0;
    if (!adjacency_present())
        return;
    for (int s = 0; s < steps && program_running; ++s) {
        // This assigns rather than adds, which also wipes the forces of the previous step. It must
        // come before the other terms.
        for (int v = 0; v < nbeads; ++v)
            mult_vector(accelerations[v], params.cent_potential, beads[v]);
        if (params.zforce > 0) {
            print_message_text("z ");
            for (int v = 0; v < nbeads; ++v)
                accelerations[v].z += params.zforce;
        }
        Vector f;
        if (graph_rep == 2) {
            for (int i = 0; i < nbeads; ++i) {
                const uint16_t* slots = vertex_list(i);
                for (int k = 0; k < GRAPH_MAX_NEIGHBOURS && slots[k] != GRAPH_LIST_END; ++k) {
                    int n = graph_entry_vertex(slots[k]);
                    // Each edge stands in the lists of both its ends and is taken only from the
                    // lower one, or its force would count twice.
                    if (n <= i || n >= nbeads)
                        continue;
                    rest_length_spring_force(i, n, f);
                    // Edges of a kind other than 0, such as penta's joins, have their force scaled
                    // by spstr.
                    if (graph_entry_kind(slots[k]) != 0)
                        mult_vector(f, params.spstr, f);
                    add_pair_force(i, n, f);
                }
            }
        } else {
            // The pointer walks the packed pairs in step with i and j: for 4 vertices (0,1),
            // (0,2), (0,3), (1,2), (1,3), (2,3). It has to advance for unjoined pairs too. Those
            // repel or attract through electric_force here, whereas the list branch handles joined
            // pairs only.
            const int16_t* entry = graph_adjacency_matrix;
            for (int i = 0; i < nbeads; ++i)
                for (int j = i + 1; j < nbeads; ++j, ++entry) {
                    if (*entry)
                        spring_force(i, j, f);
                    else
                        electric_force(i, j, f);
                    add_pair_force(i, j, f);
                }
        }
        move_vertices();
        // A dstep below 1 redraws at every step, and testing it first avoids a remainder by zero.
        // With dstep 10 the redraws come at iterations 0, 10, 20.
        if ((params.dstep < 1 || params.iteration % params.dstep == 0) && post_view_redisplay_hook)
            post_view_redisplay_hook();
        params.iteration++;
    }
}

// ---- the listing ----

int print_graph(const char* path, int to_file)
{
    FILE* file = nullptr;
    if (to_file && !open_in_path(path, "w", &file))
        return 0;
    for (int v = 0; v < nbeads; ++v) {
        char line[512];
        int used = snprintf(line, sizeof line, "%4d: %4g %4g %4g : ", v, beads[v].x, beads[v].y,
                            beads[v].z);
        if (graph_rep == 2 && graph_adjacency_list) {
            const uint16_t* slots = vertex_list(v);
            for (int k = 0; k < GRAPH_MAX_NEIGHBOURS && slots[k] != GRAPH_LIST_END; ++k)
                used += snprintf(line + used, sizeof line - used, "%d ",
                                 graph_entry_vertex(slots[k]));
            snprintf(line + used, sizeof line - used, "\n");
            if (file)
                fputs(line, file);
        } else {
            // Without lists the file gets bare coordinates, while the message line keeps the
            // vertex number.
            snprintf(line + used, sizeof line - used, "\n");
            if (file)
                fprintf(file, "%4g %4g %4g\n", beads[v].x, beads[v].y, beads[v].z);
        }
        print_message_text(line);
    }
    if (file) {
        // Buffered data may fail to reach the disk only at closing, so the result counts as part
        // of the write.
        if (!close_file(file))
            return 0;
        print_message("Data written to file `%s'.\n", path);
    }
    return 1;
}

// ---- the graph file ----

int write_graph(FILE* file, const char* name, int format)
{
    // Format 3 is plain text with positions and no edges, so read_graph cannot load it back.
    if (format == 3) {
        for (int v = 0; v < nbeads; ++v)
            fprintf(file, "%f %f %f\n", beads[v].x, beads[v].y, beads[v].z);
        return !ferror(file);
    }
    // The binary layout is a 32-bit vertex count, the adjacency and then three doubles per vertex,
    // all in the machine's own byte order.
    int32_t n = nbeads;
    fwrite(&n, sizeof n, 1, file);
    if (graph_rep == 2) {
        for (int v = 0; v < n; ++v) {
            // Only the used entries are written after their count, and a missing list is written
            // as a count of 0 for each vertex.
            int16_t k = graph_adjacency_list ? (int16_t)list_length(v) : 0;
            fwrite(&k, sizeof k, 1, file);
            if (k)
                fwrite(vertex_list(v), sizeof(uint16_t), (size_t)k, file);
        }
    } else {
        if (graph_adjacency_matrix) {
            // All n x n entries go out although the edges fill only the packed part at the front,
            // so the builders must keep the rest clear.
            fwrite(graph_adjacency_matrix, sizeof(int16_t), (size_t)n * n, file);
        } else {
            static const int16_t none = 0;
            for (long long e = 0; e < (long long)n * n; ++e)
                fwrite(&none, sizeof none, 1, file);
        }
    }
    for (int v = 0; v < n; ++v) {
        // Copying into an array keeps the file independent of how Vector is laid out.
        double xyz[3] = {beads[v].x, beads[v].y, beads[v].z};
        fwrite(xyz, sizeof(double), 3, file);
    }
    return !ferror(file);
}

namespace {
// A whole graph file, read and checked before the graph in memory changes.
struct GraphRecord {
    int n = 0;
    std::vector<int16_t> matrix;    // n x n entries
    std::vector<uint16_t> list;     // GRAPH_LIST_SLOTS per vertex
    std::vector<double> positions;  // 3 per vertex
};
}  // namespace

static bool read_exactly(FILE* file, void* to, size_t bytes)
{
    // Nothing to read counts as success, as with a vertex that has no neighbours.
    return bytes == 0 || fread(to, 1, bytes, file) == bytes;
}

static long bytes_left(FILE* file)
{
    // The position is put back after measuring, so reading goes on where it stopped. A stream that
    // cannot seek gives -1.
    long here = ftell(file);
    if (here < 0 || fseek(file, 0, SEEK_END) != 0)
        return -1;
    long end = ftell(file);
    if (fseek(file, here, SEEK_SET) != 0)
        return -1;
    return end - here;
}

// Empty when the file is sound, else what is wrong with it.
static const char* parse_graph_file(FILE* file, GraphRecord& g)
{
    int32_t n = 0;
    if (!read_exactly(file, &n, sizeof n))
        return "no vertex count";
    // The limit is that of the representation in force, and it bounds the sizes computed from n
    // below.
    if (n < 0 || n > vertex_limit())
        return "bad vertex count";
    g.n = n;
    long left = bytes_left(file);
    if (left < 0)
        return "cannot be measured";
    long long positions_bytes = (long long)n * 3 * (long long)sizeof(double);
    if (graph_rep == 2) {
        // Filling all slots with the end mark closes each list right after the entries that are
        // read into it.
        g.list.assign((size_t)n * GRAPH_LIST_SLOTS, GRAPH_LIST_END);
        // need is the least that must still follow. Two vertices start at 48 + 4 = 52 bytes, and
        // after the first count 50 remain, so a vertex with 3 neighbours requires 56.
        long long need = positions_bytes + 2LL * n;  // the counts at least
        for (int v = 0; v < n; ++v) {
            if (left < need)
                return "too short";
            int16_t k = 0;
            if (!read_exactly(file, &k, sizeof k))
                return "too short";
            left -= (long)sizeof k;
            need -= (long long)sizeof k;
            if (k < 0 || k > GRAPH_MAX_NEIGHBOURS)
                return "too many neighbours";
            if (left < need + 2LL * k)
                return "too short";
            uint16_t* slots = g.list.data() + (size_t)v * GRAPH_LIST_SLOTS;
            if (!read_exactly(file, slots, sizeof(uint16_t) * (size_t)k))
                return "too short";
            left -= 2L * k;
            // An entry of all ones would end the list where it stands.
            for (int e = 0; e < k; ++e)
                if (graph_entry_vertex(slots[e]) >= n || slots[e] == GRAPH_LIST_END)
                    return "neighbour out of range";
        }
    } else {
        long long entries = (long long)n * n;
        // The size is fixed by n and is checked before the matrix is allocated: 10 vertices need
        // 200 + 240 = 440 bytes after the count.
        if (left != entries * 2 + positions_bytes)
            return left < entries * 2 + positions_bytes ? "too short" : "too long";
        g.matrix.resize((size_t)entries);
        if (!read_exactly(file, g.matrix.data(), (size_t)entries * sizeof(int16_t)))
            return "too short";
        left -= (long)(entries * 2);
    }
    // Both layouts must leave exactly the positions, so trailing bytes are refused as well.
    if (left != positions_bytes)
        return left < positions_bytes ? "too short" : "too long";
    g.positions.resize((size_t)n * 3);
    if (!read_exactly(file, g.positions.data(), (size_t)positions_bytes))
        return "too short";
    // One infinite or undefined coordinate would spread to the other vertices through centring and
    // the pair forces.
    for (double x : g.positions)
        if (!std::isfinite(x))
            return "position not a number";
    return "";
}

static bool install_graph(const GraphRecord& g)
{
    // Room for the beads and then the adjacency is secured before anything is copied, and nbeads
    // changes last.
    if (g.n > maxbeads && !allocate_beads(g.n, 1))
        return false;
    if (!adjacency_present() && !make_graph_adjacency(graph_rep)) {
        print_error("!can't get memory for the graph of %d beads", maxbeads);
        return false;
    }
    // Everything the graph's n vertices read is overwritten.
    if (graph_rep == 2)
        std::copy(g.list.begin(), g.list.end(), graph_adjacency_list);
    else
        std::copy(g.matrix.begin(), g.matrix.end(), graph_adjacency_matrix);
    for (int v = 0; v < g.n; ++v)
        beads[v] = Vector{g.positions[3 * v], g.positions[3 * v + 1], g.positions[3 * v + 2]};
    nbeads = g.n;
    return true;
}

int read_graph_from(FILE* file, const char* name)
{
    GraphRecord g;
    const char* fault = parse_graph_file(file, g);
    // The file is closed here whether or not it parsed, so the caller must not close it again.
    fclose(file);
    if (*fault) {
        print_error("!not a graph file of this representation: `%s' (%s)", name, fault);
        return 0;
    }
    if (!install_graph(g))
        return 0;
    print_message("Graph loaded from `%s'.\n", name);
    // The hook runs before the optional fitting and centring, so those act on a graph already
    // announced as new.
    knot_changed_hook();
    if (params.afflag)
        fit_link_to_size(1, params.afsize);
    if (params.afcentre)
        centre_link_default();
    return 1;
}

int read_graph(const char* name)
{
    FILE* file = nullptr;
    if (!open_regular_in_path(name, "rb", &file))
        return 0;
    return read_graph_from(file, name);
}

// ---- library builders ----

void random_graph(double percent)
{
    // Works on the matrix only, because the loop below addresses the packed pairs directly.
    if (graph_rep != 1 || !graph_adjacency_matrix)
        return;
    double chance = percent / 100;
    long long pairs = (long long)nbeads * (nbeads - 1) / 2;
    // Clears all n x n entries, as the loop sets just the first n(n - 1)/2: 45 of 100 for 10
    // vertices. At 25 percent each of them is joined with chance 0.25.
    clear_adjacency(nbeads);
    for (long long k = 0; k < pairs; ++k)
        graph_adjacency_matrix[k] = rand_uniform() < chance ? 1 : 0;
    random_positions(0, nbeads);
    knot_changed_hook();
}

void graph_orient()
{
    if (nbeads < 2)
        return;
    // The first five vertices, penta's innermost ring, serve as the centre, and a smaller graph
    // uses all it has.
    int m = nbeads < 5 ? nbeads : 5;
    Vector mean{0, 0, 0};
    for (int v = 0; v < m; ++v)
        add_vector(mean, mean, beads[v]);
    mult_vector(mean, 1.0 / m, mean);
    for (int v = 0; v < nbeads; ++v)
        sub_vector(beads[v], beads[v], mean);
    Vector e1 = beads[0], e3, e2;
    // The normal of the plane through the centre and vertices 0 and 1. Its length is 0 when the
    // three are in line, which is why it is tested before normalising.
    cross_vector(e3, beads[0], beads[1]);
    // Vertices 0 and 1 in line with the mean leave the plane undefined.
    if (!(length_vector(e1) > 0) || !(length_vector(e3) > 0)) {
        // The shift to the centre has already been made, so the change is announced even though no
        // turn follows.
        knot_changed_hook();
        return;
    }
    normalize_vector(e1, e1);
    normalize_vector(e3, e3);
    // The three axes are unit length and right-handed, so the graph is turned but not mirrored.
    // Vertex 0 ends on the positive x axis and vertex 1 in the plane z = 0 with y > 0.
    cross_vector(e2, e3, e1);
    for (int v = 0; v < nbeads; ++v) {
        Vector p = beads[v];
        beads[v] = Vector{dot_vector(p, e1), dot_vector(p, e2), dot_vector(p, e3)};
    }
    knot_changed_hook();
}
