// The Main page and the button actions the pages share.
#include "ui/panel_pages.h"

#include <algorithm>
#include <string>

#include "render/display.h"
#include "render/tubes.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"

void build_main_page()
{
}

void panel_button_action(int)
{
}

// The lines the information buttons stand for, by code; null: no line.
static const char* const info_button_lines[] = {
    "writhe", "homfly", "alex",  "lnknum", "length", "angle",   "thick",
    "energy", "dowker", nullptr, "acn",    "abn",    "alex -1",
};
constexpr int INFO_BUTTON_HINTS = 5;  // clicks that show what the line is

void info_button_action(int code)
{
    static int hints_shown = 0;
    if (code == 9) {
        const char* folder = preferences_folder();
        if (folder)  // quoted, so a folder with blanks stays one word
            execute_command_text((std::string("www file \"") + folder + "/quorvanerc.qvs\"").c_str());
        return;
    }
    if (code < 0 || code >= (int)std::size(info_button_lines) || !info_button_lines[code])
        return;
    const char* line = info_button_lines[code];
    if (hints_shown < INFO_BUTTON_HINTS) {
        ++hints_shown;
        print_message("\n\n\nClicking that button is equivalent to entering `%s' into the Command "
                      "Window\n\n",
                      line);
    }
    execute_command_text(line);
}

void tube_counts_changed()
{
    params.ncurve = std::max(1, params.ncurve);
    if (tube_rings.max_nseg > 0)  // 0 until the ring arrays are made
        params.nsegments = std::min(params.nsegments, tube_rings.max_nseg);
    params.nsegments = std::max(2, params.nsegments);
    post_redisplay_if_dirty();
}
