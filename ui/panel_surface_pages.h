// The Surface and Broken pages: the button callbacks of the Surface page
// (the builders are declared with the other pages in ui/panel_pages.h).
#pragma once

// The Surface page on subpanel 1 << code.
void surface_subpanel_switch(int code);
// For the buttons of the Surface page that do nothing yet.
void surface_button_nothing(int code);
