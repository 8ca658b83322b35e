// The control-vertex net of a tube or of a caller's surface, and its
// writers: SDL NURBS patches, POV-Ray bicubic patches and DXF B-spline meshes.
#pragma once
#include <cstdio>

#include "knot/vector.h"
#include "render/export_callbacks.h"  // nurbs_end_quad

// The vertex of side s (0 .. U - 1) and ring r (0 .. V - 1) is element r x U + s.
struct ControlVertexNet {
    int open;      // 0: closed both ways (tube nets); 1: open in u (caller's nets)
    int u_count;   // U
    int v_count;   // V
    int filled;    // quads stored so far
    Vector* points;
    Vector* normals;  // tube nets only
};

// The net as it stands (points none when there is no net).
const ControlVertexNet& control_vertex_net();

// A closed net for the tube of the link: U = nsegments, V = ncurve x nbeads;
// on failure there is no net and "nothing" is drawn next.
void alloc_tube_control_vertices();
// An open net of u x v zero points for a caller that fills it; export_file
// becomes file. 1 with the array in *out, 0 after the complaint.
int alloc_control_vertices(int u, int v, Vector** out, FILE* file);
// Frees the net; every writer below does it when done (not the SDL head).
void release_control_vertices();

// The writers, to export_file.
void write_dxf_bspline_vertices();
void write_dxf_bspline_vertices_wrapped(int ufudge, int vfudge);
void write_sdl_patch_header(const char* patch, const char* shader);
void write_sdl_patch_cvs(const char* patch);
void write_povray_patches();

// The skip form of povray keeps these for the program's life.
struct BezierSkip {
    int hsize, vsize, hskip, vskip;
};
extern BezierSkip bezier_skip;

// The commands as services, to the file named as given.
void export_sdl(const char* name, const char* patch, const char* shader);
void export_dxf_mesh(const char* name, int ufudge, int vfudge);  // dxf, sdxf
void export_povray(const char* name);
