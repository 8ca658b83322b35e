/* A test plug-in whose init names no callback: the name set before holds.
 * Built under several names to fill the slot table. */
#include <stdio.h>

#include "quorvane_plugin.h"

static PluginSendCommand send_command;

void init(int reserved, const char* greeting, PluginSetCallbackName set_callback_name,
          PluginLookupHelper lookup_helper)
{
    send_command = (PluginSendCommand)lookup_helper(QV_HELPER_SEND_COMMAND);
}

void named_call(char* first)
{
    char line[300];
    snprintf(line, sizeof line, "echo unnamed plug-in called with `%s'", first);
    send_command(line);
}
