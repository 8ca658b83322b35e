// Outside programs started without a shell: an argument vector, standard
// input from a file, standard output to a file or a pipe.
#pragma once
#include <cstdio>
#include <string>

// Starts the program at path (no search) with argv, which ends with a null;
// standard input from input_path (/dev/null when none), standard output
// to output_path, or, when that is none, into a pipe opened in *output.
// The process id, or -1 when it could not be started.
int start_program(const char* path, char* const argv[], const char* input_path,
                  const char* output_path, FILE** output);
// Starts the program at path (no search) with argv, its standard input a
// pipe opened for writing in *input, its standard output on /dev/null.
// The process id, or -1 when it could not be started.
int start_program_fed(const char* path, char* const argv[], FILE** input);
// The first executable regular file of that name on PATH; empty when none.
std::string find_on_system_path(const char* name);
// Closes the pipe (when there is one) and waits for the program: its exit
// status, or -1 when it did not exit by itself.
int finish_program(int pid, FILE* output);
