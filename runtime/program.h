// The program's identity, the run state start-up sets, the graphics guard,
// the logical screen size and the orderly exit.
#pragma once

// The program's identity, as `version` and file headers show it.
inline constexpr const char* PROGRAM_NAME = "Quorvane";
inline constexpr double VERSION_NUMBER = 1.0;
inline constexpr int BUILD_NUMBER = 4825;
inline constexpr const char* BUILD_TAG = "Lx";
// The web sites of the program and of its maker: every page address the
// program hands out starts with one of these.
inline constexpr const char* PROGRAM_WEB_SITE = "https://quorvane.org";
inline constexpr const char* MAKER_WEB_SITE = "https://calderwyne.org";

extern const char* platform_name;
extern const char* user_home;  // HOME, or none
extern const char* user_name;  // USER, or none
extern char host_name[20];
extern char domain_name[20];
extern int graphics_enabled;   // cleared by "-nographics"
extern int stdin_mode;         // "-stdin"
extern unsigned char shm_child;
extern unsigned char cel_mode;
extern int exhibit_mode;       // every complaint is dropped unseen
extern int program_running;    // script and relaxation loops stop when 0
extern int main_loop_started;
extern double program_start_time;

// True once GLUT has been initialised: the one guard before any GLUT or GL call.
bool graphics_up();
// Initialises GLUT and marks graphics up: start-up's graphics branch, and
// tests that need real windows.
void start_glut(int* argc, char** argv);

// Writes the control panel's memo into a folder at exit; the interface sets it.
extern void (*save_panel_state_hook)(const char* folder);
// At exit, before the scratch folder goes: recordings still open are closed.
extern void (*close_recordings_hook)();
[[noreturn]] void exit_program();
// True once exit_program has begun (windows closing during exit are not a request).
bool program_exiting();
int run_system_command(const char* command);
// The logical screen size: a non-zero value sets it (result 0); 0 reads it.
int screen_width(int value);
int screen_height(int value);
// The logical size set by `screensize` or "-sizescreen"; 0 where unset.
void logical_screen_size(int* width, int* height);
// Sets the non-zero ones of the two.
void set_screen_size(int width, int height);

