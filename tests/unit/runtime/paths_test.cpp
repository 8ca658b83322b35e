// Files along the search paths, temporary names and their removal, and
// copying a fixed text to a stream.
#include "runtime/paths.h"

#include <gtest/gtest.h>

#include "tests/support/output_capture.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/test_folder.h"

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// A fresh folder for one test, removed with everything in it afterwards.
class Folder {
public:
    const std::string& path() const { return scratch.path(); }
    std::string operator/(const std::string& name) const { return scratch.path(name); }

    void write(const std::string& name, const std::string& text) const
    {
        std::string file = *this / name;
        size_t slash = file.rfind('/');
        make_folders(file.substr(0, slash));
        if (FILE* f = fopen(file.c_str(), "w")) {
            fputs(text.c_str(), f);
            fclose(f);
        }
    }
    void make_folder(const std::string& name) const { make_folders(*this / name); }
    bool has(const std::string& name) const
    {
        struct stat st;
        return lstat((*this / name).c_str(), &st) == 0;
    }
    std::set<std::string> names() const { return names_in(path()); }
    static std::set<std::string> names_in(const std::string& folder)
    {
        std::set<std::string> out;
        if (DIR* d = opendir(folder.c_str())) {
            while (struct dirent* e = readdir(d))
                if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                    out.insert(e->d_name);
            closedir(d);
        }
        return out;
    }

private:
    static void make_folders(const std::string& folder)
    {
        std::string partial;
        for (size_t at = 1; at != std::string::npos;) {
            at = folder.find('/', at + 1);
            partial = folder.substr(0, at);
            mkdir(partial.c_str(), 0700);
        }
    }
    TestFolder scratch;
};

std::string text_of_stream(FILE* f)
{
    std::string text;
    char chunk[256];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    return text;
}

std::string text_of_file(const std::string& name)
{
    FILE* f = fopen(name.c_str(), "r");
    if (!f)
        return "(missing)";
    std::string text = text_of_stream(f);
    fclose(f);
    return text;
}

class PathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        set_parameter_defaults();
        params.verbose = 0;
        graphics_enabled = 0;
        secure_mode = 0;
        exhibit_mode = 0;
        record_file = echo_file = log_file = nullptr;
        home_once = 0;
        copy_found_path = 0;
        complain_on_failure = 1;
        saved_home = folders[HOME_FOLDER];
        saved_temporary = folders[TEMPORARY_FOLDER];
        folders[HOME_FOLDER] = nullptr;
        folders[TEMPORARY_FOLDER] = nullptr;
        char here[PATH_MAX];
        if (getcwd(here, sizeof here))
            saved_cwd = here;
        ASSERT_FALSE(work.path().empty());
        ASSERT_EQ(chdir(work.path().c_str()), 0);
        forget_previous_complaint();
    }
    void TearDown() override
    {
        folders[HOME_FOLDER] = saved_home;
        folders[TEMPORARY_FOLDER] = saved_temporary;
        home_once = 0;
        copy_found_path = 0;
        complain_on_failure = 1;
        record_file = nullptr;
        set_parameter_defaults();
        if (!saved_cwd.empty() && chdir(saved_cwd.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << saved_cwd;
    }

    // Opens NAME with MODE; the text read (for reading modes) or "" when it
    // opened, "(not opened)" when it did not; what it printed goes to *shown.
    static std::string open_and_read(const std::string& name, const char* mode,
                                     std::string* shown = nullptr)
    {
        FILE* f = nullptr;
        testing::internal::CaptureStdout();
        int ok = open_in_path(name.c_str(), mode, &f);
        std::string printed = testing::internal::GetCapturedStdout();
        if (shown)
            *shown = printed;
        if (!ok)
            return "(not opened)";
        if (!f)
            return "(opened, no stream)";
        std::string text = mode[0] == 'w' || mode[0] == 'a' ? std::string() : text_of_stream(f);
        fclose(f);
        return text;
    }

    Folder work;
    char* saved_home = nullptr;
    char* saved_temporary = nullptr;
    std::string saved_cwd;
};

// ---- open_in_path ----

TEST_F(PathsTest, AnAbsoluteNameIsTriedAlone)
{
    Folder a;
    a.write("x.txt", "from a\n");
    add_to_read_path(a.path().c_str());
    work.write("x.txt", "from the working folder\n");
    Folder other;
    other.write("x.txt", "absolute\n");

    struct Case {
        std::string name;
        std::string read;
        std::string shown;  // with Debug 1
    };
    const std::string missing = other / "nosuch/x.txt";
    const Case cases[] = {
        {other / "x.txt", "absolute\n", "looking for `" + (other / "x.txt") + "'\n"},
        // the same base name lies in a folder of the path and in the working
        // folder, but an absolute name is never searched for
        {missing, "(not opened)", "looking for `" + missing + "'\n *** Can't open file `" + missing + "'\n"},
    };
    params.Debug = 1;
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_EQ(open_and_read(c.name, "r", &shown), c.read) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST_F(PathsTest, TheReadPathIsSearchedFromTheFront)
{
    Folder a, b;
    a.write("both.txt", "both from a\n");
    b.write("both.txt", "both from b\n");
    b.write("onlyb.txt", "only b\n");
    work.write("both.txt", "both from the working folder\n");
    // a|.|b puts a, the working folder and b at the front, in that order
    add_to_read_path((a.path() + "|.|" + b.path()).c_str());

    struct Case {
        const char* name;
        std::string read;
    };
    const Case cases[] = {
        {"both.txt", "both from a\n"},
        {"onlyb.txt", "only b\n"},
        {"nowhere.txt", "(not opened)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(open_and_read(c.name, "r"), c.read) << c.name;

    // The working folder's entry tries the name itself.
    params.Debug = 1;
    std::string shown;
    open_and_read("onlyb.txt", "r", &shown);
    EXPECT_EQ(shown.rfind("looking for `" + (a / "onlyb.txt") + "'\n"
                              "looking for `onlyb.txt'\n"
                              "looking for `" + (b / "onlyb.txt") + "'\n",
                          0),
              0u)
        << shown;
}

TEST_F(PathsTest, ModesSelectTheirPath)
{
    Folder r, w, x;
    r.write("f.txt", "in the read folder\n");
    x.write("f.txt", "in the execute folder\n");
    add_to_read_path(r.path().c_str());
    execute_command_text(("path " + w.path() + " w").c_str());
    execute_command_text(("path " + x.path() + " x").c_str());

    EXPECT_EQ(open_and_read("f.txt", "r"), "in the read folder\n");
    EXPECT_EQ(open_and_read("f.txt", "rb"), "in the read folder\n");
    EXPECT_EQ(open_and_read("f.txt", "x"), "in the execute folder\n");  // opened for reading

    // Writing goes to the first folder of the write path; "a" appends there.
    FILE* f = nullptr;
    ASSERT_EQ(open_in_path("out.txt", "w", &f), 1);
    fputs("first\n", f);
    fclose(f);
    ASSERT_EQ(open_in_path("out.txt", "a", &f), 1);
    fputs("second\n", f);
    fclose(f);
    ASSERT_EQ(open_in_path("out.bin", "wb", &f), 1);
    fclose(f);
    EXPECT_EQ(text_of_file(w / "out.txt"), "first\nsecond\n");
    EXPECT_TRUE(w.has("out.bin"));
    EXPECT_FALSE(work.has("out.txt"));
}

TEST_F(PathsTest, DebugTracesEachCandidate)
{
    Folder r, w;
    r.write("f.txt", "f\n");
    add_to_read_path(r.path().c_str());
    execute_command_text(("path " + w.path() + " w").c_str());

    struct Case {
        int debug;
        const char* mode;
        std::string shown;
    };
    const std::string rf = r / "f.txt", wf = w / "g.txt";
    const Case cases[] = {
        {1, "r", "looking for `" + rf + "'\n"},
        {1, "w", "Trying to save to `" + wf + "'.\n"},
        {1000, "r", "looking for `" + rf + "'\ntry `" + rf + "'\nfound `" + rf + "'\n"},
        {1000, "a", "Trying to save to `" + wf + "'.\ntry `" + wf + "'\nfound `" + wf + "'\n"},
    };
    for (const Case& c : cases) {
        params.Debug = c.debug;
        std::string shown;
        open_and_read(c.mode[0] == 'r' ? "f.txt" : "g.txt", c.mode, &shown);
        // Only the first candidate is compared: the path may hold folders of other tests behind it.
        EXPECT_EQ(shown.substr(0, c.shown.size()), c.shown) << "Debug " << c.debug << " mode " << c.mode;
    }
    params.Debug = 1000;
    std::string shown;
    const std::string missing = r / "missing.txt";
    open_and_read(missing, "r", &shown);
    EXPECT_EQ(shown, "looking for `" + missing + "'\ntry `" + missing + "'\nnot found `" + missing
                         + "'\n *** Can't open file `" + missing + "'\n");
}

TEST_F(PathsTest, ComplaintsAndQuietOpening)
{
    const char* name = "no-such-file-anywhere.txt";
    FILE* f = nullptr;
    struct Step {
        bool quietly;
        const char* shown;
    };
    const Step steps[] = {
        {false, " *** Can't open file `no-such-file-anywhere.txt'\n"},
        {true, ""},
        {false, " *** Can't open file `no-such-file-anywhere.txt'\n"},  // quiet lasts one call
    };
    for (const Step& s : steps) {
        testing::internal::CaptureStdout();
        int ok = s.quietly ? open_in_path_quietly(name, "r", &f) : open_in_path(name, "r", &f);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), s.shown);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(complain_on_failure, 1);
    }

    // A successful call also sets complaining back on.
    work.write("present.txt", "here\n");
    Folder r;
    r.write("present.txt", "here\n");
    add_to_read_path(r.path().c_str());
    complain_on_failure = 0;
    ASSERT_EQ(open_in_path("present.txt", "r", &f), 1);
    fclose(f);
    EXPECT_EQ(complain_on_failure, 1);
}

TEST_F(PathsTest, CopyFoundPathAndHomeOnce)
{
    Folder r, home;
    r.write("found.txt", "found\n");
    home.write("inhome.txt", "in the home folder\n");
    add_to_read_path(r.path().c_str());
    folders[HOME_FOLDER] = const_cast<char*>(home.path().c_str());

    copy_found_path = 1;
    snprintf(message_buffer, sizeof message_buffer, "untouched");
    EXPECT_EQ(open_and_read("found.txt", "r"), "found\n");
    EXPECT_STREQ(message_buffer, (r / "found.txt").c_str());
    EXPECT_EQ(copy_found_path, 0);

    // Without home_once the home folder is not searched.
    EXPECT_EQ(open_and_read("inhome.txt", "r"), "(not opened)");
    home_once = 1;
    EXPECT_EQ(open_and_read("inhome.txt", "r"), "in the home folder\n");
    EXPECT_EQ(home_once, 0);
    EXPECT_EQ(open_and_read("inhome.txt", "r"), "(not opened)");

    // home_once is used up even when the home folder does not hold the file.
    home_once = 1;
    EXPECT_EQ(open_and_read("nowhere.txt", "r"), "(not opened)");
    EXPECT_EQ(home_once, 0);
    folders[HOME_FOLDER] = nullptr;
}

TEST_F(PathsTest, TheTemporaryLocationComesFirst)
{
    Folder r, temporary;
    r.write("t.txt", "from the path\n");
    temporary.write("t.txt", "from the temporary location\n");
    add_to_read_path(r.path().c_str());
    folders[TEMPORARY_FOLDER] = const_cast<char*>(temporary.path().c_str());

    params.Debug = 1;
    testing::internal::CaptureStderr();
    std::string shown;
    EXPECT_EQ(open_and_read("t.txt", "r", &shown), "from the temporary location\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "opened from temporary location `" + (temporary / "t.txt") + "'\n");
    EXPECT_EQ(shown, "");  // no folder of the path was tried
    params.Debug = 0;

    // A name the location does not hold is still found along the path.
    r.write("only_path.txt", "only along the path\n");
    EXPECT_EQ(open_and_read("only_path.txt", "r"), "only along the path\n");

    // Writing tries the location first too.
    FILE* f = nullptr;
    ASSERT_EQ(open_in_path("w.txt", "w", &f), 1);
    fclose(f);
    EXPECT_TRUE(temporary.has("w.txt"));
    folders[TEMPORARY_FOLDER] = nullptr;
}

TEST_F(PathsTest, CloseFileReportsAFailedClose)
{
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(close_file(f), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Data that cannot be written when the stream is flushed at closing.
    FILE* full = fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    testing::internal::CaptureStdout();  // capturing flushes every stream: write after it
    fputs("lost\n", full);
    EXPECT_EQ(close_file(full), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Error closing file\n");
}

// ---- copy_file_to_stream ----

TEST_F(PathsTest, CopyFileToStream)
{
    const std::string long_line(250, 'L');
    const std::string text = "first line\n" + long_line + "\n\n100% of %s and %d\nno newline at the end";
    work.write("prologue.txt", text);
    Folder resources;
    resources.write("ps/header.ps", "%!PS\nheader\n");

    struct Case {
        const char* folder;  // "@" stands for the resources folder
        const char* name;
        std::string copied;
    };
    const Case cases[] = {
        {nullptr, "prologue.txt", text},  // NAME alone, relative to the working folder
        {"@", "ps/header.ps", "%!PS\nheader\n"},
        {".", "prologue.txt", text},
    };
    for (const Case& c : cases) {
        std::string folder = c.folder && std::string(c.folder) == "@" ? resources.path()
                             : c.folder                              ? std::string(c.folder)
                                                                     : std::string();
        FILE* out = tmpfile();
        ASSERT_NE(out, nullptr);
        testing::internal::CaptureStdout();
        copy_file_to_stream(c.folder ? folder.c_str() : nullptr, c.name, out);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
        rewind(out);
        EXPECT_EQ(text_of_stream(out), c.copied) << c.name;
        fclose(out);
    }
}

TEST_F(PathsTest, CopyFileToStandardOutputIsAMessage)
{
    work.write("text.txt", "one\ntwo\n");
    testing::internal::CaptureStdout();
    copy_file_to_stream(nullptr, "text.txt", stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\n");

    // As a message it reaches the record file, and only that while silent.
    FILE* record = tmpfile();
    ASSERT_NE(record, nullptr);
    record_file = record;
    params.silent = 1;
    testing::internal::CaptureStdout();
    copy_file_to_stream(nullptr, "text.txt", stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    record_file = nullptr;
    params.silent = 0;
    rewind(record);
    EXPECT_EQ(text_of_stream(record), "one\ntwo\n");
    fclose(record);
}

TEST_F(PathsTest, CopyFileToStreamOfAMissingFile)
{
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    testing::internal::CaptureStdout();
    copy_file_to_stream(nullptr, "missing.txt", out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** can't find file missing.txt\n");
    rewind(out);
    EXPECT_EQ(text_of_stream(out), "");

    testing::internal::CaptureStdout();
    copy_file_to_stream(work.path().c_str(), "missing.txt", out);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown.rfind(" *** can't find file ", 0), 0u) << shown;
    EXPECT_NE(shown.find("missing.txt"), std::string::npos) << shown;
    fclose(out);
}

// ---- remove_temporary_files ----

TEST_F(PathsTest, RemoveTemporaryFilesByPrefixOnly)
{
    Folder d;
    const char* const files[] = {
        "QVtest", "QVtest00", "QVtest01.ps", "QVtest x y", "QVtest;echo",  // begin with the base
        "QVtes", "xQVtest", "QVTEST00", "QV", "sub/QVtest00",             // do not, or elsewhere
    };
    for (const char* name : files)
        d.write(name, "x\n");
    d.make_folder("QVtestdir");  // a folder is no temporary file

    testing::internal::CaptureStdout();
    remove_temporary_files((d / "QVtest").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(d.names(), (std::set<std::string>{"QVtes", "xQVtest", "QVTEST00", "QV", "sub", "QVtestdir"}));
    EXPECT_TRUE(d.has("sub/QVtest00"));
}

TEST_F(PathsTest, RemoveTemporaryFilesTakesTheBaseLiterally)
{
    // Blanks, quotes and pattern characters are part of the name, never a
    // shell's: nothing but files beginning with the very text go.
    Folder d;
    const char* const files[] = {"QV*", "QV*1", "QVa", "QV'q", "QV'q2", "QVq", "QV$(x)", "QV$(x).ps", "QV$"};
    for (const char* name : files)
        d.write(name, "x\n");
    struct Step {
        const char* base;
        std::set<std::string> left;
    };
    const Step steps[] = {
        {"QV*", {"QVa", "QV'q", "QV'q2", "QVq", "QV$(x)", "QV$(x).ps", "QV$"}},
        {"QV'q", {"QVa", "QVq", "QV$(x)", "QV$(x).ps", "QV$"}},
        {"QV$(x)", {"QVa", "QVq", "QV$"}},
    };
    for (const Step& s : steps) {
        remove_temporary_files((d / s.base).c_str());
        EXPECT_EQ(d.names(), s.left) << s.base;
    }

    // A base without a folder is taken in the working folder.
    work.write("QVrel1", "x\n");
    work.write("QVrel2", "x\n");
    work.write("QVother", "x\n");
    remove_temporary_files("QVrel");
    EXPECT_EQ(work.names(), (std::set<std::string>{"QVother"}));
}

TEST_F(PathsTest, RemoveTemporaryFilesRefusals)
{
    Folder d;
    d.write("QVkeep1", "x\n");
    d.write("QVkeep2", "x\n");
    const std::string base = d / "QVkeep";

    struct Case {
        int debug;
        bool null_name;
        std::string shown;  // exact
        bool removed;
    };
    const Case cases[] = {
        {0, true, " *** remove_temporary_files() passed a null pointer.\n", false},
        {101, false, " *** Not removing temporary file `" + base + "'.\n", false},
        {5000, false, " *** Not removing temporary file `" + base + "'.\n", false},
        {101, true, " *** remove_temporary_files() passed a null pointer.\n", false},
    };
    for (const Case& c : cases) {
        params.Debug = c.debug;
        testing::internal::CaptureStdout();
        remove_temporary_files(c.null_name ? nullptr : base.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << "Debug " << c.debug;
        EXPECT_EQ(d.has("QVkeep1") && d.has("QVkeep2"), !c.removed) << "Debug " << c.debug;
    }

    // Debug 100 is a trace, not a refusal: the files go.
    params.Debug = 100;
    testing::internal::CaptureStdout();
    remove_temporary_files(base.c_str());
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown.rfind("Attemping to execute command >", 0), 0u) << shown;
    EXPECT_NE(shown.find(base), std::string::npos) << shown;
    EXPECT_EQ(d.names(), std::set<std::string>{});
}

// ---- cwd ----

TEST_F(PathsTest, CwdShowsAtMost221CharactersOfTheFolder)
{
    char real[PATH_MAX];
    ASSERT_NE(realpath(work.path().c_str(), real), nullptr);
    struct Case {
        std::string sub;  // made in the working folder and entered
    };
    const Case cases[] = {
        {"short"},
        {std::string(200, 'a')},  // with the folder's own name, well over 221 characters
    };
    for (const Case& c : cases) {
        work.make_folder(c.sub);
        ASSERT_EQ(chdir((work / c.sub).c_str()), 0);
        std::string folder = std::string(real) + "/" + c.sub;
        testing::internal::CaptureStdout();
        execute_command_text("cwd");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "current working directory (folder) is `" + folder.substr(0, 221) + "'\n")
            << folder.size() << " characters";
        // the probe is made and removed again
        EXPECT_EQ(Folder::names_in(folder), std::set<std::string>{}) << c.sub.size();
        ASSERT_EQ(chdir(work.path().c_str()), 0);
    }
}

// ---- temporary_file_name ----
// The scratch folder and the counter live for the whole run, so what depends
// on a first use is checked in a fresh process of its own.

class TemporaryNames : public testing::Test {
protected:
    void SetUp() override
    {
        // A death test's child runs in a freshly started process.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        set_parameter_defaults();
        params.verbose = 0;
        graphics_enabled = 0;
        record_file = echo_file = log_file = nullptr;
    }
    void TearDown() override
    {
        set_parameter_defaults();
        remove_scratch_folder();
    }
};

// Checks a run's first 101 names; reports on standard error and exits 0 when all hold.
[[noreturn]] void check_first_names_of_a_run(const std::string& tmpdir)
{
    setenv("TMPDIR", tmpdir.c_str(), 1);
    snprintf(host_name, sizeof host_name, "%s", "qvhost");
    params.Debug = 0;
    int failures = 0;
    auto fail = [&](const std::string& why) {
        fprintf(stderr, "%s\n", why.c_str());
        ++failures;
    };
    std::vector<std::string> names;
    for (int i = 0; i < 101; ++i) {
        char buffer[PATH_MAX];
        temporary_file_name(buffer, sizeof buffer);
        names.push_back(buffer);
    }
    const std::string& first = names[0];
    size_t slash = first.rfind('/');
    std::string folder = slash == std::string::npos ? "" : first.substr(0, slash);
    if (folder.rfind(tmpdir + "/", 0) != 0 || folder.find('/', tmpdir.size() + 1) != std::string::npos)
        fail("not a folder made directly in TMPDIR: " + first);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        fail("no such folder: " + folder);
    else if ((st.st_mode & 0777) != 0700 || st.st_uid != getuid())
        fail("the folder is not private: " + folder);
    std::string stem = folder + "/QV" + std::to_string(getpid()) + "qvhost";
    for (int i = 0; i < 101; ++i) {
        char counter[8];
        snprintf(counter, sizeof counter, "%02d", i % 100);
        if (names[i] != stem + counter)
            fail("name " + std::to_string(i + 1) + " is " + names[i] + ", not " + stem + counter);
    }
    if (names[100] != names[0])
        fail("the 101st name does not reuse the first");
    remove_scratch_folder();
    rmdir(tmpdir.c_str());  // the child's own folder: _exit skips its destructor
    fflush(stderr);
    _exit(failures == 0 ? 0 : 1);
}

TEST_F(TemporaryNames, PatternAndTheCounterWrappingAfterOneHundred)
{
    Folder tmpdir;
    EXPECT_EXIT(check_first_names_of_a_run(tmpdir.path()), testing::ExitedWithCode(0), "");
}

[[noreturn]] void name_without_a_scratch_folder()
{
    setenv("TMPDIR", "/proc", 1);  // no folder can be made there
    params.Debug = 0;
    testing::internal::CaptureStdout();
    char buffer[PATH_MAX];
    temporary_file_name(buffer, sizeof buffer);
    std::string shown = testing::internal::GetCapturedStdout();
    int failures = 0;
    if (shown != " *** Warning: no scratch directory found!\n") {
        fprintf(stderr, "shown: %s\n", shown.c_str());
        ++failures;
    }
    if (strcmp(buffer, "QVxxx.tmp") != 0) {
        fprintf(stderr, "name: %s\n", buffer);
        ++failures;
    }
    fflush(stderr);
    _exit(failures == 0 ? 0 : 1);
}

TEST_F(TemporaryNames, WithoutAScratchFolder)
{
    EXPECT_EXIT(name_without_a_scratch_folder(), testing::ExitedWithCode(0), "");
}

TEST_F(TemporaryNames, ConsecutiveNamesAndTheDebugTrace)
{
    // Whatever the counter is at, it steps by one and wraps from 99 to 00.
    char buffer[PATH_MAX];
    temporary_file_name(buffer, sizeof buffer);
    std::string first = buffer;
    ASSERT_GE(first.size(), 2u);
    int start = (int)strtol(first.c_str() + first.size() - 2, nullptr, 10);
    std::string stem = first.substr(0, first.size() - 2);
    for (int i = 1; i <= 100; ++i) {
        temporary_file_name(buffer, sizeof buffer);
        char counter[8];
        snprintf(counter, sizeof counter, "%02d", (start + i) % 100);
        EXPECT_EQ(std::string(buffer), stem + counter) << "step " << i;
    }

    params.Debug = 1;
    testing::internal::CaptureStdout();
    temporary_file_name(buffer, sizeof buffer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using temp file `" + std::string(buffer) + "'.\n");
}

TEST_F(TemporaryNames, NamesStayInTheirBuffer)
{
    char buffer[12 + 16];
    memset(buffer, '#', sizeof buffer);
    temporary_file_name(buffer, 12);
    EXPECT_LT(strlen(buffer), 12u);
    for (size_t i = 12; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << i;
}

}  // namespace
