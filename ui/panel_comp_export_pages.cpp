// The Computations and Export pages.
#include "ui/panel_pages.h"

void build_computations_page()
{
}

void build_export_page()
{
}
