// The Display settings page.
#include "ui/panel_pages.h"

void display_settings_panel()
{
}
