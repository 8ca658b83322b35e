// The home and resource folders, the three search paths and temporary files.
#include "runtime/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

// Finds the program's home folder, builds three search paths from it and opens files by walking
// them. find_home tries candidate folders until one holds the versions file, records home and
// resources in `folders`, and lets build_paths fill the read, write and execute lists. Opening
// goes through open_in_path; its variants set shared flags that hold for one search, so searches
// must not overlap or run in parallel. Temporary files share a scratch folder that is made on
// demand and emptied by remove_scratch_folder.
char* folders[3];
int home_once = 0;
int copy_found_path = 0;
int complain_on_failure = 1;
// Nonzero makes build_paths use the desktop folder in place of "." in all three paths, so it has
// to be set before find_home runs.
unsigned char unsuitable_start_folder = 0;
// Filled by check_versions_file as soon as the file parses, even when the distribution is then
// rejected.
int distribution_version = 0;
char institution_text[INSTITUTION_TEXT_SIZE] = "unknown location";

static const char* const program_name = PROGRAM_NAME;
// Doubles as the marker of a home: try_home accepts a folder only if this file opens in its
// resource subfolder.
static const char* const versions_file = "QVversions-4825.txt";

namespace {

// One folder of a search path. The head of the list is searched first, and entries stay allocated
// once they are added.
struct PathEntry {
    std::string folder;
    PathEntry* next;
};

PathEntry* read_path = nullptr;
PathEntry* write_path = nullptr;
PathEntry* exec_path = nullptr;

std::string scratch_folder;  // private, made on first use; empty until then
// Runs from 0 to 99 and makes the names from temporary_file_name differ within one process.
int temporary_counter = 0;

// Compares the text alone, so two spellings of one folder, such as "demos" and "./demos", count as
// different.
bool in_path(const PathEntry* list, const std::string& folder)
{
    for (; list; list = list->next)
        if (list->folder == folder)
            return true;
    return false;
}

void push_front(PathEntry** list, const std::string& folder)
{
    *list = new PathEntry{folder, *list};
}

// "a|b|c" ends up at the front as a, b, c.
void add_folders(PathEntry** list, const std::string& text)
{
    // Collected first and pushed in reverse, because each push goes to the front: for "a|b|c" the
    // pushes are c, b, a, which leaves a at the head. Empty parts, as in "a||b" or a trailing bar,
    // are dropped.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        if (!it->empty())
            push_front(list, *it);
}

// Expects just the first letter of a mode, so "rb" and "r" share a path. Any other letter gives
// null, and open_in_path then skips the path search.
PathEntry** path_of_mode(char mode)
{
    switch (mode) {
    case 'r':
        return &read_path;
    case 'x':
        return &exec_path;
    case 'w':
    case 'a':
        return &write_path;
    }
    return nullptr;
}

bool is_folder(const std::string& name)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one; a name that cannot be
    // examined counts as none.
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void print_path(const char* title, const PathEntry* list)
{
    print_message_text(title);
    // Prints in search order, the folder tried first coming first.
    for (; list; list = list->next)
        print_message(" %s", list->folder.c_str());
    print_message_text("\n");
}

}  // namespace

// ---- opening files along a path ----

// Set by open_regular_in_path for one search: a candidate that exists but
// is no regular file (a folder, a device, a pipe) ends the search unread.
static bool regular_only = false;
// Once set, fopen_candidate refuses all further candidates. That is how a folder or pipe found
// early stops a regular file of the same name later in the path from being picked.
static bool irregular_found = false;

// Opened without blocking, so that a pipe without a writer cannot hold the
// search up, and checked on the descriptor itself.
static FILE* fopen_regular(const std::string& path, const char* mode)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Asking the open descriptor rather than the name means the file checked is the very file that
    // will be read, even if the name is replaced in between.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        irregular_found = true;
        return nullptr;
    }
    // Non-blocking mode was needed only for the open; the caller's reads should behave as on an
    // ordinary stream.
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = fdopen(fd, mode);
    // fdopen takes over the descriptor only on success, so after a failure it is still ours to
    // close.
    if (!file)
        close(fd);
    return file;
}

static FILE* fopen_candidate(const std::string& path, const char* mode)
{
    if (irregular_found)
        return nullptr;
    // The regular-file check applies to reading only; a write or append goes straight to fopen.
    return regular_only && mode[0] == 'r' ? fopen_regular(path, mode) : fopen(path.c_str(), mode);
}

// `kind` is the letter the caller asked with and `mode` what fopen gets. They differ for "x",
// which is opened as "r"; the kind serves just to choose the wording of the trace.
static FILE* try_candidate(const std::string& candidate, const char* mode, char kind)
{
    if (params.Debug) {
        if (kind == 'a' || kind == 'w')
            print_message("Trying to save to `%s'.\n", candidate.c_str());
        else
            print_message("looking for `%s'\n", candidate.c_str());
    }
    if (params.Debug >= 1000)
        printf("try `%s'\n", candidate.c_str());
    FILE* file = fopen_candidate(candidate, mode);
    if (params.Debug >= 1000)
        printf(file ? "found `%s'\n" : "not found `%s'\n", candidate.c_str());
    return file;
}

// Common end of each successful search: hands over the stream, copies the path if that was
// requested, and resets both one-shot flags so that they do not leak into the next search.
static int opened(FILE* file, const std::string& path, FILE** result)
{
    if (copy_found_path) {
        snprintf(message_buffer, sizeof message_buffer, "%s", path.c_str());
        copy_found_path = 0;
    }
    complain_on_failure = 1;
    *result = file;
    return 1;
}

// Tries the temporary folder, then the path chosen by the mode, then the home folder if
// `home_once` is set, and stops at the first candidate that opens. Returns 1 with the stream in
// *result, which the caller must close; on 0 *result is left untouched.
int open_in_path(const char* name, const char* mode, FILE** result)
{
    char kind = mode[0];
    std::string fopen_mode = mode;
    // Only the first letter changes, so "xb" becomes "rb".
    if (kind == 'x')
        fopen_mode[0] = 'r';

    // Comes before the path for writing as well: while a temporary folder is set, a file to be
    // saved lands there whenever it can be created.
    if (folders[TEMPORARY_FOLDER]) {
        std::string candidate = std::string(folders[TEMPORARY_FOLDER]) + "/" + name;
        if (FILE* file = fopen_candidate(candidate, fopen_mode.c_str())) {
            if (params.Debug)
                fprintf(stderr, "opened from temporary location `%s'\n", candidate.c_str());
            return opened(file, candidate, result);
        }
    }
    PathEntry** list = path_of_mode(kind);
    if (list) {
        // An absolute name is tried once as it stands, without walking the list.
        if (name[0] == '/') {
            if (FILE* file = try_candidate(name, fopen_mode.c_str(), kind))
                return opened(file, name, result);
        } else
            for (PathEntry* entry = *list; entry; entry = entry->next) {
                // For "." the bare name is used, so a file found in the working folder is reported
                // without any slash. find_on_exec_path relies on this to recognise it.
                std::string candidate =
                    entry->folder == "." ? std::string(name) : entry->folder + "/" + name;
                if (FILE* file = try_candidate(candidate, fopen_mode.c_str(), kind))
                    return opened(file, candidate, result);
            }
    }
    if (home_once) {
        // Cleared before the attempt, so the request is used up whether or not the file opens.
        home_once = 0;
        if (folders[HOME_FOLDER]) {
            std::string candidate = std::string(folders[HOME_FOLDER]) + "/" + name;
            if (FILE* file = fopen_candidate(candidate, fopen_mode.c_str()))
                return opened(file, candidate, result);
        }
    }
    // Reported even in a quiet search, since the name was found but cannot be read as a file; this
    // also replaces the usual "Can't open" message.
    if (irregular_found) {
        print_error("!not a regular file: `%s'", name);
        irregular_found = false;
        complain_on_failure = 1;
        return 0;
    }
    if (complain_on_failure)
        print_error("!Can't open file `%s'", name);
    complain_on_failure = 1;
    return 0;
}

int open_in_path_quietly(const char* name, const char* mode, FILE** result)
{
    // Needs no reset here: open_in_path puts the flag back to 1 on each way out.
    complain_on_failure = 0;
    return open_in_path(name, mode, result);
}

int open_regular_in_path(const char* name, const char* mode, FILE** result)
{
    regular_only = true;
    irregular_found = false;
    int found = open_in_path(name, mode, result);
    // Both flags go back so that a later ordinary search may open devices and pipes again and is
    // not refused at its first candidate.
    regular_only = false;
    irregular_found = false;
    return found;
}

// Opens the file only to prove that it can be read and to learn its path, which `opened` leaves in
// message_buffer.
std::string find_on_exec_path(const char* name, bool quiet)
{
    FILE* file = nullptr;
    copy_found_path = 1;
    int found = quiet ? open_in_path_quietly(name, "x", &file) : open_in_path(name, "x", &file);
    // A failed search never reaches `opened`, so the request must be withdrawn here or the next
    // successful open would overwrite message_buffer.
    copy_found_path = 0;
    if (!found)
        return std::string();
    fclose(file);
    // No slash means the working folder: "tool" becomes "./tool", while "/usr/lib/tool" is
    // returned unchanged.
    if (!strchr(message_buffer, '/'))
        return std::string("./") + message_buffer;
    return message_buffer;
}

int close_file(FILE* stream)
{
    // Closing flushes what is still buffered, so a write error such as a full disk may show up
    // only at this point.
    if (fclose(stream) != 0) {
        print_error("!Error closing file");
        return 0;
    }
    return 1;
}

// ---- home discovery and the paths ----

void add_to_read_path(const char* folders_text)
{
    // Goes ahead of the folders already listed. Unlike cmd_path there is no check for duplicates,
    // so a folder named again is simply entered a second time and searched earlier.
    add_folders(&read_path, folders_text);
}

// 0 when the distribution fits this program, 1 after saying why not.
int check_versions_file(FILE* file)
{
    int distribution = 0, lowest_build = 0;
    if (fscanf(file, "%d %d", &distribution, &lowest_build) != 2) {
        printf("\n **** Badly formed versions file!\n");
        return 1;
    }
    distribution_version = distribution;
    // Equality passes: a file naming exactly BUILD_NUMBER as its lowest build is accepted, one
    // naming BUILD_NUMBER + 1 is not. The distribution itself must be 17 or more.
    if (distribution > 16 && lowest_build < BUILD_NUMBER + 1)
        return 0;
    if (distribution > 16) {
        printf("\n **** Your Quorvane executable is out of date,\n");
        printf(" **** your version is build #%d, the distribution needs at least build #%d.\n",
               BUILD_NUMBER, lowest_build);
        return 1;
    }
    printf("\n **** Your Quorvane distribution is out of date, \n");
    printf(" **** your version is %d, Quorvane needs %d.\n", distribution, 17);
    // Reads the home folder from `folders`, so that entry must be set before this function is
    // called; try_home sees to it.
    printf("\n      Found Quorvane home at `%s',\n      perhaps this is not the correct location?\n",
           folders[HOME_FOLDER]);
    printf("      Try setting/unsetting the QUORVANE_HOME environment variable,\n"
           "      or set it to the correct location.\n");
    printf("      If you haven't updated your installation for a while, try\n");
    printf("      downloading a new version from the download site.\n");
    return 1;
}

// The home that ships beside the running program: quorvane-home, which the
// build assembles, for a build tree; <prefix>/share/quorvane for an
// installed program.
static std::vector<std::string> homes_beside_executable()
{
    std::vector<std::string> homes;
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so one byte is held back for the one added below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return homes;
    exe[n] = '\0';
    std::string dir(exe);
    // For /opt/q/bin/prog, `dir` becomes /opt/q/bin and `parent` /opt/q, giving the candidates
    // /opt/q/bin/quorvane-home and /opt/q/share/quorvane.
    dir.erase(dir.rfind('/'));
    std::string parent = dir.substr(0, dir.rfind('/'));
    for (const std::string& home : {dir + "/quorvane-home", parent + "/share/quorvane"}) {
        char resolved[PATH_MAX];
        // realpath fails for a folder that does not exist; the plain text is kept then, and
        // try_home rejects it later.
        homes.push_back(realpath(home.c_str(), resolved) ? std::string(resolved) : home);
    }
    return homes;
}

// Returns false only when the versions file does not open, which lets find_home go on to the next
// candidate. A file that opens but does not fit ends the program instead, so an outdated home is
// never passed over for one further down the list.
static bool try_home(const std::string& candidate)
{
    std::string file = (candidate == "." ? std::string("resource/") : candidate + "/resource/") +
                       versions_file;
    if (params.Debug) {
        print_message("\nTrying to find %s home at >", program_name);
        print_message_text(candidate.c_str());
        print_message_text("<\nby looking for >");
        print_message_text(file.c_str());
        print_message_text("<   ");
    }
    FILE* versions = fopen(file.c_str(), "r");
    if (params.Debug)
        print_message_text(versions ? "Got it!\n" : "Not there.\n");
    if (!versions)
        return false;
    // Set before the version check because its error text names the home folder.
    set_string(&folders[HOME_FOLDER], candidate.c_str());
    set_string(&folders[RESOURCE_FOLDER], (candidate + "/resource").c_str());
    int bad = check_versions_file(versions);
    fclose(versions);
    if (bad) {
        fflush(stdout);
        std::exit(1);  // an outdated installation: no memo files are written
    }
    return true;
}

// Each call to add_folders goes to the front, so what is added last is searched first. The read
// path ends up as the working folder, then the user's own share folder, then the standard or
// QUORVANE_PATH folders. Both `folders` entries read here must be set, which holds once try_home
// has succeeded.
static void build_paths()
{
    const char* env_path = getenv("QUORVANE_PATH");
    std::string home = folders[HOME_FOLDER];
    // QUORVANE_PATH replaces the three standard folders rather than adding to them; the user and
    // working folders are still put in front.
    std::string read_text =
        env_path ? std::string(env_path) : home + "/basic|" + home + "/special|" + home + "/demos";
    if (params.Debug)
        print_message("Found path: >.|%s<\n", read_text.c_str());
    add_folders(&read_path, read_text);

    std::string resource = folders[RESOURCE_FOLDER];
    add_folders(&exec_path, resource + "/" + platform_name + "|" + resource + "/generic");
    // Plugin folders are added only if they exist at start-up, ahead of the plugins that come with
    // the distribution.
    if (is_folder("/usr/local/lib/quorvane/plugins"))
        add_folders(&exec_path, "/usr/local/lib/quorvane/plugins");
    if (user_home) {
        std::string h = user_home;
        if (is_folder(h + "/.local/lib/quorvane/plugins"))
            add_folders(&exec_path, h + "/.local/lib/quorvane/plugins");
        if (is_folder(h + "/.local/share/quorvane"))
            add_folders(&read_path, h + "/.local/share/quorvane");
    }
    std::string working = ".";
    if (unsuitable_start_folder) {
        working = desktop_folder();
        // Without a usable working folder the write path gets no entry here, and the other two
        // keep just the folders added above.
        if (working.empty())
            return;
    }
    add_folders(&write_path, working);
    add_folders(&read_path, working);
    add_folders(&exec_path, working);
}

// Either returns 1 with `folders` and the paths ready, or ends the program.
int find_home()
{
    const char* env_home = getenv("QUORVANE_HOME");
    if (params.Debug) {
        print_message("Looking for %s home directory.\n", program_name);
        if (env_home)
            print_message("QUORVANE_HOME environment variable set to `%s'.\n", env_home);
        else
            print_message_text("QUORVANE_HOME environment variable not set.\n");
    }
    struct Candidate {
        std::string folder;
        const char* institution;
    };
    // Order is priority: the environment variable, the places beside the executable, the user's
    // share folder, then the system folders. The first that try_home accepts wins.
    std::vector<Candidate> candidates;
    if (env_home)
        candidates.push_back({env_home, "unknown location"});
    for (const std::string& beside : homes_beside_executable())
        candidates.push_back({beside, "unknown location"});
    if (user_home)
        candidates.push_back({std::string(user_home) + "/.local/share/quorvane",
                              "under the HOME directory"});
    candidates.push_back({"/usr/local/share/quorvane", "unknown location"});
    candidates.push_back({"/usr/share/quorvane", "unknown location"});

    bool found = false;
    for (const Candidate& c : candidates)
        if (try_home(c.folder)) {
            snprintf(institution_text, sizeof institution_text, "%s", c.institution);
            found = true;
            break;
        }
    if (!found) {
        print_error("!Can't find %s home, things will not work!", program_name);
        printf("You might need to specify a QUORVANE_HOME environment variable,\n"
               "or install the %s distribution if you haven't already.\n",
               program_name);
        printf("Rerun %s with the -debug flag to see where %s\nlooks for its home.\n",
               program_name, program_name);
        fflush(stdout);
        std::exit(1);
    }
    if (params.Debug)
        print_message("Found home: >%s<\nresource directory: >%s<\n", folders[HOME_FOLDER],
                      folders[RESOURCE_FOLDER]);
    build_paths();
    // Comes last so that the environment overrides the text that belonged to the winning
    // candidate.
    if (const char* institution = getenv("QUORVANE_INSTITUTION"))
        snprintf(institution_text, sizeof institution_text, "%s", institution);
    return 1;
}

std::string desktop_folder()
{
    if (!user_home)
        return std::string();
    std::string desktop = std::string(user_home) + "/Desktop";
    return is_folder(desktop) ? desktop : std::string(user_home);
}

// ---- temporary files ----

bool find_scratch_directory()
{
    // The folder is made once per run; later calls reuse it.
    if (!scratch_folder.empty())
        return true;
    if (params.Debug)
        print_message_text("Trying to find scratch directory ... ");
    const char* tmpdir = getenv("TMPDIR");
    // An empty TMPDIR counts as unset, which avoids building a path directly under the root.
    std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/Quorvane-XXXXXX";
    // mkdtemp replaces the six X characters in place, so `pattern` holds the real name afterwards.
    // It creates the folder with access for the owner only.
    if (mkdtemp(pattern.data())) {
        scratch_folder = pattern;
        if (params.Debug)
            print_message("Found scratch directory >%s<\n", scratch_folder.c_str());
        return true;
    }
    if (params.Debug)
        print_message_text("using current directory.\n");
    return false;
}

// Makes up a name but creates no file. If there is no scratch folder, the caller gets a fixed name
// relative to the working folder.
void temporary_file_name(char* buffer, size_t size)
{
    if (!find_scratch_directory()) {
        print_error("!Warning: no scratch directory found!");
        snprintf(buffer, size, "QVxxx.tmp");
        return;
    }
    // With process 4321, host name "box" and counter 7 the last part is QV4321box07. The leading
    // QV is what remove_scratch_folder looks for, so the two must change together.
    snprintf(buffer, size, "%s/QV%d%s%02d", scratch_folder.c_str(), (int)getpid(), host_name,
             temporary_counter);
    // After 99 comes 00 again, so the hundred-and-first name of a run equals the first.
    temporary_counter = (temporary_counter + 1) % 100;
    if (params.Debug) {
        print_message_text("Using temp file `");
        print_message_text(buffer);
        print_message_text("'.\n");
    }
}

// Every file of the base's folder whose name begins with the base's name.
static void unlink_by_prefix(const char* base)
{
    std::string path = base;
    // Splits the base into folder and prefix: "QV1" gives "." and "QV1", "/QV1" gives "/" and
    // "QV1", "/tmp/QV1" gives "/tmp" and "QV1".
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".")
                         : slash == 0                ? std::string("/")
                                                     : path.substr(0, slash);
    std::string prefix = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (struct dirent* entry = readdir(dir)) {
        if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0)  // exact: name prefix
            continue;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)  // exact
            continue;
        std::string file = folder + "/" + entry->d_name;
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link is removed and its target left
        // alone. Subfolders are skipped even if their names match.
        if (lstat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            unlink(file.c_str());
    }
    closedir(dir);
}

// `base` is a prefix, not a file name: "/tmp/QV1" also removes "/tmp/QV1.log" and "/tmp/QV12".
// Pass enough of the name to exclude files that should stay.
void remove_temporary_files(const char* base)
{
    if (!base) {
        print_error("!remove_temporary_files() passed a null pointer.");
        return;
    }
    if (params.Debug >= 101) {
        print_error("!Not removing temporary file `%s'.", base);
        return;
    }
    if (params.Debug)
        printf("Attemping to execute command >%s*<\n", base);
    if (base[0] == '\0')
        return;  // an empty prefix would match every file
    unlink_by_prefix(base);
}

void remove_scratch_folder()
{
    // Does nothing if no folder was made or if it was already removed, so a second call is
    // harmless. High debug levels keep the files for inspection.
    if (scratch_folder.empty() || params.Debug >= 101)
        return;
    unlink_by_prefix((scratch_folder + "/QV").c_str());
    // rmdir removes only an empty folder, so one that still holds a file without the QV prefix
    // stays on disk.
    rmdir(scratch_folder.c_str());
    // Forgetting the name lets find_scratch_directory create a new folder if one is needed again.
    scratch_folder.clear();
}

bool append_file_bytes(FILE* out, const char* path)
{
    FILE* in = fopen(path, "rb");
    if (!in)
        return false;
    char buffer[1 << 16];
    size_t n;
    // Works by byte count rather than by strings, so zero bytes are copied like any others.
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        fwrite(buffer, 1, n, out);
    fclose(in);
    return true;
}

void copy_file_to_stream(const char* folder, const char* name, FILE* stream)
{
    // A null folder means that `name` is already a complete path.
    std::string path = folder ? std::string(folder) + "/" + name : std::string(name);
    FILE* file = fopen(path.c_str(), "r");
    if (!file) {
        print_error("!can't find file %s", path.c_str());
        return;
    }
    char line[200];
    // Takes at most 199 characters at a time. A longer line arrives in pieces that are written one
    // after another, so the output has no added breaks.
    while (fgets(line, sizeof line, file)) {
        // Text for standard output goes through the message functions, as the other messages do;
        // other streams are written directly.
        if (stream == stdout)
            print_message_text(line);
        else
            fputs(line, stream);
    }
    fclose(file);
}

// ---- commands ----

// path [DIR [r|w|x]]  |  path QVHOME SUB  |  path -temp DIR
void cmd_path(CommandWords& w)
{
    if (w.count == 0) {
        print_path("Current exec path:", exec_path);
        print_path("Current write path:", write_path);
        print_path("Current read path:", read_path);
        return;
    }
    // The two special forms are tested before the general one, which would otherwise take QVHOME
    // or -temp as a folder and the second word as a path letter.
    if (w.count == 2 && is_abbrev(w.words[1], "QVHOME")) {
        if (folders[HOME_FOLDER]) {
            std::string folder = std::string(folders[HOME_FOLDER]) + "/" + w.words[2];
            if (in_path(read_path, folder))
                print_message("Directory `%s' is already in the path.\n", folder.c_str());
            else
                push_front(&read_path, folder);
        }
        return;
    }
    if (w.count == 2 && is_abbrev(w.words[1], "-temp")) {
        // Not entered in any path: it takes the single temporary slot that open_in_path tries
        // first, and replaces the folder set before.
        set_string(&folders[TEMPORARY_FOLDER], w.words[2]);
        if (params.verbose)
            print_message("adding location `%s' temporarily\n", w.words[2]);
        return;
    }
    // With one argument the read path is meant; a second word must be exactly r, w or x.
    PathEntry** list = &read_path;
    if (w.count >= 2) {
        const char* m = w.words[2];
        if (strcmp(m, "r") == 0)  // exact: path letters
            list = &read_path;
        else if (strcmp(m, "w") == 0)  // exact
            list = &write_path;
        else if (strcmp(m, "x") == 0)  // exact
            list = &exec_path;
        else {
            print_error("!usage: path DIRECTORY r|w|x");
            return;
        }
    }
    std::string folder = w.words[1];
    if (in_path(*list, folder)) {
        print_message_text("Directory `");
        print_message_text(folder.c_str());
        print_message_text("' is already in the path.\n");
        return;
    }
    // The newest folder is searched before those already there.
    push_front(list, folder);
}

// cd DIR  |  cd ~/DIR
void cmd_cd(CommandWords& w)
{
    const char* target = w.words[1];
    if (strncmp(target, "~/", 2) == 0) {  // exact: the home prefix
        if (!user_home) {
            print_error("!user home directory not known");
            return;
        }
        // `cd ~/data` takes two steps: first to the home folder, then to "data" relative to it.
        // With "~/" alone nothing is left after the prefix, and the first step is enough.
        if (chdir(user_home) != 0)
            return;
        target += 2;
        if (!*target)
            return;
    }
    if (chdir(target) != 0)
        return;  // a folder that does not exist changes nothing
}

// cwd
void cmd_cwd(CommandWords&)
{
    char folder[PATH_MAX];
    if (!getcwd(folder, sizeof folder))
        snprintf(folder, sizeof folder, "?");
    print_message("current working directory (folder) is `%.221s'\n", folder);
    const char* probe = "delete_me_MSEpbSBsHbVC7e6wH.tmp";
    // Writability is tested by really creating a file, which takes permissions and read-only file
    // systems into account alike.
    FILE* file = fopen(probe, "w");
    if (!file) {
        print_error("!warning! current working directory (%s) is not writable!", folder);
        return;
    }
    fclose(file);
    // Passes the probe's name without ".tmp", since the function removes by prefix. From debug
    // level 101 on, the probe file therefore stays.
    remove_temporary_files("delete_me_MSEpbSBsHbVC7e6wH");
}

// nop
void cmd_nop(CommandWords&)
{
}
