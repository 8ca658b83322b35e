// Setting, reading and listing the named parameters by name.
#pragma once

struct CommandWords;

// Both forms of one number: the double and its nearest integer.
void set_parameter(const char* name, int integer, double real);
// Of the parameter an assignment to `name` would set: 1 when it changes only
// the view or the drawing (a knot file's commands may set it), 0 when it
// changes anything else, -1 when there is none.
int parameter_changes_drawing(const char* name);
// Lists (count 0: all; else every name that `name` abbreviates) or toggles
// (mode word beginning "togg"); count -1 is a silent query. Returns how many
// matched; *value gets the last listed one.
int show_parameters(const char* name, const char* mode, int count, double* value);
int parameter_value(const char* name, int count, double* value);
void set_parameter_defaults();

