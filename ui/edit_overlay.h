// What the view draws after the link while a selection or edit tool is on:
// the hovered component's wire tube and the pointer label, then the tools'
// overlays.
#pragma once
#include <cstdint>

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
