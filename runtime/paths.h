// The home and resource folders, the three search paths and temporary files.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// Indices into `folders`.
enum { TEMPORARY_FOLDER = 0, HOME_FOLDER = 1, RESOURCE_FOLDER = 2 };
extern char* folders[3];  // each none until known

constexpr int INSTITUTION_TEXT_SIZE = 103;  // at most 102 characters
extern char institution_text[INSTITUTION_TEXT_SIZE];
extern int distribution_version;  // from the versions file
extern unsigned char unsuitable_start_folder;

// Finds the home folder and builds the paths; ends the program (status 1)
// when no usable home is found.
int find_home();
int check_versions_file(FILE* file);
// ~/Desktop when it exists, else HOME; empty without HOME.
std::string desktop_folder();
void add_to_read_path(const char* folders_text);

// "r" searches the read path, "w" and "a" the write path, "x" the execute
// path; the mode is passed on to fopen ("x" as "r"), so "rb" and "wb" work.
int open_in_path(const char* name, const char* mode, FILE** result);
int open_in_path_quietly(const char* name, const char* mode, FILE** result);
// For reading a file whole: the first candidate found must be a regular
// file, else "!not a regular file: `%s'" and 0 (a folder, a device or a
// pipe would never end, or block).
int open_regular_in_path(const char* name, const char* mode, FILE** result);
int close_file(FILE* stream);

// Where NAME is found on the execute path, for starting or loading it: a
// name found in the working folder comes back as "./NAME", so that nothing
// searches PATH or the library path for it. Empty when it is not found
// (after the complaint unless quiet).
std::string find_on_exec_path(const char* name, bool quiet);

extern int home_once;            // one more try in the home folder, then cleared
extern int copy_found_path;      // copy the opened path into message_buffer
extern int complain_on_failure;  // back to 1 after every call

// Temporary files live in a private folder made on first use.
bool find_scratch_directory();
void temporary_file_name(char* buffer, size_t size);
// Removes every file whose name begins with the base name (in its folder).
void remove_temporary_files(const char* base);
void remove_scratch_folder();  // at exit
void copy_file_to_stream(const char* folder, const char* name, FILE* stream);
// The bytes of the file at path appended to out; false when it does not open.
bool append_file_bytes(FILE* out, const char* path);
