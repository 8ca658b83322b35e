// The Main page and the button actions the pages share.
#include "ui/panel_pages.h"

void build_main_page()
{
}

void panel_button_action(int)
{
}
