// The drawing of the 4D scene: the spun surface in its styles or the
// suspension, the 4D cube, the axes with their labels, the polytope and the
// sine curve, all through the surface callbacks.
#pragma once

struct SpinSegment4d;

// The per-frame knot drawing calls this for the 4D bit.
void draw_4d_scene();

// The spun-surface capture of style 102, which the PostScript export
// provides: begin answers whether the capture file opened; each drawn quad
// is handed over; end closes it. Unset, style 102 draws as style 1.
extern bool (*spun_capture_begin_hook)();
extern void (*spun_capture_quad_hook)(const SpinSegment4d& quad);
extern void (*spun_capture_end_hook)();
