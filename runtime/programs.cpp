// Outside programs started with posix_spawn and an argument vector.
#include "runtime/programs.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs child programs with files or one end of a pipe placed on their standard input and output,
// while standard error stays the parent's. Both start functions return a process id, and
// finish_program must later be given that id, with the stream if one was opened, to close the pipe
// and reap the child.
extern char** environ;

// With output_path given, *output is left untouched, so the caller has no stream to pass on to
// finish_program.
int start_program(const char* path, char* const argv[], const char* input_path,
                  const char* output_path, FILE** output)
{
    int pipe_ends[2] = {-1, -1};
    // Close-on-exec keeps both original ends out of the child; the copy that dup2 puts on
    // descriptor 1 lacks the flag and survives.
    if (!output_path && pipe2(pipe_ends, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        if (!output_path) {
            close(pipe_ends[0]);
            close(pipe_ends[1]);
        }
        return -1;
    }
    posix_spawn_file_actions_addopen(&actions, 0, input_path ? input_path : "/dev/null", O_RDONLY, 0);
    if (output_path)
        posix_spawn_file_actions_addopen(&actions, 1, output_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    else
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
    pid_t pid;
    int failed = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, its reader would never see end of file.
    if (!output_path)
        close(pipe_ends[1]);
    if (failed) {
        if (!output_path)
            close(pipe_ends[0]);
        return -1;
    }
    if (!output_path) {
        *output = fdopen(pipe_ends[0], "r");
        // The child is already running, so it still has to be reaped; the read end goes first,
        // lest the child block on a full pipe.
        if (!*output) {
            close(pipe_ends[0]);
            finish_program(pid, nullptr);
            return -1;
        }
    }
    return pid;
}

int start_program_fed(const char* path, char* const argv[], FILE** input)
{
    int pipe_ends[2] = {-1, -1};
    if (pipe2(pipe_ends, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int failed = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[0]);
    if (failed) {
        close(pipe_ends[1]);
        return -1;
    }
    *input = fdopen(pipe_ends[1], "w");
    if (!*input) {
        // Closing the write end gives the child end of input, so the wait that follows can finish.
        close(pipe_ends[1]);
        finish_program(pid, nullptr);
        return -1;
    }
    return pid;
}

// With PATH "/usr/bin::/opt" the tries are /usr/bin/NAME, ./NAME and /opt/NAME, since an empty
// entry means the current folder.
std::string find_on_system_path(const char* name)
{
    const char* path = getenv("PATH");
    if (!path)
        return {};
    std::string folders = path;
    size_t start = 0;
    for (;;) {
        size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? end : end - start);
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat found;
        if (stat(candidate.c_str(), &found) == 0 && S_ISREG(found.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            return {};
        start = end + 1;
    }
}

// The stream is closed before the wait, as a child reading from it may run until end of input. An
// exit code of 3 returns 3; death by a signal returns -1.
int finish_program(int pid, FILE* output)
{
    if (output)
        fclose(output);
    int status;
    // A signal can interrupt the wait while the child still runs, so EINTR means try again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
