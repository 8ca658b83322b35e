/* An update plug-in that lacks paste. */
#include "quorvane_plugin.h"

void update(PluginData* data)
{
}

void copy(PluginData* data)
{
}
