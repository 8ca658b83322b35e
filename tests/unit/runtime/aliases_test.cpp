// Aliases (definition, listing, lookup, expansion, nesting, "~" aliases),
// the metadata list and its command, and the META sections of knot files.
#include "knot/knot_file.h"
#include "runtime/aliases.h"

#include <gtest/gtest.h>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// The alias list, the metadata list, user_name, host_name and echo_commands are globals shared by
// the whole test program. This fixture empties both lists before and after each test and puts the
// two names back, so no test sees what an earlier one defined. The metadata tests use the same
// class under a second name, because their command lines need the same preparation.
class Aliases : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        // user_name is a pointer, so saving its value is enough, while host_name is an array whose
        // bytes are overwritten in place and have to be copied out.
        saved_user = user_name;
        memcpy(saved_host, host_name, sizeof saved_host);
        // A null name deletes every node. The ends are passed by address because deletion has to
        // update both of them.
        delete_name_value(&alias_head, &alias_tail, nullptr);
        meta_delete(nullptr);
        // Clearing the remembered complaint lets a test expect a message that an earlier test has
        // already produced.
        forget_previous_complaint();
    }
    void TearDown() override
    {
        // The nesting test switches echoing on. If it stayed on, the command lines of later tests
        // would show up in their captured output.
        echo_commands = 0;
        user_name = saved_user;
        memcpy(host_name, saved_host, sizeof saved_host);
        delete_name_value(&alias_head, &alias_tail, nullptr);
        meta_delete(nullptr);
    }

    static void run(const std::string& line) { execute_command_text(line.c_str()); }
    // The result is the output of all the lines together, so a case can define something silently
    // in its first lines and show its effect with the last.
    static std::string printed(const std::vector<std::string>& lines)
    {
        return printed_by_lines(lines);
    }

    const char* saved_user = nullptr;
    // Sized from host_name itself, so copying sizeof saved_host bytes in either direction covers
    // the whole array and never runs past it. It needs no initial value because SetUp fills it
    // before a test body runs.
    char saved_host[sizeof host_name];
};

// ---- expansion ----

TEST_F(Aliases, ExpansionSubstitutesArguments)
{
    struct Case {
        const char* name;
        const char* text;  // as typed in the alias command
        const char* line;
        const char* shown;
    };
    // Arguments are put in before the body is split into commands. With [$0|$1] and the quoted
    // argument x;echo y the body becomes echo [x;echo y|], which runs as two commands and prints
    // "[x" and then "y|]". An argument that was not given becomes empty text, and one beyond the
    // tenth, such as k in the "all" case, cannot be reached.
    const Case cases[] = {
        // $d is argument word d + 1
        {"both", "echo [$0|$1]", "both a b", "[a|b]\n"},
        {"both", "echo [$0|$1]", "both", "[|]\n"},
        {"both", "echo [$0|$1]", "both a", "[a|]\n"},
        {"all", "echo $0$1$2$3$4$5$6$7$8$9", "all a b c d e f g h i j k", "abcdefghij\n"},
        {"tenth", "echo <$9>", "tenth 1 2 3 4 5 6 7 8 9 10", "<10>\n"},
        {"tenth", "echo <$9>", "tenth 1 2 3 4 5 6 7 8 9", "<>\n"},
        {"twice", "echo $0 $0 $1", "twice x y", "x x y\n"},
        {"order", "echo $1$0", "order a b", "ba\n"},
        // without "$" the text runs as it is, whatever the arguments
        {"hi", "echo hello", "hi there you", "hello\n"},
        // substituted words are not scanned again
        {"one", "echo $0", "one $5", "$5\n"},
        // a quoted argument arrives without its quotes
        {"one", "echo $0", "one \"a b\"", "a b\n"},
        // the body is a line of its own: ";" splits it, also inside an argument
        {"two", "echo $0;echo $1", "two p q", "p\nq\n"},
        {"both", "echo [$0|$1]", "both \"x;echo y\"", "[x\ny|]\n"},
        // a "$" without its digit runs nothing
        {"bad", "echo $x", "bad", " *** digit expected following $\n"},
        {"bad", "echo cost $", "bad 1", " *** digit expected following $\n"},
        {"bad", "echo $0 $$", "bad 1", " *** digit expected following $\n"},
        {"bad", "echo $-1", "bad", " *** digit expected following $\n"},
    };
    for (const Case& c : cases) {
        // Calling the function keeps the ";" of a text like echo $0;echo $1 from splitting the
        // defining line itself. Names such as "both" and "bad" come back in later cases without
        // the list being emptied, so the loop relies on a new definition replacing the old one.
        define_alias(c.name, c.text);
        // Several neighbouring cases expect the same "digit expected" message, so each one starts
        // with no complaint remembered.
        forget_previous_complaint();
        EXPECT_EQ(printed({c.line}), c.shown) << c.text << " with " << c.line;
    }
}

// Every brace becomes a double quote, whether it opens or closes and whether or not it is paired:
// {a}}{ is stored as one quote, the a and three more quotes. The change matters once the body
// runs, since meta K "a b" has one value word where meta K a b has two.
TEST_F(Aliases, BracesBecomeQuotes)
{
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
    };
    const Case cases[] = {
        // braces keep a substituted text together as one word
        {{"alias put \"meta K {$0}\"", "put \"a b\"", "meta K"}, "Name: K  Value: a b\n"},
        // without them "a b" is two words, and meta with three words does nothing
        {{"alias put \"meta K $0\"", "put \"a b\"", "meta K"}, ""},
        {{"alias put \"meta K $0\"", "put ab", "meta K"}, "Name: K  Value: ab\n"},
        // the stored text holds the quotes
        {{"alias q \"echo {a}}{\"", "alias q"}, "Name: q  Value: echo \"a\"\"\"\n"},
    };
    for (const Case& c : cases) {
        // The first case leaves K set. Without this the second case, which expects no output,
        // would list the old value.
        meta_delete(nullptr);
        EXPECT_EQ(printed(c.lines), c.shown) << c.lines[0];
    }
}

// ---- lookup ----

TEST_F(Aliases, LookupComparesWholeNamesExactly)
{
    struct Case {
        const char* line;
        const char* shown;
    };
    // The body names echo, but that word is looked up only when the alias runs. What this alias
    // prints therefore depends on whether an alias called echo exists at that moment.
    define_alias("both", "echo [$0|$1]");
    define_alias("echo", "nop");  // hides the command
    define_alias("Zork", "function");
    const Case cases[] = {
        {"both a b", ""},  // runs echo, now an alias for nop
        {"bot", " *** Unknown command: bot\n"},
        {"bothx", " *** Unknown command: bothx\n"},
        {"BOTH", " *** Unknown command: BOTH\n"},
        {"zork", " *** Unknown command: zork\n"},
    };
    for (const Case& c : cases) {
        forget_previous_complaint();
        EXPECT_EQ(printed({c.line}), c.shown) << c.line;
    }
    // With the hiding alias gone, the unchanged definition of "both" reaches the echo command
    // again. This shows that an alias is tried before a command of the same name and that nothing
    // was bound at definition time.
    delete_name_value(&alias_head, &alias_tail, "echo");
    EXPECT_EQ(printed({"both a b"}), "[a|b]\n");
}

// An alias that leads back to itself must end in a message instead of recursing without limit,
// both when it calls itself and when two aliases call each other.
TEST_F(Aliases, SelfCallsStopAtTheNestingLimit)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> aliases;
        const char* line;
    };
    const Case cases[] = {
        {{{"rec", "rec"}}, "rec"},
        {{{"ping", "pong"}, {"pong", "ping"}}, "ping"},
    };
    for (const Case& c : cases) {
        delete_name_value(&alias_head, &alias_tail, nullptr);
        for (auto [name, text] : c.aliases)
            define_alias(name, text);
        echo_commands = 1;  // every line run is shown: the line and 64 bodies below it
        std::string shown = printed({c.line});
        // Echoing has to be off before the "echo after" check, or that line would be shown as well
        // as its output.
        echo_commands = 0;
        std::string expected;
        // Level 0 is the typed line and levels 1 to 64 are alias bodies, which makes 65 lines
        // before the complaint. In the two-alias case the even levels show ping and the odd ones
        // pong; with a single alias each level shows the same word.
        for (int level = 0; level <= 64; ++level)
            expected += std::string(level % 2 && c.aliases.size() == 2 ? "pong" : c.line) + "\n";
        expected += " *** command nesting too deep\n";
        EXPECT_EQ(shown, expected) << c.line;
        // and the next line runs as usual
        EXPECT_EQ(printed({"echo after"}), "after\n");
    }
}

// ---- the alias command ----

TEST_F(Aliases, DefiningAndListing)
{
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
    };
    const Case cases[] = {
        {{"alias"}, ""},
        {{"alias a1 \"echo one\"", "alias b2 nop", "alias"},
         "Name: a1  Value: echo one\nName: b2  Value: nop\n"},
        // defining again replaces, and the new definition comes last
        {{"alias a1 x", "alias b2 y", "alias a1 z", "alias"},
         "Name: b2  Value: y\nName: a1  Value: z\n"},
        // one word lists the names that begin with it, regardless of case
        {{"alias Show 1", "alias shout 2", "alias other 3", "alias SH"},
         "Name: Show  Value: 1\nName: shout  Value: 2\n"},
        {{"alias Show 1", "alias show"}, "Name: Show  Value: 1\n"},
        {{"alias Show 1", "alias shows"}, ""},
        // three words or more do nothing
        {{"alias a b c", "alias"}, ""},
        // the command word may be abbreviated
        {{"alia x y", "alias"}, "Name: x  Value: y\n"},
    };
    for (const Case& c : cases) {
        // A bare alias command lists everything, so definitions left by the previous case would
        // appear in this one's output.
        delete_name_value(&alias_head, &alias_tail, nullptr);
        EXPECT_EQ(printed(c.lines), c.shown) << c.lines[0];
    }
}

// The second call stays silent even though the complaint memory has just been cleared, so the
// notice is held back by a record of its own and not by the suppression of repeated messages.
TEST_F(Aliases, QfixIsNoticedOnce)
{
    EXPECT_EQ(printed({"alias qfix"}), " *** command `alias qfix' no longer needed\n");
    forget_previous_complaint();
    EXPECT_EQ(printed({"alias qfix"}), "");
    // with a text it is an ordinary definition
    EXPECT_EQ(printed({"alias qfix nop", "alias q"}), "Name: qfix  Value: nop\n");
}

TEST_F(Aliases, ResetDropsTemporaryAliases)
{
    // Only a "~" in first place marks an alias as temporary, so k~eep survives while a lone "~"
    // goes. The order puts temporary names at the head, in the middle and at the tail of the list,
    // the three places where unlinking differs.
    for (const char* name : {"~one", "keep", "~two", "k~eep", "~"})
        define_alias(name, "nop");
    remove_temporary_aliases();
    EXPECT_EQ(printed({"alias"}), "Name: keep  Value: nop\nName: k~eep  Value: nop\n");
    // A second removal finds nothing to drop and must leave the list as it is.
    remove_temporary_aliases();
    EXPECT_EQ(printed({"alias"}), "Name: keep  Value: nop\nName: k~eep  Value: nop\n");
}

// ---- lists ----

TEST(NameValueLists, AppendDeleteAndList)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> appended;
        std::vector<const char*> deleted;  // "*" deletes everything
        const char* filter;
        const char* shown;
    };
    // A null filter and an empty one differ: null lists every node, while "" lists none. Deletion
    // compares whole names with case, so "A" leaves "a" in place, whereas the filter "CO" finds
    // both Color and colour but not Creator.
    const Case cases[] = {
        {{{"a", "1"}, {"b", "2"}}, {}, nullptr, "Name: a  Value: 1\nName: b  Value: 2\n"},
        // every node of a repeated name goes, whichever its place
        {{{"a", "1"}, {"b", "2"}, {"a", "3"}}, {"a"}, nullptr, "Name: b  Value: 2\n"},
        {{{"a", "1"}, {"b", "2"}, {"c", "3"}}, {"c", "a"}, nullptr, "Name: b  Value: 2\n"},
        {{{"a", "1"}, {"b", "2"}}, {"*"}, nullptr, ""},
        {{{"a", "1"}}, {"A"}, nullptr, "Name: a  Value: 1\n"},
        {{{"a", "1"}}, {"x"}, nullptr, "Name: a  Value: 1\n"},
        {{}, {"a"}, nullptr, ""},
        // the filter is a prefix regardless of case
        {{{"Color", "red"}, {"colour", "blue"}, {"Creator", "me"}}, {}, "CO",
         "Name: Color  Value: red\nName: colour  Value: blue\n"},
        {{{"Color", "red"}}, {}, "colors", ""},
        {{{"Color", "red"}}, {}, "", ""},
        {{{"", ""}}, {}, nullptr, "Name:   Value: \n"},
    };
    for (const Case& c : cases) {
        // The list functions work on whatever ends they are given, so this test uses a list of its
        // own and needs no fixture.
        NameValueNode* head = nullptr;
        NameValueNode* tail = nullptr;
        for (auto [name, value] : c.appended)
            append_name_value(&head, &tail, name, value);
        // The table cannot hold the null that means "delete everything" without making the strcmp
        // here read through it, so "*" stands for it and is translated at the call.
        for (const char* name : c.deleted)
            delete_name_value(&head, &tail, strcmp(name, "*") == 0 ? nullptr : name);
        testing::internal::CaptureStdout();
        list_name_values(head, c.filter);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown);
        // the ends stay consistent: an append after the deletions lands last
        append_name_value(&head, &tail, "end", "!");
        // This stops the test before the next lines read through tail if the append failed to set
        // it.
        ASSERT_NE(tail, nullptr);
        EXPECT_STREQ(tail->name, "end");
        EXPECT_EQ(tail->next, nullptr);
        // When deletions remove the old first node, the node that takes its place must lose its
        // back link. In the a, b, a case b becomes the head after both a nodes are gone.
        EXPECT_EQ(head->previous, nullptr);
        delete_name_value(&head, &tail, nullptr);
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(tail, nullptr);
    }
}

// The caller's buffers are changed after the append. If the node kept the pointers instead of its
// own copies, it would now read "x" and "y".
TEST(NameValueLists, NodesHoldCopies)
{
    NameValueNode* head = nullptr;
    NameValueNode* tail = nullptr;
    char name[] = "n", value[] = "v";
    append_name_value(&head, &tail, name, value);
    name[0] = 'x';
    value[0] = 'y';
    EXPECT_STREQ(head->name, "n");
    EXPECT_STREQ(head->value, "v");
    delete_name_value(&head, &tail, nullptr);
}

// ---- metadata ----

using Metadata = Aliases;

TEST_F(Metadata, Command)
{
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
    };
    // The number of words decides the action. No word lists everything, one word is a keyword or a
    // listing filter, and two words set a value unless the first is del or "-". So "meta del" only
    // lists names beginning with del, and "meta de Color" creates an entry called de.
    const Case cases[] = {
        {{"meta"}, ""},
        {{"meta Color red", "meta co"}, "Name: Color  Value: red\n"},
        {{"meta Color red", "meta COLOR"}, "Name: Color  Value: red\n"},
        {{"meta Color red", "meta del Color", "meta"}, ""},
        {{"meta Color red", "meta - Color", "meta"}, ""},
        // deleting compares exactly, and "de" is a name to set
        {{"meta Color red", "meta del color", "meta de Color", "meta"},
         "Name: Color  Value: red\nName: de  Value: Color\n"},
        // setting replaces the entries of the name and appends
        {{"meta a 1", "meta b 2", "meta a 3", "meta"}, "Name: b  Value: 2\nName: a  Value: 3\n"},
        {{"meta a 1", "meta A 2", "meta"}, "Name: a  Value: 1\nName: A  Value: 2\n"},
        {{"meta a \"two words\"", "meta a"}, "Name: a  Value: two words\n"},
        // three words or more do nothing
        {{"meta a b c", "meta del a b", "meta"}, ""},
        {{"meta a 1", "meta b 2", "meta delall", "meta"}, ""},
        {{"meta a 1", "meta b 2", "meta init", "meta"}, ""},
        // the keywords are not abbreviated: a short one is a listing filter
        {{"meta a 1", "meta ini", "meta"}, "Name: a  Value: 1\n"},
        {{"meta delete 1", "meta del"}, "Name: delete  Value: 1\n"},
        {{"meta a 1", "meta b 2", "meta"}, "Name: a  Value: 1\nName: b  Value: 2\n"},
    };
    for (const Case& c : cases) {
        meta_delete(nullptr);
        EXPECT_EQ(printed(c.lines), c.shown) << c.lines[0];
    }
}

TEST_F(Metadata, WhoAndWhere)
{
    struct Case {
        const char* user;  // null: unknown
        const char* host;  // empty: unknown
        std::vector<std::string> lines;
        const char* shown;
    };
    // When the user or host is unknown, the command complains before touching the list, so an
    // existing Creator or Hostname entry keeps its value. When it is known, all earlier entries of
    // that name give way to a single new one.
    const Case cases[] = {
        {"tester", "box", {"meta setme", "meta"}, "Name: Creator  Value: tester\n"},
        {"tester", "box", {"meta Creator x", "meta setme", "meta setme", "meta"},
         "Name: Creator  Value: tester\n"},
        {nullptr, "box", {"meta Creator x", "meta setme", "meta"},
         " *** user is unknown\nName: Creator  Value: x\n"},
        {"", "box", {"meta setme"}, " *** user is unknown\n"},
        {"tester", "box", {"meta sethost", "meta"}, "Name: Hostname  Value: box\n"},
        {"tester", "box", {"meta Hostname a", "meta Hostname b", "meta sethost", "meta"},
         "Name: Hostname  Value: box\n"},
        {"tester", "", {"meta Hostname a", "meta sethost", "meta"},
         " *** hostname is unknown\nName: Hostname  Value: a\n"},
    };
    for (const Case& c : cases) {
        meta_delete(nullptr);
        user_name = c.user;
        // host_name is an array and cannot be assigned. The bounded copy always ends it with a
        // null character, and an empty string makes the host unknown.
        snprintf(host_name, sizeof host_name, "%s", c.host);
        forget_previous_complaint();
        EXPECT_EQ(printed(c.lines), c.shown) << c.lines[0];
    }
}

TEST_F(Metadata, DatesAndInfo)
{
    // The time changes from run to run, so only its form is checked. A text like "Thu Jan 01
    // 00:00:00 1970 UTC" fits; the day and the hour need two digits each.
    const std::string date = "[A-Z][a-z]{2} [A-Z][a-z]{2} \\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4} UTC";
    user_name = "tester";
    snprintf(host_name, sizeof host_name, "%s", "box");
    struct Case {
        std::vector<std::string> lines;
        std::string pattern;
    };
    const Case cases[] = {
        {{"meta setdate", "meta"}, "Name: CreationDate  Value: " + date + "\n"},
        {{"meta CreationDate x", "meta setdate", "meta setdate", "meta"},
         "Name: CreationDate  Value: " + date + "\n"},
        // setinfo lists what it set
        {{"meta a 1", "meta setinfo"},
         "Name: a  Value: 1\nName: Creator  Value: tester\nName: CreationDate  Value: " + date +
             "\nName: Hostname  Value: box\n"},
    };
    for (const Case& c : cases) {
        meta_delete(nullptr);
        std::string shown = printed(c.lines);
        // regex_match has to cover the whole output, so a second CreationDate entry left behind by
        // a repeated setdate would fail the case.
        EXPECT_TRUE(std::regex_match(shown, std::regex(c.pattern))) << shown;
    }
}

TEST_F(Metadata, Services)
{
    struct Case {
        // A lambda that captures nothing converts to a plain function pointer, which is enough
        // because the setters act on the global list.
        void (*set)();
        const char* shown;
    };
    const Case cases[] = {
        {[] { meta_set_double("radius", 1.5); }, "Name: radius  Value: 1.500000\n"},
        {[] { meta_set_double("radius", -0.25); }, "Name: radius  Value: -0.250000\n"},
        {[] { meta_set_int("turns", -7); }, "Name: turns  Value: -7\n"},
        {[] { meta_set_text("who", "me"); }, "Name: who  Value: me\n"},
        {[] {
             // Both setters write to the same name, and the later one replaces the earlier
             // whatever its type. The double 2 is stored as text with six decimals, giving
             // 2.000000.
             meta_set_int("n", 1);
             meta_set_double("n", 2);
         },
         "Name: n  Value: 2.000000\n"},
    };
    for (const Case& c : cases) {
        meta_delete(nullptr);
        EXPECT_FALSE(meta_has_entries());
        c.set();
        EXPECT_TRUE(meta_has_entries());
        EXPECT_EQ(printed({"meta"}), c.shown);
    }
    meta_delete(nullptr);
    EXPECT_FALSE(meta_has_entries());
}

// ---- META sections ----

std::string be32(long long v)
{
    // Conversion to unsigned wraps around, so a negative length gets its two's complement bytes:
    // -5 is written as ff ff ff fb. The most significant byte comes first, so 12 is 00 00 00 0c.
    unsigned u = (unsigned)v;
    return {(char)(u >> 24), (char)(u >> 16 & 255), (char)(u >> 8 & 255), (char)(u & 255)};
}

// A section as the reader sees it after the tag.
std::string section(long long length, long long name_length, const std::string& bytes)
{
    // The length counts the four bytes of the name length field, the name and the value, but not
    // itself. For Color and red that is 4 + 5 + 3 = 12. The lengths are passed separately from the
    // bytes so that cases can make them disagree.
    return be32(length) + be32(name_length) + bytes;
}

// The caller owns the returned stream and must close it, which also removes the temporary file.
// The rewind is needed both to start at the first byte and because C requires repositioning
// between writing and reading one stream.
FILE* reading(const std::string& bytes)
{
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    rewind(file);
    return file;
}

TEST_F(Metadata, ReadingSections)
{
    // These sit on both sides of the limits: a name of 102 and a value of 204 characters are
    // accepted, one character more of either is refused.
    const std::string v204(204, 'v'), v205(205, 'v'), n102(102, 'n'), n103(103, 'n');
    struct Case {
        std::string bytes;
        int result;
        std::string shown;  // messages, then the list
    };
    // The reader derives the value size as length - 4 - name size. With length 12 and name size -5
    // that is 12 - 4 + 5 = 13, and with length 5 and name size 5 it is -4. An empty value is
    // allowed but an empty name is not. A refused or truncated section adds nothing to the list,
    // so those cases show the message alone.
    const Case cases[] = {
        {section(12, 5, "Colorred"), 1, "Name: Color  Value: red\n"},
        {section(5, 1, "x"), 1, "Name: x  Value: \n"},
        {section(4 + 5 + 204, 5, "Color" + v204), 1, "Name: Color  Value: " + v204 + "\n"},
        {section(4 + 102, 102, n102), 1, "Name: " + n102 + "  Value: \n"},
        {section(4 + 103, 103, n103), 0,
         " *** META section: hideous values for sizeName (103) or sizeValue (0)\n"},
        {section(4 + 5 + 205, 5, "Color" + v205), 0,
         " *** META section: hideous values for sizeName (5) or sizeValue (205)\n"},
        {section(4, 0, ""), 0, " *** META section: hideous values for sizeName (0) or sizeValue (0)\n"},
        {section(5, 5, "Color"), 0,
         " *** META section: hideous values for sizeName (5) or sizeValue (-4)\n"},
        {section(12, -5, "Colorred"), 0,
         " *** META section: hideous values for sizeName (-5) or sizeValue (13)\n"},
        // short reads
        {section(24, 10, "abc"), 0, " *** Only read 3 characters for META name, expecting 10\n"},
        {section(24, 10, "abcdefghijxy"), 0,
         " *** Only read 2 characters for META value, expecting 10\n"},
        // a length field cut short reads as 0
        {std::string("\0\0", 2), 0,
         " *** META section: hideous values for sizeName (0) or sizeValue (-4)\n"},
    };
    for (const Case& c : cases) {
        meta_delete(nullptr);
        forget_previous_complaint();
        FILE* file = reading(c.bytes);
        // One capture spans both the reading and the listing, so a case checks the messages and
        // the resulting entries in a single comparison.
        testing::internal::CaptureStdout();
        int result = handle_META_section(file);
        list_name_values(metadata_head, nullptr);
        std::string shown = testing::internal::GetCapturedStdout();
        fclose(file);
        EXPECT_EQ(result, c.result) << c.shown;
        EXPECT_EQ(shown, c.shown);
    }
}

// Unlike setting a value by command, reading appends without removing earlier entries of the name.
// The two sections follow each other directly, so the second call also proves that the first
// consumed exactly its own bytes.
TEST_F(Metadata, SectionsOfOneNameAccumulate)
{
    FILE* file = reading(section(12, 5, "Colorred") + section(13, 5, "Colorblue"));
    EXPECT_EQ(handle_META_section(file), 1);
    EXPECT_EQ(handle_META_section(file), 1);
    fclose(file);
    EXPECT_EQ(printed({"meta"}), "Name: Color  Value: red\nName: Color  Value: blue\n");
}

TEST_F(Metadata, WritingSections)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> entries;
        std::string bytes;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"Color", "red"}}, "META" + section(12, 5, "Colorred")},
        {{{"a", ""}, {"bc", "xyz"}}, "META" + section(5, 1, "a") + "META" + section(9, 2, "bcxyz")},
    };
    for (const Case& c : cases) {
        meta_delete(nullptr);
        for (auto [name, value] : c.entries)
            meta_set_text(name, value);
        FILE* file = tmpfile();
        write_META_section(file);
        // The position just after writing equals the number of bytes written, which is 0 for an
        // empty list, since no tag is written without an entry.
        long size = ftell(file);
        rewind(file);
        std::string bytes((size_t)size, '\0');
        ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        EXPECT_EQ(bytes, c.bytes);
        // and what is written reads back, tag by tag
        meta_delete(nullptr);
        // The list was emptied first because reading appends; otherwise each entry would appear
        // twice in the final listing.
        rewind(file);
        char tag[4];
        // The section reader expects the stream just behind the tag, so the loop takes those four
        // bytes itself. Each call must stop at the next tag, and the loop ends when fewer than
        // four bytes remain.
        while (fread(tag, 1, 4, file) == 4)
            EXPECT_EQ(handle_META_section(file), 1);
        fclose(file);
        std::string expected;
        for (auto [name, value] : c.entries)
            expected += std::string("Name: ") + name + "  Value: " + value + "\n";
        EXPECT_EQ(printed({"meta"}), expected);
    }
}

}  // namespace
