// The link's geometry kept in one vertex buffer. A frame asks for it by a
// fingerprint of everything the tube and cylinder branches read, hashed from
// the data itself (beads, rings, components, parameters, materials, styles)
// rather than from flags that callers must remember to set: the buffer is
// drawn only when the branches would emit the very same calls. The branches
// fill it through a callback set of this module in place of the plain one,
// so the frame that fills it sweeps once, as any other frame does. Nothing
// the branches draw depends on the view (the faces style, which projects
// the link onto the screen, is drawn after them on every frame), so the
// view's place and turn apply around the kept geometry.
#define GL_GLEXT_PROTOTYPES 1
#include "render/frame_cache.h"

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "knot/arena.h"
#include "knot/colour.h"
#include "render/draw.h"
#include "render/materials.h"
#include "render/surface.h"
#include "render/tube_radius.h"
#include "render/tubes.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

int frame_cache_enabled = 1;
FrameCacheCounts frame_cache_counts{};

namespace {

// One step of the kept drawing: a run of vertices drawn as one primitive,
// or a material selected between runs.
struct Step {
    enum Kind : unsigned char { DRAW, MATERIAL_LIST, MATERIAL_VALUES } kind;
    GLenum mode;       // DRAW
    int first, count;  // DRAW: its corners in indices
    int material;      // MATERIAL_LIST
    Material values;   // MATERIAL_VALUES
};

// Position and unit normal, as GL keeps them.
struct KeptVertex {
    float x, y, z;
    float nx, ny, nz;
};

}  // namespace

static std::vector<KeptVertex> vertices;
static std::vector<GLuint> indices;  // the runs' corners, into vertices
static std::vector<Step> steps;
static GLuint vertex_buffer = 0, index_buffer = 0;
// Neighbouring quads share corners: a small table of recent vertices by
// their bytes lets each be kept once and drawn by index.
constexpr int RECENT_SIZE = 4096;
static GLuint recent[RECENT_SIZE];
static bool kept_valid = false;
static uint64_t kept_key = 0;
static int kept_window = 0;
static float last_normal[3] = {0, 0, 1};

static bool candidate_known = false;  // the key of the frame before, when it was not kept
static uint64_t candidate_key = 0;
static bool recording = false;
static uint64_t recording_key = 0;
static SurfaceCallbacks saved_callbacks;
static float current_normal[3] = {0, 0, 1};
static bool run_open = false;  // the last step is a DRAW that takes more vertices

// ---- the fingerprint ----

namespace {

struct Hash {
    uint64_t h = 0x9e3779b97f4a7c15ull;

    void word(uint64_t w)
    {
        h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    void bytes(const void* data, size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        size_t n = size / 8;
        for (size_t i = 0; i < n; ++i, p += 8) {
            uint64_t w;
            memcpy(&w, p, 8);
            word(w);
        }
        uint64_t tail = 0;
        memcpy(&tail, p, size % 8);
        word(tail ^ (uint64_t)size << 56);
    }
    template <class T>
    void value(const T& v)
    {
        bytes(&v, sizeof v);
    }
};

}  // namespace

uint64_t link_geometry_key()
{
    Hash hash;
    // Every parameter but the view's place (applied around the list), the
    // counters and results the drawing writes, and the redraw flags.
    NamedParams p;
    memcpy(&p, &params, sizeof p);
    p.trx = p.try_ = p.trz = p.scale = 0;
    p.npoly = p.par_Npoly = 0;
    p.HVB = p.HVC = 0;
    p.best_twist = p.test_twist = 0;
    p.dirty = p.locdirty = 0;
    hash.value(p);

    hash.value(nbeads);
    hash.value(ncomps);
    if (nbeads > 0 && beads)
        hash.bytes(beads, sizeof(Vector) * (size_t)nbeads);
    if (nbeads > 0 && next_bead && prev_bead) {
        hash.bytes(next_bead, sizeof(int) * (size_t)nbeads);
        hash.bytes(prev_bead, sizeof(int) * (size_t)nbeads);
    }
    if (ncomps > 0 && comps)
        hash.bytes(comps, sizeof(Component) * (size_t)ncomps);

    hash.value(knot_drawing_mode);
    hash.value(per_component_sections);
    hash.value(multi_valued_cylinders);
    hash.value(first_drawn_component);
    hash.value(last_drawn_component);
    hash.value(drawn_head_count());
    hash.value(tube_rings.max_nseg);
    hash.value(tube_rings.max_ncur);
    hash.value(reinterpret_cast<uintptr_t>(hue_colour_mapping));
    hash.value(sinusoidal_colour_settings);
    for (int i = 0; i < MATERIAL_COUNT; ++i)
        hash.value(material_record(i));
    return hash.h;
}

// ---- filling ----

// Quads are kept as triangles, each quad a, b, c, d as a, b, c and a, c, d
// (the fan GL describes a quad by), so that the frame draws one list of
// shared corners.
static GLuint quad_corners[4];
static int quad_corner_count = 0;

static void open_run(GLenum mode)
{
    if (run_open && steps.back().mode == mode && mode == GL_TRIANGLES)
        return;  // quads follow quads in one run
    steps.push_back(Step{Step::DRAW, mode, (int)indices.size(), 0, 0, {}});
    run_open = true;
}

static void close_run()
{
    run_open = false;
}

static void keep_normal(const Vector& n)
{
    current_normal[0] = (float)n.x;
    current_normal[1] = (float)n.y;
    current_normal[2] = (float)n.z;
}

// The index of the vertex, kept once while its neighbours still use it.
static GLuint shared_vertex(const KeptVertex& k)
{
    uint32_t words[6];
    memcpy(words, &k, sizeof words);
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t w : words)
        h = (h ^ w) * 0x100000001b3ull;
    GLuint& slot = recent[(h ^ (h >> 29)) % RECENT_SIZE];
    if (slot >= vertices.size() || memcmp(&vertices[slot], &k, sizeof k) != 0) {
        slot = (GLuint)vertices.size();
        vertices.push_back(k);
    }
    return slot;
}

static void keep_vertex(const Vector& v)
{
    if (!run_open)
        return;  // outside any primitive GL draws nothing of it either
    GLuint index = shared_vertex(KeptVertex{(float)v.x, (float)v.y, (float)v.z, current_normal[0],
                                            current_normal[1], current_normal[2]});
    Step& run = steps.back();
    if (run.mode == GL_TRIANGLES) {
        if (quad_corner_count < 4)
            quad_corners[quad_corner_count++] = index;
        return;
    }
    indices.push_back(index);
    run.count++;
}

static void begin_kept_quad()
{
    open_run(GL_TRIANGLES);
    quad_corner_count = 0;
}

static void end_kept_quad()
{
    if (!run_open || quad_corner_count < 4)
        return;  // GL draws no quad of fewer corners
    const GLuint* q = quad_corners;
    const GLuint triangles[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    indices.insert(indices.end(), triangles, triangles + 6);
    steps.back().count += 6;
    quad_corner_count = 0;
}

static void begin_kept_polygon()
{
    close_run();
    open_run(GL_POLYGON);
}

static void begin_kept_line_strip()
{
    close_run();
    open_run(GL_LINE_STRIP);
}

static void begin_kept_line_loop()
{
    close_run();
    open_run(GL_LINE_LOOP);
}

static void end_kept_primitive()
{
    close_run();
}

static constexpr SurfaceCallbacks keeping_callbacks{
    .emit_normal = keep_normal,
    .emit_vertex = keep_vertex,
    .begin_polygon = begin_kept_polygon,
    .end_polygon = end_kept_primitive,
    .begin_quad = begin_kept_quad,
    .end_quad = end_kept_quad,
    .begin_line_strip = begin_kept_line_strip,
    .end_line_strip = end_kept_primitive,
    .begin_line_loop = begin_kept_line_loop,
    .end_line_loop = end_kept_primitive,
};

void record_material_list(int number)
{
    if (!recording)
        return;
    close_run();
    steps.push_back(Step{Step::MATERIAL_LIST, 0, 0, 0, number, {}});
}

void record_material_values(const Material& m)
{
    if (!recording)
        return;
    close_run();
    steps.push_back(Step{Step::MATERIAL_VALUES, 0, 0, 0, 0, m});
}

// ---- drawing ----

// From the buffer, or with none from the vertices in memory.
static void draw_kept_geometry(bool from_buffer)
{
    const char* base = nullptr;
    const char* index_base = nullptr;
    if (from_buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    } else {
        base = reinterpret_cast<const char*>(vertices.data());
        index_base = reinterpret_cast<const char*>(indices.data());
    }
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(KeptVertex), base);
    glNormalPointer(GL_FLOAT, sizeof(KeptVertex), base + 3 * sizeof(float));
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::DRAW:
            if (step.count > 0)
                glDrawElements(step.mode, step.count, GL_UNSIGNED_INT,
                               index_base + (size_t)step.first * sizeof(GLuint));
            break;
        case Step::MATERIAL_LIST:
            use_material(step.material);
            break;
        case Step::MATERIAL_VALUES:
            apply_material_values(step.values);
            break;
        }
    }
    glPopClientAttrib();
    if (from_buffer) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The current normal is left as the immediate drawing leaves it.
    glNormal3fv(last_normal);
}

// ---- the plans ----

// Only the plain OpenGL set draws what the buffer can hold; a recorder or
// an export writer in any slot must see every call.
static bool plain_gl_drawing()
{
    return memcmp(&surface_callbacks, &gl_surface_callbacks, sizeof surface_callbacks) == 0;
}

// What the buffer cannot hold: a radius program reads the clock and any
// parameter, and the arrow heads are drawn from a list of their own
// between the tubes.
static bool geometry_can_be_kept()
{
    return frame_cache_enabled && graphics_up() && glutGetWindow() != 0 && !recording &&
           plain_gl_drawing() && !radius_program_active() &&
           !(knot_drawing_mode & DRAW_DIRECTION_ARROWS);
}

int start_link_geometry()
{
    if (!geometry_can_be_kept()) {
        frame_cache_counts.direct++;
        return LINK_GEOMETRY_DIRECT;
    }
    uint64_t key = link_geometry_key();
    int window = glutGetWindow();
    if (kept_valid && key == kept_key && window == kept_window) {
        draw_kept_geometry(true);
        frame_cache_counts.replayed++;
        return LINK_GEOMETRY_REPLAYED;
    }
    // Filling costs about what a swept frame costs: a link that changes on
    // every frame (a relaxation, the glowing layers) is swept, and one that
    // stays is kept from its second frame on.
    if (!candidate_known || key != candidate_key) {
        candidate_known = true;
        candidate_key = key;
        frame_cache_counts.direct++;
        return LINK_GEOMETRY_DIRECT;
    }
    candidate_known = false;
    if (vertex_buffer == 0)
        glGenBuffers(1, &vertex_buffer);
    if (index_buffer == 0)
        glGenBuffers(1, &index_buffer);
    if (vertex_buffer == 0 || index_buffer == 0) {
        frame_cache_counts.direct++;
        return LINK_GEOMETRY_DIRECT;
    }
    kept_valid = false;
    vertices.clear();
    indices.clear();
    steps.clear();
    std::fill(std::begin(recent), std::end(recent), ~0u);
    run_open = false;
    glGetFloatv(GL_CURRENT_NORMAL, current_normal);
    saved_callbacks = surface_callbacks;
    surface_callbacks = keeping_callbacks;
    recording = true;
    recording_key = key;
    kept_window = window;
    frame_cache_counts.recorded++;
    return LINK_GEOMETRY_RECORD;
}

void finish_link_geometry()
{
    if (!recording)
        return;
    surface_callbacks = saved_callbacks;
    recording = false;
    memcpy(last_normal, current_normal, sizeof last_normal);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(KeptVertex)),
                 vertices.empty() ? nullptr : vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(indices.size() * sizeof(GLuint)),
                 indices.empty() ? nullptr : indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // A failed upload (out of memory) keeps nothing: this frame is drawn
    // from the vertices in memory.
    if (glGetError() != GL_NO_ERROR) {
        draw_kept_geometry(false);
        kept_valid = false;
        return;
    }
    draw_kept_geometry(true);
    // A panic stops the sweep half way: that is not kept.
    kept_valid = !graphics_panic_in_frame;
    kept_key = recording_key;
}

bool link_geometry_recording()
{
    return recording;
}

void invalidate_link_geometry()
{
    kept_valid = false;
    candidate_known = false;
}
