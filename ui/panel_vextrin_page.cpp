// The input-device simulator page.
#include "ui/panel_pages.h"

void build_vextrin_panel()
{
}
