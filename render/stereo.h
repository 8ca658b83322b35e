// Stereo views: the eye model of a viewer in front of a physical screen, the
// off-axis projection of each eye, the hardware, anaglyph and side-by-side
// frames, and the `aa` and `anaglyph` commands.
#pragma once
#include "knot/vector.h"

extern int stereo_on;                  // hardware stereo: a quad-buffered view window
extern unsigned char split_stereo_on;  // the two eyes side by side in the view window
extern int anaglyph_on;

extern double eye_separation;  // centimetres
// The cyclopean eye in model units, its unit direction and unit up.
extern Vector stereo_eye, stereo_direction, stereo_up;
// left, right, bottom, top, near, far of the last eye frustum (tile rendering).
extern double stereo_frustum[6];

// Read by the part materials while anaglyph is on.
extern double anaglyph_grey_levels[2];  // left eye, right eye
extern double anaglyph_saturation;
// The scmode in force when anaglyph last came on (1 before it ever did).
extern int anaglyph_saved_scmode;

// The palette of the display extras: grey with anaglyph on, else colour.
extern void (*stereo_palette_hook)(int anaglyph);
// The background image of each half of the side-by-side frame, when one is set.
extern void (*stereo_background_image_hook)();

// The screen as the eye sees it, in model units relative to the eye.
struct StereoEyeModel {
    Vector upper_corner, lower_corner;
    double near_plane, far_plane;
    double separation;  // between the eyes
};
void stereo_eye_model(StereoEyeModel& model);

// Rebuilds the eye model for a view window of this size (the half width in
// side-by-side stereo).
void init_stereo_eyes(int width, int height);
void set_eye_separation(double separation);
// Loads the projection and modelview of one eye: 0 left, 1 right.
void stereo_eye_projection(int eye);
// The flying camera's eye; direction and up are normalised here.
void stereo_set_eye(const Vector& point, const Vector& direction, const Vector& up);

// Hardware stereo or anaglyph: they set their own projections, so the
// perspective and orthographic commands leave them alone.
bool stereo_projection_active();
// Any of the three stereo views.
bool any_stereo_on();

// The frames the view's display callback hands over to.
void display_stereo();
void display_split_stereo();
