// The knot in its site lattice: placement at the centre, re-centring and
// the marks of its vertices.
#pragma once
#include <cstddef>
#include <cstdint>

#include "knot/vector.h"

struct LatticeKnot;

// Puts knot point p at the lattice centre and marks every vertex site 1.
void clk_place_in_lattice(LatticeKnot* clk, const IntVector& p);
// The same without the marks (the caller checks the places first).
void clk_shift_to_centre(LatticeKnot* clk, const IntVector& p);
// 0 when the knot was moved back to the centre, 1 when it does not fit.
int clk_recentre(LatticeKnot* clk);
// Every vertex site (edge starts, and the end of an open chain) := value.
void clk_mark_sites(LatticeKnot* clk, uint8_t value);
// Vertex sites holding value; a site met twice counts twice.
int clk_count_sites_with(const LatticeKnot* clk, uint8_t value);
// Sites of the whole lattice holding 1.
long long lattice_count_occupied(const LatticeKnot* clk);

// ---- obstacles ----
constexpr int NO_CURB = 1123123;  // a curb table entry with no wall
// The fourth corner site of every corner of the knot := value (1 blocks
// every corner flip).
void clk_mark_corner_sites(LatticeKnot* clk, uint8_t value);
// Every interior site strictly inside the sphere (centre in knot
// coordinates) := value. With a message buffer, the line saying so.
void lattice_sphere_message(char* message, size_t size, uint8_t value, double r, double cx, double cy, double cz);
void lattice_fill_sphere(LatticeKnot* clk, uint8_t value, char* message, size_t size, double r, double cx,
                         double cy, double cz);
// The one-site shell around the sphere := 1 and its inside := 0, built from
// the sphere alone; returns the knot's vertex sites that lie on the shell.
int lattice_sphere_shell(LatticeKnot* clk, double r, double cx, double cy, double cz);
// Every 1 becomes 0 and every other byte 1.
void lattice_invert(LatticeKnot* clk);
// Every 0 next to an interior 1 becomes 1; other values stay.
void lattice_dilate(LatticeKnot* clk);
// A wall beyond the knot's side given by text ("-x", "+Y", ...) when the
// knot reaches D sites from the centre there. The lower-case form records
// the wall in table and sets moved to 1..6 when the wall moved. False for
// an unknown side or axis.
bool lattice_place_curb(LatticeKnot* clk, const char* text, int distance, int table[6], int& moved);
