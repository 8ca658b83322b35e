// The user's preferences folder and its memo scripts.
#include "runtime/preferences.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "runtime/parameters.h"
#include "runtime/scripts.h"
#include "runtime/program.h"
#include "runtime/strings.h"

static char* preferences_path = nullptr;
static int prefs_trace = 0;

static std::string folder_path();

// Known once start-up has opened it, or earlier when it is there already
// (the lights read their preference before the preferences are loaded).
const char* preferences_folder()
{
    if (!preferences_path && user_home) {
        struct stat st;
        std::string path = folder_path();
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            set_string(&preferences_path, path.c_str());
    }
    return preferences_path;
}

[[gnu::format(printf, 1, 2)]] static void trace(const char* format, ...);

static void trace(const char* format, ...)
{
    if (!prefs_trace)
        return;
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

static std::string folder_path()
{
    return std::string(user_home) + "/.Quorvane";
}

bool open_preferences_folder()
{
    prefs_trace |= params.Debug;
    trace("open_preferences_folder ():");
    if (!user_home) {
        trace("environment variable `%s' not set", "HOME");
        return false;
    }
    std::string path = folder_path();
    trace("Looking for application folder `%s'.\n", path.c_str());
    if (mkdir(path.c_str(), 0700) == 0) {
        trace("Folder created successfully");
        return true;
    }
    if (errno == EEXIST) {
        trace("Folder exists");
        return true;
    }
    if (errno == ENOENT)
        trace("Path not found");
    else
        trace("errno not expected value");
    return false;
}

static bool exists_in(const std::string& folder, const char* name)
{
    struct stat st;
    return stat((folder + "/" + name).c_str(), &st) == 0;
}

void load_preferences()
{
    if (!open_preferences_folder()) {
        trace("Can't open preferences folder");
        return;
    }
    std::string path = folder_path();
    set_string(&preferences_path, path.c_str());
    if (exists_in(path, "pref.qvs"))
        run_script_in_folder(preferences_path, "pref.qvs");
    else
        trace("Preferences file `%s' not found.", "pref.qvs");
}
