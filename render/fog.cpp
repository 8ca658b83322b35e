// The `fog` command. OpenGL keeps the fog state; this module keeps only the
// colour it last gave and whether the defaults were set in this run.
#include "render/commands.h"

#include <GL/gl.h>
#include <GL/freeglut.h>

#include "render/render_local.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// Turns one command into a change or a printout of the view window's OpenGL fog. cmd_fog makes
// that window current first, because the helpers work on the current GL context, and gives the
// defaults on its first run. Without further words the settings are read back from GL and printed;
// otherwise set_fog_option applies one option, and its result decides whether a redraw is posted.
static float fog_colour[4] = {0, 0, 0, 0};
static GLint fog_mode = GL_LINEAR;
static bool fog_initialised = false;

static void fog_colour_from_background()
{
    // The clear colour is copied at this moment. After the first setup, a new background reaches
    // the fog only when the colour option is given without numbers.
    glGetFloatv(GL_COLOR_CLEAR_VALUE, fog_colour);
    glFogfv(GL_FOG_COLOR, fog_colour);
}

// Fog itself stays as it was: only the settings get their first values.
static void init_fog()
{
    fog_colour_from_background();
    fog_mode = GL_LINEAR;
    glFogi(GL_FOG_MODE, fog_mode);
    // Linear fog blends between these distances: at 8.5 the factor is (10 - 8.5) / (10 - 7) = 0.5,
    // half fog. The density below counts only in the exp and exp2 modes.
    glFogf(GL_FOG_START, 7);
    glFogf(GL_FOG_END, 10);
    glFogf(GL_FOG_DENSITY, 0.2f);
    fog_initialised = true;
}

static void report_fog()
{
    float density = 0, start = 0, end = 0, colour[4] = {0, 0, 0, 0};
    glGetFloatv(GL_FOG_DENSITY, &density);
    glGetFloatv(GL_FOG_START, &start);
    glGetFloatv(GL_FOG_END, &end);
    glGetFloatv(GL_FOG_COLOR, colour);
    glGetIntegerv(GL_FOG_MODE, &fog_mode);
    print_message("density = %f, start = %f, end = %f\ncolour = (%f, %f, %f, %f), mode = ",
                  density, start, end, colour[0], colour[1], colour[2], colour[3]);
    print_message("%s", fog_mode == GL_EXP ? "exp.\n" : fog_mode == GL_EXP2 ? "exp2.\n" : "linear.\n");
    print_message("fog is currently %s", glIsEnabled(GL_FOG) ? "enabled.\n" : "disabled.\n");
}

// Order picks abbreviations: "e" is exp.
static constexpr const char* mode_words[] = {"linear", "exp", "exp2"};
// Parallel to mode_words: the index found there picks the GL value here, so both lists must change
// together.
static constexpr GLint mode_values[] = {GL_LINEAR, GL_EXP, GL_EXP2};

// False after an error.
static bool set_fog_mode(const char* word)
{
    int k = find_keyword(word, mode_words);
    if (k >= 0) {
        fog_mode = mode_values[k];
        glFogi(GL_FOG_MODE, fog_mode);
        return true;
    }
    print_error("!Unknown for mode, choose from (linear, exp, exp2).");
    return false;
}

// False after an error.
static bool set_fog_option(CommandWords& w)
{
    const char* option = w.words[1];
    // The tests run in order, so an abbreviation that fits several options takes the first of
    // them.
    if (is_abbrev(option, "on")) {
        glEnable(GL_FOG);
    } else if (is_abbrev(option, "off")) {
        if (!glIsEnabled(GL_FOG))
            return false;  // nothing changes, nothing to redraw
        glDisable(GL_FOG);
    } else if (is_abbrev(option, "mode")) {
        return set_fog_mode(w.words[2]);
    } else if (is_abbrev(option, "range")) {
        glFogf(GL_FOG_START, (float)w.doubles[1]);
        glFogf(GL_FOG_END, (float)w.doubles[2]);
    } else if (is_abbrev(option, "density")) {
        glFogf(GL_FOG_DENSITY, (float)w.doubles[1]);
    } else if (is_abbrev(option, "start")) {
        glFogf(GL_FOG_START, (float)w.doubles[1]);
    } else if (is_abbrev(option, "end")) {
        glFogf(GL_FOG_END, (float)w.doubles[1]);
    } else if (is_abbrev(option, "colour") || is_abbrev(option, "color")) {
        // One number after the option is enough to take this branch, which reads all four
        // components.
        if (w.count > 1) {
            for (int k = 0; k < 4; ++k)
                fog_colour[k] = (float)w.doubles[1 + k];
            glFogfv(GL_FOG_COLOR, fog_colour);
        } else {
            fog_colour_from_background();
        }
    } else {
        print_error("!Unknown option.");
        return false;
    }
    return true;
}

void cmd_fog(CommandWords& w)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    // This comes before the report, so that even a first call without words prints the defaults
    // set here.
    if (!fog_initialised)
        init_fog();
    if (w.count == 0) {
        report_fog();
        return;
    }
    if (set_fog_option(w))
        post_window_redisplay(VIEW_WINDOW);
}
