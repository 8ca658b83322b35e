// Scenery objects in the program's own EOBJ text format: the reader, the
// writer of vertex and face blocks, objects made from the link, drawing,
// recolouring, the obstacle box, rasterising into a lattice and freeing.
#pragma once
#include <cstdint>
#include <cstdio>

#include "knot/vector.h"

// Whole lines longer than these refuse the file.
constexpr int EOBJ_HEADER_LINE_LIMIT = 200;
constexpr int EOBJ_VERTEX_LINE_LIMIT = 300;
constexpr int EOBJ_BODY_LINE_LIMIT = 60000;
constexpr int EOBJ_MAX_VERTICES = 10000000;
constexpr int EOBJ_TEXTURE_NAME_LIMIT = 221;  // characters of an "i" or "I" file name

// Object flags.
constexpr int EOBJ_OUTLINES = 1;     // the reader took faces as line loops
constexpr int EOBJ_TRANSLUCENT = 2;
constexpr int EOBJ_CULL = 4;         // cull back faces
constexpr int EOBJ_ACTIVE = 8;       // an obstacle

// Entity flags.
constexpr int ENTITY_FACE = 1;        // lit, with its face normal
constexpr int ENTITY_FANCY = 2;       // a normal index per corner
constexpr int ENTITY_CULL = 4;
constexpr int ENTITY_OWN_ALPHA = 8;   // kept when the object's alpha is set later
constexpr int ENTITY_SHARED_TEXTURE = 64;  // its texture came from an earlier entity

// Entity primitives, as OpenGL numbers them.
constexpr int EOBJ_POINTS = 0;
constexpr int EOBJ_LINE_LOOP = 2;
constexpr int EOBJ_LINE_STRIP = 3;
constexpr int EOBJ_POLYGON = 9;

// Reader flags.
constexpr int EOBJ_READ_OUTLINES = 1;  // "f", "F" and "g" read as "l"

struct EobjEntity {
    int primitive;
    double red, green, blue, alpha;
    int flags;
    double point_size, line_width;  // factors
    int index_count;
    int* indices;  // 0-based into the object's vertices
    EobjEntity* next;
    Vector normal;         // polygons: unit (C - B) x (A - B) of the first corners
    Plane plane;           // polygons: through the first three corners
    int* normal_indices;   // fancy polygons: the vertex serving as each corner's normal
    unsigned texture;      // GL name, 0 for none
    int texture_use;       // 1 + its slot among the shared textures, 0 for none
};

struct eOBJ {
    eOBJ* next;  // next object of the same file
    EobjEntity* head;
    EobjEntity* tail;
    Vector* vertices;
    int vertex_count;
    int flags;
    int reference_count;  // scenery objects using it
    Vector box_min, box_max;
    char* title;  // or null
};
using eOBJptr = eOBJ*;

// What a body's attribute lines have set so far.
struct EobjAttributes {
    double red, green, blue, alpha;
    int cull;                // non-zero culls later entities
    double point_size, line_width;
    bool own_alpha;          // an "a" line was read with a non-zero alpha factor
    int reader_flags;
};

// Every vertex of a file read later is scaled by this (1 leaves files as
// they are).
extern double eobj_global_scale;
// Fancy polygons give the normal index first in each pair.
extern bool eobj_normal_index_first;

// Picture readers from the floor above, set at start-up: RGBA words with
// rows bottom-up, malloc'd, or null after their own complaint.
extern uint32_t* (*eobj_load_pix_hook)(const char* path, int* width, int* height);
extern uint32_t* (*eobj_load_pam_hook)(const char* path, int* width, int* height,
                                       int grey_alpha);
extern uint32_t* (*eobj_load_ppm_hook)(const char* path, int* width, int* height);

// The first object of the file (the rest chained through next), or null
// after the error, with its line number, and with everything read freed.
eOBJptr read_eobj(FILE* file, int reader_flags, double alpha_factor);
// The same from a file name; null, silently, when it cannot be opened.
eOBJptr read_eobj_file(const char* path, int reader_flags, double alpha_factor);
// One entity line onto the object; false after its message.
bool parse_eobj_entity(eOBJptr object, char letter, const char* data,
                       const EobjAttributes& attributes);
// The vertex block ("%f %f %f" lines) or, with faces, the face block with
// every index raised by offset.
void write_eobj_block(FILE* file, const eOBJ* object, bool faces, int offset);
// From the current link: kind 1 a face per component, 2 quadrilaterals
// between the components of each pair, 4 a line per component; other kinds
// only the vertices. Null after its message.
eOBJptr eobj_from_link(int kind, int flags);
void compute_eobj_planes(eOBJptr object);
void compute_eobj_box(eOBJptr object);
// The chain under the current modelview; nothing without graphics.
void draw_eobj(const eOBJ* object);
// Over the whole chain.
void set_eobj_alpha(eOBJptr object, double alpha);
void set_eobj_colour_range(eOBJptr object, const double rgb[3], int min_count, int max_count);
// True when the object is an active obstacle and its box holds the point.
bool eobj_box_contains(const eOBJ* object, const Vector& point);
// Fills the cells of a side^3 byte lattice (index (z side + y) side + x)
// that lie in the convex object moved by the offsets; false, filling
// nothing, when its box does not fit.
bool rasterize_eobj(const eOBJ* object, unsigned char value, unsigned char* lattice, int side,
                    const int offset[3]);
// Lowers the first object's reference count; at 0 frees the chain.
void free_eobj(eOBJptr object);
// The entities of one object, releasing their textures.
void free_entities(eOBJptr object);
// Live textures of entities (for tests and the Debug listing).
int eobj_texture_users(const char* name);
