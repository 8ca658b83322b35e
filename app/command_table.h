// The command words of the whole program, in their comparison order.
#pragma once

#include "runtime/command_row.h"

// The first row of the typed word's first character that it abbreviates.
const CommandRow* find_command(const char* typed);
int command_row_count();
const CommandRow& command_row(int index);
