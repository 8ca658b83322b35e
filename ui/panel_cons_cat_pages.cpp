// The Constructions and Catalogue pages.
#include "ui/panel_pages.h"

void build_constructions_page()
{
}

void build_catalogue_page()
{
}
