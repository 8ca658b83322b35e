// Vectors, frames, matrices and planes: the small value types of the geometry
// and the free functions on them. The result comes first, then the operands;
// every result may be one of its operands. Predicates return 1 or 0.
//
// This library also links alone into the constructor programs, so it reaches
// the rest of the program only through the hooks at the end of this header.
#pragma once
#include <cstdint>
#include <cstdio>

struct Vector {
    double x, y, z;
};

struct IntVector {  // lattice point or step
    int32_t x, y, z;
};

struct FloatVector {  // stored form of a Vector
    float x, y, z;
};

struct Int4Vector {
    int32_t x, y, z, w;
};

struct Int2Vector {
    int32_t x, y;
};

// A frame; as a rule orthonormal and right-handed (w = u x v), w leading.
struct Triad {
    Vector u, v, w;
};

// Row-major: element (r, c) at 3r + c.
struct Matrix3 {
    double m[9];
    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }
};

// Column-major as OpenGL keeps it: element (r, c) at r + 4c, translation in
// 12, 13 and 14.
struct Matrix4 {
    double m[16];
    double& operator[](int i) { return m[i]; }
    const double& operator[](int i) const { return m[i]; }
};

// a x + b y + c z + d = 0, (a, b, c) not normalised.
struct Plane {
    double a, b, c, d;
};

// Knot files, plug-ins and GL read these as packed numbers.
static_assert(sizeof(Vector) == 24 && sizeof(IntVector) == 12 && sizeof(FloatVector) == 12);
static_assert(sizeof(Triad) == 72 && sizeof(Matrix3) == 72 && sizeof(Matrix4) == 128);
static_assert(sizeof(Plane) == 32);

// ---- double vectors ----
void set_vector(Vector& u, double x, double y, double z);
void zero_vector(Vector& u);
void copy_vector(Vector& u, const Vector& v);
void negate_vector(Vector& u, const Vector& v);
void negate_self_vector(Vector& v);
void add_vector(Vector& u, const Vector& v, const Vector& w);
void add_xyz_vector(Vector& v, double dx, double dy, double dz);
void sub_vector(Vector& u, const Vector& v, const Vector& w);  // v - w
void mult_vector(Vector& u, double s, const Vector& v);
void midpoint_vector(Vector& u, const Vector& v, const Vector& w);
void interpolate_vector(Vector& u, const Vector& v, const Vector& w, double t);  // t = 0 gives v
double interpolate_scalar(double a, double b, double t);
void max_vector(Vector& u, const Vector& v, const Vector& w);
void min_vector(Vector& u, const Vector& v, const Vector& w);
void abs_vector(Vector& u, const Vector& v);
// v becomes (v[k], v[k+1], v[k+2]), indices modulo 3 (negative k wraps too).
void cycle_vector(Vector& v, int k);
double dot_vector(const Vector& v, const Vector& w);
double length_squared_vector(const Vector& v);
double length_vector(const Vector& v);
double distance_vector(const Vector& v, const Vector& w);
double distance_squared_vector(const Vector& v, const Vector& w);
void cross_vector(Vector& u, const Vector& v, const Vector& w);
// A vector of length 0 leaves u as it was.
void normalize_vector(Vector& u, const Vector& v);
void normalize_vector_at(Vector& u, const Vector& v, int line, const char* file);

// ---- tests; "zero", "equal" and "parallel" within 1e-5, unit length within
// [0.99999, 1.00001] ----
int equal_vector(const Vector& v, const Vector& w);  // exact
int nearly_equal_vector(const Vector& v, const Vector& w);
int is_zero_vector(const Vector& v);
int is_unit_vector(const Vector& v);
int is_parallel_vector(const Vector& v, const Vector& w);
int is_parallel_xyz_vector(double vx, double vy, double vz, double wx, double wy, double wz);
// Boxes [a, b] and [c, d] given by their minimum and maximum corners.
int boxes_overlap_vector(const Vector& a, const Vector& b, const Vector& c, const Vector& d);
int is_orthonormal_triad_vector(const Vector& u, const Vector& v, const Vector& w);
int plane_side_vector(const Vector& p, const Plane& plane);  // strictly positive side
// In the xy plane: p lies right of the line through q along d.
int right_of_line_2d_vector(const Vector& p, const Vector& q, const Vector& d);
// In the xy plane: p lies in the rectangle of half-width h around segment a-b.
int inside_segment_rectangle_vector(const Vector& a, const Vector& b, const Vector& p, double h);

// ---- coordinates, rotations, perpendiculars, random vectors ----
void cylindrical_vector(Vector& u, double r, double angle, double z);
void to_cylindrical_vector(const Vector& v, double& r, double& angle, double& z);
void spherical_vector(Vector& u, double r, double polar, double azimuth);
void unit_spherical_vector(Vector& u, double polar, double azimuth);
void to_spherical_vector(const Vector& v, double& r, double& polar, double& azimuth);
void rotate_2d_vector(Vector& u, const Vector& v, double angle);  // u.z is not written
// The direction perpendicular to the unit axis v that starts at the part of s
// perpendicular to v; zero when s is parallel to v.
void rotate_about_vector(Vector& u, const Vector& v, const Vector& s, double angle);
// Not normalised: v x x-axis when v is nearer z than the xy plane, else v x z-axis.
void perpendicular_vector(Vector& u, const Vector& v);
// The same, keeping the z axis unless v lies within about 1.28 degrees of it.
void perpendicular_z_vector(Vector& u, const Vector& v);
// p = unit(d x axis) with the axis of perpendicular_vector, q = d x p.
void perpendicular_pair_vector(Vector& p, Vector& q, const Vector& d);
void perpendicular_pair_z_vector(Vector& p, Vector& q, const Vector& d);
void from_basis_vector(Vector& u, const Vector& a, const Vector& e1, const Vector& e2,
                       const Vector& e3);
void to_basis_vector(Vector& u, const Vector& v, const Vector& e1, const Vector& e2,
                     const Vector& e3);
void transform_vector(Vector& u, const Matrix4& M, const Vector& v);  // translation included
// unit((b - a) x (c - a)); the zero vector for a degenerate triangle.
void triangle_normal_vector(Vector& n, const Vector& a, const Vector& b, const Vector& c);
void random_unit_vector(Vector& u);
void random_cube_vector(Vector& u, double a);
// Uniform over the cone of full opening angle around +z.
void random_cone_vector(Vector& u, double angle);
// The point at fractional bead number t of the link. 0, u unwritten and the
// complaint left in the link's message buffer when floor(t) is negative or
// above the bead capacity; 1 otherwise.
int bead_point_vector(Vector& u, double t);

// ---- triads ----
void standard_basis_vector(Vector& e1, Vector& e2, Vector& e3);
void standard_triad_vector(Triad& t);  // also writes "u [0] is ..." to standard output
void copy_triad_vector(Triad& t, const Triad& s);
void complete_triad_vector(Triad& t);  // u and v from w
void complete_triad_z_vector(Triad& t);
void rotate_triad_vector(Triad& t, double angle);  // about w
void random_triad_vector(Vector& u, Vector& v, Vector& w);

// ---- integer and float vectors; roundings are halves away from zero ----
void set_int_vector(IntVector& u, int32_t i, int32_t j, int32_t k);
void copy_int_vector(IntVector& u, const IntVector& v);
void negate_int_vector(IntVector& u, const IntVector& v);
void add_int_vector(IntVector& u, const IntVector& v, const IntVector& w);
void sub_int_vector(IntVector& u, const IntVector& v, const IntVector& w);
void mult_int_vector(IntVector& u, const IntVector& v, int32_t k);
void max_int_vector(IntVector& u, const IntVector& v, const IntVector& w);
void min_int_vector(IntVector& u, const IntVector& v, const IntVector& w);
int equal_int_vector(const IntVector& v, const IntVector& w);
void midpoint_int_vector(IntVector& u, const IntVector& v, const IntVector& w);
void round_to_int_vector(IntVector& iu, const Vector& v);
void scale_round_int_vector(IntVector& iu, const IntVector& iv, double s);
void int_to_vector(Vector& v, const IntVector& iu);
void int_midpoint_vector(Vector& v, const IntVector& iu, const IntVector& iw);  // not rounded
void sub_int_from_vector(Vector& u, const Vector& v, const IntVector& iw);
void set_float_vector(FloatVector& f, double x, double y, double z);
void to_float_vector(FloatVector& f, const Vector& v);
void float_to_vector(Vector& v, const FloatVector& f);
void negate_float_vector(FloatVector& f, const FloatVector& g);
void negate_float_self_vector(FloatVector& f);
void set_int4_vector(Int4Vector& u, int32_t x, int32_t y, int32_t z, int32_t w);
void copy_int4_vector(Int4Vector& u, const Int4Vector& v);
void set_int2_vector(Int2Vector& u, int32_t x, int32_t y);

// ---- planes, spheres, circles ----
// Through three points; all four zero when they are collinear.
void plane_vector(Plane& plane, const Vector& p1, const Vector& p2, const Vector& p3);
void plane_from_triad_vector(Plane& plane, const Triad& t);
// Through four points; coplanar points report the singular matrix and give a
// meaningless centre.
void circumsphere_vector(Vector& centre, double& radius, const Vector p[4]);
// The point at distance r from the origin, in the plane of a - b and the unit
// vector e, at angle pi - acos(r / |a - b|) from a - b. Nothing is written
// when a and b coincide.
void circle_tangent_point_vector(Vector& u, const Vector& a, const Vector& b, const Vector& e,
                                 double r);

// ---- matrices ----
void mult_matrix3(Matrix3& P, const Matrix3& A, const Matrix3& B);  // P = A B
double determinant_matrix3(const Matrix3& A);
// In place; a determinant of exactly 0 is reported and leaves A unchanged.
void invert_matrix3(Matrix3& A);
void transpose_matrix4(Matrix4& D, const Matrix4& S);
// Columns a, b, a x b; no translation.
void from_axes_matrix4(Matrix4& M, const Vector& a, const Vector& b);
// In degrees.
void euler_angles_matrix4(double& x, double& y, double& z, const Matrix4& M);
void print_matrix3(const Matrix3& A);
void print_matrix4(const Matrix4& M);
void print_matrix4_stdout(const Matrix4& M);

// ---- printing; no newline unless the format has one ----
void print_vector(const Vector& v);                       // "(%f, %f, %f)"
void print_with_length_vector(const Vector& v);           // ... ", len = %f"
void print_labelled_vector(const char* label, const Vector& v);  // "%s%.5f, %.5f, %.5f"
void write_vector(FILE* file, const Vector& v);           // " %f %f %f "
void print_triad_vector(const Triad& t);

// ---- what the library needs of the program around it ----
// Start-up points these at the program's services; the constructor programs
// keep the stand-ins.

// Every message of the printing operations, as ready text (the program's
// print_message_text); the stand-in writes to standard output.
extern void (*vector_message_hook)(const char* text);
// A uniform number strictly between 0 and 1 (the program's rand_uniform); the
// stand-in is the C library's rand.
extern double (*vector_uniform_hook)();

// The link bead_point_vector reads: the addresses of the arena's variables,
// since growth moves the arrays, and the buffer its complaint is left in.
// While beads or next_bead is unset, every bead number fails.
struct VectorBeadSource {
    Vector* const* beads;   // &beads
    int* const* next_bead;  // &next_bead
    const int* nbeads;      // &nbeads: beads at or above it do not exist
    char* message;          // message_buffer
    int message_size;
};
extern VectorBeadSource vector_bead_source;
