// The program's run state shared by every floor: its identity, the flags
// start-up sets, the graphics guard, the logical screen size and the orderly exit.
#include "runtime/program.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/demo.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/shm.h"

#include <GL/freeglut.h>

// Holds the globals that start-up and other code share. Graphics count as up once they are enabled
// and start_glut has run; the screen size queries and the exit path both rest on that test.
// exit_program raises the exiting flag first, then closes streams and saves state in a fixed order
// before std::exit.
const char* platform_name = "Linux";
const char* user_home = nullptr;
const char* user_name = nullptr;
char host_name[20];
char domain_name[20];
int graphics_enabled = 1;
int stdin_mode = 0;
unsigned char shm_child = 0;
unsigned char cel_mode = 0;
int exhibit_mode = 0;
int program_running = 0;
int main_loop_started = 0;
double program_start_time = 0;
void (*save_panel_state_hook)(const char* folder) = nullptr;
void (*close_recordings_hook)() = nullptr;

static const char* const program_name = PROGRAM_NAME;
static bool glut_initialised = false;
static bool exiting = false;

bool graphics_up()
{
    return graphics_enabled && glut_initialised;
}

// Later calls return at once, as glutInit may run only once in a process. It can take the options
// it knows out of argc and argv.
void start_glut(int* argc, char** argv)
{
    if (glut_initialised)
        return;
    glutInit(argc, argv);
    glut_initialised = true;
    // freeglut closes the windows at exit; that is no request to exit again
    // (registered after glutInit, so it runs before freeglut's own cleanup).
    atexit([] { exiting = true; });
}

namespace {

int logical_width = 0, logical_height = 0;
// Without graphics the screen is taken to be this size.
constexpr int default_screen_width = 1280, default_screen_height = 1024;

}  // namespace

void set_screen_size(int width, int height)
{
    if (width)
        logical_width = width;
    if (height)
        logical_height = height;
}

// ---- exit ----

bool program_exiting()
{
    return exiting;
}

void exit_program()
{
    exiting = true;
    if (shm_child)
        shm_notify_quit(true);
    if (params.verbose)
        print_message("\n\nExiting %s\n\n", program_name);
    if (close_recordings_hook)
        close_recordings_hook();
    remove_scratch_folder();
    if (log_file) {
        fclose(log_file);
        // Cleared so that a later exit step that tests log_file finds none instead of a closed
        // stream.
        log_file = nullptr;
        fprintf(stderr, "\n\n *** Log file written to `QVput.log'\n\n");
    }
    if (exhibit_mode)
        write_exhibit_log(0);
    if (graphics_up())
        write_gui_preferences();
    if (save_panel_state_hook)
        save_panel_state_hook(preferences_folder());
    fflush(stdout);
    std::exit(0);
}

// The result is the raw wait status, not the exit code: a command that ends with exit 1 gives 256
// here.
int run_system_command(const char* command)
{
    if (params.Debug) {
        print_message_text("-->");
        print_message_text(command);
        print_message_text("<--\n");
    }
    // Puts this program's buffered output ahead of whatever the command prints.
    fflush(stdout);
    int status = system(command);
    if (params.Debug)
        print_message("system() returned %d\n", status);
    if (status == -1) {
        print_error("!system() returned error code");
        return -1;
    }
    return status;
}

// screen_width(800) stores 800 and returns 0; screen_width(0) then returns 800. As 0 means read, a
// stored width cannot be cleared here.
int screen_width(int value)
{
    if (value) {
        logical_width = value;
        return 0;
    }
    if (logical_width)
        return logical_width;
    return graphics_up() ? glutGet(GLUT_SCREEN_WIDTH) : default_screen_width;
}

void logical_screen_size(int* width, int* height)
{
    *width = logical_width;
    *height = logical_height;
}

// The height falls back on its own, so a logical width can go with a real or default height.
int screen_height(int value)
{
    if (value) {
        logical_height = value;
        return 0;
    }
    if (logical_height)
        return logical_height;
    return graphics_up() ? glutGet(GLUT_SCREEN_HEIGHT) : default_screen_height;
}
