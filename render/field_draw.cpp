// Draws the field lines kept or traced for this frame.
#include "render/field_draw.h"

#include <GL/gl.h>

#include <algorithm>

#include "analysis/field_lines.h"
#include "render/display.h"
#include "render/display_options.h"
#include "runtime/program.h"

void field_draw()
{
    if (!graphics_up())
        return;
    const FieldTrace& trace = field_lines_for_frame();
    // Lighting and texturing come back as the knot had them.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POINT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    set_gl_colour_packed(special_options.colF);
    for (const FieldRun& run : trace.runs) {
        glBegin(run.points ? GL_POINTS : GL_LINE_STRIP);
        for (int i = run.first; i < run.first + run.count; ++i)
            glVertex3dv(&trace.vertices[i].x);
        glEnd();
    }
    if (!trace.starts.empty()) {
        glPointSize((float)std::min(field_settings.start, 1024.0));  // GL clamps it further
        glColor3d(1, 0, 0);
        glBegin(GL_POINTS);
        for (const Vector& p : trace.starts)
            glVertex3dv(&p.x);
        glEnd();
    }
    glPopAttrib();
}
