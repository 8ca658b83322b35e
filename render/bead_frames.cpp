// Frames at beads, built from the bead's neighbours and a reference axis.
#include "render/bead_frames.h"

#include <GL/gl.h>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "runtime/program.h"

// Builds an orthonormal frame from a bead's two neighbours and a reference direction, then
// multiplies it into the GL matrix. The identity is filled in first, so an early return still
// leaves a usable matrix.
static void identity_frame(Matrix4& f)
{
    for (int k = 0; k < 16; ++k)
        f[k] = (k % 5 == 0) ? 1 : 0;
}

void bead_frame_matrix(Matrix4& frame, int bead, const Vector& reference)
{
    identity_frame(frame);
    if (bead < 0 || bead >= nbeads || !prev_bead || !next_bead)
        return;
    const Vector& p = beads[prev_bead[bead]];
    const Vector& n = beads[next_bead[bead]];
    Vector d, t, x, z;
    sub_vector(d, n, p);
    if (length_squared_vector(d) == 0)
        return;
    mult_vector(t, 1 / length_vector(d), d);
    cross_vector(x, t, reference);
    double lx = length_vector(x);
    if (lx < 1e-12) {  // the curve runs along the reference: any side will do
        perpendicular_vector(x, t);
        lx = length_vector(x);
        if (lx == 0)
            return;
    }
    mult_vector(x, 1 / lx, x);
    // x and t are perpendicular unit vectors, so z needs no normalising. It is the part of the
    // reference at right angles to t: t = (0, 1, 0) and reference (0, 0, 1) give x = (1, 0, 0), z
    // = (0, 0, 1).
    cross_vector(z, x, t);
    const Vector columns[3] = {x, t, z};
    for (int k = 0; k < 3; ++k) {
        frame[4 * k] = columns[k].x;
        frame[4 * k + 1] = columns[k].y;
        frame[4 * k + 2] = columns[k].z;
    }
}

static void apply_bead_frame(int bead, const Vector& reference)
{
    Matrix4 f;
    bead_frame_matrix(f, bead, reference);
    if (graphics_up())
        glMultMatrixd(f.m);
}

void bead_frame_view_z(int bead)
{
    const Matrix4& v = view_matrix;
    // Row 2 of the view rotation is the screen's z axis in the link's coordinates.
    apply_bead_frame(bead, Vector{v[2], v[6], v[10]});
}

void bead_frame_view_y(int bead)
{
    const Matrix4& v = view_matrix;
    apply_bead_frame(bead, Vector{v[1], v[5], v[9]});
}

void bead_frame_world_z(int bead)
{
    apply_bead_frame(bead, Vector{0, 0, 1});
}
