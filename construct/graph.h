// Graph mode: the beads are the vertices of an abstract graph whose edges
// live in the arena's adjacency matrix or lists; its builders, relaxation,
// listing and files.
#pragma once
#include <cstdint>
#include <cstdio>

// Largest vertex counts: a list entry holds its neighbour in 12 bits, and
// a matrix of more vertices would take hundreds of megabytes.
constexpr int GRAPH_LIST_MAX_VERTICES = 4096;
constexpr int GRAPH_MATRIX_MAX_VERTICES = 8192;
constexpr int GRAPH_MAX_NEIGHBOURS = 9;  // the tenth slot always ends a list
constexpr uint16_t GRAPH_LIST_END = 0xffff;
// A vertex whose hue is below this has not been coloured yet (-1022).
constexpr double GRAPH_UNCOLOURED = -102.2;

// Colouring by propagation along the edges, set by `cgraph`, cleared by
// the relaxation.
extern int graph_colouring;
// Vertices of a larger index are kept at z = 0 while relaxing.
extern int graph_flatten_index;
// The kind written into list entries by the builders.
extern int graph_edge_kind;

// The vertex of list entry e and its kind.
inline int graph_entry_vertex(uint16_t e)
{
    return e & 0xfff;
}
inline int graph_entry_kind(uint16_t e)
{
    return e >> 12;
}
// Position of the pair (i, j), i < j, of n vertices in the packed upper
// triangle of the matrix.
inline long long graph_pair_index(int i, int j, int n)
{
    return (long long)i * n - (long long)i * (i + 1) / 2 + (j - i - 1);
}
// The graph's edges as the current representation holds them.
bool graph_adjacent(int i, int j);
// The hue kept for vertex v (the x of its velocity).
double& graph_hue(int v);

// Springs along the edges, repulsion (matrix) or nothing (list) elsewhere.
void relax_graph(int steps);
// The `coords` listing; 1, or 0 when the file cannot be opened.
int print_graph(const char* path, int to_file);
// The graph file into an open file (format 3: coordinates as text); 1, or
// 0 when writing failed. The caller closes it.
int write_graph(FILE* file, const char* name, int format);
// Reads a graph file of the current representation from the read path,
// or from an open file it closes; every count and index is checked before
// the graph in memory is replaced. 1, or 0 after the complaint.
int read_graph(const char* name);
int read_graph_from(FILE* file, const char* name);
// Matrix only: each pair adjacent with the given chance in percent.
void random_graph(double percent);
// The mean of the first five vertices to the origin, vertices 0 and 1 in
// the x-y plane with vertex 0 on the x axis.
void graph_orient();
