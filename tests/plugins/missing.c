/* A test plug-in whose init names a callback it does not export. */
#include "quorvane_plugin.h"

void init(int reserved, const char* greeting, PluginSetCallbackName set_callback_name,
          PluginLookupHelper lookup_helper)
{
    set_callback_name("not_there");
}
