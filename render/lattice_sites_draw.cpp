// GL points for lattice sites.
#include "render/lattice_sites_draw.h"

#include <GL/gl.h>

void draw_lattice_site_points(const IntVector* points, int count, const double colour[3])
{
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // Two pixels, so a sparse box still reads as points at any zoom.
    glPointSize(2.0f);
    glColor3d(colour[0], colour[1], colour[2]);
    glBegin(GL_POINTS);
    for (int i = 0; i < count; ++i)
        glVertex3i(points[i].x, points[i].y, points[i].z);
    glEnd();
    glPopAttrib();
}
