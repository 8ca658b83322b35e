// The `txt' command: its options, told apart on four characters, and the
// forms that place texts, read them from a file or run their commands.
#include "ui/text_objects.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/linking.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/load_save.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "ui/panel_in_view.h"
#include "ui/windows.h"

// Options are told apart by their first four characters; shorter keywords
// must be typed whole.
static bool option_is(const char* typed, const char* keyword)
{
    // Three typed letters do not reach a longer keyword, since the terminating zero already
    // differs from the keyword's fourth letter: `bor' is not border, while `bord' is. Whatever
    // follows the fourth letter is ignored. Four letters are enough to part bcolour (`bcol') from
    // bcomp (`bcom').
    if (strlen(keyword) < 4)
        return strcmp(typed, keyword) == 0;
    return strncmp(typed, keyword, 4) == 0;
}

static bool is_number(const CommandWords& w, int i)
{
    // words counts the command itself but kinds, ints and doubles do not, so argument i is
    // words[i] and kinds[i - 1]. The same shift holds wherever numbers are read: in `txt bead 3.5
    // hello' the text is words[3] and 3.5 is doubles[1].
    return (w.kinds[i - 1] & (WORD_REAL | WORD_INTEGER)) != 0;
}

static bool refused_securely(const CommandWords& w)
{
    // True means that the command is refused and the error already printed, so the caller just
    // drops its work. It guards the forms that read a file, run commands or attach a command to a
    // text.
    if (!secure_mode)
        return false;
    print_error("!not allowed when running securely: %s", w.line ? w.line : "txt");
    return true;
}

static bool enough(const CommandWords& w, int needed)
{
    // count leaves out the command word: `txt voffset 1 2' has count 3 against the 4 needed, and
    // the message asks for 1 more.
    if (w.count >= needed)
        return true;
    print_error("!too few arguments, %d more required", needed - w.count);
    return false;
}

// "on" and "off" exactly, a prefix of "toggle" flips; false after an error.
static bool switch_value(const char* word, int current, int* result)
{
    // After an unknown word *result is left as it was, so callers must look at the return value
    // before using it.
    if (strcmp(word, "on") == 0)
        *result = 1;
    else if (strcmp(word, "off") == 0)
        *result = 0;
    else if (is_abbrev(word, "toggle"))
        *result = !current;
    else {
        print_error("!Unknown option `%s'", word);
        return false;
    }
    return true;
}

static void set_colour_option(const CommandWords& w)
{
    // The letters of the option pick the target: b the border, f the fill, sf the fill of a
    // selected text, another s its text colour. Plain `colour' falls through to the ordinary text
    // colour.
    const char* option = w.words[1];
    TextState& s = text_state;
    double* colour = s.colour;
    if (option[0] == 'b')
        colour = s.border_colour;
    else if (option[0] == 'f')
        colour = s.fill_colour;
    else if (option[0] == 's')
        colour = option[1] == 'f' ? s.select_fill_colour : s.select_colour;
    // An alpha that is not typed comes from the `alpha' setting. The count tells the forms apart:
    // `colour red 0.5' has count 3, a name and an alpha, while `colour 1 0 0 0.5' has count 5,
    // three components and an alpha.
    double r = 0, g = 0, b = 0, a = s.alpha;
    switch (w.count) {
    case 2:
    case 3:
        if (!parse_colour(w.words[2], nullptr, nullptr, nullptr, nullptr, &r, &g, &b))
            return;
        if (w.count == 3)
            a = w.doubles[2];
        break;
    case 4:
    case 5:
        r = w.doubles[1];
        g = w.doubles[2];
        b = w.doubles[3];
        if (w.count == 5)
            a = w.doubles[4];
        break;
    default:
        print_error("!Wrong number of arguments");
        return;
    }
    // Storing comes last, so an unknown colour name or a wrong count leaves the old colour in
    // place.
    txt_set_colour(colour, r, g, b, a);
}

static void add_file_lines(const CommandWords& w)
{
    // Serves `txt x y file name': each line of the file becomes a screen text of its own, without
    // a command.
    FILE* file = nullptr;
    const char* name = w.words[4];
    if (!open_in_path(name, "r", &file) || !file)
        return;
    char* line = nullptr;
    size_t size = 0;
    ssize_t length;
    int line_number = 0;
    bool first = true;
    while ((length = getline(&line, &size, file)) >= 0) {
        ++line_number;
        // getline keeps the line's newline, which must go before the length is tested and the text
        // is measured for its width.
        strip_newlines(line);
        if (strlen(line) > (size_t)TXT_FILE_LINE_LIMIT) {
            print_error("!line %d of `%s' is longer than %d characters, skipped", line_number,
                        name, TXT_FILE_LINE_LIMIT);
            continue;
        }
        // The first line added takes the typed y word and the later ones `a', one lineskip below
        // the text before: from y 100 with lineskip 25 they stand at 100, 75 and 50. A skipped
        // line leaves no gap, because first and the last position change only when a text is
        // added. txt_add copies the text, so getline may reuse its buffer.
        txt_add(TXT_SCREEN, 0, line, nullptr, w.words[1], first ? w.words[2] : "a", 0,
                w.doubles[0], first ? w.doubles[1] : 0, text_state.depth);
        first = false;
    }
    // One buffer served the whole loop, grown by getline as needed, so it is freed once here.
    free(line);
    fclose(file);
}

static void txt_set(const CommandWords& w)
{
    if (!enough(w, 2))
        return;
    const char* word = w.words[2];
    TextObject* newest = txt_newest();
    // The forms that change the newest text do nothing when the list is empty; only the live texts
    // report that case, inside txt_set_live_text.
    if (is_abbrev(word, "name") || is_abbrev(word, "lastloaded")) {
        bool name = is_abbrev(word, "name");
        if (!newest)
            return;
        const char* text = name ? link_name : last_loaded_file;
        if (!text || !*text) {
            print_error("!Knot is not named");
            return;
        }
        txt_set_text(newest, text);
    } else if (is_abbrev(word, "xinginfo")) {
        txt_set_live_text(false);
    } else if (is_abbrev(word, "dowker")) {
        txt_set_live_text(true);
    } else if (is_abbrev(word, "ypos")) {
        if (!enough(w, 3))
            return;
        // The value waits until a later text uses the y word `a', which takes it in place of the
        // position below the last text and clears it. The anchor has to be set here too, because
        // `a' inherits last_y_anchor: `ypos -20' then means 20 pixels below the top edge, `ypos
        // 20' 20 above the bottom.
        text_state.pending_y_set = 1;
        text_state.pending_y = w.doubles[2];
        text_state.last_y_anchor = w.doubles[2] >= 0 ? 0 : 1;
    } else if (is_abbrev(word, "selected")) {
        if (newest)
            txt_select(newest);
    } else if (is_abbrev(word, "QVbuild")) {
        if (!newest)
            return;
        char text[80];
        snprintf(text, sizeof text, "Quorvane Version %.4f (build %d%s)", VERSION_NUMBER,
                 BUILD_NUMBER, BUILD_TAG);
        txt_set_text(newest, text);
    } else {
        print_error("!Unknown option `%s'", word);
    }
}

static void txt_hack()
{
    char text[120];
    if (ncomps == 2) {
        // The order matters: the linking number needs both components, so it is taken first. The
        // link is then saved, cut down by `keep 0' for the writhe, and loaded again so that the
        // user's link comes back.
        static const char* const lines[] = {"lnknum", "save |h", "keep 0", "writhe", "load |h"};
        for (const char* l : lines)
            execute_command_line_quietly(l);
        snprintf(text, sizeof text, "Lk = %d, Tw = ?, Wr = %d", last_unsigned_lk, last_writhe);
    } else {
        snprintf(text, sizeof text, "must have two components");
    }
    char line[200];
    // Goes back through the txt command's screen form: x word `c' anchors the text to the middle
    // of the window, y is 60 and the quotes keep the text one argument.
    snprintf(line, sizeof line, "txt c 60 \"%s\"", text);
    execute_command_line(line);
}

static void txt_delete_option(const CommandWords& w)
{
    // A single word that is no keyword is taken as the start of a text, and the oldest text
    // beginning with it goes. Texts that themselves begin with a keyword such as `last' can be
    // reached through the `match' form.
    if (w.count == 2) {
        const char* word = w.words[2];
        if (is_abbrev(word, "first"))
            txt_delete(text_objects);
        else if (is_abbrev(word, "last"))
            txt_delete(txt_newest());
        else if (is_abbrev(word, "all"))
            while (text_objects)
                txt_delete(text_objects);
        else
            txt_delete_by_prefix(word);
    } else if (w.count == 3 && is_abbrev(w.words[2], "match")) {
        txt_delete_by_prefix(w.words[3]);
    } else if (w.count == 3 && is_abbrev(w.words[2], "group")) {
        // Batching keeps txt_delete_group from posting a redraw for each object. The old value is
        // put back before the one redraw is posted, so a batch that was already open stays quiet.
        bool batching = text_state.batching;
        text_state.batching = 1;
        txt_delete_group(w.ints[2]);
        text_state.batching = batching;
        txt_post_redisplay(true);
    } else if (w.count == 3) {
        print_error("!Unknown option `%s'", w.words[2]);
    } else {
        print_error("!Wrong number of arguments");
    }
}

// The bcomp, ecomp and bead forms: a number, a text and perhaps a command.
static void add_on_link(const CommandWords& w, int kind)
{
    if (!enough(w, 3))
        return;
    // A command of one character counts as none, here as in txt_add, so it is not refused either.
    const char* command = w.count >= 4 ? w.words[4] : nullptr;
    if (command && strlen(command) > 1 && refused_securely(w))
        return;
    // Both readings of the number are passed: txt_add uses the integer for the component forms and
    // the real for `bead', where 3.5 means halfway from bead 3 to the next.
    txt_add(kind, w.ints[1], w.words[3], command, nullptr, nullptr, w.doubles[1], 0, 0, 0);
}

static void txt_option(const CommandWords& w)
{
    // Named options are tested first and the placement forms last, so a text's x word is looked at
    // as a coordinate only when it matches no option. Short placement words such as `r' or `l' get
    // through because `right' and `left' need four letters.
    TextState& s = text_state;
    const char* option = w.words[1];
    int n = w.count;
    if (option_is(option, "init") && n == 1) {
        txt_reset();
    } else if (option_is(option, "bcomp")) {
        add_on_link(w, TXT_FIRST_BEAD);
    } else if (option_is(option, "ecomp")) {
        add_on_link(w, TXT_LAST_BEAD);
    } else if (option_is(option, "bead")) {
        add_on_link(w, TXT_BEAD);
    } else if (option_is(option, "colour") || option_is(option, "bcolour") ||
               option_is(option, "fcolour") || option_is(option, "scolour") ||
               option_is(option, "sfcolour")) {
        set_colour_option(w);
    } else if (option_is(option, "recolour")) {
        double r, g, b;
        if (enough(w, 2) &&
            parse_colour(w.words[2], nullptr, nullptr, nullptr, nullptr, &r, &g, &b))
            txt_recolour_all(r, g, b);
    } else if (option_is(option, "border") || option_is(option, "fill") ||
               option_is(option, "select") || option_is(option, "subwindows") ||
               option_is(option, "autohide")) {
        if (!enough(w, 2))
            return;
        // A null flag stands for `subwindows', whose state lives in the embedded panel and has to
        // be changed through its own function, not by a plain store.
        int* flag = option_is(option, "border")   ? &s.border
                    : option_is(option, "fill")   ? &s.fill
                    : option_is(option, "select") ? &s.selectable
                    : option_is(option, "autohide") ? &s.autohide
                                                    : nullptr;
        int current = flag ? *flag : embedded_panel.shown;
        int value = 0;
        if (switch_value(w.words[2], current, &value)) {
            if (flag)
                *flag = value;
            else {
                set_embedded_panel_shown(value);
                txt_post_redisplay(false);
            }
        }
        // Runs after any option of this group while autohide is set, not just after `autohide on'.
        // Besides installing the motion callback it restarts the idle time and copies the current
        // hide time for the pointer.
        if (s.autohide)
            txt_set_autohide(1);
    } else if (option_is(option, "hide")) {
        if (n >= 2)
            s.hide = w.doubles[1];
        // Counts as mouse motion even without a value, so texts that have faded from idleness show
        // again for their hide time.
        txt_note_motion();
    } else if (option_is(option, "awake")) {
        if (!enough(w, 2))
            return;
        const char* word = w.words[2];
        // A word chooses what the delay is counted from and a number sets the delay itself, so
        // `awake timer' and `awake 3' are two commands, in either order. Both affect only texts
        // made afterwards.
        if (isalpha((unsigned char)word[0])) {
            if (is_abbrev(word, "timer"))
                s.awake_from_timer = 1;
            else if (is_abbrev(word, "create"))
                s.awake_from_timer = 0;
            else {
                print_error("!unknown option `%s'", word);
                return;
            }
        } else {
            s.awake = w.doubles[1];
        }
        if (params.verbose)
            print_message("awake time is %.1f seconds after %s\n", s.awake,
                          s.awake_from_timer ? "timer" : "create");
    } else if (option_is(option, "hspace")) {
        if (n >= 2)
            s.hspace = w.doubles[1];
        print_message("hspace is %f\n", s.hspace);
    } else if (option_is(option, "voffset")) {
        if (!enough(w, 4))
            return;
        // The offset is a setting for new texts: txt_add copies it along with the flag that makes
        // drawing apply it.
        s.voffset = Vector{w.doubles[1], w.doubles[2], w.doubles[3]};
        s.flags |= TXT_VIEW_OFFSET;
    } else if (option_is(option, "hack")) {
        if (!refused_securely(w))
            txt_hack();
    } else if (option_is(option, "expire")) {
        if (n >= 2)
            s.expire = w.doubles[1];
        if (params.verbose) {
            char duration[80];
            duration_text(duration, sizeof duration, s.expire);
            print_message("txt objects expire %s after creation\n", duration);
        }
    } else if (option_is(option, "on")) {
        s.display_off = 0;
    } else if (option_is(option, "off")) {
        s.display_off = 1;
    } else if (option_is(option, "toggle")) {
        s.display_off = !s.display_off;
    } else if (option_is(option, "right")) {
        s.alignment = TXT_ALIGN_RIGHT;
    } else if (option_is(option, "left")) {
        s.alignment = TXT_ALIGN_LEFT;
    } else if (option_is(option, "centre")) {
        s.alignment = TXT_ALIGN_CENTRE;
    } else if (option_is(option, "depth")) {
        if (enough(w, 2))
            s.depth = w.doubles[1];
    } else if (option_is(option, "list")) {
        txt_list();
    } else if (option_is(option, "push")) {
        txt_save_state(1);
    } else if (option_is(option, "pop")) {
        txt_save_state(0);
    } else if (option_is(option, "delete")) {
        txt_delete_option(w);
    } else if (option_is(option, "unselect")) {
        if (n == 3 && is_abbrev(w.words[2], "group")) {
            txt_unselect_group(w.ints[2]);
            txt_post_redisplay(true);
        } else {
            print_error("!Wrong number of arguments");
        }
    } else if (option_is(option, "enable") || option_is(option, "disable")) {
        if (enough(w, 2))
            txt_enable_option(option[0], w.words[2]);
    } else if (option_is(option, "font")) {
        if (!enough(w, 2))
            return;
        // The range is tested before txt_set_font_number casts the number to a font without a
        // check of its own.
        if (!is_number(w, 2) || w.ints[1] < 0 || w.ints[1] > 6)
            print_error("!Invalid number, use from 0 to 6");
        else
            txt_set_font_number(w.ints[1]);
    } else if (option_is(option, "space")) {
        // Just the first character counts. With `txt space _' a later text typed as a_b is shown
        // as `a b'.
        if (n == 2)
            s.space = w.words[2][0];
        else
            print_error("!Wrong number of arguments");
    } else if (option_is(option, "lineskip")) {
        if (n == 2)
            s.lineskip = w.doubles[1];
        else
            print_error("!Wrong number of arguments");
    } else if (option_is(option, "group")) {
        // With one argument this sets the group of texts still to be made; with two, as in `group
        // 3 off', it shows or hides existing ones.
        if (n == 2)
            txt_set_group(w.ints[1]);
        else if (n == 3)
            txt_group_show(w.words[2], w.ints[1], w.words[3]);
        else
            print_error("!Wrong number of arguments");
    } else if (option_is(option, "set")) {
        txt_set(w);
    } else if (option_is(option, "clobber")) {
        if (enough(w, 2))
            s.clobber = w.doubles[1] != 0;
    } else if (option_is(option, "silent")) {
        if (enough(w, 2))
            s.silent = w.doubles[1] != 0;
    } else if (option_is(option, "xing")) {
        if (!enough(w, 2))
            return;
        s.xing = is_abbrev(w.words[2], "toggle") ? !s.xing : w.doubles[1] != 0;
        // Switching the labels off also removes those already made, which all carry the label
        // group.
        if (!s.xing)
            txt_delete_group(TXT_LABEL_GROUP);
    } else if (option_is(option, "alpha")) {
        if (enough(w, 2))
            s.alpha = w.doubles[1];
    } else if (n == 4 && strcmp(w.words[3], "file") == 0) {  // exact: only that word
        // Must be tested before the general screen form, which would take `txt 10 20 file notes'
        // as the text `file' with the command `notes'.
        if (!refused_securely(w))
            add_file_lines(w);
    } else if (option_is(option, "exec")) {
        if (n == 1) {
            print_error("!wrong number of arguments");
            return;
        }
        // Without a group number the text is looked for in the current group.
        if (!refused_securely(w))
            txt_run_named(w.words[2], n >= 3 ? w.ints[2] : s.group);
    } else if (option_is(option, "phantom")) {
        txt_set_phantom(n >= 2 ? w.words[2] : nullptr);
    } else if (n >= 4 && is_number(w, 1) && is_number(w, 2) && is_number(w, 3)) {
        // Three leading numbers mean a point in space, so this comes before the screen form: `txt
        // 1 2 3 hello' is placed in space, `txt 10 20 hello' in the window.
        const char* command = n >= 5 ? w.words[5] : nullptr;
        if (command && strlen(command) > 1 && refused_securely(w))
            return;
        txt_add(TXT_SPACE, 0, w.words[4], command, nullptr, nullptr, 0, w.doubles[0],
                w.doubles[1], w.doubles[2]);
    } else if (n >= 3) {
        // The position goes to txt_add both as words and as numbers: the words carry letters such
        // as `c40' or `a', the numbers are used when no letter applies.
        const char* command = n >= 4 ? w.words[4] : nullptr;
        if (command && strlen(command) > 1 && refused_securely(w))
            return;
        txt_add(TXT_SCREEN, 0, w.words[3], command, w.words[1], w.words[2], 0, w.doubles[0],
                w.doubles[1], s.depth);
    } else {
        print_error("!Unknown option `%s'", option);
    }
}

void cmd_txt(CommandWords& w)
{
    if (!graphics_up() || window_options.vj_mode)
        return;
    // The on, off and toggle options just change the flag; comparing it before and after lets one
    // place post the redraw, and only for a real change.
    int display_off = text_state.display_off;
    txt_option(w);
    if (text_state.display_off != display_off && !text_state.batching)
        txt_post_redisplay(false);
}
