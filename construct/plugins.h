// Plug-ins: shared libraries loaded at run time. Named plug-ins in a table
// of slots, the update plug-in the relaxation step drives while extforce is
// set, and the hedgehog generator. construct/quorvane_plugin.h is what a
// plug-in author sees of this.
#pragma once

struct Vector;

constexpr int PLUGIN_SLOTS_FIRST = 10;
constexpr int PLUGIN_SLOTS_MAX = 108;

// Loads "libNAME.so" from the execute path into the first free slot, calls
// its init and finds its callback; true when all that worked. A slot
// already holding NAME is closed first; a failed load leaves its slot free.
bool plugin_load(const char* name);
// Closes the named plug-in; false (after the message) when none is open.
bool plugin_unload(const char* name);
int plugin_slot_count();

// What init gets: the callback's name (shared by every named plug-in) and
// the helpers by name, null and a message for an unknown one.
void set_callback_name(const char* name);
void* lookup_helper(const char* name);

// The helpers that build a component and run a command line.
Vector* start_component(int n);
bool finish_component();
int send_command(const char* line);

// Opens "libupdate.so" from the execute path; true when open (also when it
// already was). quiet leaves out the complaints of a failing open.
bool plugin_update_open(bool quiet);
void plugin_update_close();
// One relaxation step's call: while extforce is set, opens the update
// plug-in when needed and runs update() on the beads. An open that fails is
// reported once each time extforce is switched on.
void plugin_update_step();

// The hedgehog generator "libgenHH.so": loading it, and a knot of n edges.
bool genHH_load();
bool genHH_build(int n);
