// The per-frame overlay of the selection and edit tools.
#include "ui/edit_overlay.h"

#include <GL/freeglut.h>

#include "knot/arena.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/tubes.h"
#include "render/view.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/fonts.h"
#include "ui/select.h"

int overlays_on = 0;
void (*tool_overlay)() = nullptr;
void (*flex_preview_overlay)() = nullptr;
uint32_t selection_colour = 0xffffffff;

void draw_hovered_component(int c)
{
    if (c < 0 || c >= ncomps || !graphics_up())
        return;
    const Component& k = comps[c];
    if (k.last <= k.first)  // a lone bead has no tube
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_LIGHTING);
    set_gl_colour_packed(selection_colour);
    // Only the radius is borrowed: the saved display set stays the user's.
    double radius = params.cyl_rad;
    params.cyl_rad *= 1.3;
    set_new_tube_flag(1);
    if (k.closed) {
        for (int b = k.first; b <= k.last; ++b)
            add_rounded_corner(beads[b], beads[prev_bead[b]], beads[next_bead[b]]);
        close_tube();
    } else {
        draw_end_cap(0, c);
        for (int b = k.first + 1; b < k.last; ++b)
            add_rounded_corner(beads[b], beads[prev_bead[b]], beads[next_bead[b]]);
        draw_end_cap(1, c);
    }
    params.cyl_rad = radius;
    glPopAttrib();
}

// The label of the component under the mouse, just right of and below the pointer.
static void draw_pointer_label()
{
    int x, y;
    const char* text = pointer_label(x, y);
    if (!text || !graphics_up())
        return;
    Vector world{0, 0, 0};
    unproject_from_window(world, Vector{x + 12.0, windows[VIEW_WINDOW].height - y - 16.0, 0.05});
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(1, .8, .6);
    draw_text_8x13(text, world.x, world.y, world.z);
    glPopAttrib();
}

void draw_edit_overlay()
{
    // The proximity map's pair is drawn here; the proximity module is not in this build.
    if (selection_mode & SELECTION_ON) {
        draw_hovered_component(hover_component);
        draw_pointer_label();
    }
    if (!overlays_on)
        return;
    // The tool overlays, hints, handles and sphere grips are drawn here; the
    // edit tools are not in this build.
}
