// GL drawing of the strip chart: white axes and the ring's values, oldest
// first, from the chart's origin.
#include "render/strip_chart_draw.h"

#include <GL/gl.h>

#include "lattice/plot.h"

void draw_strip_chart()
{
    const StripChart& c = strip_chart;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glColor3d(1, 1, 1);
    glTranslated(c.origin_x, c.origin_y, 0);
    glScaled(1, c.scale, 1);
    glBegin(GL_LINE_STRIP);
    glVertex2d(0, 200);
    glVertex2d(0, 0);
    glVertex2d(800, 0);
    glEnd();
    if (c.values && c.numvalues > 0) {
        glBegin(c.style == PlotStyle::points ? GL_POINTS : GL_LINE_STRIP);
        for (int i = 0; i < c.numvalues; ++i)
            glVertex2d(i, plot_value_at(i));
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}
