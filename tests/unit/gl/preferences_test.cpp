// With windows up the document opener starts xdg-open in the background,
// the address its one argument, and reaps it; `require winsize` compares
// both sides of the view window; the GUI preferences memo, replayed a
// moment after start-up, is kept as it is by an exit before its replay.
#include "runtime/preferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "view_context.h"

#include <GL/freeglut.h>

#include "runtime/command_words.h"
#include "runtime/program.h"
#include "runtime/window_table.h"

namespace {

// Children of this process that have ended and wait to be reaped.
int zombie_children()
{
    int count = 0;
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    while (dirent* entry = readdir(proc)) {
        if (!isdigit((unsigned char)entry->d_name[0]))
            continue;
        std::string stat = read_file(std::string("/proc/") + entry->d_name + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid() && state == 'Z')
            ++count;
    }
    closedir(proc);
    return count;
}

// Waits up to five seconds for the log to hold this many lines.
std::string wait_for_lines(const std::string& log, int lines)
{
    for (int i = 0; i < 500; ++i) {
        std::string text = read_file(log);
        int n = 0;
        for (char c : text)
            n += c == '\n';
        if (n >= lines)
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return read_file(log);
}

void wait_for_zombies(int count)
{
    for (int i = 0; i < 500 && zombie_children() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(Opener, StartsXdgOpenWithTheAddressAsOneArgumentAndReapsIt)
{
    REQUIRE_VIEW();
    ASSERT_EQ(stdin_mode, 0);
    TestFolder bin;
    std::string log = bin.path("opened.log");
    std::string opener = bin.write("xdg-open", "#!/bin/sh\nprintf '%d:%s\\n' \"$#\" \"$1\" >> '" +
                                                   log + "'\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    TestFolder empty;
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", bin.path().c_str(), 1);

    testing::internal::CaptureStdout();
    open_document("http://example.org/a b;$(touch x)");
    EXPECT_EQ(wait_for_lines(log, 1), "1:http://example.org/a b;$(touch x)\n");
    wait_for_zombies(1);
    EXPECT_EQ(zombie_children(), 1);
    open_document("-n");  // reaps the first
    EXPECT_EQ(wait_for_lines(log, 2), "1:http://example.org/a b;$(touch x)\n1:./-n\n");
    wait_for_zombies(1);
    EXPECT_EQ(zombie_children(), 1);

    // Without an opener on the path: only what would be opened, and the
    // second child reaped all the same.
    setenv("PATH", empty.path().c_str(), 1);
    open_document("/some/file.txt");
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "would open `/some/file.txt'\n");
    EXPECT_EQ(zombie_children(), 0);
}

TEST(Require, WinsizeNeedsBothSidesOfTheViewWindow)
{
    REQUIRE_VIEW();
    WindowRecord& view = windows[VIEW_WINDOW];
    int width = view.width, height = view.height;
    view.width = 640;
    view.height = 480;
    struct Case {
        const char* line;
        const char* printed;
    } cases[] = {
        {"require winsize 640 480 ifnot \"echo no\"", ""},
        {"require winsize 640 481 ifnot \"echo no\"",
         " *** requires view window dimensions of 640x481, you have 640x480\nno\n"},
        {"require winsize 641 480 ifnot \"echo no\"",
         " *** requires view window dimensions of 641x480, you have 640x480\nno\n"},
    };
    for (const Case& c : cases) {
        forget_previous_complaint();
        EXPECT_EQ(printed_by_line(c.line), c.printed) << c.line;
    }
    view.width = width;
    view.height = height;
}

TEST(GuiPreferences, AnExitBeforeTheReplayKeepsTheStoredFile)
{
    REQUIRE_VIEW();
    std::string file = view_home() + "/.Quorvane/guipref.qvs";
    const std::string stored = "guipref zoo 1\nguipref edit 4 5\n";
    FILE* out = fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    fputs(stored.c_str(), out);
    fclose(out);
    gui_preferences = {};
    load_preferences();
    write_gui_preferences();  // before the replay: the defaults held are not written
    EXPECT_EQ(read_file(file), stored);

    for (int i = 0; i < 100 && gui_preferences.edit_flags != 4; ++i) {
        glutMainLoopEvent();
        usleep(10000);
    }
    EXPECT_EQ(gui_preferences.zoo_flag_a, 1);
    EXPECT_EQ(gui_preferences.edit_flags, 4);
    EXPECT_EQ(gui_preferences.edit_value, 5);
    printed_by_line("guipref zoo 2");
    write_gui_preferences();  // after it, what is held
    EXPECT_EQ(read_file(file), "guipref zoo 2\nguipref edit 4 5\n");
    unlink(file.c_str());
}

}  // namespace
