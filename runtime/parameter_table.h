// Setting, reading and listing the named parameters by name.
#pragma once

struct CommandWords;

// Both forms of one number: the double and its nearest integer.
void set_parameter(const char* name, int integer, double real);
// Lists (count 0: all; else every name that `name` abbreviates) or toggles
// (mode word beginning "togg"); count -1 is a silent query. Returns how many
// matched; *value gets the last listed one.
int show_parameters(const char* name, const char* mode, int count, double* value);
int parameter_value(const char* name, int count, double* value);
void set_parameter_defaults();

