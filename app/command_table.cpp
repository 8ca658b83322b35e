// The command-word table. Order is the language: a typed word runs the first
// row of its first character of which it is a non-empty prefix (exact case).
// Reorder nothing without a test.
#include "app/command_table.h"

#include <iterator>

#include "app/commands.h"
#include "runtime/commands.h"
#include "analysis/commands.h"
#include "construct/commands.h"
#include "knot/commands.h"
#include "lattice/commands.h"
#include "media/commands.h"
#include "render/commands.h"
#include "runtime/letter_groups.h"
#include "runtime/strings.h"
#include "tangle/commands.h"
#include "ui/commands.h"

namespace {

// Turns a typed command word, whole or shortened, into the table row that says what to run and
// under which conditions. Small compile-time builders such as this one fill the rows, each fixing
// a row's kind and its secure flag, so the table reads as word and handler; this plain form leaves
// the flag false. Static checks then hold the table to its shape, and an index of first characters
// is built from it. Lookup uses that index to scan one group in table order, while callers that
// list commands walk the same rows by position. Everything is constant, so no set-up call is
// needed.
constexpr CommandRow row(const char* word, CommandHandler handler)
{
    // The fourth field carries text only for deprecated and obsolete words, so it is null here.
    // The last one is the secure flag: a handler that writes files or runs other things belongs
    // under this builder, not under the one that sets it true.
    return {word, handler, WordKind::plain, nullptr, false};
}

// Changes only view, drawing or parameter state, or prints: allowed securely.
constexpr CommandRow safe(const char* word, CommandHandler handler)
{
    // Differs from a plain row only in the final true. The flag covers the whole word, whatever
    // its arguments, so a handler with some forms that must not run securely has to refuse those
    // itself, as the notes beside glsl and scenery say.
    return {word, handler, WordKind::plain, nullptr, true};
}

// Gives the trailing bool argument a readable name at the call, as in the backface and chkmouse
// rows. Leaving it out means false.
constexpr bool secure_ok = true;

// For a word that still works but has a preferred spelling. The handler is kept, so the row can
// still run, and the secure flag must be asked for: backface passes it, bptriad does not.
constexpr CommandRow deprecated(const char* word, CommandHandler handler,
                                const char* replacement, bool secure = false)
{
    // The replacement is plain text for the user, not a link to another row. It may hold an
    // argument or a shortened word: in "glop backface", glop is itself a prefix that finds
    // gloption.
    return {word, handler, WordKind::deprecated, replacement, secure};
}

// For a word that no longer runs anything and only points to the newer syntax. Each pattern in the
// table holds exactly one %s, as in "charge = %s"; keep to that when adding a row.
constexpr CommandRow obsolete(const char* word, const char* pattern)
{
    // The handler is null, so code that receives a row must look at its kind before calling
    // through it. The secure flag can be true because there is nothing here to run.
    return {word, nullptr, WordKind::obsolete, pattern, true};
}

// Marks a word whose handler needs graphics. The handler is stored as usual and nothing is tested
// here; the kind only tells the caller of the condition. A row has one kind, so a word cannot be
// both deprecated and graphics-only through these builders.
constexpr CommandRow graphics_only(const char* word, CommandHandler handler, bool secure = false)
{
    // The text field stays null, since this kind has no replacement to offer.
    return {word, handler, WordKind::needs_graphics, nullptr, secure};
}

// Stopping is always allowed.
constexpr CommandRow ending(const char* word, CommandHandler handler)
{
    // The kind, not the handler, is what tells these words apart: exit, quit and stop all share
    // cmd_exit. Their place in the table matters too, because "q" alone finds quit and "st" finds
    // stop before stretch or string.
    return {word, handler, WordKind::ends_input, nullptr, true};
}

// clang-format off
constexpr CommandRow rows[] = {
    // 2
    row("2lissajous", cmd_2lissajous),
    // 3
    safe("3doptions", cmd_3doptions),
    // 4
    safe("4dplane", cmd_4dplane),
    row("4dcurve", cmd_4dcurve),
    safe("4dto3d", cmd_4dto3d),
    safe("4doptions", cmd_4doptions),
    // F
    row("Fun", cmd_Fun),
    // G
    safe("GLinfo", cmd_GLinfo),
    // Q
    safe("QVpid", cmd_QVpid),
    // V
    row("VXmap", cmd_VXmap),
    row("VXcom", cmd_VXcom),
    // Z
    row("ZANGLE", cmd_ZANGLE),
    // a
    row("ago", cmd_ago),
    row("abn", cmd_abn),
    row("about", cmd_about),
    row("addbead", cmd_addbead),
    row("alert", cmd_alert),
    safe("alpha", cmd_alpha),
    row("ascii", cmd_ascii),
    safe("angle", cmd_angle),
    row("allocate", cmd_allocate),
    row("alexander", cmd_alexander),
    row("asmovie", cmd_asmovie),
    row("asmsetup", cmd_asmsetup),
    row("acn", cmd_acn),
    row("align", cmd_align),
    safe("arrows", cmd_arrows),
    row("anout", cmd_anout),
    safe("anaglyph", cmd_anaglyph),
    row("abcd", cmd_abcd),
    safe("accbuffer", cmd_accbuffer),
    row("alias", cmd_alias),
    safe("aa", cmd_aa),
    row("alternate", cmd_alternate),
    safe("animate", cmd_animate),
    row("arc", cmd_arc),
    row("anchor", cmd_anchor),
    // b
    row("button", cmd_button),
    row("bend", cmd_bend),
    safe("blendfunction", cmd_blendfunction),
    safe("breakup", cmd_breakup),
    row("braid", cmd_braid),
    row("bssdl", cmd_bssdl),
    row("bswap", cmd_bswap),
    row("bindkey", cmd_bindkey),
    deprecated("backface", cmd_backface, "glop backface", secure_ok),
    row("bfacf", cmd_bfacf),
    safe("blink", cmd_blink),
    deprecated("bptriad", cmd_dna, "dna"),
    // c
    row("centre", cmd_centre),
    safe("cheapo", cmd_cheapo),
    row("cable", cmd_companion),
    row("cgraph", cmd_cgraph),
    row("chain", cmd_chain),
    row("close", cmd_close),
    safe("clipplane", cmd_clipplane),
    safe("clrfun", cmd_clrfun),
    safe("cmode", cmd_cmode),
    row("companion", cmd_companion),
    row("conway", cmd_conway),
    row("construct", cmd_construct),
    safe("cursor", cmd_cursor),
    row("cut", cmd_cut),
    row("coords", cmd_coords),
    graphics_only("chkmouse", cmd_chkmouse, secure_ok),
    row("collision", cmd_collision),
    row("cwd", cmd_cwd),
    row("cubic", cmd_cubic),
    safe("cmask", cmd_cmask),
    row("celtic", cmd_celtic),
    row("crossing", cmd_crossing),
    obsolete("charge", "charge = %s"),
    safe("colour", cmd_colour),
    safe("color", cmd_colour),
    row("cd", cmd_cd),
    safe("cyl-rad", cmd_cyl_rad),
    // d
    row("delete", cmd_delete),
    safe("dbuffer", cmd_dbuffer),
    safe("display", cmd_display),
    safe("draw", cmd_draw),
    safe("do", cmd_do_while),
    row("double", cmd_companion),
    row("dowker", cmd_dowker),
    safe("drop", cmd_drop),
    row("duplicate", cmd_duplicate),
    row("deform", cmd_deform),
    row("distance", cmd_distance),
    row("dxf", cmd_dxf),
    row("disable", cmd_disable),
    row("dfunc", cmd_dfunc),
    row("demo", cmd_demo),
    row("diagram", cmd_diagram),
    row("data", cmd_data),
    row("dna", cmd_dna),
    row("dla", cmd_dla),
    // e
    safe("eqmeasure", cmd_eqmeasure),
    row("energy", cmd_energy),
    ending("exit", cmd_exit),
    safe("echo", cmd_echo),
    row("enable", cmd_enable),
    row("exhibit", cmd_exhibit),
    row("entangling", cmd_entangling),
    row("embed", cmd_embed),
    row("edit", cmd_edit),
    row("eqclass", cmd_eqclass),
    // f
    row("frame", cmd_frame),
    row("function", cmd_function),
    row("fitto", cmd_fitto),
    row("force", cmd_force),
    row("fmax", cmd_fmax),
    row("fullscreen", cmd_fullscreen),
    safe("fog", cmd_fog),
    safe("font", cmd_font),
    safe("fly", cmd_fly),
    row("field", cmd_field),
    row("flex", cmd_flex),
    // g
    row("go", cmd_go),
    row("glue", cmd_glue),
    safe("glmatrix", cmd_glmatrix),
    graphics_only("gflush", cmd_gflush),
    row("gentrace", cmd_gentrace),
    row("graph", cmd_graph),
    safe("gloption", cmd_gloption),
    row("guipref", cmd_guipref),
    safe("glsl", cmd_glsl),  // refuses its shader form itself
    row("gauss", cmd_gauss),
    safe("group", cmd_group),
    // h
    row("help", cmd_help),
    row("homfly", cmd_homfly),
    row("hopf", cmd_hopf),
    row("hausdorff", cmd_hausdorff),
    obsolete("hooke", "hooke = %s"),
    row("history", cmd_history),
    row("hedgehog", cmd_hedgehog),
    safe("head", cmd_head),
    // i
    safe("information", cmd_information),
    safe("initialize", cmd_initialize),
    row("imgout", cmd_imgout),
    safe("if", cmd_if),
    row("identify", cmd_identify),
    row("idlefunc", cmd_idlefunc),
    row("imtile", cmd_imtile),
    // j
    row("jitter", cmd_jitter),
    row("join", cmd_join),
    row("jvxout", cmd_jvxout),
    safe("joy", cmd_ignored),
    safe("jorv", cmd_ignored),
    // k
    row("knot", cmd_knot),
    row("keep", cmd_keep),
    // l
    row("load", cmd_load),
    safe("luxo", cmd_luxo),
    safe("light", cmd_light),
    safe("length", cmd_length),
    safe("lookat", cmd_lookat),
    safe("lmcolour", cmd_lmcolour),
    row("line", cmd_line),
    row("lnknumber", cmd_lnknumber),
    row("lissajous", cmd_lissajous),
    row("laod", cmd_laod),
    row("ldna", cmd_ldna),
    row("lsystem", cmd_lsystem),
    row("leap", cmd_leap),
    // m
    row("mass", cmd_mass),
    row("mbead", cmd_mbead),
    row("mangle", cmd_mangle),
    safe("matrgb", cmd_matrgb),
    safe("mathsv", cmd_mathsv),
    row("moebius", cmd_moebius),
    safe("moire", cmd_moire),
    row("mf", cmd_mf),
    row("minterrupt", cmd_minterrupt),
    row("meta", cmd_meta),
    safe("mode", cmd_mode),
    row("macro", cmd_macro),
    deprecated("mcyl", cmd_mcyl, "vcyl", secure_ok),
    row("map", cmd_map),
    row("mrcout", cmd_mrcout),
    row("movie", cmd_movie),
    // n
    row("name", cmd_name),
    row("nbeads", cmd_nbeads),
    safe("nonprop", cmd_nonprop),
    safe("nop", cmd_nop),
    row("nload", cmd_nload),
    row("nap", cmd_nap),
    row("new", cmd_new),
    row("nlorenz", cmd_nlorenz),
    row("news", cmd_news),
    safe("nstring", cmd_nstring),
    row("nzoo", cmd_nzoo),
    safe("ncur", cmd_ncur),
    safe("nseg", cmd_nseg),
    // o
    row("open", cmd_close),
    safe("ortho", cmd_ortho),
    safe("othickness", cmd_othickness),
    row("oload", cmd_oload),
    row("osave", cmd_osave),
    row("ovoxel", cmd_ovoxel),
    row("objout", cmd_objout),
    row("oal", cmd_oal),
    row("osc", cmd_shm),
    safe("orb", cmd_orb),
    row("orbit", cmd_orbit),
    // p
    row("psout", cmd_psout),
    row("panel", cmd_panel),
    safe("perspective", cmd_perspective),
    row("psoption", cmd_psoption),
    row("pspattern", cmd_pspattern),
    row("pause", cmd_nap),
    safe("parameters", cmd_parameters),
    safe("parsave", cmd_parsave),
    safe("parrestore", cmd_parsave),
    row("path", cmd_path),
    row("penta", cmd_penta),
    safe("pzoo", cmd_ignored),
    graphics_only("ppp", cmd_ppp),
    row("pop", cmd_pop),
    row("push", cmd_push),
    row("pairs", cmd_pairs),
    row("pdxf", cmd_qvpath),
    row("pfdxf", cmd_pfdxf),
    row("pgdxf", cmd_pgdxf),
    row("psdl", cmd_psdl),
    row("povray", cmd_povray),
    safe("profile", cmd_profile),
    row("prompt", cmd_prompt),
    safe("pixaspect", cmd_pixaspect),
    row("plugin", cmd_plugin),
    obsolete("power", "power = %s"),
    safe("project", cmd_project),
    row("plot", cmd_plot),
    row("play", cmd_play),
    // q
    ending("quit", cmd_exit),
    row("qmapout", cmd_qmapout),
    row("qmoption", cmd_qmoption),
    safe("qq", cmd_ignored),
    row("qvpath", cmd_qvpath),
    // r
    safe("rotate", cmd_rotate),
    row("rocket", cmd_rocket),
    row("revbeads", cmd_revbeads),
    row("reflect", cmd_reflect),
    row("refine", cmd_refine),
    row("reset", cmd_reset),
    row("read", cmd_read),
    row("reap", cmd_reap),
    safe("require", cmd_require),
    row("rmsgo", cmd_rmsgo),
    row("rmsdistance", cmd_rmsdistance),
    row("rotsense", cmd_rotsense),
    row("rotor", cmd_rotor),
    row("random", cmd_random),
    row("rog", cmd_rog),
    row("record", cmd_record),
    row("resize", cmd_resize),
    // s
    row("save", cmd_save),
    safe("sbuffer", cmd_sbuffer),
    safe("smat", cmd_smat),
    row("sdl", cmd_sdl),
    row("spactivate", cmd_spactivate),
    row("spslice", cmd_spslice),
    row("select", set_selection),
    row("selfavoid", cmd_selfavoid),
    row("screensize", cmd_screensize),
    row("smovie", cmd_smovie),
    row("skew", cmd_skew),
    row("sketch", cmd_sketch),
    row("sload", cmd_sload),
    row("ssave", cmd_ssave),
    row("suspend", cmd_spin),
    row("spin", cmd_spin),
    row("splane", cmd_splane),
    row("split", split_edges),
    safe("sphere", cmd_sphere),
    row("swap", cmd_swap),
    row("swirl", cmd_swirl),
    ending("stop", cmd_exit),
    row("stretch", cmd_stretch),
    safe("string", cmd_string),
    safe("special", cmd_special),
    row("seed", cmd_seed),
    row("shift", cmd_shift),
    row("safe", cmd_safe),
    row("snap", cmd_snap),
    row("snaff", cmd_snaff),
    row("sdxf", cmd_dxf),
    row("spdxf", cmd_spdxf),
    row("spsdl", cmd_spsdl),
    row("spface", cmd_spface),
    row("stlout", cmd_stlout),
    row("scissor", cmd_scissor),
    row("sound", cmd_sound),
    safe("surface", cmd_surface),
    row("stats", cmd_stats),
    safe("scenery", cmd_scenery),  // refuses its file, constructor and save forms itself
    row("scale", cmd_scale),
    row("sunny", cmd_sunny),
    deprecated("saxes", cmd_4dplane, "4dplane", secure_ok),
    row("sequence", cmd_sequence),
    safe("show", cmd_show),
    row("spool", cmd_spool),
    row("shm", cmd_shm),
    row("say", cmd_say),
    obsolete("showpnm", "show image %s"),
    // t
    safe("twfix", cmd_twfix),
    row("tsp", cmd_tsp),
    safe("thickness", cmd_thickness),
    row("tree", cmd_tree),
    safe("ttt", cmd_ignored),
    row("tangle", cmd_tangle),
    row("tholder", cmd_tholder),
    row("torus", cmd_torus),
    row("translate", cmd_translate),
    row("tscheck", cmd_tscheck),
    row("tsolver", cmd_tsolver),
    row("trform", cmd_trform),
    row("tfunction", cmd_tfunction),
    safe("triptych", cmd_triptych),
    row("tmax", cmd_tmax),
    safe("txt", cmd_txt),
    safe("texture", cmd_texture),
    row("timer", cmd_timer),
    row("test", cmd_test),
    safe("trough", cmd_trough),
    safe("ted", cmd_ted),
    row("trackmouse", cmd_trackmouse),
    safe("twist", cmd_twist),
    // u
    row("unknot", cmd_unknot),
    safe("untran", cmd_untran),
    safe("until", cmd_until),
    row("undo", cmd_undo),
    // v
    row("voxel", cmd_voxel),
    safe("version", cmd_version),
    row("vertex", cmd_vertex),
    safe("viewmatrix", cmd_viewmatrix),
    row("vport", cmd_vport),
    row("velocity", cmd_velocity),
    row("video", cmd_video),
    // w
    safe("while", cmd_do_while),
    row("writhe", cmd_writhe),
    row("winfo", cmd_winfo),
    row("warp", cmd_warp),
    row("wintest", cmd_wintest),
    row("wlayout", cmd_wlayout),
    safe("wand", cmd_ignored),
    row("www", cmd_www),
    row("worm", cmd_worm),
    row("whereis", cmd_whereis),
    safe("wavefront", cmd_wavefront),
    row("welkarn", cmd_tsolver),
    // x
    row("xing", cmd_xing),
    // z
    safe("zfunction", cmd_zfunction),
    row("zero", cmd_zero),
    row("zoo", cmd_zoo),
    safe("zbuffer", cmd_zbuffer),
};
// clang-format on

constexpr auto word_of = [](const CommandRow& row) { return row.word; };

// Adding or removing a row stops the build until this number is changed as well, so a row lost in
// an edit or a merge cannot go unnoticed.
static_assert(std::size(rows) == 353);
// The index keeps a single begin and end for each first character. If a row stood apart from the
// others with its letter, one range could not cover the group without taking in foreign rows, so a
// new word must go inside its own block.
static_assert(groups_are_contiguous(rows, word_of));
// Three digits (2, 3, 4), five capitals (F, G, Q, V, Z) and 25 small letters, all but y, make 33.
// The first word under a new character needs this count raised.
static_assert(group_count(rows, word_of) == 33);

// Worked out at compile time from the rows themselves, so it cannot drift from the table and is
// ready before any start-up code runs. Capitals and small letters are separate groups: "F" finds
// Fun, "f" finds frame.
constexpr LetterGroups groups = index_letter_groups(rows, word_of);

}  // namespace

// Returns the first matching row, or null when none matches. An ambiguous prefix is not reported;
// table order settles it. Deprecated, obsolete and graphics-only rows come back like any other,
// and the secure flag is not consulted, so the caller must act on both. The typed pointer must not
// be null. The result points into the constant table: it stays valid for the whole run and must
// not be freed.
const CommandRow* find_command(const char* typed)
{
    // Where char is signed, a byte such as 0xC3 would be negative, pass the test below and index
    // before the start of the arrays. The cast makes it 195. An empty string gives 0 here and
    // matches nothing, as no word in the table is empty.
    unsigned char first = (unsigned char)typed[0];
    // No command word starts with a byte outside ASCII, so such input is turned away before it is
    // used as an index.
    if (first >= 128)
        return nullptr;
    // The end is exclusive. Going upwards is what gives earlier rows priority: "do" passes delete,
    // dbuffer, display and draw, then stops at do, while "dou" goes on to double. Hence a word
    // that is a prefix of another must stand above it, as orb does above orbit and show above
    // showpnm, or its full spelling would find the longer one.
    for (int r = groups.begin[first]; r < groups.end[first]; ++r)
        if (is_abbrev(typed, rows[r].word))
            return &rows[r];
    // Reached when the character has no group, as with y, or when no word in its group begins with
    // the typed text.
    return nullptr;
}

// The upper bound for walking the table with command_row, deprecated and obsolete words included.
int command_row_count()
{
    // The size is an unsigned std::size_t; the cast lets callers compare it with an int index
    // without mixing signs.
    return (int)std::size(rows);
}

// Gives rows in table order, which is also the order of matching, so a listing made this way shows
// which word wins a shared prefix. The reference is to constant storage and stays valid.
const CommandRow& command_row(int index)
{
    // The index is not checked: it must lie from 0 to command_row_count() - 1, which is 352 for
    // the present table.
    return rows[index];
}
