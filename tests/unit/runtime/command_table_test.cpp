// The command-word table: which row a typed word selects, and the shape of
// the table that the selection depends on.
#include "app/command_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The order of the words carries meaning: a typed abbreviation selects the first word it fits, so
// swapping two entries can change what a short form runs.
struct Group {
    char first;
    std::vector<const char*> words;  // in comparison order
};

// The command words of every first character, in the order the language
// compares them.
const Group expected_groups[] = {
    {'2', {"2lissajous"}},
    {'3', {"3doptions"}},
    {'4', {"4dplane", "4dcurve", "4dto3d", "4doptions"}},
    {'F', {"Fun"}},
    {'G', {"GLinfo"}},
    {'Q', {"QVpid"}},
    {'V', {"VXmap", "VXcom"}},
    {'Z', {"ZANGLE"}},
    {'a', {"ago", "abn", "about", "addbead", "alert", "alpha", "ascii", "angle", "allocate",
          "alexander", "asmovie", "asmsetup", "acn", "align", "arrows", "anout", "anaglyph",
          "abcd", "accbuffer", "alias", "aa", "alternate", "animate", "arc", "anchor"}},
    {'b', {"button", "bend", "blendfunction", "breakup", "braid", "bssdl", "bswap", "bindkey",
          "backface", "bfacf", "blink", "bptriad"}},
    {'c', {"centre", "cheapo", "cable", "cgraph", "chain", "close", "clipplane", "clrfun",
          "cmode", "companion", "conway", "construct", "cursor", "cut", "coords", "chkmouse",
          "collision", "cwd", "cubic", "cmask", "celtic", "crossing", "charge", "colour", "color",
          "cd", "cyl-rad"}},
    {'d', {"delete", "dbuffer", "display", "draw", "do", "double", "dowker", "drop", "duplicate",
          "deform", "distance", "dxf", "disable", "dfunc", "demo", "diagram", "data", "dna",
          "dla"}},
    {'e', {"eqmeasure", "energy", "exit", "echo", "enable", "exhibit", "entangling", "embed",
          "edit", "eqclass"}},
    {'f', {"frame", "function", "fitto", "force", "fmax", "fullscreen", "fog", "font", "fly",
          "field", "flex"}},
    {'g', {"go", "glue", "glmatrix", "gflush", "gentrace", "graph", "gloption", "guipref", "glsl",
          "gauss", "group"}},
    {'h', {"help", "homfly", "hopf", "hausdorff", "hooke", "history", "hedgehog", "head"}},
    {'i', {"information", "initialize", "imgout", "if", "identify", "idlefunc", "imtile"}},
    {'j', {"jitter", "join", "jvxout", "joy", "jorv"}},
    {'k', {"knot", "keep"}},
    {'l', {"load", "luxo", "light", "length", "lookat", "lmcolour", "line", "lnknumber",
          "lissajous", "laod", "ldna", "lsystem", "leap"}},
    {'m', {"mass", "mbead", "mangle", "matrgb", "mathsv", "moebius", "moire", "mf", "minterrupt",
          "meta", "mode", "macro", "mcyl", "map", "mrcout", "movie"}},
    {'n', {"name", "nbeads", "nonprop", "nop", "nload", "nap", "new", "nlorenz", "news",
          "nstring", "nzoo", "ncur", "nseg"}},
    {'o', {"open", "ortho", "othickness", "oload", "osave", "ovoxel", "objout", "oal", "osc",
          "orb", "orbit"}},
    {'p', {"psout", "panel", "perspective", "psoption", "pspattern", "pause", "parameters",
          "parsave", "parrestore", "path", "penta", "pzoo", "ppp", "pop", "push", "pairs", "pdxf",
          "pfdxf", "pgdxf", "psdl", "povray", "profile", "prompt", "pixaspect", "plugin", "power",
          "project", "plot", "play"}},
    {'q', {"quit", "qmapout", "qmoption", "qq", "qvpath"}},
    {'r', {"rotate", "rocket", "revbeads", "reflect", "refine", "reset", "read", "reap",
          "require", "rmsgo", "rmsdistance", "rotsense", "rotor", "random", "rog", "record",
          "resize"}},
    {'s', {"save", "sbuffer", "smat", "sdl", "spactivate", "spslice", "select", "selfavoid",
          "screensize", "smovie", "skew", "sketch", "sload", "ssave", "suspend", "spin", "splane",
          "split", "sphere", "swap", "swirl", "stop", "stretch", "string", "special", "seed",
          "shift", "safe", "snap", "snaff", "sdxf", "spdxf", "spsdl", "spface", "stlout",
          "scissor", "sound", "surface", "stats", "scenery", "scale", "sunny", "saxes",
          "sequence", "show", "spool", "shm", "say", "showpnm"}},
    {'t', {"twfix", "tsp", "thickness", "tree", "ttt", "tangle", "tholder", "torus", "translate",
          "tscheck", "tsolver", "trform", "tfunction", "triptych", "tmax", "txt", "texture",
          "timer", "test", "trough", "ted", "trackmouse", "twist"}},
    {'u', {"unknot", "untran", "until", "undo"}},
    {'v', {"voxel", "version", "vertex", "viewmatrix", "vport", "velocity", "video"}},
    {'w', {"while", "writhe", "winfo", "warp", "wintest", "wlayout", "wand", "www", "worm",
          "whereis", "wavefront", "welkarn"}},
    {'x', {"xing"}},
    {'z', {"zfunction", "zero", "zoo", "zbuffer"}},
};

// The rows of one first character, in table order.
std::vector<std::string> rows_of(char first)
{
    std::vector<std::string> words;
    // The scan covers the whole table instead of stopping at the end of a run, so rows that stray
    // from their group are still collected. Contiguity is checked by a test of its own.
    for (int r = 0; r < command_row_count(); ++r)
        if (command_row(r).word && command_row(r).word[0] == first)
            words.push_back(command_row(r).word);
    return words;
}

// The word a typed word should select, by the rule: the first word of its
// first character's group of which it is a non-empty prefix.
const char* expected_selection(const std::string& typed)
{
    // strncmp with a length of 0 reports equality, so the empty word is ruled out before any
    // comparison.
    if (typed.empty())
        return nullptr;
    // Comparing only as many characters as were typed makes this a prefix test. For "al" the words
    // ago, abn, about and addbead fail and alert is returned before alpha is reached. A typed word
    // longer than the candidate fails at the candidate's end, so "echoo" does not match echo.
    for (const Group& g : expected_groups)
        if (g.first == typed[0])
            for (const char* w : g.words)
                if (std::strncmp(w, typed.c_str(), typed.size()) == 0)
                    return w;
    return nullptr;
}

// The fixed totals catch a row that is added or lost by accident. A deliberate change to the table
// has to be made here and in the expected groups too.
TEST(CommandTable, Has353RowsIn33Groups)
{
    EXPECT_EQ(command_row_count(), 353);
    std::set<char> firsts;
    for (int r = 0; r < command_row_count(); ++r)
        if (command_row(r).word)
            firsts.insert(command_row(r).word[0]);
    // The table and the expected list must both have 33 groups. The word-by-word test walks only
    // the expected list, so this count is what reveals a first character that exists in the table
    // alone.
    EXPECT_EQ(firsts.size(), 33u);
    EXPECT_EQ(std::size(expected_groups), 33u);
}

TEST(CommandTable, EveryWordIsNonEmptyAndUnique)
{
    std::set<std::string> seen;
    for (int r = 0; r < command_row_count(); ++r) {
        const char* word = command_row(r).word;
        // The check is fatal because the lines after it read through the pointer.
        ASSERT_NE(word, nullptr) << "row " << r;
        EXPECT_NE(word[0], '\0') << "row " << r;
        // insert reports false in second when the word is already present. A repeated word would
        // leave its later row unreachable, since the first match wins.
        EXPECT_TRUE(seen.insert(word).second) << "twice: " << word;
    }
}

TEST(CommandTable, EachFirstCharactersRowsAreContiguous)
{
    // This holds the characters whose run of rows has ended. For rows starting a, b, a the first a
    // is recorded when b begins, so the third row finds it here and fails.
    std::set<char> finished;
    // Zero means that no group has begun yet. It cannot equal the first character of a non-empty
    // word, so the first row always opens a group.
    char current = 0;
    for (int r = 0; r < command_row_count(); ++r) {
        char first = command_row(r).word[0];
        if (first == current)
            continue;
        // The lookup comes before current is recorded, so the message names the row where an ended
        // group starts again.
        EXPECT_EQ(finished.count(first), 0u) << "group " << first << " resumes at row " << r
                                             << " (" << command_row(r).word << ")";
        if (current)
            finished.insert(current);
        current = first;
    }
}

TEST(CommandTable, EveryGroupHoldsItsWordsInOrder)
{
    for (const Group& g : expected_groups) {
        // Turning the words into strings makes the comparison go by content instead of by pointer.
        // Comparing the vectors checks the number of words, their spelling and their order at
        // once.
        std::vector<std::string> want(g.words.begin(), g.words.end());
        EXPECT_EQ(rows_of(g.first), want) << "group " << g.first;
    }
}

TEST(CommandTable, TypedWordsSelect)
{
    struct Case {
        const char* typed;
        const char* selected;  // nullptr: unknown command
    };
    // Row order explains the less obvious pairs: "ali" gives align because that row precedes
    // alias, and one more letter is needed to reach alias. Case counts, so "Qv" fails where "QV"
    // succeeds. The literal with \xe9 is written in two pieces because the c after it is a
    // hexadecimal digit and would be taken into the escape; it tries a first byte outside ASCII.
    const Case cases[] = {
        // the examples of the first match winning
        {"a", "ago"}, {"al", "alert"}, {"ali", "align"}, {"alia", "alias"},
        {"c", "centre"}, {"ch", "cheapo"}, {"s", "save"}, {"st", "stop"},
        {"q", "quit"}, {"w", "while"}, {"jo", "join"}, {"e", "eqmeasure"},
        {"ex", "exit"}, {"i", "information"}, {"re", "revbeads"},
        // capitals and digits
        {"Q", "QVpid"}, {"V", "VXmap"}, {"VXc", "VXcom"}, {"F", "Fun"}, {"G", "GLinfo"},
        {"Z", "ZANGLE"}, {"2", "2lissajous"}, {"3", "3doptions"}, {"4", "4dplane"},
        {"4dc", "4dcurve"}, {"4dt", "4dto3d"}, {"4do", "4doptions"},
        // later rows reached by longer prefixes
        {"ale", "alert"}, {"alex", "alexander"}, {"ana", "anaglyph"}, {"anc", "anchor"},
        {"ba", "backface"}, {"bp", "bptriad"}, {"cha", "chain"}, {"char", "charge"},
        {"chk", "chkmouse"}, {"co", "companion"}, {"colo", "colour"}, {"color", "color"},
        {"cy", "cyl-rad"}, {"do", "do"}, {"dou", "double"}, {"ec", "echo"},
        {"fu", "function"}, {"gf", "gflush"}, {"ho", "homfly"}, {"hoo", "hooke"},
        {"in", "information"}, {"ini", "initialize"}, {"joy", "joy"}, {"jor", "jorv"},
        {"la", "laod"}, {"lu", "luxo"}, {"mc", "mcyl"}, {"nop", "nop"}, {"na", "name"},
        {"nap", "nap"}, {"par", "parameters"}, {"pau", "pause"}, {"po", "pop"},
        {"pow", "power"}, {"pp", "ppp"}, {"pr", "profile"}, {"prom", "prompt"}, {"pz", "pzoo"},
        {"qq", "qq"}, {"rea", "read"}, {"rec", "record"}, {"sa", "save"}, {"sax", "saxes"},
        {"see", "seed"}, {"sh", "shift"}, {"sho", "show"}, {"showp", "showpnm"},
        {"sto", "stop"}, {"str", "stretch"}, {"tt", "ttt"}, {"tw", "twfix"}, {"twi", "twist"},
        {"unt", "untran"}, {"wan", "wand"}, {"x", "xing"}, {"orb", "orb"}, {"orbi", "orbit"},
        {"new", "new"}, {"news", "news"},
        // full words
        {"QVpid", "QVpid"}, {"echo", "echo"}, {"parameters", "parameters"}, {"stop", "stop"},
        // unknown: no group, or no word of the group
        {"K", nullptr}, {"P", nullptr}, {"7abc", nullptr}, {"y", nullptr}, {"A", nullptr},
        {"1", nullptr}, {"Echo", nullptr}, {"ECHO", nullptr}, {"echoo", nullptr},
        {"qqq", nullptr}, {"stopp", nullptr}, {"-x", nullptr}, {"", nullptr},
        {"\xe9" "cho", nullptr}, {"QV", "QVpid"}, {"Qv", nullptr},
    };
    for (const Case& c : cases) {
        const CommandRow* row = find_command(c.typed);
        // Unknown words are settled here, so the code below may take a selected word for granted.
        if (!c.selected) {
            EXPECT_EQ(row, nullptr) << '"' << c.typed << "\" selects " << (row ? row->word : "");
            continue;
        }
        // A missing row has to end the test at this point, since the next line reads its word.
        ASSERT_NE(row, nullptr) << '"' << c.typed << "\" selects nothing";
        EXPECT_STREQ(row->word, c.selected) << '"' << c.typed << '"';
    }
}

// Where the table of typed words samples the rule, this test covers it completely: each prefix of
// each expected word is looked up and compared with the answer worked out from the expected
// groups. The two sides share no data, so a misplaced row shows up as a differing selection.
TEST(CommandTable, EveryPrefixOfEveryWordSelectsTheFirstWordItAbbreviates)
{
    for (const Group& g : expected_groups)
        for (const char* word : g.words)
            for (size_t n = 1; n <= std::strlen(word); ++n) {
                std::string typed(word, n);
                const CommandRow* row = find_command(typed.c_str());
                ASSERT_NE(row, nullptr) << '"' << typed << '"';
                EXPECT_STREQ(row->word, expected_selection(typed)) << '"' << typed << '"';
            }
}

// A full word must never be taken over by an earlier row that begins with it. This is why do
// stands before double, new before news, orb before orbit and show before showpnm; in the reverse
// order the shorter word could not be reached at all.
TEST(CommandTable, EveryFullWordSelectsItself)
{
    for (int r = 0; r < command_row_count(); ++r) {
        const CommandRow* row = find_command(command_row(r).word);
        ASSERT_NE(row, nullptr) << command_row(r).word;
        // Comparing addresses proves that the very same row is found, and not merely one with
        // equal text.
        EXPECT_EQ(row, &command_row(r)) << command_row(r).word << " selects " << row->word;
    }
}

TEST(CommandTable, SpecialWordsHaveTheirKinds)
{
    struct Case {
        const char* word;
        WordKind kind;
        const char* replacement;  // of deprecated and obsolete words
    };
    // The replacements of obsolete words contain a %s for a text to be filled in, while those of
    // deprecated words are complete as they stand. Each of the other words has a null replacement
    // here, and then the row's replacement is not compared.
    const Case cases[] = {
        {"backface", WordKind::deprecated, "glop backface"},
        {"bptriad", WordKind::deprecated, "dna"},
        {"mcyl", WordKind::deprecated, "vcyl"},
        {"saxes", WordKind::deprecated, "4dplane"},
        {"charge", WordKind::obsolete, "charge = %s"},
        {"hooke", WordKind::obsolete, "hooke = %s"},
        {"power", WordKind::obsolete, "power = %s"},
        {"showpnm", WordKind::obsolete, "show image %s"},
        {"gflush", WordKind::needs_graphics, nullptr},
        {"ppp", WordKind::needs_graphics, nullptr},
        {"chkmouse", WordKind::needs_graphics, nullptr},
        {"exit", WordKind::ends_input, nullptr},
        {"quit", WordKind::ends_input, nullptr},
        {"stop", WordKind::ends_input, nullptr},
    };
    // The map stores pointers into the array above, which stays in place for the rest of the test.
    std::map<std::string, const Case*> special;
    for (const Case& c : cases)
        special[c.word] = &c;
    // The loop goes over the table and not over the cases, so a row that has a special kind
    // without being listed above fails as well. Giving a word a new kind therefore means adding it
    // to the cases.
    for (int r = 0; r < command_row_count(); ++r) {
        const CommandRow& row = command_row(r);
        auto it = special.find(row.word);
        if (it == special.end()) {
            EXPECT_EQ(row.kind, WordKind::plain) << row.word;
            continue;
        }
        EXPECT_EQ(row.kind, it->second->kind) << row.word;
        if (it->second->replacement) {
            ASSERT_NE(row.replacement, nullptr) << row.word;
            EXPECT_STREQ(row.replacement, it->second->replacement) << row.word;
        }
    }
}

TEST(CommandTable, SecureModeAllowsOnlyHarmlessWords)
{
    struct Case {
        const char* word;
        bool allowed;
    };
    // The words are written in full because an abbreviation could select another row and so test
    // the wrong flag.
    const Case cases[] = {
        // print, or change view, drawing or parameter state
        {"echo", true}, {"nop", true}, {"information", true}, {"version", true},
        {"QVpid", true}, {"parameters", true}, {"initialize", true}, {"breakup", true},
        // ending the input harms nothing, and the input loop must be able to end
        {"exit", true}, {"quit", true}, {"stop", true},
        // read or write files, run programs, define aliases, keys, buttons or
        // timed commands, load plug-ins, change folders or paths
        {"read", false}, {"record", false}, {"save", false}, {"load", false},
        {"construct", false}, {"function", false}, {"alias", false}, {"button", false},
        {"tfunction", false}, {"plugin", false}, {"cd", false}, {"path", false},
    };
    for (const Case& c : cases) {
        const CommandRow* row = find_command(c.word);
        ASSERT_NE(row, nullptr) << c.word;
        EXPECT_EQ(row->secure_ok, c.allowed) << c.word;
    }
}

// The GL reports and the colour mask only print or change drawing state;
// reset would run the start-up scripts and delete the link.
TEST(CommandTable, SecureModeAllowsTheGlReportsButNotReset)
{
    for (const char* word : {"GLinfo", "glmatrix", "chkmouse", "cmask", "profile"}) {
        const CommandRow* row = find_command(word);
        ASSERT_NE(row, nullptr) << word;
        EXPECT_TRUE(row->secure_ok) << word;
        // Permission alone would not show that a word does anything, so each one must also have a
        // handler other than the not_built placeholder.
        EXPECT_NE(row->handler, not_built) << word;
    }
    // reset is checked for a real handler too, which shows that its refusal in secure mode comes
    // from the flag and not from the command being absent.
    const CommandRow* reset = find_command("reset");
    ASSERT_NE(reset, nullptr);
    EXPECT_FALSE(reset->secure_ok);
    EXPECT_NE(reset->handler, not_built);
}

}  // namespace
