// The callbacks of the export writers that the drawing-function selector
// installs: an interface the selector names, defined by the writers above
// this floor (media/surface_writers.cpp and media/stl_obj_jvx.cpp).
#pragma once

struct Vector;

// ---- end-quad callbacks and the triangle patch corners ----
void vertex_end_quad();
void raw_end_quad();
void wavefront1_end_quad();
void bwavefront1_end_quad();
void wavefront2_end_quad();
void bwavefront2_end_quad();
void alias_end_quad();
void optik_begin_quad();
void optik_vertex(const Vector& v);
void optik_normal(const Vector& n);
void optik_end_quad();

// The end-quad callback of "StL": the quad's two facets, (P0, P1, P2) and
// (P2, P3, P0), taken counter-clockwise as seen from the side its normals face.
void stl_end_quad();

// "NURBS" fills the control-vertex net (media/nurbs.cpp); the path, polyline
// and face writers write each quad (media/dxf.cpp).
void nurbs_end_quad();
void path_end_quad();
void rawpath_end_quad();
void dxf_polygon_end_quad();
void broken_dxf_polygon_end_quad();
void write_dxf_3dface();
void broken_dxf_3dface_end_quad();
