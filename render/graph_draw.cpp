// The drawing of the link in graph mode.
#include "render/graph_draw.h"

#include "construct/graph.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/tube_styles.h"
#include "runtime/parameters.h"

// The edge kind whose hue the cylinder material holds: kept across frames,
// so that a frame of one kind sets the material once.
static int last_edge_kind = -1;

// Sets the material for the edge from a's hue but draws nothing itself. If b's hue is below
// GRAPH_UNCOLOURED, b gets a's hue plus hincr, so 0.2 with a step of 0.1 gives 0.3. Otherwise b
// keeps the hue it has.
void draw_graph_edge(int a, int b)
{
    set_material_hsv("cyl", 4, graph_hue(a), params.saturation, params.value);
    if (graph_hue(b) < GRAPH_UNCOLOURED)
        graph_hue(b) = graph_hue(a) + params.hincr;
}

static void draw_matrix_edges()
{
    // The matrix holds only pairs with i < j, packed row by row. For 4 beads the order is 0-1,
    // 0-2, 0-3, 1-2, 1-3, 2-3, so the pointer must advance for absent edges too.
    const int16_t* entry = graph_adjacency_matrix;
    for (int i = 0; i < nbeads; ++i)
        for (int j = i + 1; j < nbeads; ++j, ++entry) {
            if (!*entry)
                continue;
            if (graph_colouring)
                draw_graph_edge(i, j);
            draw_cylinder(beads[i], beads[j], params.cyl_rad);
        }
}

static void draw_list_edges()
{
    // The material still holds the last frame's kind, and so does the rule.
    bool drawing = last_edge_kind <= 0 || params.drwksp != 0;
    for (int i = 0; i < nbeads; ++i) {
        const uint16_t* slots = graph_adjacency_list + (long long)i * GRAPH_LIST_SLOTS;
        for (int k = 0; k < GRAPH_MAX_NEIGHBOURS && slots[k] != GRAPH_LIST_END; ++k) {
            int n = graph_entry_vertex(slots[k]);
            // Drawing only towards the higher vertex keeps an edge listed at both ends from being
            // drawn twice.
            if (n <= i || n >= nbeads)
                continue;
            int kind = graph_entry_kind(slots[k]);
            if (kind != last_edge_kind) {
                set_material_hsv("cyl", 4, kind * params.hincr + params.hstart, params.saturation,
                                 params.value);
                last_edge_kind = kind;
                // Edges of kind 0 are always drawn, the other kinds only while drwksp is nonzero.
                drawing = kind == 0 || params.drwksp != 0;
            }
            if (drawing)
                draw_cylinder(beads[i], beads[n], params.cyl_rad);
        }
    }
}

void draw_graph()
{
    int m = knot_drawing_mode;
    if (m & DRAW_CYLINDERS) {
        use_material(7);
        // Representation 2 reads the neighbour lists, any other the matrix. If the table needed is
        // absent, the edges are skipped and the beads are still drawn.
        if (graph_rep == 2 && graph_adjacency_list)
            draw_list_edges();
        else if (graph_rep != 2 && graph_adjacency_matrix)
            draw_matrix_edges();
    }
    if (m & DRAW_BEADS) {
        use_material(1);
        for (int v = 0; v < nbeads; ++v)
            draw_sphere(beads[v], params.bead_radius);
    }
    if (m & DRAW_FORCE_ARROWS)
        for (int v = 0; v < nbeads; ++v)
            draw_arrow(beads[v], accelerations[v], params.nsegments, params.fscale, 7, 22, 42, 12);
    params.dirty = 0;
}
