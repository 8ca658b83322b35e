// What the view draws after the link while a selection or edit tool is on:
// the hovered component's wire tube and the pointer label, then the tools'
// overlays.
#pragma once
#include <cstdint>

struct Vector;

// Tool overlays, hints and handles are drawn only while it is set.
extern int overlays_on;
// The current tool's overlay, and the lattice selection's flex preview;
// none until the edit tools set them.
extern void (*tool_overlay)();
extern void (*flex_preview_overlay)();
// Packed (red in bits 0-7) colour of the hovered component's tube.
extern uint32_t selection_colour;

// Once per frame, inside the view transform, after the link.
void draw_edit_overlay();
// A wire tube 1.3 times as thick around component c; nothing outside 0 .. ncomps - 1.
void draw_hovered_component(int c);

// The proximity map's pair, drawn first; none until the map is built.
extern void (*draw_proximity_pair_hook)();
// A text line at the top left, moving down 15 pixels a line.
void draw_overlay_text(const char* text);
// A hint at the bottom centre, only with the help-text show bit.
void draw_hint(const char* text);
// A filled circular sector between the unit vectors u and v (any GL colour).
void draw_angle_sector(const Vector& centre, const Vector& u, const Vector& v, double radius);
void draw_join_candidates();
void draw_cylinder_length();
void draw_bead_angles();
void draw_constraint_cross(const Vector& p);
void draw_component_handles();
void draw_sphere_grips();
