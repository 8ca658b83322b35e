// The spun surface written for other programs (DXF B-spline net, SDL patch,
// DXF faces) and the frame-by-frame movie of a turning spun knot.
#pragma once
#include <cstdio>

struct Vector;

// The net writers and the frame live on higher floors; the program's
// start-up sets these (a null one leaves its export undone).
struct SpunExportWriters {
    int (*alloc_control_vertices)(int u, int v, Vector** out, FILE* file);
    void (*write_dxf_bspline_vertices)();
    void (*write_sdl_patch_header)(const char* patch, const char* shader);
    void (*write_sdl_patch_cvs)(const char* patch);
    // Starts a face file: its stream, the faces it will hold; none ends it.
    void (*begin_dxf_faces)(FILE* file, int total);
    // The four corners as one 3DFACE entity.
    void (*write_dxf_3dface)(const Vector& a, const Vector& b, const Vector& c, const Vector& d);
    void (*display_scene)();
};
extern SpunExportWriters spun_export_writers;

// The movie's setup: 0 "renderer", 1 "raytracer", and its three names.
constexpr int MOVIE_NAME_LIMIT = 24;
extern int movie_renderer;
const char* movie_shader_name();
const char* movie_patch_name();
const char* movie_sdl_base();
// Sets one of the names: empty is refused, longer than the limit is cut.
void set_movie_name(char** name, const char* text);
void print_movie_setup();

// The exports as services; each makes the spun surface current first.
// 1 when the file was written.
int write_spun_dxf(const char* file_name, bool with_pole);
int write_spun_sdl(const char* file_name, const char* patch, const char* shader);
int write_spun_faces(const char* file_name);
// Renders frames of the turning surface, da, db, dc degrees apart.
void run_spun_movie(int frames, double da, double db, double dc);
