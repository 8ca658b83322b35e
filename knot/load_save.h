// Loading and saving the link: the file-name forms every caller shares, the
// save formats, and the steps before and after a file is read or written.
#pragma once
#include <cstddef>
#include <cstdio>

struct CommandRow;
struct Vector;

// The floors above, which start-up sets (nothing until then): the placing
// after a load, the closing-twist fix of the tubes, and the command table's
// lookup that hands lattice step files to their command.
extern void (*centre_link_default_hook)();
extern void (*fit_link_to_size_hook)(int flag, double size);
extern void (*twfix_hook)(int given, double base);
extern const CommandRow* (*find_command_hook)(const char* typed);
// Keeps a text for the data record under its letter while a data file is
// open (the loaded file's name is 'f'); nothing until start-up sets it.
extern void (*record_string_hook)(char letter, const char* text);
// The current knot energy, which `savenergy' limits; without it such a save
// is refused.
extern double (*knot_energy_hook)();
// True while a Celtic grid would be written into a knot file, which lets a
// save without components go ahead; none until start-up sets it.
extern int (*celtic_grid_to_save_hook)();

// The graph files of graph mode, from the construction floor: the writer
// gets the open file (format 3: text) and leaves it open; the reader
// replaces the graph only with a sound file. Start-up sets them.
extern int (*write_graph_hook)(FILE* file, const char* name, int format);
extern int (*read_graph_hook)(const char* name);
// Reads an ".afm" height grid as the link; the beads read, or -1 when the
// file could not be opened. None until start-up sets it.
extern int (*read_height_grid_hook)(const char* name);

// The names "*" and "*l" (last loaded) and "*s" (last saved) stand for.
// The loaded name is "/dev/null" at start-up and is kept only while
// `memolast` is on; a failed load clears it.
extern char* last_loaded_file;
extern char* last_saved_file;
// The file last loaded or saved, whichever came later; none before either.
extern char* last_file_name;

// What save format 11 keeps, and a load with `sformat` 11 puts back over
// the first beads. The capacity grows, never shrinks.
struct CoordinateBuffer {
    Vector* positions;
    int count;
    int capacity;
};
extern CoordinateBuffer temporary_coordinates;

// count 1: option is the file name; count 2: option is "combine" or "osum"
// and name the file. 1 on success, 0 after the messages.
int load_link(const char* option, const char* name, int count);
int load_link_quietly(const char* option, const char* name, int count);

// Saves with `sformat`; count is the number of command arguments (0: no
// name given). 1 when a file (or the buffer) was written.
int save_link(const char* name, int count);
// The `save` command's name forms and format choice: option is the second
// word, with its integer value and word kind.
int save_link_options(const char* name, const char* option, int option_int, int option_kind,
                      int count);
// The next save_link_options appends to its file instead of replacing it.
void request_append_to_next_save();

// The old raw format of `osave`; 1 when written.
int save_old_raw(const char* name);

// Writes a file whole through the write path, beside its target first so a
// failed write leaves an old file as it was; 0 after the message.
int write_whole_file(const char* name, const char* text, size_t size);
