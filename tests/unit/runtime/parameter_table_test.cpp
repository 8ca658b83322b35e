// The named parameters: defaults, setting by abbreviation, listing, queries,
// toggling and the hidden parameters.
#include "runtime/parameter_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// How a value appears in the listing. It is kept apart from the type, since an int may be shown as
// a plain number, as a word or in hexadecimal. A hidden parameter produces no line at all.
enum class Show { number, true_false, on_off, hex, hidden };

// One row of the expected table, from which the tests work out assignment targets and listing text
// without asking the code under test.
struct Param {
    const char* name;
    // Decides which of the two values given to set_parameter counts, the integer or the real, and
    // whether a plain number is listed with %d or %f.
    bool is_int;
    // Held as a double for the int parameters too. A double represents every int exactly, so even
    // 2000000000 comes back unchanged.
    double initial;
    Show shown;
};

// Every parameter with its type, default and display, in comparison order
// (grouped by first character).
const Param params_in_comparison_order[] = {
    {"4dw", false, 10.0, Show::number},
    {"4deye", false, 40.0, Show::number},
    {"4dsl", true, 0, Show::number},
    {"4dss", true, 30, Show::number},
    {"4dspangle", false, 0.0, Show::number},
    {"4dvalue", true, 0, Show::number},
    {"4dvdepth", false, 0.0, Show::number},
    {"4dv0", false, 0.5, Show::number},
    {"4dv1", false, 0.2, Show::number},
    {"4dsm", true, 1, Show::number},
    {"4dscm", true, 2, Show::number},
    {"4dhue", false, 0.0, Show::number},
    {"4dsat", false, 0.8, Show::number},
    {"4dhmult", false, 1.0, Show::number},
    {"Auto-draw", true, 1, Show::true_false},
    {"Debug", true, 0, Show::on_off},
    {"Drawing", true, 1, Show::on_off},
    {"D-chain", false, 10.0, Show::number},
    {"HVA", true, 0, Show::hidden},
    {"HVB", false, 0.0, Show::hidden},
    {"HVC", false, 0.0, Show::hidden},
    {"Kzforce", false, 0.1, Show::number},
    {"N-torus", true, 80, Show::number},
    {"PanicAllow", true, 0, Show::true_false},
    {"R-torus", false, 8.25, Show::number},
    {"anchor", true, 0, Show::true_false},
    {"ancauto", true, 1, Show::true_false},
    {"ancmag", false, 1.0, Show::number},
    {"amechforce", true, 0, Show::on_off},
    {"aelecforce", true, 0, Show::on_off},
    {"amfpower", false, 2.0, Show::number},
    {"aelmag", false, 0.1, Show::number},
    {"afflag", true, 0, Show::on_off},
    {"afsize", false, 10.0, Show::number},
    {"afcentre", true, 0, Show::on_off},
    {"aftwist", true, 0, Show::on_off},
    {"auto-colour", true, 1, Show::on_off},
    {"aspect", false, 1.0, Show::number},
    {"alpha", false, 0.4, Show::number},
    {"alert-boxes", true, 1, Show::on_off},
    {"animal", true, 0, Show::true_false},
    {"ascale", false, 0.005, Show::number},
    {"atw", true, 0, Show::true_false},
    {"aastereo", false, 18.0, Show::number},
    {"bezcpp", false, 0.66666666, Show::number},
    {"bendforce", true, 0, Show::on_off},
    {"bencon", false, 1.0, Show::number},
    {"bangle", false, 30.0, Show::number},
    {"bead-radius", false, 0.18, Show::number},
    {"broff", false, 0.1, Show::number},
    {"background", true, 0x444444, Show::hex},
    {"bsm", false, 3.0, Show::number},
    {"bsi", false, 0.25, Show::number},
    {"bezplane", true, 0, Show::true_false},
    {"best twist", false, 0.0, Show::number},
    {"badEPSF", true, 0, Show::true_false},
    {"bgvalue", false, 0.0, Show::number},
    {"cpoly", true, 0, Show::true_false},
    {"close", false, 0.12, Show::number},
    {"charge", false, 15.0, Show::number},
    {"cthin", false, 0.06, Show::number},
    {"cfat", false, 0.9, Show::number},
    {"cyl-rad", false, 0.9, Show::number},
    {"ccmode", true, 1, Show::number},
    {"cluster-radius", false, 0.4, Show::number},
    {"clas", true, 1, Show::true_false},
    {"chnseg", true, 7, Show::number},
    {"chncur", true, 1, Show::number},
    {"cent-potential", false, 0.0, Show::number},
    {"dpoly", true, 0, Show::true_false},
    {"duc", true, 0, Show::true_false},
    {"dbfail", true, 10, Show::number},
    {"dbmin", true, 3, Show::number},
    {"dstep", true, 1, Show::number},
    {"drag", true, 0, Show::on_off},
    {"dragmag", false, 1.0, Show::number},
    {"delta", false, 0.1, Show::number},
    {"d-chain", false, 0.75, Show::number},
    {"dofx", false, 0.0, Show::number},
    {"dofy", false, 0.0, Show::number},
    {"dofz", false, 0.0, Show::number},
    {"dbpos", true, 0, Show::number},
    {"d-torus", false, 2.75, Show::number},
    {"drecaps", true, 3, Show::number},
    {"drwksp", true, 0, Show::on_off},
    {"dirty", true, 1, Show::true_false},
    {"elecforce", true, 1, Show::on_off},
    {"extforce", true, 0, Show::on_off},
    {"endforce", true, 0, Show::on_off},
    {"flashpoint", false, 40000.0, Show::number},
    {"fps", false, 0.0, Show::number},
    {"fasttrack", true, 0, Show::on_off},
    {"fscale", false, 10.0, Show::number},
    {"fmax", false, 0.0, Show::number},
    {"fov", false, 60.0, Show::number},
    {"f-d-coupled", true, 0, Show::true_false},
    {"fixcofm", true, 0, Show::true_false},
    {"frame", false, 0.0, Show::number},
    {"fr-incr", false, 1.0, Show::number},
    {"fralert", true, 0, Show::true_false},
    {"fredisplay", true, 0, Show::true_false},
    {"gravity", true, 0, Show::on_off},
    {"grastrength", false, 0.01, Show::number},
    {"grmode", true, 1, Show::number},
    {"grradials", true, 4, Show::number},
    {"grmajor", true, 4, Show::number},
    {"grminor", true, 5, Show::number},
    {"grsize", false, 10.0, Show::number},
    {"grlwidth", false, 1.0, Show::number},
    {"gamma", false, 1.0, Show::number},
    {"glow", false, 0.0, Show::number},
    {"hooke", false, 1.0, Show::number},
    {"hbeads", true, 0, Show::true_false},
    {"hstart", false, 33.0, Show::number},
    {"hincr", false, 120.0, Show::number},
    {"i", true, 0, Show::number},
    {"interrupt", true, 0, Show::on_off},
    {"itsave", true, 0, Show::true_false},
    {"itstuck", true, 0, Show::number},
    {"ittarget", true, 2000000000, Show::number},
    {"iteration", true, 0, Show::number},
    {"itw", true, 0, Show::true_false},
    {"j", true, 0, Show::number},
    {"jthresh", false, 2e9, Show::number},
    {"k", true, 1000, Show::number},
    {"link", true, 0, Show::number},
    {"lxnseg", true, 40, Show::number},
    {"lxncurve", true, 10, Show::number},
    {"label-mode", true, 0, Show::number},
    {"locdirty", true, 1, Show::true_false},
    {"maxsplit", true, 100000, Show::number},
    {"max-dr", false, 0.1, Show::number},
    {"minsplitfactor", false, 2.0, Show::number},
    {"mxbx", true, 20000, Show::number},
    {"mechforce", true, 1, Show::on_off},
    {"match", true, 0, Show::true_false},
    {"memolast", true, 1, Show::on_off},
    {"nbeads", true, 0, Show::number},
    {"ncomps", true, 0, Show::number},
    {"npoly", true, 0, Show::number},
    {"nscale", false, 1.0, Show::number},
    {"new", true, 1, Show::true_false},
    {"nsegments", true, 12, Show::number},
    {"ncurve", true, 3, Show::number},
    {"nmnum", true, 0, Show::number},
    {"nmsb", true, 0, Show::number},
    {"nmsp", true, 0, Show::number},
    {"open", true, 0, Show::true_false},
    {"poly", true, 0, Show::number},
    {"par0", false, 0.0, Show::number},
    {"par1", false, 0.0, Show::number},
    {"par2", false, 0.0, Show::number},
    {"par3", false, 0.0, Show::number},
    {"par4", false, 0.0, Show::number},
    {"par5", false, 0.0, Show::number},
    {"par6", false, 0.0, Show::number},
    {"par7", false, 0.0, Show::number},
    {"par8", false, 0.0, Show::number},
    {"par9", false, 0.0, Show::number},
    {"power", false, 5.0, Show::number},
    {"pmag", false, 10000.0, Show::number},
    {"pupmode", true, 2, Show::number},
    {"psterase", false, -1.0, Show::number},
    {"pshollow", false, 0.0, Show::number},
    {"pserase", false, 2.0, Show::number},
    {"pslinewidth", false, 1.0, Show::number},
    {"pszinfo", true, 0, Show::true_false},
    {"psc-pos", false, 0.0, Show::number},
    {"psclusters", true, 0, Show::true_false},
    {"psxpos", false, 0.0, Show::number},
    {"psxing", true, 0, Show::number},
    {"pssdl", false, 0.2, Show::number},
    {"psshade", false, -1.02, Show::number},
    {"psscale", false, -1.02, Show::number},
    {"psmargin", false, 0.0, Show::number},
    {"psN", true, 4, Show::number},
    {"psM", true, 4, Show::number},
    {"psinfo", true, 0, Show::true_false},
    {"psbwidth", false, 50.0, Show::number},
    {"psfscale", false, 11.0, Show::number},
    {"psnrotate", false, 0.0, Show::number},
    {"psmode", true, 40, Show::number},
    {"psbackface", true, 1, Show::true_false},
    {"pssort", true, 1, Show::true_false},
    {"pspersp", true, 0, Show::true_false},
    {"psold", true, 0, Show::true_false},
    {"par-Npoly", true, 0, Show::number},
    {"phi-torus", false, 0.0, Show::number},
    {"pgsize", false, 12.0, Show::number},
    {"popview", true, 0, Show::true_false},
    {"psfudge", false, 0.05, Show::number},
    {"panic", true, 102, Show::number},
    {"qvrc-on-reset", true, 0, Show::true_false},
    {"rnoffset", false, 10.0, Show::number},
    {"rnscale", false, 0.05, Show::number},
    {"rot-torus", false, 0.0, Show::number},
    {"roisize", true, 0, Show::number},
    {"roidecay", false, 0.7, Show::number},
    {"silent", true, 0, Show::true_false},
    {"symmforce", true, 0, Show::on_off},
    {"syfmag", false, 1.0, Show::number},
    {"sytmag", false, 1.0, Show::number},
    {"syrmag", false, 1.0, Show::number},
    {"scmode", true, 2, Show::number},
    {"scale", false, 0.35, Show::number},
    {"saturation", false, 1.0, Show::number},
    {"str-vm", true, 0, Show::true_false},
    {"savlow", true, 0, Show::number},
    {"savhigh", true, 1000000000, Show::number},
    {"savimprove", true, 0, Show::number},
    {"savenergy", false, 0.0, Show::number},
    {"stusplit", true, 0, Show::number},
    {"stuthresh", false, 0.15, Show::number},
    {"shadows", true, 0, Show::on_off},
    {"spring-length", false, 1.4, Show::number},
    {"spstr", false, 0.2, Show::number},
    {"smart", true, 1, Show::true_false},
    {"sformat", true, 0, Show::number},
    {"svdate", true, 0, Show::true_false},
    {"thermalforce", true, 0, Show::on_off},
    {"thfstrength", false, 0.01, Show::number},
    {"tanforce", true, 0, Show::on_off},
    {"tanmag", false, 0.1, Show::number},
    {"tinc", false, 15.0, Show::number},
    {"trx", false, 0.0, Show::number},
    {"try", false, 0.0, Show::number},
    {"trz", false, 0.0, Show::number},
    {"twist", false, 0.0, Show::number},
    {"twdefault", false, 0.0, Show::number},
    {"twalign", true, 0, Show::number},
    {"test twist", false, 0.0, Show::number},
    {"tbgain", false, 1.0, Show::number},
    {"tgvas", false, 2.0, Show::number},
    {"tgas", true, 1, Show::true_false},
    {"tgspace", false, 0.6, Show::number},
    {"tgfuzz", false, -0.001, Show::number},
    {"tg1offset", false, 2.0, Show::number},
    {"tgzlow", false, -0.6, Show::number},
    {"tgzhigh", false, 0.6, Show::number},
    {"tsn", true, 0, Show::number},
    {"tsba", true, 0, Show::number},
    {"tsbb", true, 0, Show::number},
    {"verbose", true, 1, Show::number},
    {"velforce", true, 0, Show::on_off},
    {"velmag", false, 0.1, Show::number},
    {"vcn", true, 0, Show::number},
    {"vcphi", false, 0.0, Show::number},
    {"vcA", false, 0.5, Show::number},
    {"value", false, 1.0, Show::number},
    {"v-dist", false, 8.0, Show::number},
    {"weight", false, 1.0, Show::number},
    {"wall", true, 0, Show::on_off},
    {"walvalue", false, -10.0, Show::number},
    {"walindex", true, 1, Show::number},
    {"xsize", true, 0, Show::number},
    {"ysize", true, 0, Show::number},
    {"zoosize", false, 8.0, Show::number},
    {"zooborder", false, 0.1, Show::number},
    {"zoocyl", false, 0.06, Show::number},
    {"zvareset", true, 1, Show::true_false},
    {"zforce", false, 0.0, Show::number},
};

// The order of the listing; HVA, HVB and HVC are never listed.
const char* const show_order[] = {
    "PanicAllow", "link", "i", "j", "k", "poly", "nbeads", "ncomps", "npoly", "cpoly", "dpoly",
    "nscale", "new", "par0", "par1", "par2", "par3", "par4", "par5", "par6", "par7", "par8",
    "par9", "maxsplit", "bezcpp", "duc", "Debug", "verbose", "silent", "close", "max-dr",
    "minsplitfactor", "dbfail", "dbmin", "mxbx", "dstep", "anchor", "ancauto", "ancmag",
    "qvrc-on-reset", "thermalforce", "thfstrength", "amechforce", "aelecforce", "amfpower",
    "mechforce", "elecforce", "bendforce", "extforce", "velforce", "tanforce", "tanmag", "aelmag",
    "drag", "dragmag", "velmag", "endforce", "symmforce", "syfmag", "sytmag", "syrmag", "power",
    "charge", "tinc", "hooke", "pmag", "pupmode", "bencon", "bangle", "flashpoint", "fps",
    "gravity", "grastrength", "cthin", "cfat", "cyl-rad", "scmode", "ccmode", "bead-radius",
    "cluster-radius", "hbeads", "interrupt", "nsegments", "ncurve", "scale", "trx", "try", "trz",
    "delta", "Drawing", "afflag", "afsize", "afcentre", "aftwist", "vcn", "vcphi", "vcA", "broff",
    "itsave", "itstuck", "ittarget", "iteration", "rnoffset", "rnscale", "hstart", "hincr",
    "saturation", "value", "auto-colour", "str-vm", "savlow", "savhigh", "savimprove",
    "savenergy", "clas", "background", "aspect", "stusplit", "stuthresh", "D-chain", "d-chain",
    "alpha", "dofx", "dofy", "dofz", "dbpos", "alert-boxes", "shadows", "animal", "4dw", "4deye",
    "4dsl", "4dss", "4dspangle", "4dvalue", "4dvdepth", "4dv0", "4dv1", "4dsm", "4dscm", "4dhue",
    "4dsat", "4dhmult", "psterase", "pshollow", "pserase", "pslinewidth", "pszinfo", "psc-pos",
    "psclusters", "psxpos", "psxing", "pssdl", "psshade", "psscale", "psmargin", "psN", "psM",
    "psinfo", "psbwidth", "psfscale", "psnrotate", "psmode", "nmnum", "nmsb", "nmsp",
    "psbackface", "pssort", "pspersp", "psold", "Auto-draw", "lxnseg", "lxncurve", "chnseg",
    "chncur", "par-Npoly", "fasttrack", "ascale", "fscale", "N-torus", "R-torus", "d-torus",
    "phi-torus", "rot-torus", "roisize", "roidecay", "drecaps", "grmode", "grradials", "grmajor",
    "grminor", "grsize", "grlwidth", "zoosize", "zooborder", "zoocyl", "zvareset",
    "spring-length", "cent-potential", "bsm", "bsi", "pgsize", "open", "jthresh", "zforce",
    "Kzforce", "fmax", "spstr", "drwksp", "bezplane", "fov", "v-dist", "f-d-coupled", "atw",
    "match", "itw", "weight", "twist", "twdefault", "twalign", "best twist", "test twist",
    "smart", "badEPSF", "fixcofm", "sformat", "tbgain", "tgvas", "tgas", "tgspace", "tgfuzz",
    "tg1offset", "tgzlow", "tgzhigh", "label-mode", "aastereo", "memolast", "wall", "walvalue",
    "walindex", "tsn", "tsba", "tsbb", "gamma", "glow", "bgvalue", "frame", "fr-incr", "popview",
    "fralert", "dirty", "locdirty", "fredisplay", "psfudge", "xsize", "ysize", "svdate", "panic",
};

// Finds a row by its full name only; abbreviations are left to assignment_target. An unknown name
// marks the test as failed but still yields the first row, so that callers always have a valid
// reference to go on with.
const Param& param(const std::string& name)
{
    for (const Param& p : params_in_comparison_order)
        if (name == p.name)
            return p;
    ADD_FAILURE() << "no parameter " << name;
    return params_in_comparison_order[0];
}

// The comparison minds upper and lower case, so "debug" does not abbreviate "Debug", while a full
// name abbreviates itself. The test for empty text is needed because strncmp over zero characters
// reports a match with every name.
bool abbreviates(const std::string& typed, const char* name)
{
    return !typed.empty() && std::strncmp(name, typed.c_str(), typed.size()) == 0;
}

// The parameter an assignment to `typed` goes to, by the rule: the first of
// its first character's group that it abbreviates.
const Param* assignment_target(const std::string& typed)
{
    // A name that the typed text abbreviates shares its first character, so a walk over the whole
    // table finds the same row as a walk over the group. The order of the rows decides: "t" gives
    // thermalforce, "tw" gives twist and "twd" gives twdefault.
    for (const Param& p : params_in_comparison_order)
        if (abbreviates(typed, p.name))
            return &p;
    return nullptr;
}

std::string listing_line(const Param& p, double value)
{
    char line[128];
    // The cast drops any fraction and needs a value within the range of int. The largest default,
    // 2e9 for jthresh, still fits below 2147483647.
    int v = (int)value;
    switch (p.shown) {
    // Any value but zero counts as true, or as on, negative ones included: -1 is listed as true
    // and 3 as on.
    case Show::true_false:
        snprintf(line, sizeof line, "%s = %s\n", p.name, v ? "true" : "false");
        break;
    case Show::on_off:
        snprintf(line, sizeof line, "%s = %s\n", p.name, v ? "on" : "off");
        break;
    case Show::hex:
        snprintf(line, sizeof line, "%s = 0x%x\n", p.name, v);
        break;
    case Show::hidden:
        return "";
    case Show::number:
        // A double is printed with six decimals, so the default 0.66666666 of bezcpp appears as
        // 0.666667 and 2e9 as 2000000000.000000.
        if (p.is_int)
            snprintf(line, sizeof line, "%s = %d\n", p.name, v);
        else
            snprintf(line, sizeof line, "%s = %f\n", p.name, value);
        break;
    }
    return line;
}

// The full listing of the defaults, with some values changed.
std::string expected_listing(const std::map<std::string, double>& changed = {})
{
    std::string text;
    for (const char* name : show_order) {
        // Changes are looked up by full name and the rest keep their defaults. A key that does not
        // occur in show_order has no effect on the text, so a change to a hidden parameter cannot
        // be checked this way.
        auto it = changed.find(name);
        text += listing_line(param(name), it == changed.end() ? param(name).initial : it->second);
    }
    return text;
}

// All the tests work on the one global params, so each starts and ends with the defaults. The
// helpers read it back in two ways: as listing text caught from standard output, or as a single
// value through a query.
class ParameterTable : public testing::Test {
protected:
    void SetUp() override
    {
        // These globals also affect where output goes or whether a complaint appears, so they are
        // set before a test compares what was printed.
        graphics_enabled = 0;
        exhibit_mode = 0;
        echo_commands = 0;
        record_file = nullptr;
        echo_file = nullptr;
        set_parameter_defaults();
    }
    void TearDown() override
    {
        record_file = nullptr;
        set_parameter_defaults();
    }

    // What the call prints on standard output.
    template <class F>
    static std::string printed(F call)
    {
        // Only one capture of standard output can be active, so the callable must not itself use
        // printed or full_listing.
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    static std::string full_listing()
    {
        return printed([] {
            double value;
            // An empty name with no arguments asks for the whole listing. The address of a value
            // has to be passed all the same, though this helper makes no use of the result.
            show_parameters("", "", 0, &value);
        });
    }

    static double query(const char* name, int* count = nullptr)
    {
        // The starting value is one that no test expects, so a query that failed to write its
        // result would be noticed. Even an unknown name is expected to give 0 and not to leave the
        // variable alone.
        double value = -12345;
        // Called with -1, parameter_value looks the name up without printing the matches. It
        // returns how many there were, which is the only way to tell an unknown name from a
        // parameter whose value is 0.
        int n = parameter_value(name, -1, &value);
        if (count)
            *count = n;
        return value;
    }
};

TEST_F(ParameterTable, TheExpectedTableIsWhole)
{
    // Guards the tables themselves, since most other tests derive their expectations from them.
    // The difference of three between the sizes is HVA, HVB and HVC, which have a row but no place
    // in the listing.
    EXPECT_EQ(std::size(params_in_comparison_order), 261u);
    EXPECT_EQ(std::size(show_order), 258u);
    int true_false = 0, on_off = 0;
    for (const Param& p : params_in_comparison_order) {
        // A comparison adds 1 when it holds and 0 otherwise, so these sums count the rows of each
        // display kind.
        true_false += p.shown == Show::true_false;
        on_off += p.shown == Show::on_off;
    }
    EXPECT_EQ(true_false, 39);
    EXPECT_EQ(on_off, 26);
}

TEST_F(ParameterTable, DefaultsAfterSetParameterDefaults)
{
    // Values away from the defaults are stored first, because SetUp has already set the defaults
    // and a second call that did nothing would otherwise go unnoticed.
    params.verbose = 0;
    params.cyl_rad = 0.1;
    params.k = 1;
    params.ittarget = 1;
    params.background = 0;
    set_parameter_defaults();
    EXPECT_EQ(params.verbose, 1);
    EXPECT_DOUBLE_EQ(params.cyl_rad, 0.9);
    EXPECT_EQ(params.k, 1000);
    EXPECT_EQ(params.ittarget, 2000000000);
    EXPECT_EQ(params.background, 0x444444);
    EXPECT_DOUBLE_EQ(params.twist, 0);
    EXPECT_DOUBLE_EQ(params.best_twist, 0);
    EXPECT_EQ(params.Debug, 0);
    EXPECT_EQ(params.duc, 0);
    EXPECT_EQ(params.silent, 0);
    EXPECT_DOUBLE_EQ(params.tinc, 15);
    EXPECT_DOUBLE_EQ(params.alpha, 0.4);
    EXPECT_EQ(params.HVA, 0);
}

TEST_F(ParameterTable, FullListingShowsEveryDefaultInShowOrder)
{
    // Comparing the whole text at once checks names, values, formats and order together, and also
    // that no extra line is printed.
    EXPECT_EQ(full_listing(), expected_listing());
}

TEST_F(ParameterTable, SetParameterDefaultsRestoresEveryParameter)
{
    // every parameter through its own full name (the first match of a full
    // name is the name itself)
    for (const Param& p : params_in_comparison_order)
        set_parameter(p.name, 3, 3.5);
    // The loop reached twist after itw, and assigning twist clears itw. It is set again here so
    // that the reset has something to undo. The loop also left silent at 3; the reset has to clear
    // that as well, or the listing below would come out empty.
    params.itw = 1;
    set_parameter_defaults();
    EXPECT_EQ(full_listing(), expected_listing());
    EXPECT_EQ(params.HVA, 0);
    EXPECT_DOUBLE_EQ(params.HVB, 0);
}

TEST_F(ParameterTable, SettingByAbbreviation)
{
    struct Case {
        const char* typed;
        int integer;
        double real;
        const char* listed;  // the one line that changes in the listing
    };
    // The integer and the real differ in some rows to show which one is used: with 3 and 2.6, k
    // becomes 3 and cyl-rad becomes 2.6. Each value also differs visibly from the default;
    // Auto-draw starts as true, so its row assigns 0.
    const Case cases[] = {
        {"t", 5, 5.0, "thermalforce = on\n"},
        {"tw", 2, 2.5, "twist = 2.500000\n"},
        {"par", 3, 3.0, "par0 = 3.000000\n"},
        {"ps", 1, 1.0, "psterase = 1.000000\n"},
        {"D", 1, 1.0, "Debug = on\n"},
        {"d", 1, 1.0, "dpoly = true\n"},
        {"i", 4, 4.0, "i = 4\n"},
        {"k", 3, 2.6, "k = 3\n"},                  // an int takes the integer
        {"cyl-rad", 3, 2.6, "cyl-rad = 2.600000\n"},  // a double the real
        {"best", 1, 1.5, "best twist = 1.500000\n"},
        {"te", 1, 1.5, "test twist = 1.500000\n"},
        {"background", 255, 255.0, "background = 0xff\n"},
        {"4", 1, 1.5, "4dw = 1.500000\n"},
        {"A", 0, 0.0, "Auto-draw = false\n"},
        {"P", 1, 1.0, "PanicAllow = true\n"},
        {"b", 1, 1.5, "bezcpp = 1.500000\n"},
        {"j", 9, 9.0, "j = 9\n"},
        {"v", 2, 2.0, "verbose = 2\n"},
    };
    for (const Case& c : cases) {
        // Each row starts from the defaults, so exactly one line should differ afterwards. Rows
        // such as "t" and "tw" also clear itw, but that is 0 by default and shows no second
        // change.
        set_parameter_defaults();
        std::string before = full_listing();
        set_parameter(c.typed, c.integer, c.real);
        std::string after = full_listing();
        // the listing changes in exactly the expected line
        std::string name = std::string(c.listed).substr(0, std::string(c.listed).find(" = "));
        std::map<std::string, double> changed;
        // The full name is cut from the expected line at " = ", which works for names with a space
        // too, such as "best twist". The row found under it tells which of the two values must
        // have been stored.
        const Param& p = param(name);
        changed[name] = p.is_int ? c.integer : c.real;
        // The comparison of the full text catches a change to any other listed parameter, which
        // the search for the single line would miss.
        EXPECT_EQ(after, expected_listing(changed)) << '"' << c.typed << '"';
        EXPECT_NE(after.find(c.listed), std::string::npos) << '"' << c.typed << '"';
        // Makes sure that the row tests something: a value equal to the default would pass the
        // other two checks without any assignment.
        EXPECT_NE(before, after) << '"' << c.typed << '"';
    }
}

TEST_F(ParameterTable, AssigningToAnAbbreviationOfTwistClearsItw)
{
    struct Case {
        const char* typed;
        int itw_after;
    };
    // What counts is whether the typed text abbreviates "twist", not which parameter receives the
    // value. So "t" clears itw although it sets thermalforce, while "tinc", "twd" and "th" leave
    // it at 1. Typing "itw" simply stores the 7.
    const Case cases[] = {
        {"t", 0}, {"tw", 0}, {"twi", 0}, {"twist", 0},
        {"tinc", 1}, {"twd", 1}, {"th", 1}, {"itw", 7},
    };
    for (const Case& c : cases) {
        set_parameter_defaults();
        params.itw = 1;
        set_parameter(c.typed, 7, 7.0);
        EXPECT_EQ(params.itw, c.itw_after) << '"' << c.typed << '"';
    }
    // Shows both effects of "t" side by side: thermalforce takes the 5, and twist keeps its 0
    // although its name is what causes itw to be cleared.
    set_parameter_defaults();
    params.itw = 1;
    set_parameter("t", 5, 5.0);
    EXPECT_EQ(params.thermalforce, 5);
    EXPECT_DOUBLE_EQ(params.twist, 0);
}

TEST_F(ParameterTable, EveryPrefixAssignsTheFirstNameOfItsGroup)
{
    for (const Param& p : params_in_comparison_order) {
        std::string full = p.name;
        // Every length from one character to the full name is tried. A short prefix often belongs
        // to an earlier row, so the expected target is worked out anew for each: the prefix "twi"
        // of twist gives twist, but its "t" gives thermalforce.
        for (size_t n = 1; n <= full.size(); ++n) {
            std::string typed = full.substr(0, n);
            const Param* target = assignment_target(typed);
            ASSERT_NE(target, nullptr);
            // The check below relies on the listing, which never shows the hidden parameters and
            // would be suppressed altogether once silent was set.
            if (target->shown == Show::hidden || std::string(target->name) == "silent")
                continue;  // below
            set_parameter_defaults();
            // Set to 1 so that both outcomes can be seen, clearing by an abbreviation of twist and
            // staying untouched by any other text.
            params.itw = 1;
            bool itw_target = std::string(target->name) == "itw";
            // Chooses a value that is sure to change the listing: 0 where the current value is not
            // zero, otherwise 77.25. The parameter itw counts as nonzero because it was just set
            // to 1. For 77.25 the integer argument becomes 77.
            double value = target->initial != 0 || itw_target ? 0 : 77.25;
            set_parameter(typed.c_str(), (int)(value + 0.5), value);
            std::map<std::string, double> changed;
            // This entry is written before the target's. When itw is itself the target, the
            // assigned value then replaces the 1 put here.
            changed["itw"] = abbreviates(typed, "twist") ? 0 : 1;
            changed[target->name] = target->is_int ? (int)(value + 0.5) : value;
            // An assertion ends the test at the first wrong prefix, since a failure prints two
            // complete listings.
            ASSERT_EQ(full_listing(), expected_listing(changed))
                << '"' << typed << "\" should set " << target->name;
        }
    }
}

TEST_F(ParameterTable, HiddenParametersAndSilentAreSetByTheirAbbreviations)
{
    struct Case {
        const char* typed;
        int* ivar;
        double* dvar;
    };
    // Each row has exactly one pointer set, and that tells the type: an int must receive 6 and a
    // double 6.5. The fields are read directly because neither a listing nor a query can show the
    // hidden ones.
    const Case cases[] = {
        {"H", &params.HVA, nullptr}, {"HV", &params.HVA, nullptr}, {"HVA", &params.HVA, nullptr},
        {"HVB", nullptr, &params.HVB}, {"HVC", nullptr, &params.HVC},
        {"s", &params.silent, nullptr}, {"sil", &params.silent, nullptr},
    };
    for (const Case& c : cases) {
        set_parameter_defaults();
        set_parameter(c.typed, 6, 6.5);
        if (c.ivar)
            EXPECT_EQ(*c.ivar, 6) << c.typed;
        else
            EXPECT_DOUBLE_EQ(*c.dvar, 6.5) << c.typed;
        params.silent = 0;
    }
}

TEST_F(ParameterTable, HvaIsNeverListedNorQueried)
{
    set_parameter("HVA", 1, 1.0);
    set_parameter("HVB", 2, 2.5);
    // Confirms that the assignment took effect, so the absence from the listings that follow comes
    // from hiding and not from a refused name.
    EXPECT_EQ(params.HVA, 1);
    std::string listing = full_listing();
    EXPECT_EQ(listing.find("HV"), std::string::npos);
    EXPECT_EQ(printed([] {
                  double v;
                  show_parameters("HVA", "", 1, &v);
                  show_parameters("H", "", 1, &v);
              }),
              "");
    int count = -1;
    // The stored value is 1, yet the query answers 0 with no match, just as it does for an unknown
    // name.
    EXPECT_DOUBLE_EQ(query("HVA", &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(ParameterTable, UnknownNamesAreRefusedAndChangeNothing)
{
    // The names fail in different ways: wrong case, no such beginning, the empty text, and "itwx",
    // which is longer than the name it starts with.
    const char* const names[] = {"debug", "u", "Verbose", "HVD", "4x", "zz", "", "itwx", "E"};
    for (const char* name : names) {
        set_parameter_defaults();
        NamedParams before;
        // The snapshot is taken byte by byte, padding included, so that memcmp can later compare
        // the whole structure. This covers the hidden parameters too, which no listing would
        // reveal.
        std::memcpy(&before, &params, sizeof before);
        testing::internal::CaptureStdout();
        set_parameter(name, 1, 1.0);
        std::string shown = testing::internal::GetCapturedStdout();
        // The reports agree in their first nine characters, yet each one is expected to appear.
        // They must therefore be sent as errors, since a notice would be dropped as a repeat. The
        // defaults leave duc at 0, without which such an error would end the program.
        EXPECT_EQ(shown, std::string(" *** Unknown parameter: ") + name + "\n") << '"' << name << '"';
        EXPECT_EQ(std::memcmp(&before, &params, sizeof before), 0) << '"' << name << '"';
    }
}

TEST_F(ParameterTable, QueryReadsTheLastMatchInShowOrder)
{
    struct Case {
        const char* name;
        double value;  // with the settings below
        bool matches = true;
    };
    // The settings make the first and the last match differ where the defaults might not: "i"
    // would give 4 from i itself but gives 1 from itw, and "j" would give 5 but gives 2e9 from
    // jthresh.
    params.i = 4;
    params.itw = 1;
    params.j = 5;
    params.psfudge = 0.25;
    // Reading and assigning resolve a short name differently. An assignment to "D" goes to Debug,
    // the first in comparison order, while a query for "D" returns the 10 of D-chain, the last in
    // show order. A full name can be overtaken too: "drag" reads dragmag.
    const Case cases[] = {
        {"i", 1},           // itw, the last name in show order that begins with i
        {"itw", 1},
        {"j", 2e9},         // jthresh
        {"D", 10},          // D-chain after Debug and Drawing
        {"Debug", 0},
        {"drag", 1},        // dragmag
        {"ps", 0.25},       // psfudge
        {"par", 0},         // par-Npoly
        {"p", 102},         // panic
        {"k", 1000},
        {"cyl-rad", 0.9},
        {"background", 0x444444},
        {"best", 0},
        {"verbose", 1},
        {"zzz", 0, false},
        {"debug", 0, false},
    };
    for (const Case& c : cases) {
        int count = -1;
        double value = query(c.name, &count);
        EXPECT_DOUBLE_EQ(value, c.value) << c.name;
        // The count has to be checked as well as the value, because "zzz" and Debug both read as 0
        // and only the count separates them.
        EXPECT_EQ(count > 0, c.matches) << c.name;
    }
}

TEST_F(ParameterTable, SilentQueryPrintsNothingAndKeepsSilent)
{
    // Both starting states are tried, since a query that silenced the output for its own use has
    // to put back what it found and not simply switch silence off.
    for (int silent : {0, 1}) {
        params.silent = silent;
        testing::internal::CaptureStdout();
        double value = 0;
        int count = parameter_value("verbose", -1, &value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_GT(count, 0);
        EXPECT_DOUBLE_EQ(value, 1);
        EXPECT_EQ(params.silent, silent);
    }
    params.silent = 0;
}

TEST_F(ParameterTable, SilentQueryLeavesNoTraceInTheRecordFile)
{
    // A query prints nothing anywhere, not even into a record file that
    // otherwise gets every message while silent.
    std::string recorded;
    {
        char* buffer = nullptr;
        size_t length = 0;
        FILE* memory = open_memstream(&buffer, &length);
        record_file = memory;
        testing::internal::CaptureStdout();
        double value;
        parameter_value("verbose", -1, &value);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // The pointer is cleared before the stream is closed. Closing also makes buffer and length
        // final, so the text is copied after that and before the buffer is freed.
        record_file = nullptr;
        fclose(memory);
        recorded.assign(buffer, length);
        free(buffer);
    }
    EXPECT_EQ(recorded, "");
}

TEST_F(ParameterTable, ListingFormats)
{
    struct Case {
        const char* name;
        const char* listed;
    };
    params.tinc = -0.5;
    params.anchor = -1;
    params.amechforce = 3;
    // A listing shows all the names that begin with the text, in show order, so "D" gives Debug,
    // Drawing and then D-chain. A name that matches nothing gives an empty listing and no
    // complaint.
    const Case cases[] = {
        {"anchor", "anchor = true\n"},
        {"amechforce", "amechforce = on\n"},
        {"Debug", "Debug = off\n"},
        {"background", "background = 0x444444\n"},
        {"k", "k = 1000\n"},
        {"cyl-rad", "cyl-rad = 0.900000\n"},
        {"tinc", "tinc = -0.500000\n"},
        {"bezcpp", "bezcpp = 0.666667\n"},
        {"jthresh", "jthresh = 2000000000.000000\n"},
        {"best twist", "best twist = 0.000000\n"},
        {"D", "Debug = off\nDrawing = on\nD-chain = 10.000000\n"},
        {"anc", "anchor = true\nancauto = true\nancmag = 1.000000\n"},
        {"zzz", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printed([&] {
                      double v;
                      show_parameters(c.name, "", 1, &v);
                  }),
                  c.listed)
            << c.name;
}

TEST_F(ParameterTable, EveryNameBeginningWithThePrefixIsListed)
{
    for (const char* prefix : {"p", "ps", "i", "D", "4d", "t"}) {
        std::string want;
        int n = 0;
        // The expected text is built in show order, which differs from the comparison order used
        // for assignments. It needs the whole table to be walked: psfudge stands far behind the
        // other names in "ps", and nmnum, nmsb and nmsp come in between.
        for (const char* name : show_order)
            if (abbreviates(prefix, name)) {
                want += listing_line(param(name), param(name).initial);
                ++n;
            }
        EXPECT_EQ(printed([&] {
                      double v;
                      EXPECT_GT(show_parameters(prefix, "", 1, &v), 0);
                  }),
                  want)
            << prefix;
        if (std::string(prefix) == "ps") {
            // The fixed number checks show_order itself, so that a name dropped from that table
            // cannot go unnoticed for this prefix.
            EXPECT_EQ(n, 25);
        }
    }
}

TEST_F(ParameterTable, Toggle)
{
    struct Case {
        const char* name;
        const char* mode;
        void (*before)();
        const char* listed_after;  // parameters NAME afterwards
    };
    // A toggle reads as a query does and writes as an assignment does. For "anc" it reads ancmag,
    // the last match, finds 0 and stores 1 in anchor, the first match; reading anchor's own 1
    // would have turned it off. The value is rounded before it is inverted, so 0.4 becomes 1 and
    // 0.6 becomes 0.
    const Case cases[] = {
        {"Debug", "toggle", [] {}, "Debug = on\n"},
        {"Debug", "togg", [] { params.Debug = 3; }, "Debug = off\n"},
        {"anchor", "toggle", [] {}, "anchor = true\n"},
        {"alpha", "toggle", [] {}, "alpha = 1.000000\n"},          // 0.4 rounds to 0
        {"alpha", "toggle", [] { params.alpha = 0.6; }, "alpha = 0.000000\n"},
        {"anc", "toggle", [] { params.anchor = 1; params.ancmag = 0; },  // reads ancmag, sets anchor
         "anchor = true\nancauto = true\nancmag = 0.000000\n"},
        {"anchor", "tog", [] { params.anchor = 1; }, "anchor = true\n"},  // not a toggle
    };
    for (const Case& c : cases) {
        set_parameter_defaults();
        c.before();
        double value = -1;
        std::string during = printed([&] { show_parameters(c.name, c.mode, 2, &value); });
        // Four letters are needed for the mode to count as a toggle, and a toggle prints nothing.
        // For "tog" the output is not checked, only that the parameter keeps its value.
        if (std::strncmp(c.mode, "togg", 4) == 0) {
            EXPECT_EQ(during, "") << c.name << " " << c.mode;
        }
        EXPECT_EQ(printed([&] {
                      double v;
                      show_parameters(c.name, "", 1, &v);
                  }),
                  c.listed_after)
            << c.name << " " << c.mode;
    }
}

TEST_F(ParameterTable, ToggleOfAnUnknownNameReportsIt)
{
    testing::internal::CaptureStdout();
    double value;
    show_parameters("nosuch", "toggle", 2, &value);
    // The name is looked up both for reading and for writing, but just one complaint may appear. A
    // plain listing of an unknown name, by contrast, stays quiet.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Unknown parameter: nosuch\n");
}

}  // namespace
