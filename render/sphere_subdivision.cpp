// The icosahedral sphere subdivision: the timed recursion and the emitter
// that draws the triangles and can dump them to a file.
#include "render/sphere_subdivision.h"

#include <GL/freeglut.h>

#include <cmath>
#include <initializer_list>

#include "knot/icosahedron.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/timed.h"

double subdivision_start = 0;
double subdivision_time_limit = SUBDIVISION_TIME_LIMIT;
int emit_normals = 0;
FILE* triangle_dump = nullptr;

static SubdivisionCallback subdivision_callback = nullptr;
static double triangles_done;
static bool subdivision_timed_out;

static Vector unit_midpoint(const Vector& a, const Vector& b)
{
    Vector m;
    midpoint_vector(m, a, b);
    normalize_vector(m, m);
    return m;
}

static bool subdivide(int level, const Vector& a, const Vector& b, const Vector& c)
{
    double elapsed = get_time() - subdivision_start;
    if (elapsed > subdivision_time_limit) {
        // Every sub-triangle left says so; the repeat is shown once.
        print_error("icosahedron subdivision timeout");
        subdivision_timed_out = true;
        return false;
    }
    if (level <= 0) {
        subdivision_callback(a, b, c, elapsed);
        triangles_done++;
        return true;
    }
    Vector ab = unit_midpoint(a, b), bc = unit_midpoint(b, c), ca = unit_midpoint(c, a);
    subdivide(level - 1, a, ab, ca);
    subdivide(level - 1, ab, b, bc);
    subdivide(level - 1, ca, bc, c);
    subdivide(level - 1, ca, ab, bc);
    return true;
}

bool subdivide_icosahedron(int level, SubdivisionCallback callback)
{
    subdivision_callback = callback;
    subdivision_start = get_time();
    triangles_done = 0;
    subdivision_timed_out = false;
    // The stored triangles run clockwise seen from outside; (a, c, b) turns them.
    for (int i = ICOSAHEDRON_TRIANGLES - 1; i >= 0; --i) {
        const int* t = icosahedron_triangles[i];
        if (!subdivide(level, icosahedron_corners[t[0]], icosahedron_corners[t[2]],
                       icosahedron_corners[t[1]]))
            break;
    }
    // A timeout deep inside leaves the top of the walk reporting success.
    return !subdivision_timed_out;
}

bool subdivide_icosahedron_timed(double* estimate, int level, SubdivisionCallback callback,
                                 double seconds)
{
    subdivision_time_limit = seconds;
    bool finished = subdivide_icosahedron(level, callback);
    subdivision_time_limit = SUBDIVISION_TIME_LIMIT;
    double elapsed = get_time() - subdivision_start;
    double all = ICOSAHEDRON_TRIANGLES * std::pow(4.0, level > 0 ? level : 0);
    // Before the first triangle the pace is that of one.
    *estimate = elapsed * all / (triangles_done > 0 ? triangles_done : 1);
    return finished;
}

static void emit_triangle(const Vector& a, const Vector& b, const Vector& c, double)
{
    if (graphics_up()) {
        for (const Vector* v : {&a, &b, &c}) {
            if (emit_normals)
                glNormal3d(v->x, v->y, v->z);
            glVertex3d(v->x, v->y, v->z);
        }
    }
    if (triangle_dump)
        fprintf(triangle_dump, "%f %f %f|%f %f %f|%f %f %f\n", a.x, a.y, a.z, b.x, b.y, b.z, c.x,
                c.y, c.z);
}

void draw_icosahedron(int level, int with_normals)
{
    emit_normals = with_normals;
    subdivide_icosahedron(level, emit_triangle);
}
