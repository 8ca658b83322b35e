// The export writers that the drawing-function selector installs: vertex
// lists, raw quads, Wavefront-style vertex and face lines, SDL faces and
// triangle patches, the export frame they are drawn through, the twist fix
// the tube exporters share, and the vertex and psdl commands.
#pragma once
#include <cstdio>

#include "render/export_callbacks.h"
#include "render/surface.h"

// The one output file of the export running now; none between exports.
extern FILE* export_file;

// Quads the current export expects (progress reports only) and the number
// of the first quad of a closed tube's last ring.
extern int export_quad_total;
extern int export_last_ring_start;

// Text around every Wavefront-style vertex and face line (at most four
// characters each), and whether normal lines and normal indices go with them.
constexpr int WAVEFRONT_AFFIX_SIZE = 5;
extern char vertex_prefix[WAVEFRONT_AFFIX_SIZE], vertex_suffix[WAVEFRONT_AFFIX_SIZE];
extern char face_prefix[WAVEFRONT_AFFIX_SIZE], face_suffix[WAVEFRONT_AFFIX_SIZE];
extern int wavefront_normals;
void set_wavefront_affixes(const char* vprefix, const char* vsuffix, const char* fprefix,
                           const char* fsuffix);

// The vertex command's share of the corners and how many it wrote.
extern double vertex_kept_fraction;
extern int vertex_kept_count;

// The psdl command's settings for the SDL faces.
extern int sdl_broken;
extern char* sdl_shader_name;

// Numbers the triangle patches; the POV-Ray export zeroes it before its own.
extern int optik_patch_counter;

// ---- face numbering of the Wavefront-style passes ----
// How the vertex pass laid out one tube: a vertex per quad (its corner C0),
// `sides` quads per ring. A closed tube's last ring is joined to the first:
// its quad s starts at last-ring side s + last_ring_shift and ends at
// first-ring side s + ring_offset. Both shifts are read off the quads the
// vertex pass wrote, so the faces name the corners whatever side the tube
// sweep starts its closing band at.
struct TubeNumbering {
    int sides;
    int vertex_count;     // quads the vertex pass wrote
    int quad_total;       // quads the closed tube has
    bool closed;
    int last_ring_shift;
    int ring_offset;
};
// The numbering of the last vertex pass, completed by the exporter (closed,
// vertex count) before the face pass.
extern TubeNumbering export_numbering;

struct FaceNumbers {
    int a, b, c, d;  // 1-based vertex numbers of corners C0, C1, C2, C3
};
// False when quad n gets no face: quads past the vertex pass, and the last
// ring of a tube that does not close (its far ring has no vertices).
bool wavefront_face_numbers(const TubeNumbering& t, int n, FaceNumbers& f);
// The number of faces the face pass writes.
int wavefront_face_count(const TubeNumbering& t);
// Before a vertex pass: forgets the shifts and the rings kept to measure them.
void begin_wavefront_vertex_pass(int quad_total, bool closed);
// After it: takes the number of vertices written from `npoly`.
void end_wavefront_vertex_pass();

// ---- the export frame ----
// Selects a writer for the life of the scope: the drawing function in force
// before (by its name, as the user selected it) is selected again on every
// way out. A null writer only saves, for exports that select per pass.
class ExportWriterScope {
public:
    explicit ExportWriterScope(const char* writer);
    ~ExportWriterScope();
    ExportWriterScope(const ExportWriterScope&) = delete;
    ExportWriterScope& operator=(const ExportWriterScope&) = delete;
    void select(const char* writer);  // a further pass of the same export

private:
    char saved_name[DRAW_FUNCTION_NAME_SIZE];
    SurfaceCallbacks saved_callbacks;
    int saved_broken;
};

// Opens export_file with a large buffer; false (reported by open_in_path)
// when it cannot be opened.
bool open_export_file(const char* name, const char* mode);
// Closes export_file; false after "!Error closing file".
bool close_export_file();
// One frame of the link through the writer in force.
void draw_export_frame();
// Writes the bytes of one record to export_file.
void write_export_bytes(const void* bytes, size_t n);

// "- %.0f%% \t" of done / total x 100, when total is positive.
void print_export_percent(int done, int total);

// With `smart` on, recomputes each closed tube's closing twist before an
// export (with `atw` on while it runs when force_atw is set).
void fix_twist_for_export(int force_atw);

// vertex [NAME [FRACTION]] as a service: the file written, the fraction kept.
void write_vertex_file(const char* name, double fraction);
