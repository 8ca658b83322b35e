// The entangling front end's services: the password file (its bytes, its
// mode whatever the umask, and a link at its name replaced, not followed),
// the size of a random start and the steps between segmentations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "knot/arena.h"
#include "tangle/entangling.h"
#include "tests/support/test_folder.h"

namespace {

// Uses lstat, so a link reports itself and not its target. A failed call gives 0, which passes
// neither the regular file check nor the 0600 check.
mode_t mode_of(const std::string& path)
{
    struct stat s;
    if (lstat(path.c_str(), &s) != 0)
        return 0;
    return s.st_mode;
}

// The password file is made under an open umask, so its mode is its own.
bool write_open_umask(const std::string& path)
{
    // The umask belongs to the whole process, so it is put back before returning, whether or not
    // the write succeeded.
    mode_t saved = umask(0);
    bool written = write_entangling_password_file(path.c_str());
    umask(saved);
    return written;
}

TEST(EntanglingPassword, DefaultUntilSet)
{
    EXPECT_STREQ(entangling_password(), ENTANGLING_DEFAULT_PASSWORD);
    set_entangling_password("Tessaract 9");
    EXPECT_STREQ(entangling_password(), "Tessaract 9");
    // The password outlives the test, so the default goes back for the tests that follow.
    set_entangling_password(ENTANGLING_DEFAULT_PASSWORD);
}

TEST(EntanglingPassword, FileHasTwoLinesAndIsPrivate)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    set_entangling_password("Quill");
    struct Case {
        const char* what;
        const char* before;  // bytes already there, or null for none
    } cases[] = {{"a new file", nullptr}, {"an old file replaced", "old bytes, long ones\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.path("pass.txt");
        unlink(path.c_str());
        if (c.before) {
            folder.write("pass.txt", c.before);
            // The old file is made wider than 0600 on purpose: writing into it in place would keep
            // 0644 and fail the mode check below.
            chmod(path.c_str(), 0644);
        }
        ASSERT_TRUE(write_open_umask(path));
        // The old text is 21 bytes and the new one 10, so an overwrite without truncation would
        // leave a tail here.
        EXPECT_EQ(read_file(path), "0 0\nQuill\n");
        EXPECT_TRUE(S_ISREG(mode_of(path)));
        EXPECT_EQ(mode_of(path) & 07777, 0600u);
    }
    // Nothing is left beside it.
    EXPECT_EQ(folder.names().size(), 1u);
    set_entangling_password(ENTANGLING_DEFAULT_PASSWORD);
}

TEST(EntanglingPassword, LinkAtTheNameIsNotFollowed)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string victim = folder.write("victim.txt", "keep me\n");
    std::string path = folder.path("pass.txt");
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    ASSERT_TRUE(write_open_umask(path));
    EXPECT_EQ(read_file(victim), "keep me\n");
    EXPECT_TRUE(S_ISREG(mode_of(path)));
    EXPECT_EQ(read_file(path), std::string("0 0\n") + entangling_password() + "\n");
    // A dangling link is no way out either.
    std::string dangling = folder.path("dangling.txt");
    ASSERT_EQ(symlink(folder.path("nowhere.txt").c_str(), dangling.c_str()), 0);
    ASSERT_TRUE(write_open_umask(dangling));
    // Creating a file through a dangling link would make its target, so the target must still be
    // absent.
    EXPECT_NE(access(folder.path("nowhere.txt").c_str(), F_OK), 0);
    EXPECT_TRUE(S_ISREG(mode_of(dangling)));
}

TEST(EntanglingPassword, FileThatCannotBeMadeIsRefused)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    EXPECT_FALSE(write_entangling_password_file(folder.path("no/such/folder/pass.txt").c_str()));
    EXPECT_FALSE(write_entangling_password_file(folder.path().c_str()));  // a folder
    EXPECT_FALSE(write_entangling_password_file(""));
    EXPECT_EQ(folder.names().size(), 0u);
}

TEST(EntanglingRandomStart, SizeGrowsByFactorAndStaysInBounds)
{
    // The upper bound is a global of the program, changed here and restored at the end.
    int saved = maxbeads;
    maxbeads = 3000;
    // One more in x multiplies the size by roughly 1.23: 83, 102, 126 for 0, 1, 2. Far below, and
    // for NAN, which compares false with every number, the floor of 3 holds.
    struct Case {
        double x;
        int beads;
    } cases[] = {{1, 102}, {0, 83}, {2, 126}, {-3, 45}, {9, 535}, {-40, 3}, {NAN, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(entangling_random_size(c.x), c.beads);
    }
    EXPECT_EQ(entangling_random_size(1e6), 3000);
    maxbeads = 600;
    EXPECT_EQ(entangling_random_size(9), 535);
    EXPECT_EQ(entangling_random_size(10), 600);  // 658.6 beads do not fit
    maxbeads = saved;
}

TEST(EntanglingSteps, GoRoundBothWays)
{
    // A step wraps modulo nvalid, also for negative n, where the C++ remainder is negative: 0 - 9
    // over 4 gives 3. A current past the end is reduced too, 5 over 3 giving 2. 2147483647 is 1
    // modulo 7, so the last case ends at 6.
    struct Case {
        int current, nvalid, n, after;
    } cases[] = {
        {3, 4, 1, 0},  {3, 4, -1, 2}, {0, 4, -1, 3}, {0, 4, -9, 3},
        {2, 4, 8, 2},  {0, 1, 5, 0},  {5, 3, 0, 2},  {0, 7, -2147483647, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.n));
        EXPECT_EQ(entangling_step(c.current, c.nvalid, c.n), c.after);
    }
}

}  // namespace
