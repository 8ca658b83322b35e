// The Dynamics page: what other modules reach of it besides its builder
// (declared with the other pages in ui/panel_pages.h).
#pragma once

struct PanelObject;

// The change callback of the max-dr and close sliders: warns once when
// max-dr is no longer below close (unless collisions are allowed), and
// once more when the two agree again.
void max_dr_close_check();
// The Hide / Show anchors toggle, null before the page is built. Its state
// is kept by the page's pre-draw callback, not by its own clicks.
PanelObject* dynamics_anchor_button();
