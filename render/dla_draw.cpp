// The aggregate of the `dla` command over the view.
#include "render/dla_draw.h"

#include <GL/gl.h>

#include "construct/dla.h"
#include "render/draw.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

void dla_draw()
{
    if (!graphics_up())
        return;
    const std::vector<DlaSegment>& segments = dla_segments();
    const std::vector<Vector>& walkers = dla_walkers();
    if (dla_luxo())
        for (const DlaSegment& s : segments)
            draw_cylinder(s.a, s.b, params.cyl_rad);
    // Unlit, so the lines and points show their own colours exactly; the
    // saved bits put lighting back as it was.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (!dla_luxo()) {
        glColor3d(0, 1, 0);
        glBegin(GL_LINES);
        for (const DlaSegment& s : segments) {
            glVertex3dv(&s.a.x);
            glVertex3dv(&s.b.x);
        }
        glEnd();
    }
    glColor3d(1, 1, 1);
    glBegin(GL_POINTS);
    for (const Vector& p : walkers)
        glVertex3dv(&p.x);
    glEnd();
    glPopAttrib();
}
