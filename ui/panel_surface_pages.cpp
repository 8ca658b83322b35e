// The Surface and Broken pages.
#include "ui/panel_pages.h"

void build_surface_page()
{
}

void build_broken_page()
{
}
