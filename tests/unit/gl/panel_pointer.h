// The panel window opened for tests that press it with real X events: its
// own mouse and motion callbacks counted, so that each sent event is waited
// for, and the start-up script already run.
#pragma once

#include <cstdint>
#include <vector>

#include "view_context.h"

class SentPointer;
struct PanelObject;

// False when there is no display for the panel.
bool open_counted_panel();
// The pointer on the panel window; false when Xlib is not reachable.
bool attach_panel_pointer(SentPointer& pointer);
// GLUT's pixel (y from the top) of a panel point.
void panel_pixel_of(double x, double y, int* px, int* py);
// The panel drawn afresh and read back, RGBA rows from the bottom.
std::vector<unsigned char> panel_frame_rgba(int* width, int* height);
// The same as colours without alpha, for the picture writer.
std::vector<Rgb> panel_frame_pixels(int* width, int* height);
// The first button of the page (its panel mask) with this label; null for none.
PanelObject* page_button(uint32_t panel_mask, const char* label);
// A left click in the middle of the object, waited for.
void click_panel_object(SentPointer& pointer, const PanelObject* o);
