// Speech through espeak-ng, never through a shell, and never waited for.
#include "runtime/speech.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/messages.h"
#include "runtime/programs.h"

static const char* const speech_program = "espeak-ng";

// Runs the program with standard input and output on /dev/null (standard
// error too when quiet) and waits for it: its exit status, -1 when it did not
// exit by itself. Runs in a forked copy, so it only forks, execs and waits.
static int run_and_wait(const char* path, char* const argv[], bool quiet)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            if (quiet)
                dup2(null, 2);
        }
        execv(path, argv);
        _exit(127);
    }
    if (pid < 0)
        return -1;
    int status;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void speak_in_background(const char* voice, const char* text)
{
    std::string program = find_on_system_path(speech_program);
    if (program.empty()) {
        print_message("%s\n", text);
        return;
    }
    std::string name = speech_program, option = "-v", voice_word = voice, text_word = text;
    char* with_voice[] = {name.data(), option.data(), voice_word.data(), text_word.data(), nullptr};
    char* default_voice[] = {name.data(), text_word.data(), nullptr};
    fflush(stdout);
    pid_t speaker = fork();
    if (speaker == 0) {
        // The speaker's own copy does the work and is nobody's child to wait for.
        if (fork() != 0)
            _exit(0);
        // espeak-ng ends with a failure, having said nothing, for a voice it lacks.
        if (run_and_wait(program.c_str(), with_voice, true) != 0)
            run_and_wait(program.c_str(), default_voice, false);
        _exit(0);
    }
    if (speaker > 0)
        while (waitpid(speaker, nullptr, 0) < 0 && errno == EINTR) {
        }
}
