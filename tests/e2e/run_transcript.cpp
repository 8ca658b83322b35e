// Runs one transcript test: starts the program on a script in a fresh HOME
// and working folder and compares what it printed and wrote with the
// expected files beside the script.
//
//   run_transcript --program PATH [--fixtures DIR] [--source DIR] [--home DIR]
//                  [--timeout SECONDS] [--show] SCRIPT.qvs
//
// Files of a test, for SCRIPT = <folder>/<topic>.qvs:
//   <topic>.qvs    the script; fed to the program as standard input
//   <topic>.out    expected standard output (required)
//   <topic>.err    expected standard error (compared only when it exists)
//   <topic>.files/ files the run must leave, compared byte for byte with the
//                  same relative path in the working folder; the sub-folder
//                  "$HOME" of it maps to the temporary HOME
//
// Directives are comment lines of the program's language: "%", blanks, a
// lowercase word, blanks, ":" and a value. Other "%" lines are comments.
//   % args: WORDS        program arguments, split at blanks, "..." groups
//                        (default: -nographics -stdin); once at most
//   % status: N          expected exit status, modulo 256 (so 1022 means 254);
//                        default 0; once at most
//   % env: NAME=VALUE    set a variable for the run (any number)
//   % unset: NAME        remove a variable for the run (any number)
//   % fixture: NAME [AS] copy file or folder NAME of the fixtures folder into
//                        the working folder, under its last component or as
//                        AS; AS "$HOME/x" places it in HOME; AS "." or
//                        "$HOME" merges a folder's contents there
//   % file: NAME         create NAME (relative to the working folder, or
//   %| line              "$HOME/..."), made of the "%| " lines that follow,
//   %|                   each minus its "%| " (a bare "%|" is an empty line),
//   % end                each ending in "\n", up to "% end"
//   % stdin: FILE        feed FILE (relative to the script's folder) instead
//                        of the script; "% stdin: none" feeds empty input.
//                        Do not name such a file *.qvs: every .qvs is a test
//   % case: TEXT         sections the transcript; nothing to do
// In args and env values, "$HOME", "$CWD", "$TMP", "$SOURCE" and "$QVHOME"
// become the temporary HOME, the working folder, the temporary folder T, the
// source tree root and the program's home folder (--home, by default the
// quorvane-home folder beside the program, where a build tree assembles it).
// Environment and unset apply in script order.
//
// The run: T is made by mkdtemp under $TMPDIR (or /tmp), with T/home,
// T/work and T/tmp. The program runs in T/work, in a process group of its
// own, with only this environment: PATH, DISPLAY, XAUTHORITY and variables
// starting ASAN_ UBSAN_ LSAN_ LIBGL_ MESA_ GALLIUM_ from ours, plus
// HOME=T/home PWD=T/work TMPDIR=T/tmp LC_ALL=C TZ=UTC, then the script's
// env and unset. Standard output and error go to files in T. After the
// timeout (100 s), or once it has printed more than 64 MiB on either stream,
// the group is killed and the test fails. A report shows a long stream's
// first 2000 and last 20 lines.
//
// Comparison: in what the program printed, T/home becomes "$HOME", T/work
// "$CWD", T "$TMP", the program's home "$QVHOME" and the source root "$SOURCE". Then line by line, exact,
// except that an expected line beginning with "~ " is a pattern for the whole
// actual line (transcript_glob.h: "*", "?", "#" signed integer, "[...]").
//
// Exit: 0 pass (T removed), 1 fail (report on standard output, T kept),
// 2 bad use or bad script. --show prints what the program printed and its
// status and exits 0 without comparing: a help for writing a case, whose
// expected text must still be checked by hand.

#include "transcript_glob.h"
#include "transcript_script.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string program;
    std::string fixtures;
    std::string source;
    std::string home;
    std::string script;
    int timeout_seconds = 100;
    bool show = false;
};

struct RunResult {
    bool started = false;
    bool timed_out = false;
    bool too_much_output = false;   // killed for printing more than max_output
    bool signalled = false;
    int status = 0;        // exit status, or signal number when signalled
    std::string out;
    std::string err;
};

}  // namespace

// A program caught in a loop fills the disk fast; past this it is stopped.
static constexpr off_t max_output = 64L << 20;
// A report shows at most this much of a stream: its head and its tail.
static constexpr std::size_t report_head_lines = 2000;
static constexpr std::size_t report_tail_lines = 20;

static volatile sig_atomic_t stop_signal = 0;

static void on_stop_signal(int sig)
{
    stop_signal = sig;
}

static void usage()
{
    std::fputs("usage: run_transcript --program PATH [--fixtures DIR] [--source DIR] [--home DIR]\n"
               "                      [--timeout SECONDS] [--show] SCRIPT.qvs\n",
               stdout);
}

static bool read_whole_file(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

static bool write_whole_file(const fs::path& path, const std::string& data)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

// A place named in the script: "$HOME/x" under T/home, anything else under T/work.
static fs::path place_in_run(const std::string& name, const TranscriptPlaces& places)
{
    if (name == "$HOME")
        return places.home();
    if (name.rfind("$HOME/", 0) == 0)
        return fs::path(places.home()) / name.substr(6);
    if (name == ".")
        return places.cwd();
    return fs::path(places.cwd()) / name;
}

// Control characters made visible, so blanks and stray bytes show in a report.
static std::string visible(std::string_view s)
{
    std::string out = "\"";
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += ch;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += "\"";
    return out;
}

static bool prepare_run(const Options& opt, const TranscriptScript& script,
                        const TranscriptPlaces& places, std::string& error)
{
    for (const char* sub : {"/home", "/work", "/tmp"})
        if (mkdir((places.tmp + sub).c_str(), 0700) != 0) {
            error = "cannot make " + places.tmp + sub + ": " + std::strerror(errno);
            return false;
        }
    for (const TranscriptFixture& f : script.fixtures) {
        if (opt.fixtures.empty()) {
            error = "\"% fixture: " + f.name + "\" needs --fixtures";
            return false;
        }
        fs::path from = fs::path(opt.fixtures) / f.name;
        std::error_code ec;
        if (!fs::exists(from, ec)) {
            error = "no fixture " + from.string();
            return false;
        }
        fs::path to = f.as.empty() ? fs::path(places.cwd()) / from.filename()
                                   : place_in_run(f.as, places);
        fs::create_directories(to.parent_path(), ec);
        ec.clear();
        fs::copy(from, to,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks
                     | fs::copy_options::overwrite_existing,
                 ec);
        if (ec) {
            error = "cannot copy fixture " + from.string() + " to " + to.string() + ": " + ec.message();
            return false;
        }
    }
    for (const TranscriptFile& f : script.files)
        if (!write_whole_file(place_in_run(f.name, places), f.body)) {
            error = "cannot write " + f.name;
            return false;
        }
    return true;
}

static std::vector<std::string> build_environment(const TranscriptScript& script,
                                                  const TranscriptPlaces& places)
{
    std::vector<std::pair<std::string, std::string>> vars;
    auto set = [&](const std::string& name, const std::string& value) {
        for (auto& v : vars)
            if (v.first == name) {
                v.second = value;
                return;
            }
        vars.emplace_back(name, value);
    };
    const char* path = std::getenv("PATH");
    set("PATH", path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (const char* name : {"DISPLAY", "XAUTHORITY"})
        if (const char* v = std::getenv(name))
            set(name, v);
    static constexpr const char* passed_prefixes[] = {"ASAN_", "UBSAN_", "LSAN_", "LIBGL_", "MESA_", "GALLIUM_"};
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos)
            continue;
        for (const char* prefix : passed_prefixes)
            if (entry.rfind(prefix, 0) == 0)
                set(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    set("HOME", places.home());
    set("PWD", places.cwd());
    set("TMPDIR", places.tmp + "/tmp");
    set("LC_ALL", "C");
    set("TZ", "UTC");
    for (const TranscriptEnv& e : script.env) {
        if (e.unset) {
            for (std::size_t i = 0; i < vars.size(); ++i)
                if (vars[i].first == e.name) {
                    vars.erase(vars.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        } else {
            set(e.name, expand_transcript_words(e.value, places));
        }
    }
    std::vector<std::string> out;
    for (auto& v : vars)
        out.push_back(v.first + "=" + v.second);
    return out;
}

static void sleep_briefly()
{
    struct timespec ts{0, 5 * 1000 * 1000};
    nanosleep(&ts, nullptr);
}

static bool run_program(const Options& opt, const TranscriptScript& script,
                        const TranscriptPlaces& places, RunResult& result, std::string& error)
{
    std::string input;
    if (script.stdin_none)
        input = "/dev/null";
    else if (!script.stdin_file.empty())
        input = (fs::path(opt.script).parent_path() / script.stdin_file).string();
    else
        input = opt.script;

    int in_fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in_fd < 0) {
        error = "cannot open input " + input + ": " + std::strerror(errno);
        return false;
    }
    std::string out_path = places.tmp + "/stdout";
    std::string err_path = places.tmp + "/stderr";
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int report[2] = {-1, -1};   // carries errno of a failed exec
    if (out_fd < 0 || err_fd < 0 || pipe(report) != 0 || fcntl(report[0], F_SETFD, FD_CLOEXEC) != 0
        || fcntl(report[1], F_SETFD, FD_CLOEXEC) != 0) {
        error = std::string("cannot set up the run: ") + std::strerror(errno);
        return false;
    }

    std::vector<std::string> args;
    args.push_back(opt.program);
    for (const std::string& a : script.args)
        args.push_back(expand_transcript_words(a, places));
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = build_environment(script, places);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string cwd = places.cwd();

    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        setpgid(0, 0);
        signal(SIGPIPE, SIG_DFL);
        if (dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(cwd.c_str()) != 0) {
            int e = errno;
            ssize_t ignored = write(report[1], &e, sizeof e);
            (void)ignored;
            _exit(127);
        }
        execve(argv[0], argv.data(), envp.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    setpgid(pid, pid);
    close(in_fd);
    close(report[1]);
    int child_errno = 0;
    ssize_t got = read(report[0], &child_errno, sizeof child_errno);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
        close(out_fd);
        close(err_fd);
        waitpid(pid, nullptr, 0);
        error = "cannot start " + opt.program + ": " + std::strerror(child_errno);
        return false;
    }
    result.started = true;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opt.timeout_seconds);
    int wstatus = 0;
    while (true) {
        pid_t w = waitpid(pid, &wstatus, WNOHANG);
        if (w == pid)
            break;
        if (w < 0 && errno != EINTR) {
            error = std::string("waitpid: ") + std::strerror(errno);
            kill(-pid, SIGKILL);
            return false;
        }
        if (stop_signal) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            error = "stopped by signal " + std::to_string(stop_signal);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            result.timed_out = true;
            break;
        }
        struct stat so{}, se{};
        if ((fstat(out_fd, &so) == 0 && so.st_size > max_output)
            || (fstat(err_fd, &se) == 0 && se.st_size > max_output)) {
            kill(-pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            result.too_much_output = true;
            break;
        }
        sleep_briefly();
    }
    close(out_fd);
    close(err_fd);
    // Whatever the program left running in its group must not outlive the test.
    kill(-pid, SIGKILL);

    if (WIFSIGNALED(wstatus)) {
        result.signalled = true;
        result.status = WTERMSIG(wstatus);
    } else {
        result.status = WEXITSTATUS(wstatus);
    }
    read_whole_file(out_path, result.out);
    read_whole_file(err_path, result.err);
    hide_transcript_paths(result.out, places);
    hide_transcript_paths(result.err, places);
    return true;
}

static std::string status_text(const RunResult& r)
{
    if (r.timed_out)
        return "killed after the timeout";
    if (r.too_much_output)
        return "killed for printing too much";
    if (r.signalled) {
        const char* name = strsignal(r.status);
        return "killed by signal " + std::to_string(r.status) + " (" + (name ? name : "?") + ")";
    }
    return std::to_string(r.status);
}

static void print_stream(const char* title, const std::string& text, const std::string& kept_in)
{
    std::printf("---- %s ----\n", title);
    TranscriptLines lines = split_transcript_lines(text);
    std::size_t n = lines.lines.size();
    if (n <= report_head_lines + report_tail_lines) {
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
        for (std::size_t i = 0; i < report_head_lines; ++i)
            std::printf("%.*s\n", static_cast<int>(lines.lines[i].size()), lines.lines[i].data());
        std::printf("(... %zu lines not shown%s%s ...)\n", n - report_head_lines - report_tail_lines,
                    kept_in.empty() ? "" : "; all of it is in ", kept_in.c_str());
        for (std::size_t i = n - report_tail_lines; i < n; ++i)
            std::printf("%.*s%s", static_cast<int>(lines.lines[i].size()), lines.lines[i].data(),
                        i + 1 < n || lines.ends_with_newline ? "\n" : "");
    }
    if (!text.empty() && text.back() != '\n')
        std::fputs("\n(no newline at the end)\n", stdout);
}

// Each regular file under the expected folder, as a path relative to it.
static std::vector<fs::path> expected_files(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return out;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            out.push_back(fs::relative(it->path(), folder, ec));
    std::sort(out.begin(), out.end());
    return out;
}

static void list_written_files(const TranscriptPlaces& places)
{
    std::printf("---- files left ----\n");
    for (const auto& [root, word] : {std::pair{places.cwd(), std::string(".")},
                                     std::pair{places.home(), std::string("$HOME")}}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec))
                std::printf("%s/%s (%ju bytes)\n", word.c_str(),
                            fs::relative(it->path(), root, ec).string().c_str(),
                            static_cast<std::uintmax_t>(it->file_size(ec)));
    }
}

static bool report_text_difference(const char* stream, const std::string& expected,
                                   const std::string& actual)
{
    TranscriptDifference d = compare_transcript(expected, actual);
    if (d.line == 0)
        return true;
    if (d.newline_only) {
        std::printf("%s differs at line %zu: the %s has no newline at its end\n", stream, d.line,
                    actual.empty() || actual.back() != '\n' ? "actual output" : "expected text");
        return false;
    }
    std::printf("%s differs at line %zu\n", stream, d.line);
    std::printf("  expected: %s\n", d.expected_present ? visible(d.expected_line).c_str() : "(end of text)");
    std::printf("  actual:   %s\n", d.actual_present ? visible(d.actual_line).c_str() : "(end of output)");
    return false;
}

static bool compare_files(const fs::path& folder, const TranscriptPlaces& places)
{
    bool ok = true;
    for (const fs::path& rel : expected_files(folder)) {
        std::string name = rel.generic_string();
        std::string actual_path = name.rfind("$HOME/", 0) == 0
                                      ? places.home() + "/" + name.substr(6)
                                      : places.cwd() + "/" + name;
        std::string expected, actual;
        read_whole_file((folder / rel).string(), expected);
        if (!read_whole_file(actual_path, actual)) {
            std::printf("file %s was not written\n", name.c_str());
            ok = false;
            continue;
        }
        if (expected == actual)
            continue;
        ok = false;
        std::size_t at = 0;
        while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
            ++at;
        std::size_t line = 1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        std::printf("file %s differs at byte %zu (line %zu); expected %zu bytes, got %zu\n",
                    name.c_str(), at, line, expected.size(), actual.size());
        TranscriptLines e = split_transcript_lines(expected);
        TranscriptLines a = split_transcript_lines(actual);
        std::printf("  expected: %s\n", line <= e.lines.size() ? visible(e.lines[line - 1]).c_str() : "(end of file)");
        std::printf("  actual:   %s\n", line <= a.lines.size() ? visible(a.lines[line - 1]).c_str() : "(end of file)");
    }
    return ok;
}

static bool parse_options(int argc, char** argv, Options& opt)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (a == "--program") {
            if (!value(opt.program))
                return false;
        } else if (a == "--fixtures") {
            if (!value(opt.fixtures))
                return false;
        } else if (a == "--source") {
            if (!value(opt.source))
                return false;
        } else if (a == "--home") {
            if (!value(opt.home))
                return false;
        } else if (a == "--timeout") {
            std::string t;
            if (!value(t))
                return false;
            int n = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
            if (ec != std::errc() || end != t.data() + t.size() || n <= 0)
                return false;
            opt.timeout_seconds = n;
        } else if (a == "--show") {
            opt.show = true;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else if (opt.script.empty()) {
            opt.script = argv[i];
        } else {
            return false;
        }
    }
    return !opt.program.empty() && !opt.script.empty();
}

int main(int argc, char** argv)
{
    Options opt;
    if (!parse_options(argc, argv, opt)) {
        usage();
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    std::error_code ec;
    if (opt.program.find('/') != std::string::npos)
        opt.program = fs::absolute(opt.program, ec).string();
    if (opt.source.empty() && !opt.fixtures.empty())
        opt.source = fs::weakly_canonical(fs::absolute(opt.fixtures) / ".." / "..", ec).string();
    else if (!opt.source.empty())
        opt.source = fs::weakly_canonical(fs::absolute(opt.source), ec).string();
    if (opt.home.empty() && opt.program.find('/') != std::string::npos) {
        fs::path beside = fs::path(opt.program).parent_path() / "quorvane-home";
        if (fs::is_directory(beside, ec))
            opt.home = beside.string();
    }
    if (!opt.home.empty())
        opt.home = fs::weakly_canonical(fs::absolute(opt.home), ec).string();
    if (!opt.fixtures.empty())
        opt.fixtures = fs::absolute(opt.fixtures, ec).string();
    opt.script = fs::absolute(opt.script, ec).string();

    const std::string suffix = ".qvs";
    if (opt.script.size() <= suffix.size() || opt.script.compare(opt.script.size() - suffix.size(), suffix.size(), suffix) != 0) {
        std::printf("%s: the script's name must end in .qvs\n", opt.script.c_str());
        return 2;
    }
    std::string stem = opt.script.substr(0, opt.script.size() - suffix.size());

    std::string text, error;
    if (!read_whole_file(opt.script, text)) {
        std::printf("cannot read %s\n", opt.script.c_str());
        return 2;
    }
    TranscriptScript script;
    if (!parse_transcript_script(text, script, error)) {
        std::printf("%s: %s\n", opt.script.c_str(), error.c_str());
        return 2;
    }
    std::string expected_out, expected_err;
    bool have_err = false;
    if (!opt.show) {
        if (!read_whole_file(stem + ".out", expected_out)) {
            std::printf("missing expected output %s.out\n", stem.c_str());
            return 2;
        }
        have_err = read_whole_file(stem + ".err", expected_err);
    }

    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qv-transcript-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::printf("mkdtemp %s: %s\n", templ.c_str(), std::strerror(errno));
        return 2;
    }
    TranscriptPlaces places;
    // The real path, since the program may print what getcwd gives.
    places.tmp = fs::canonical(buf.data(), ec).string();
    if (ec)
        places.tmp = buf.data();
    places.source = opt.source;
    places.qvhome = opt.home;

    struct sigaction sa{};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &sa, nullptr);

    auto remove_run = [&]() { fs::remove_all(places.tmp, ec); };

    RunResult result;
    if (!prepare_run(opt, script, places, error) || !run_program(opt, script, places, result, error)) {
        std::printf("%s: %s\n", opt.script.c_str(), error.c_str());
        remove_run();
        return 2;
    }

    if (opt.show) {
        print_stream("standard output", result.out, "");
        print_stream("standard error", result.err, "");
        std::printf("---- exit status: %s ----\n", status_text(result).c_str());
        list_written_files(places);
        remove_run();
        return 0;
    }

    bool ok = true;
    std::printf("%s\n", opt.script.c_str());
    if (result.timed_out) {
        std::printf("the program did not end within %d s and was killed\n", opt.timeout_seconds);
        ok = false;
    }
    if (result.too_much_output) {
        std::printf("the program printed more than %ld MiB and was killed\n",
                    static_cast<long>(max_output >> 20));
        ok = false;
    }
    ok = report_text_difference("standard output", expected_out, result.out) && ok;
    if (have_err)
        ok = report_text_difference("standard error", expected_err, result.err) && ok;
    int expected_status = script.status % 256;
    if (result.timed_out || result.too_much_output || result.signalled || result.status != expected_status) {
        std::printf("exit status: expected %d, got %s\n", expected_status, status_text(result).c_str());
        ok = false;
    }
    ok = compare_files(stem + ".files", places) && ok;

    if (ok) {
        std::printf("passed\n");
        remove_run();
        return 0;
    }
    print_stream("actual standard output", result.out, places.tmp + "/stdout");
    print_stream("actual standard error", result.err, places.tmp + "/stderr");
    std::printf("---- exit status: %s ----\n", status_text(result).c_str());
    std::printf("(run folder kept: %s)\n", places.tmp.c_str());
    return 1;
}
