// The named parameters: names, types, defaults, setting, listing and toggling.
#include "runtime/parameter_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/letter_groups.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Binds parameter names to the fields of one global object, then sets, prints, toggles and resets
// those fields through the binding. A constant table gives each name a pointer to its field, a
// default and a print format; a second list gives the printing order, which is turned into row
// numbers and checked while compiling. An assignment looks among the names that share the typed
// first character and takes the first fit, while a query walks the printing order and may match
// several. A toggle reads the value silently and then runs an ordinary assignment command. The
// object needs static storage, because the constant table holds addresses inside it.
NamedParams params;

namespace {

// How a row is printed. The formats true_false, on_off and hex read the int pointer without
// testing it, so they may be given to int rows alone. A hidden row is left out of listings and
// queries, yet it can still be assigned and is still reset to its default.
enum class Shown : unsigned char { number, true_false, on_off, hex, hidden };

// What a knot file's commands may set: the parameters the drawing, the
// camera and the view read to shape the picture. Never those of messages,
// saving, exit-on-error or panics, of relaxation and the model, nor the
// counters the drawing keeps for itself.
constexpr bool DRAWING = true;

// One parameter: its name and where its value lives. A row holds no current value, so whatever
// writes the field directly in params is seen at once by the next listing or query.
struct ParamRow {
    // Matching is case-sensitive where names are compared exactly, and the first character also
    // decides the group a row must stand in.
    const char* name;
    int* ivar = nullptr;  // exactly one of ivar and dvar is set
    double* dvar = nullptr;
    // Kept as a double for both kinds of row. An int default survives the trip unchanged, since a
    // double represents every 32-bit int exactly: 0x444444 is stored as 4473924.0 and cast back to
    // 4473924.
    double initial;
    // Affects printing and, through hidden, whether a query can find the row; it plays no part in
    // storing a value.
    Shown shown = Shown::number;
    // Stays false unless the row says otherwise, so a newly added parameter is closed to a knot
    // file's commands until it is marked on purpose.
    bool drawing = false;  // changes only the view or the drawing
    // The type of the field's address picks the constructor, so a row's kind always agrees with
    // the field it points to. This one leaves dvar null, and the code below takes a non-null ivar
    // to mean an int row.
    constexpr ParamRow(const char* n, int* v, double init, Shown s = Shown::number,
                       bool d = false)
        : name(n), ivar(v), initial(init), shown(s), drawing(d) {}
    // Counterpart for double fields, leaving ivar null. Such a row should keep the format number
    // or hidden, the two that do not need an int.
    constexpr ParamRow(const char* n, double* v, double init, Shown s = Shown::number,
                       bool d = false)
        : name(n), dvar(v), initial(init), shown(s), drawing(d) {}
};

// Comparison order: an assignment goes to the first name of its first
// character's group that the typed name abbreviates. Reorder nothing.
// clang-format off
constexpr ParamRow rows[] = {
    {"4dw",             &params.p4dw,            10.0},
    {"4deye",           &params.p4deye,          40.0},
    {"4dsl",            &params.p4dsl,           0},
    {"4dss",            &params.p4dss,           30},
    {"4dspangle",       &params.p4dspangle,      0.0},
    {"4dvalue",         &params.p4dvalue,        0},
    {"4dvdepth",        &params.p4dvdepth,       0.0},
    {"4dv0",            &params.p4dv0,           0.5},
    {"4dv1",            &params.p4dv1,           0.2},
    {"4dsm",            &params.p4dsm,           1, Shown::number, DRAWING},
    {"4dscm",           &params.p4dscm,          2},
    {"4dhue",           &params.p4dhue,          0.0},
    {"4dsat",           &params.p4dsat,          0.8},
    {"4dhmult",         &params.p4dhmult,        1.0},
    {"Auto-draw",       &params.Auto_draw,       1, Shown::true_false},
    {"Debug",           &params.Debug,           0, Shown::on_off},
    {"Drawing",         &params.Drawing,         1, Shown::on_off, DRAWING},
    {"D-chain",         &params.D_chain,         10.0},
    {"HVA",             &params.HVA,             0, Shown::hidden},
    {"HVB",             &params.HVB,             0.0, Shown::hidden},
    {"HVC",             &params.HVC,             0.0, Shown::hidden},
    {"Kzforce",         &params.Kzforce,         0.1},
    {"N-torus",         &params.N_torus,         80},
    {"PanicAllow",      &params.PanicAllow,      0, Shown::true_false},
    {"R-torus",         &params.R_torus,         8.25},
    {"anchor",          &params.anchor,          0, Shown::true_false},
    {"ancauto",         &params.ancauto,         1, Shown::true_false},
    {"ancmag",          &params.ancmag,          1.0},
    {"amechforce",      &params.amechforce,      0, Shown::on_off},
    {"aelecforce",      &params.aelecforce,      0, Shown::on_off},
    {"amfpower",        &params.amfpower,        2.0},
    {"aelmag",          &params.aelmag,          0.1},
    {"afflag",          &params.afflag,          0, Shown::on_off},
    {"afsize",          &params.afsize,          10.0},
    {"afcentre",        &params.afcentre,        0, Shown::on_off},
    {"aftwist",         &params.aftwist,         0, Shown::on_off},
    {"auto-colour",     &params.auto_colour,     1, Shown::on_off, DRAWING},
    {"aspect",          &params.aspect,          1.0, Shown::number, DRAWING},
    {"alpha",           &params.alpha,           0.4},
    {"alert-boxes",     &params.alert_boxes,     1, Shown::on_off},
    {"animal",          &params.animal,          0, Shown::true_false},
    {"ascale",          &params.ascale,          0.005, Shown::number, DRAWING},
    {"atw",             &params.atw,             0, Shown::true_false, DRAWING},
    {"aastereo",        &params.aastereo,        18.0, Shown::number, DRAWING},
    {"bezcpp",          &params.bezcpp,          0.66666666},
    {"bendforce",       &params.bendforce,       0, Shown::on_off},
    {"bencon",          &params.bencon,          1.0},
    {"bangle",          &params.bangle,          30.0},
    {"bead-radius",     &params.bead_radius,     0.18, Shown::number, DRAWING},
    {"broff",           &params.broff,           0.1, Shown::number, DRAWING},
    {"background",      &params.background,      0x444444, Shown::hex, DRAWING},
    {"bsm",             &params.bsm,             3.0},
    {"bsi",             &params.bsi,             0.25},
    {"bezplane",        &params.bezplane,        0, Shown::true_false},
    {"best twist",      &params.best_twist,      0.0, Shown::number, DRAWING},
    {"badEPSF",         &params.badEPSF,         0, Shown::true_false},
    {"bgvalue",         &params.bgvalue,         0.0},
    {"cpoly",           &params.cpoly,           0, Shown::true_false},
    {"close",           &params.close,           0.12},
    {"charge",          &params.charge,          15.0},
    {"cthin",           &params.cthin,           0.06, Shown::number, DRAWING},
    {"cfat",            &params.cfat,            0.9, Shown::number, DRAWING},
    {"cyl-rad",         &params.cyl_rad,         0.9, Shown::number, DRAWING},
    {"ccmode",          &params.ccmode,          1, Shown::number, DRAWING},
    {"cluster-radius",  &params.cluster_radius,  0.4, Shown::number, DRAWING},
    {"clas",            &params.clas,            1, Shown::true_false},
    {"chnseg",          &params.chnseg,          7, Shown::number, DRAWING},
    {"chncur",          &params.chncur,          1, Shown::number, DRAWING},
    {"cent-potential",  &params.cent_potential,  0.0},
    {"dpoly",           &params.dpoly,           0, Shown::true_false},
    {"duc",             &params.duc,             0, Shown::true_false},
    {"dbfail",          &params.dbfail,          10},
    {"dbmin",           &params.dbmin,           3},
    {"dstep",           &params.dstep,           1},
    {"drag",            &params.drag,            0, Shown::on_off},
    {"dragmag",         &params.dragmag,         1.0},
    {"delta",           &params.delta,           0.1},
    {"d-chain",         &params.d_chain,         0.75},
    {"dofx",            &params.dofx,            0.0},
    {"dofy",            &params.dofy,            0.0},
    {"dofz",            &params.dofz,            0.0},
    {"dbpos",           &params.dbpos,           0},
    {"d-torus",         &params.d_torus,         2.75},
    {"drecaps",         &params.drecaps,         3, Shown::number, DRAWING},
    {"drwksp",          &params.drwksp,          0, Shown::on_off},
    {"dirty",           &params.dirty,           1, Shown::true_false, DRAWING},
    {"elecforce",       &params.elecforce,       1, Shown::on_off},
    {"extforce",        &params.extforce,        0, Shown::on_off},
    {"endforce",        &params.endforce,        0, Shown::on_off},
    {"flashpoint",      &params.flashpoint,      40000.0, Shown::number, DRAWING},
    {"fps",             &params.fps,             0.0},
    {"fasttrack",       &params.fasttrack,       0, Shown::on_off},
    {"fscale",          &params.fscale,          10.0, Shown::number, DRAWING},
    {"fmax",            &params.fmax,            0.0, Shown::number, DRAWING},
    {"fov",             &params.fov,             60.0, Shown::number, DRAWING},
    {"f-d-coupled",     &params.f_d_coupled,     0, Shown::true_false},
    {"fixcofm",         &params.fixcofm,         0, Shown::true_false},
    {"frame",           &params.frame,           0.0},
    {"fr-incr",         &params.fr_incr,         1.0},
    {"fralert",         &params.fralert,         0, Shown::true_false},
    {"fredisplay",      &params.fredisplay,      0, Shown::true_false},
    {"gravity",         &params.gravity,         0, Shown::on_off},
    {"grastrength",     &params.grastrength,     0.01},
    {"grmode",          &params.grmode,          1, Shown::number, DRAWING},
    {"grradials",       &params.grradials,       4, Shown::number, DRAWING},
    {"grmajor",         &params.grmajor,         4, Shown::number, DRAWING},
    {"grminor",         &params.grminor,         5, Shown::number, DRAWING},
    {"grsize",          &params.grsize,          10.0, Shown::number, DRAWING},
    {"grlwidth",        &params.grlwidth,        1.0, Shown::number, DRAWING},
    {"gamma",           &params.gamma,           1.0},
    {"glow",            &params.glow,            0.0},
    {"hooke",           &params.hooke,           1.0},
    {"hbeads",          &params.hbeads,          0, Shown::true_false, DRAWING},
    {"hstart",          &params.hstart,          33.0, Shown::number, DRAWING},
    {"hincr",           &params.hincr,           120.0, Shown::number, DRAWING},
    {"i",               &params.i,               0, Shown::number, DRAWING},
    {"interrupt",       &params.interrupt,       0, Shown::on_off},
    {"itsave",          &params.itsave,          0, Shown::true_false},
    {"itstuck",         &params.itstuck,         0},
    {"ittarget",        &params.ittarget,        2000000000},
    {"iteration",       &params.iteration,       0},
    {"itw",             &params.itw,             0, Shown::true_false, DRAWING},
    {"j",               &params.j,               0, Shown::number, DRAWING},
    {"jthresh",         &params.jthresh,         2e9},
    {"k",               &params.k,               1000, Shown::number, DRAWING},
    {"link",            &params.link,            0},
    {"lxnseg",          &params.lxnseg,          40, Shown::number, DRAWING},
    {"lxncurve",        &params.lxncurve,        10, Shown::number, DRAWING},
    {"label-mode",      &params.label_mode,      0, Shown::number, DRAWING},
    {"locdirty",        &params.locdirty,        1, Shown::true_false, DRAWING},
    {"maxsplit",        &params.maxsplit,        100000},
    {"max-dr",          &params.max_dr,          0.1},
    {"minsplitfactor",  &params.minsplitfactor,  2.0},
    {"mxbx",            &params.mxbx,            20000},
    {"mechforce",       &params.mechforce,       1, Shown::on_off},
    {"match",           &params.match,           0, Shown::true_false, DRAWING},
    {"memolast",        &params.memolast,        1, Shown::on_off},
    {"nbeads",          &params.nbeads,          0},
    {"ncomps",          &params.ncomps,          0},
    {"npoly",           &params.npoly,           0},
    {"nscale",          &params.nscale,          1.0, Shown::number, DRAWING},
    {"new",             &params.new_,            1, Shown::true_false},
    {"nsegments",       &params.nsegments,       12, Shown::number, DRAWING},
    {"ncurve",          &params.ncurve,          3, Shown::number, DRAWING},
    {"nmnum",           &params.nmnum,           0},
    {"nmsb",            &params.nmsb,            0},
    {"nmsp",            &params.nmsp,            0},
    {"open",            &params.open,            0, Shown::true_false},
    {"poly",            &params.poly,            0},
    {"par0",            &params.par0,            0.0},
    {"par1",            &params.par1,            0.0},
    {"par2",            &params.par2,            0.0},
    {"par3",            &params.par3,            0.0},
    {"par4",            &params.par4,            0.0},
    {"par5",            &params.par5,            0.0},
    {"par6",            &params.par6,            0.0},
    {"par7",            &params.par7,            0.0},
    {"par8",            &params.par8,            0.0},
    {"par9",            &params.par9,            0.0},
    {"power",           &params.power,           5.0},
    {"pmag",            &params.pmag,            10000.0},
    {"pupmode",         &params.pupmode,         2},
    {"psterase",        &params.psterase,        -1.0},
    {"pshollow",        &params.pshollow,        0.0},
    {"pserase",         &params.pserase,         2.0},
    {"pslinewidth",     &params.pslinewidth,     1.0},
    {"pszinfo",         &params.pszinfo,         0, Shown::true_false},
    {"psc-pos",         &params.psc_pos,         0.0},
    {"psclusters",      &params.psclusters,      0, Shown::true_false},
    {"psxpos",          &params.psxpos,          0.0},
    {"psxing",          &params.psxing,          0},
    {"pssdl",           &params.pssdl,           0.2},
    {"psshade",         &params.psshade,         -1.02},
    {"psscale",         &params.psscale,         -1.02},
    {"psmargin",        &params.psmargin,        0.0},
    {"psN",             &params.psN,             4},
    {"psM",             &params.psM,             4},
    {"psinfo",          &params.psinfo,          0, Shown::true_false},
    {"psbwidth",        &params.psbwidth,        50.0},
    {"psfscale",        &params.psfscale,        11.0},
    {"psnrotate",       &params.psnrotate,       0.0},
    {"psmode",          &params.psmode,          40},
    {"psbackface",      &params.psbackface,      1, Shown::true_false},
    {"pssort",          &params.pssort,          1, Shown::true_false},
    {"pspersp",         &params.pspersp,         0, Shown::true_false},
    {"psold",           &params.psold,           0, Shown::true_false},
    {"par-Npoly",       &params.par_Npoly,       0},
    {"phi-torus",       &params.phi_torus,       0.0},
    {"pgsize",          &params.pgsize,          12.0},
    {"popview",         &params.popview,         0, Shown::true_false, DRAWING},
    {"psfudge",         &params.psfudge,         0.05},
    {"panic",           &params.panic,           102},
    {"qvrc-on-reset",   &params.qvrc_on_reset,   0, Shown::true_false},
    {"rnoffset",        &params.rnoffset,        10.0, Shown::number, DRAWING},
    {"rnscale",         &params.rnscale,         0.05, Shown::number, DRAWING},
    {"rot-torus",       &params.rot_torus,       0.0},
    {"roisize",         &params.roisize,         0},
    {"roidecay",        &params.roidecay,        0.7},
    {"silent",          &params.silent,          0, Shown::true_false},
    {"symmforce",       &params.symmforce,       0, Shown::on_off},
    {"syfmag",          &params.syfmag,          1.0},
    {"sytmag",          &params.sytmag,          1.0},
    {"syrmag",          &params.syrmag,          1.0},
    {"scmode",          &params.scmode,          2, Shown::number, DRAWING},
    {"scale",           &params.scale,           0.35, Shown::number, DRAWING},
    {"saturation",      &params.saturation,      1.0, Shown::number, DRAWING},
    {"str-vm",          &params.str_vm,          0, Shown::true_false},
    {"savlow",          &params.savlow,          0},
    {"savhigh",         &params.savhigh,         1000000000},
    {"savimprove",      &params.savimprove,      0},
    {"savenergy",       &params.savenergy,       0.0},
    {"stusplit",        &params.stusplit,        0},
    {"stuthresh",       &params.stuthresh,       0.15},
    {"shadows",         &params.shadows,         0, Shown::on_off},
    {"spring-length",   &params.spring_length,   1.4},
    {"spstr",           &params.spstr,           0.2},
    {"smart",           &params.smart,           1, Shown::true_false},
    {"sformat",         &params.sformat,         0},
    {"svdate",          &params.svdate,          0, Shown::true_false},
    {"thermalforce",    &params.thermalforce,    0, Shown::on_off},
    {"thfstrength",     &params.thfstrength,     0.01},
    {"tanforce",        &params.tanforce,        0, Shown::on_off},
    {"tanmag",          &params.tanmag,          0.1},
    {"tinc",            &params.tinc,            15.0},
    {"trx",             &params.trx,             0.0, Shown::number, DRAWING},
    {"try",             &params.try_,            0.0, Shown::number, DRAWING},
    {"trz",             &params.trz,             0.0, Shown::number, DRAWING},
    {"twist",           &params.twist,           0.0, Shown::number, DRAWING},
    {"twdefault",       &params.twdefault,       0.0, Shown::number, DRAWING},
    {"twalign",         &params.twalign,         0, Shown::number, DRAWING},
    {"test twist",      &params.test_twist,      0.0, Shown::number, DRAWING},
    {"tbgain",          &params.tbgain,          1.0, Shown::number, DRAWING},
    {"tgvas",           &params.tgvas,           2.0},
    {"tgas",            &params.tgas,            1, Shown::true_false},
    {"tgspace",         &params.tgspace,         0.6},
    {"tgfuzz",          &params.tgfuzz,          -0.001},
    {"tg1offset",       &params.tg1offset,       2.0},
    {"tgzlow",          &params.tgzlow,          -0.6},
    {"tgzhigh",         &params.tgzhigh,         0.6},
    {"tsn",             &params.tsn,             0},
    {"tsba",            &params.tsba,            0},
    {"tsbb",            &params.tsbb,            0},
    {"verbose",         &params.verbose,         1},
    {"velforce",        &params.velforce,        0, Shown::on_off},
    {"velmag",          &params.velmag,          0.1},
    {"vcn",             &params.vcn,             0, Shown::number, DRAWING},
    {"vcphi",           &params.vcphi,           0.0, Shown::number, DRAWING},
    {"vcA",             &params.vcA,             0.5, Shown::number, DRAWING},
    {"value",           &params.value,           1.0, Shown::number, DRAWING},
    {"v-dist",          &params.v_dist,          8.0, Shown::number, DRAWING},
    {"weight",          &params.weight,          1.0},
    {"wall",            &params.wall,            0, Shown::on_off},
    {"walvalue",        &params.walvalue,        -10.0},
    {"walindex",        &params.walindex,        1},
    {"xsize",           &params.xsize,           0},
    {"ysize",           &params.ysize,           0},
    {"zoosize",         &params.zoosize,         8.0},
    {"zooborder",       &params.zooborder,       0.1},
    {"zoocyl",          &params.zoocyl,          0.06},
    {"zvareset",        &params.zvareset,        1, Shown::true_false},
    {"zforce",          &params.zforce,          0.0},
};

// Listing order, which is also the declaration order of NamedParams.
constexpr const char* show_order[] = {
    "PanicAllow", "link", "i", "j", "k", "poly", "nbeads", "ncomps", "npoly", "cpoly",
    "dpoly", "nscale", "new", "par0", "par1", "par2", "par3", "par4", "par5", "par6",
    "par7", "par8", "par9", "maxsplit", "bezcpp", "duc", "Debug", "verbose", "silent",
    "close", "max-dr", "minsplitfactor", "dbfail", "dbmin", "mxbx", "dstep", "anchor",
    "ancauto", "ancmag", "qvrc-on-reset", "thermalforce", "thfstrength", "amechforce",
    "aelecforce", "amfpower", "mechforce", "elecforce", "bendforce", "extforce",
    "velforce", "tanforce", "tanmag", "aelmag", "drag", "dragmag", "velmag", "endforce",
    "symmforce", "syfmag", "sytmag", "syrmag", "power", "charge", "tinc", "hooke",
    "pmag", "pupmode", "bencon", "bangle", "flashpoint", "fps", "gravity",
    "grastrength", "cthin", "cfat", "cyl-rad", "scmode", "ccmode", "bead-radius",
    "cluster-radius", "hbeads", "interrupt", "nsegments", "ncurve", "scale", "trx",
    "try", "trz", "delta", "Drawing", "afflag", "afsize", "afcentre", "aftwist", "vcn",
    "vcphi", "vcA", "broff", "itsave", "itstuck", "ittarget", "iteration", "rnoffset",
    "rnscale", "hstart", "hincr", "saturation", "value", "auto-colour", "str-vm",
    "savlow", "savhigh", "savimprove", "savenergy", "clas", "background", "aspect",
    "stusplit", "stuthresh", "D-chain", "d-chain", "alpha", "dofx", "dofy", "dofz",
    "dbpos", "alert-boxes", "shadows", "animal", "4dw", "4deye", "4dsl", "4dss",
    "4dspangle", "4dvalue", "4dvdepth", "4dv0", "4dv1", "4dsm", "4dscm", "4dhue",
    "4dsat", "4dhmult", "psterase", "pshollow", "pserase", "pslinewidth", "pszinfo",
    "psc-pos", "psclusters", "psxpos", "psxing", "pssdl", "psshade", "psscale",
    "psmargin", "psN", "psM", "psinfo", "psbwidth", "psfscale", "psnrotate", "psmode",
    "nmnum", "nmsb", "nmsp", "psbackface", "pssort", "pspersp", "psold", "Auto-draw",
    "lxnseg", "lxncurve", "chnseg", "chncur", "par-Npoly", "fasttrack", "ascale",
    "fscale", "N-torus", "R-torus", "d-torus", "phi-torus", "rot-torus", "roisize",
    "roidecay", "drecaps", "grmode", "grradials", "grmajor", "grminor", "grsize",
    "grlwidth", "zoosize", "zooborder", "zoocyl", "zvareset", "spring-length",
    "cent-potential", "bsm", "bsi", "pgsize", "open", "jthresh", "zforce", "Kzforce",
    "fmax", "spstr", "drwksp", "bezplane", "fov", "v-dist", "f-d-coupled", "atw",
    "match", "itw", "weight", "twist", "twdefault", "twalign", "best twist",
    "test twist", "smart", "badEPSF", "fixcofm", "sformat", "tbgain", "tgvas", "tgas",
    "tgspace", "tgfuzz", "tg1offset", "tgzlow", "tgzhigh", "label-mode", "aastereo",
    "memolast", "wall", "walvalue", "walindex", "tsn", "tsba", "tsbb", "gamma", "glow",
    "bgvalue", "frame", "fr-incr", "popview", "fralert", "dirty", "locdirty",
    "fredisplay", "psfudge", "xsize", "ysize", "svdate", "panic", "HVA", "HVB", "HVC",
};
// clang-format on

constexpr bool same_text(const char* a, const char* b)
{
    // Stops at the first difference or at the end of a. The final comparison is then true only
    // when both strings have reached their terminator: "psN" and "psM" stop at N against M, and
    // "i" against "itw" stops at the terminator against t, so both pairs are unequal.
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Exact lookup by linear search, with no abbreviations. It serves the building of the listing
// index, where a near match would hide a misspelt name.
constexpr int row_of(const char* name)
{
    // The search is quadratic over the whole index, but it runs in the compiler, so a listing pays
    // nothing for it at run time.
    for (int r = 0; r < (int)std::size(rows); ++r)
        if (same_text(rows[r].name, name))
            return r;
    // A name in show_order without a row ends up here; the -1 is carried into the index, where the
    // permutation check turns it into a compile error.
    return -1;
}

// Wraps the array in a struct because a function cannot return a bare array. Entry s is the row
// number of the s-th name to be listed.
struct ShowIndex {
    short row[std::size(show_order)];
};

// Translates the listing names into row numbers once, so that the two orders can differ freely:
// the table order decides which name an abbreviation assigns, the listing order decides what the
// user reads.
constexpr ShowIndex make_show_index()
{
    // The braces zero the array first; a constant expression may not read elements that were never
    // initialized.
    ShowIndex index{};
    for (int s = 0; s < (int)std::size(show_order); ++s)
        index.row[s] = (short)row_of(show_order[s]);
    return index;
}

// Being constexpr, it is finished before the program starts, so a listing may be requested at any
// moment without a setup call.
constexpr ShowIndex show_index = make_show_index();

// Shows that no entry is missing or repeated. Together with the assertion that both arrays have
// the same length, this proves that each row is listed exactly once: as many distinct valid row
// numbers as there are rows leave none out.
constexpr bool show_order_is_permutation()
{
    bool seen[std::size(rows)] = {};
    for (short r : show_index.row) {
        // The sign test has to come first, since a -1 would otherwise index in front of the array.
        // A name written twice in show_order gives the same row number twice and fails on the
        // second.
        if (r < 0 || seen[r])
            return false;
        seen[r] = true;
    }
    return true;
}

// Gives the group helpers access to the name without their knowing ParamRow. The same function
// goes to the check and to the index, so both look at the same key.
constexpr auto name_of = [](const ParamRow& row) { return row.name; };

// Pins the size so that a row cannot be added or dropped by accident. A new parameter needs this
// number raised, a row placed within the group of its first character, and an entry in show_order.
static_assert(std::size(rows) == 261);
// Needed beside the permutation check, which by itself would accept a listing that is merely too
// short.
static_assert(std::size(show_order) == std::size(rows));
static_assert(show_order_is_permutation());
// The lookup scans one unbroken range per first character, so a row placed outside its group would
// never be reached. Upper and lower case are separate groups: "D-chain" stands with the capital D
// names, "d-chain" with the small ones.
static_assert(groups_are_contiguous(rows, name_of));

// For each character code, begin and end bound a half-open range of row numbers, the end not
// included. It is derived from the table, so it follows along when rows are added.
constexpr LetterGroups groups = index_letter_groups(rows, name_of);

// Gives both kinds of row one type, so that a query has a single result. Widening an int to double
// loses nothing.
double row_value(const ParamRow& row)
{
    return row.ivar ? (double)*row.ivar : *row.dvar;
}

}  // namespace

// The row an assignment to `name` sets, or null.
static const ParamRow* assigned_row(const char* name)
{
    // Plain char may be signed, and a byte above 127 would then become a negative index; the cast
    // keeps it between 0 and 255.
    unsigned char first = (unsigned char)name[0];
    // Bytes from 128 up are not looked up at all. Within a group the first fit wins, so order
    // matters: "tw" reaches twist before twdefault, and "sc" reaches scmode, while "sca" is needed
    // for scale. Likewise "i" stands ahead of interrupt and itsave, so that the full name i finds
    // its own row.
    if (first < 128)
        for (int r = groups.begin[first]; r < groups.end[first]; ++r)
            if (is_abbrev(name, rows[r].name))
                return &rows[r];
    return nullptr;
}

int parameter_changes_drawing(const char* name)
{
    // Uses the same lookup as set_parameter, so the answer for an abbreviation concerns the very
    // row that an assignment with that spelling would write. A caller that checks first must pass
    // on the same text.
    const ParamRow* row = assigned_row(name);
    return row ? (row->drawing ? 1 : 0) : -1;
}

void set_parameter(const char* name, int integer, double real)
{
    // The caller supplies the number in both forms because it need not know the parameter's kind
    // before the row is found.
    const ParamRow* row = assigned_row(name);
    if (!row) {
        // An unknown name is reported and nothing is stored, so the caller gets no return value to
        // test.
        print_error("!Unknown parameter: %s", name);
        return;
    }
    // The row's kind chooses the form: an int field gets the integer, a double field the real, and
    // the other one is ignored. No range is checked here, so the value is stored as it comes.
    if (row->ivar)
        *row->ivar = integer;
    else
        *row->dvar = real;
    // Assigning twist by name also switches itw off, after the new value is stored. Code that
    // writes params.twist directly does not get this effect.
    if (is_abbrev(name, "twist"))
        params.itw = 0;
}

static void list_parameter(const ParamRow& row)
{
    // The format belongs to the row, not to the value: any nonzero int prints as true or on, so a
    // 2 in such a field looks the same as a 1.
    switch (row.shown) {
    case Shown::true_false:
        print_message("%s = ", row.name);
        print_message_text(*row.ivar ? "true\n" : "false\n");
        break;
    case Shown::on_off:
        print_message("%s = ", row.name);
        print_message_text(*row.ivar ? "on\n" : "off\n");
        break;
    case Shown::hex:
        // The conversion %x expects an unsigned int, hence the cast. The default background prints
        // as "background = 0x444444".
        print_message("%s = 0x%x\n", row.name, (unsigned)*row.ivar);
        break;
    // Takes the plain numbers; hidden rows are filtered out by show_parameters before they get
    // here. Doubles print with six decimals, so 0.35 appears as 0.350000 and a very small value
    // may appear as zero although the field is not.
    default:
        if (row.ivar)
            print_message("%s = %d\n", row.name, *row.ivar);
        else
            print_message("%s = %f\n", row.name, *row.dvar);
    }
}

int show_parameters(const char* name, const char* mode, int count, double* value)
{
    // A null mode is accepted and means no toggle. This branch comes before the listing and
    // returns on its own, so a toggle prints no listing here and leaves *value as it was.
    if (mode && strncmp(mode, "togg", 4) == 0) {  // exact: only the first four letters count
        double current = 0;
        // Calls back into this function with an empty mode and count -1, so the inner call cannot
        // toggle again and prints nothing.
        parameter_value(name, -1, &current);
        // The fixed part " = t" and the terminator take five bytes, which the eight extra ones
        // cover for a name of full word size; snprintf cuts off anything longer instead of
        // overrunning.
        char line[COMMAND_WORD_SIZE + 8];
        // The new value is the opposite of the rounded current one. With shadows at 0 the line
        // becomes "shadows = t", and with shadows at 1 it becomes "shadows = f".
        snprintf(line, sizeof line, "%s = %s", name, round_to_int(current) ? "f" : "t");
        // The change is made as a command line rather than by writing the field, so it takes the
        // same route as an assignment given as a command.
        execute_command_line(line);
        return 0;
    }
    // A silent query (count -1) prints nothing at all, not even into a
    // record file, so reading a parameter never leaves a trace.
    int matched = 0;
    // Remains 0 when nothing matches. A caller that must tell a missing parameter from one whose
    // value is 0 has to look at the returned count.
    double last = 0;
    // The order matters beyond the looks of the listing, since the last match supplies *value. The
    // abbreviation "4dv" fits 4dvalue, 4dvdepth, 4dv0 and 4dv1 in that order, so it returns 4 and
    // the value of 4dv1, by default 0.2.
    for (short r : show_index.row) {
        const ParamRow& row = rows[r];
        // Skipped before matching and counting, so a query for HVA returns 0 matches even when its
        // full name is given.
        if (row.shown == Shown::hidden)
            continue;
        // With count 0 the name is not looked at, which lets the full listing pass an empty one.
        if (count != 0 && !is_abbrev(name, row.name))
            continue;
        ++matched;
        last = row_value(row);
        // Silence affects the printing alone; matches are still counted and the value is still
        // picked up.
        if (count != -1)
            list_parameter(row);
    }
    // A null pointer is allowed for a caller that wants the listing or the count and not the
    // value.
    if (value)
        *value = last;
    return matched;
}

int parameter_value(const char* name, int count, double* value)
{
    // The empty mode keeps a query from ever toggling. The count is passed on unchanged, so a
    // caller has to give -1 to read without printing.
    return show_parameters(name, "", count, value);
}

void set_parameter_defaults()
{
    // Goes through all rows, the hidden ones included, and writes the fields directly. The side
    // effect of assigning twist does not occur here; itw is reset by its own row instead.
    for (const ParamRow& row : rows) {
        if (row.ivar)
            *row.ivar = (int)row.initial;
        else
            *row.dvar = row.initial;
    }
}

static double last_listed_value;

// parameters [NAME [toggle]]
void cmd_parameters(CommandWords& w)
{
    if (w.count == 0) {
        // The full listing is printed in tab mode, whatever mode the console was in. The old
        // setting is put back afterwards instead of a fixed one, so a mode chosen earlier outlives
        // the command.
        int saved = console_tab_mode;
        console_tab_mode = 1;
        show_parameters("", "", 0, &last_listed_value);
        console_tab_mode = saved;
        return;
    }
    // The first argument is the name or abbreviation and the second the optional mode, so
    // "parameters shadows toggle" takes the toggle branch and "parameters ps" lists the names that
    // ps abbreviates.
    show_parameters(w.words[1], w.words[2], w.count, &last_listed_value);
}

// initialize
void cmd_initialize(CommandWords&)
{
    // It would set messages, saving and exit-on-error back as well.
    if (comm_section) {
        // Refused before anything is written, so a rejected command leaves all parameters as they
        // were.
        print_error("!not allowed when running securely: %s", "initialize");
        return;
    }
    // Has to come before the two counts are fetched, because the table's defaults for nbeads and
    // ncomps are 0 and would overwrite them.
    set_parameter_defaults();
    // The link's counts mirror the arena, which the defaults know nothing of.
    params.nbeads = bead_count_hook();
    // Without these two assignments a loaded link would stay in place while its parameters claimed
    // that it had no beads and no components.
    params.ncomps = component_count_hook();
}
