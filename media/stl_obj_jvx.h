// Mesh exports of the link's tube surface: STL (ASCII, binary, binary with
// colours), Wavefront OBJ (one file per component) and JavaView JVX.
#pragma once
#include "knot/vector.h"
#include "render/export_callbacks.h"

// ---- STL ----
enum StlOrdering : int { STL_CLOCKWISE = 1, STL_COUNTER_CLOCKWISE = 2 };
enum StlFlavour : int { STL_ASCII = 1, STL_BINARY = 2, STL_COLOUR = 4 };

// Kept between commands; reset_stl_settings gives the defaults back.
struct StlSettings {
    double scale;   // factor on every exported coordinate
    double margin;  // kept between the model and the coordinate planes
    int ordering;   // StlOrdering, as seen from outside
    int flavour;    // StlFlavour
};
extern StlSettings stl_settings;

// The export in progress: written points are scale x (corner - origin).
struct StlExportState {
    Vector origin;
    Vector written_min, written_max;
    int facet_count;
};
extern StlExportState stl_state;

void reset_stl_settings();
// One facet of export-space points to export_file; extends the written
// extent and counts it.
void write_stl_facet(const Vector& a, const Vector& b, const Vector& c);
// The 80 bytes that open a binary STL file (date in UTC, no zero bytes).
void stl_binary_header(unsigned char header[80]);

// stlout [NAME [SCALE [MARGIN]]] as a service (the options handled apart).
void export_stl(const char* name, int count, double scale, double margin);

// ---- OBJ ----
// Writes one OBJ file of the whole (one-component) link; option is
// "normals" (abbreviated) with count 2 or more, else the name; 1 on success.
int write_obj(const char* option, const char* name, int count);
extern int obj_component_limit;
extern int obj_group_counter;

// ---- JVX ----
void export_jvx(const char* name);
// The bead shape of JVX: 12 unit vertices and 20 triangles.
extern const Vector icosahedron_vertices[12];
extern const int icosahedron_faces[20][3];
