// The Dynamics page.
#include "ui/panel_pages.h"

void build_dynamics_page()
{
}
