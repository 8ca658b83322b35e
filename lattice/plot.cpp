// The strip chart's ring buffer and the plot command.
#include "lattice/plot.h"

#include <cmath>
#include <cstdlib>

#include "lattice/commands.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Keeps the latest samples in a ring buffer and lets the plot command size, style and show it.
// Samples are pushed with a running count and read back by age, both taken modulo the buffer size.
// There is no buffer at the start, so pushes are dropped until "plot numvalues N" allocates one.
// Drawing is left to plot_draw_hook, called only while the chart is visible.
StripChart strip_chart = {false, nullptr, 0, 0, 0, PlotStyle::lines, 25, 25, 1};
void (*plot_draw_hook)() = nullptr;

constexpr int PLOT_MIN_VALUES = 40;
constexpr int PLOT_MAX_VALUES = 10000;
constexpr double PLOT_SINE_RATE = 9.686577348568528;  // radians per second of the test value

void plot_push_value(double value)
{
    StripChart& c = strip_chart;
    if (!c.values || c.numvalues <= 0)
        return;
    // Once the buffer is full, each push replaces the oldest sample, and this count moves the
    // reading start along with it.
    if (c.pushed >= c.numvalues)
        ++c.overwrites;
    c.values[c.pushed % c.numvalues] = std::fabs(value);
    ++c.pushed;
}

void plot_reset()
{
    strip_chart.visible = false;
    // The buffer and its old samples stay; only the counts restart, so readers must go by pushed
    // to know which entries are current.
    strip_chart.pushed = strip_chart.overwrites = 0;
}

double plot_value_at(int i)
{
    const StripChart& c = strip_chart;
    if (!c.values || c.numvalues <= 0)
        return 0;
    // Index 0 is the oldest sample. With 40 slots and 42 pushes, overwrites is 2, so index 0 reads
    // slot 2 and index 39 reads slot 1, the newest.
    return c.values[(i + c.overwrites) % c.numvalues];
}

void plot_draw()
{
    if (strip_chart.visible && plot_draw_hook)
        plot_draw_hook();
}

// numvalues [N]
static void plot_numvalues(const CommandWords& w)
{
    StripChart& c = strip_chart;
    if (w.count >= 2) {
        free(c.values);
        c.values = nullptr;
        int n = w.ints[1];
        // An N out of range is replaced, not refused: a window 800 wide with origin 25 gives 800 -
        // 30 = 770. This fallback is held to at least 1, not to the usual limits.
        if (n < PLOT_MIN_VALUES || n > PLOT_MAX_VALUES) {
            // What fits between the origin and the window's right edge.
            n = round_to_int(windows[VIEW_WINDOW].width - (c.origin_x + 5));
            if (n < 1)
                n = 1;
            print_message("using `plot numvalues %d'\n", n);
        }
        c.numvalues = n;
        // The counts belong to the old size and would point at wrong slots under the new one.
        c.pushed = c.overwrites = 0;
        c.values = (double*)calloc((size_t)n, sizeof(double));
        if (!c.values) {
            // A size of 0 with a null buffer makes later pushes and reads return early.
            c.numvalues = 0;
            print_error("!out of memory");
            return;
        }
    }
    print_message("plotting %d values\n", c.numvalues);
}

namespace {
enum class Sub { init, on, off, toggle, numvalues, origin, scale, sine, lines, points };
struct SubRow {
    const char* word;
    Sub sub;
};
}  // namespace

// Order picks abbreviations: "o" is on, "p" points.
static constexpr SubRow sub_words[] = {
    {"init", Sub::init},   {"on", Sub::on},       {"off", Sub::off},   {"toggle", Sub::toggle},
    {"numvalues", Sub::numvalues}, {"origin", Sub::origin}, {"scale", Sub::scale}, {"sine", Sub::sine},
    {"lines", Sub::lines}, {"points", Sub::points},
};

// plot init | on | off | toggle | numvalues [N] | origin [X Y] | scale [S] | sine | lines | points
void cmd_plot(CommandWords& w)
{
    if (!graphics_enabled)
        return;
    const char* typed = w.count >= 1 ? w.words[1] : "";
    const SubRow* found = nullptr;
    // The first match wins, so the table's order settles ambiguous words: "s" picks scale before
    // sine.
    for (const SubRow& row : sub_words)
        if (is_abbrev(typed, row.word)) {
            found = &row;
            break;
        }
    if (!found) {
        print_error_s("!unknown option `%s'", typed);
        return;
    }
    StripChart& c = strip_chart;
    switch (found->sub) {
    case Sub::init: plot_reset(); break;
    case Sub::on: c.visible = true; break;
    case Sub::off: c.visible = false; break;
    case Sub::toggle: c.visible = !c.visible; break;
    case Sub::numvalues: plot_numvalues(w); break;
    case Sub::origin:
        if (w.count >= 3) {
            c.origin_x = w.doubles[1];
            c.origin_y = w.doubles[2];
        }
        print_message("plot origin is set to (%f, %f)\n", c.origin_x, c.origin_y);
        break;
    case Sub::scale:
        if (w.count >= 2)
            c.scale = w.doubles[1];
        print_message("plot scale is set to %f\n", c.scale);
        break;
    // Pushes one test sample between 0 and 216, so repeated calls are needed to draw a wave.
    case Sub::sine: plot_push_value((std::sin(PLOT_SINE_RATE * get_time()) + 1) * 108); break;
    case Sub::lines: c.style = PlotStyle::lines; break;
    case Sub::points: c.style = PlotStyle::points; break;
    }
    // Reached by every recognised subcommand, even one that only prints a setting.
    redraw_view_window();
}
