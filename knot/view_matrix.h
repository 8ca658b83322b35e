// The view rotation, and the GL matrix operations the camera needs done in
// double precision, so the view is the same with or without a GL context.
#pragma once
#include "knot/vector.h"

// Column-major (element (r, c) at r + 4c), the identity at start. Rows 0, 1
// and 2 are the screen x, y and z axes in model coordinates; only the
// rotation part is ever set.
extern Matrix4 view_matrix;
// view_matrix := the identity, what "home" and "identity" restore. Only the
// matrix: the redraw marks are set_view_rotation's.
void set_view_rotation_identity();

// P = A B; P may be A or B.
void multiply_matrix4(Matrix4& P, const Matrix4& A, const Matrix4& B);
// As glRotated: degrees about the axis, which is normalised here; an axis
// shorter than 1e-4 gives the identity. Multiples of 90 degrees are exact.
void rotation_matrix4(Matrix4& R, double degrees, const Vector& axis);
// The same with the arithmetic of glRotatef.
void rotation_matrix4_single(Matrix4& R, double degrees, const Vector& axis);
void translation_matrix4(Matrix4& T, double x, double y, double z);
void scaling_matrix4(Matrix4& S, double x, double y, double z);
// As gluLookAt; a zero direction or an up along it leaves those rows zero.
void look_at_matrix4(Matrix4& M, const Vector& eye, const Vector& centre, const Vector& up);
// As gluPerspective and glOrtho; where those would change nothing (zero
// depth, angle or aspect; an empty box) M is the identity.
void perspective_matrix4(Matrix4& M, double fovy, double aspect, double near_plane,
                         double far_plane);
void ortho_matrix4(Matrix4& M, double left, double right, double bottom, double top,
                   double near_plane, double far_plane);
// 0 for a singular matrix, inverse untouched.
int invert_matrix4(Matrix4& inverse, const Matrix4& M);
// As gluProject and gluUnProject: window x from the left, y from the bottom,
// depth 0..1. 0 when the point has no image (w = 0, or a singular product);
// the result is then untouched.
int project_point_matrix4(Vector& window, const Vector& point, const Matrix4& modelview,
                          const Matrix4& projection, const int viewport[4]);
int unproject_point_matrix4(Vector& point, const Vector& window, const Matrix4& modelview,
                            const Matrix4& projection, const int viewport[4]);
