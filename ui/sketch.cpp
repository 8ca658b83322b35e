// Sketch mode: beads placed with the mouse on the two drawing levels,
// crossings lifted or pushed as drawn, and the Sketch page's operations on
// the drawing.
#include "ui/sketch.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/knot_changed.h"
#include "construct/placing.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/clearance.h"
#include "knot/colour.h"
#include "knot/commands.h"
#include "knot/drawing_styles.h"
#include "knot/kernels.h"
#include "knot/memory.h"
#include "knot/vector.h"
#include "render/component_colours.h"
#include "render/display_extras.h"
#include "render/stereo.h"
#include "render/trackball.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/modes.h"
#include "ui/picking.h"

// Builds a link bead by bead from mouse clicks and drags, keeping strands clear of each other
// where they cross on screen. A click or a long enough drag reaches new_sketch_bead, which appends
// a provisional bead and lets place_bead_on_ray move it to its place or take it back. sketch_count
// is the length of the component being drawn, which is the last one in the arena; 0 means the next
// bead starts a new one. Since undo and typed commands can change the arena in between, most
// operations first call forget_stale_sketch_component. start_sketch saves display settings that
// finish_sketch gives back.
int sketching = 0;
int sketch_count = 0;
int backdrop_button = 0;
int sketch_auto_split = 0;
int sketch_options = 1;
double sketch_scale_factor = 0.5;

constexpr int DRAG_SPACING_SQUARED = 6400;  // a dragged bead every 80 pixels
constexpr double DEDUPE_PIXELS = 10.2;      // closer clicks repeat the last bead
// Far enough from any point in the window that the repeat test in new_sketch_bead cannot match it:
// x alone differs by at least 1022 pixels.
constexpr int NOT_PLACED = -1022;
constexpr int FOUR_D_SCENE = 0x800;
constexpr int GRID_SPECIAL = 4;
constexpr int SKETCH_DRAWING = DRAW_BEADS | DRAW_CYLINDERS;
constexpr int FINISHED_DRAWING = DRAW_LARGE_BEADS | DRAW_CYLINDERS;
constexpr const char* BACKDROP_FILE = "qv-backdrop.pgm";

static int sketch_over = 0;
// Set by a press that may place beads and cleared on release; sketch_motion ignores drags without
// it.
static int sketch_button_down = 0;
static int drag_x = 0, drag_y = 0;
static int last_placed_x = NOT_PLACED, last_placed_y = NOT_PLACED;
// True while a press belongs to the on-screen text, so the drag that follows goes there and draws
// no beads.
static bool panel_click_taken = false;
static bool backdrop_shown = false;
// Tells finish_sketch to turn the view home again, because the drawing was wiped during this
// session.
static bool sketch_deleted_all = false;
static int saved_special_mode = 0;
static int saved_panic = 0;

namespace {
// What one crossing search found: whether the tested segment crossed an
// edge, and the z range of the crossed edges' ends (from 0).
struct CrossingSearch {
    bool crossed = false;
    // Both bounds start at 0, so low is never above 0 and high never below it, even when the
    // crossed edges lie wholly on one side.
    double low = 0, high = 0;
    Vector from{0, 0, 0}, to{0, 0, 0};  // the tested segment, z set to 0
    int limit = 0;                      // edges from beads below it are tested
};
}  // namespace

static void redisplay_view()
{
    post_window_redisplay(VIEW_WINDOW);
}

static void recompute_proximity_map()
{
    if (proximity_map_recompute_hook)
        proximity_map_recompute_hook();
}

void not_sketching_alert()
{
    alert("Not sketching, press `Draw' to sketch.", "OK", "OK");
    execute_command_text("panel set 0");
}

// ---- the arena check ----

bool sketch_arena_consistent()
{
    if (ncomps == 0)
        return nbeads == 0;
    if (nbeads <= 0 || comps[0].first != 0 || comps[ncomps - 1].last != nbeads - 1)
        return false;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.last < k.first || (c > 0 && k.first != comps[c - 1].last + 1))
            return false;
        for (int i = k.first; i < k.last; ++i)
            if (next_bead[i] != i + 1 || prev_bead[i + 1] != i)
                return false;
        if (next_bead[k.last] != k.first || prev_bead[k.first] != k.last)
            return false;
    }
    return true;
}

bool sketch_check(const char* label)
{
    // Without Debug nothing is tested and the answer is true, so true does not prove that the
    // arena is sound.
    if (!params.Debug)
        return true;
    print_message("Sketching, checking stuff (%s) ", label);
    if (sketch_arena_consistent()) {
        print_message("ok.\n");
        return true;
    }
    char text[200];
    snprintf(text, sizeof text, "Failing sketching check at %s.\n", label);
    alert(text, "OK", "OK");
    print_message("%s", text);
    printf("number of beads = %d.\n", nbeads);
    for (int b = 0; b < nbeads; ++b)
        printf("%d <-- %d --> %d\n", prev_bead[b], b, next_bead[b]);
    printf("number of components = %d.\n", ncomps);
    for (int c = 0; c < ncomps; ++c)
        printf("component %d:  first %d, last %d\n", c, comps[c].first, comps[c].last);
    fflush(stdout);
    return false;
}

// ---- growing and shrinking the drawn component ----

// A drawing that commands behind the mode's back changed (undo, a typed
// delete) no longer ends in the component being drawn: the next bead then
// starts a new one instead of writing past the link.
static void forget_stale_sketch_component()
{
    if (sketch_count <= 0)
        return;
    // Drawing 3 beads as 4 to 6 gives 6 - 4 + 1 = 3, a match. If an undo takes bead 6 away the
    // length is 2, and the count is dropped.
    if (ncomps == 0 || comps[ncomps - 1].last != nbeads - 1 ||
        comps[ncomps - 1].last - comps[ncomps - 1].first + 1 != sketch_count)
        sketch_count = 0;
}

// Bead nbeads at p, appended to the last component or starting a new open
// one; false, nothing changed, when the arena cannot grow.
static bool append_bead(const Vector& p, bool new_component)
{
    // Room is reserved before anything is written, which is what lets a failure leave the link
    // unchanged.
    if (!reserve_construction(1, 1, 0))
        return false;
    int b = nbeads;
    beads[b] = p;
    velocities[b] = accelerations[b] = Vector{0, 0, 0};
    // An empty arena forces a new component whatever the caller asked, as there is none to extend.
    // sketch_count is left to the caller.
    if (new_component || ncomps == 0) {
        Component& k = comps[ncomps];
        k.first = b;
        k.closed = 0;
        k.flags = 0;
        ++ncomps;
    }
    // last must be set before relink_component runs, since the ring is rebuilt from the
    // component's range.
    comps[ncomps - 1].last = b;
    ++nbeads;
    relink_component(ncomps - 1);
    params.nbeads = nbeads;
    params.ncomps = ncomps;
    params.dirty = params.locdirty = 1;
    return true;
}

// Takes the last bead off the last component without a word.
static int remove_last_bead()
{
    // Needs at least one bead and one component; neither is checked here. A component down to its
    // only bead disappears with it, and a closed one is opened.
    int removed = nbeads - 1;
    Component& k = comps[ncomps - 1];
    if (k.last == k.first) {
        --ncomps;
    } else {
        k.closed = 0;
        --k.last;
        relink_component(ncomps - 1);
    }
    --nbeads;
    --sketch_count;
    params.nbeads = nbeads;
    params.ncomps = ncomps;
    params.dirty = params.locdirty = 1;
    return removed;
}

void delete_last_sketch_bead()
{
    if (!sketching) {
        not_sketching_alert();
        return;
    }
    forget_stale_sketch_component();
    if (sketch_count == 0) {
        if (ncomps == 0) {
            print_error("!No beads to delete.");
            return;
        }
        // With nothing in progress, the last finished component is taken up again. If it was
        // closed with 5 beads, the count becomes 5, one bead goes, and the next click extends the
        // 4 left in an open strand.
        sketch_count = comps[ncomps - 1].last - comps[ncomps - 1].first + 1;
    }
    int removed = remove_last_bead();
    // The point it was placed at no longer holds a bead: a click there counts.
    last_placed_x = last_placed_y = NOT_PLACED;
    redisplay_view();
    recompute_proximity_map();
    print_message("Bead number #%d deleted.\n", removed);
    sketch_check("delete bead");
}

void delete_all_sketch()
{
    if (!sketching) {
        not_sketching_alert();
        return;
    }
    sketch_deleted_all = true;
    sketch_count = 0;
    last_placed_x = last_placed_y = NOT_PLACED;
    delete_component(0, "all", 1);
    redisplay_view();
    recompute_proximity_map();
}

// ---- placing a bead ----

static Vector ray_at_height(const Vector& o, const Vector& u, double h)
{
    // u.z must not be zero; place_bead_on_ray turns such rays away first. From o.z = 10 with u.z =
    // -1, reaching h = 1 takes t = 9.
    double t = (h - o.z) / u.z;
    return Vector{o.x + t * u.x, o.y + t * u.y, h};
}

static void jitter(Vector& p)
{
    Vector j;
    // The offset is scaled to a thousandth of params.close, so it breaks exact alignments without
    // visibly moving the bead.
    random_cube_vector(j, 0.001 * params.close);
    p.x += j.x;
    p.y += j.y;
    p.z += j.z;
}

// The edge callback of the crossing search: edge i -> next(i) of component
// c against the search's segment, both flattened.
static void find_crossed_strands(CrossingSearch& search, int i)
{
    Vector p = beads[i], q = beads[next_bead[i]];
    // The heights are read before z is flattened: the crossing is decided on the drawing plane,
    // but the clearance needs the real z range.
    double low = std::min(p.z, q.z), high = std::max(p.z, q.z);
    p.z = q.z = 0;
    if (!segments_cross_2d(search.from, search.to, p, q))
        return;
    search.crossed = true;
    search.low = std::min(search.low, low);
    search.high = std::max(search.high, high);
}

// Every edge that exists (an open component has no closing edge) and
// starts below the limit.
static CrossingSearch search_crossings(const Vector& from, const Vector& to, int limit)
{
    CrossingSearch search;
    search.from = Vector{from.x, from.y, 0};
    search.to = Vector{to.x, to.y, 0};
    search.limit = limit;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // Components are stored in bead order, so once one starts at or past the limit the later
        // ones do too.
        if (k.first >= limit)
            break;
        // The links form a ring even in an open component, so the closed flag, not next_bead,
        // tells whether the last bead has an edge.
        int end = k.closed ? k.last : k.last - 1;
        for (int i = k.first; i <= end && i < limit; ++i)
            find_crossed_strands(search, i);
    }
    return search;
}

// Expects the bead to be already appended and counted in sketch_count; it is moved to its place or
// removed. The result is the level for the next bead: it flips after a crossing, so a long drag
// weaves alternately over and under.
int place_bead_on_ray(int over, const Vector& o, const Vector& u)
{
    int n = nbeads;
    int newest = n - 1, b = n - 2, m = sketch_count;
    // The height gap kept at a crossing, a tenth more than the required clearance: 0.55 when
    // params.close is 0.5.
    double c = 1.1 * params.close;
    double d = over ? params.alpha : -params.alpha;
    if (std::fabs(u.z) < 1e-12) {  // the ray never meets the level
        remove_last_bead();
        return over;
    }
    Vector p = ray_at_height(o, u, d);

    // The first bead has no edge to test, so it is compared with beads whose distance from the ray
    // is within params.close. With close 0.5, alpha 1 and such a bead at z = 1.2, the upper level
    // rises from 1 to 1.2 + 0.55 = 1.75.
    if (m == 1) {  // below or above every bead near the ray
        double low = d, high = d;
        for (int i = 0; i < n - 1; ++i) {
            Vector w{beads[i].x - p.x, beads[i].y - p.y, beads[i].z - p.z};
            double along = w.x * u.x + w.y * u.y + w.z * u.z;
            w = Vector{w.x - along * u.x, w.y - along * u.y, w.z - along * u.z};
            if (std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z) <= params.close) {
                low = std::min(low, beads[i].z - c);
                high = std::max(high, beads[i].z + c);
            }
        }
        beads[newest] = ray_at_height(o, u, d < 0 ? low : high);
        return over;
    }

    if (prev_bead[newest] != b) {
        print_error("!Bad data in place_bead.");
        alert("Very bad data in place_bead.", "OK", "OK");
    }
    // The edge ending at b shares a point with the new segment and must not count as a crossing.
    // With newest 7, b 6 and m 5, the limit is 5 and edge 5 to 6 is left out. When m is 2, b
    // starts its component, so edges of all earlier beads are tested.
    CrossingSearch a = search_crossings(p, beads[b], m == 2 ? b : b - 1);
    CrossingSearch previous;
    // The same search for the segment before, again leaving out the edge that touches its far end.
    if (m >= 3)
        previous = search_crossings(beads[b], beads[b - 1], m == 3 ? b - 1 : b - 2);

    Vector kept_b = beads[b];
    bool b_lifted = false;
    // Bead b already holds the height of the previous crossing, so moving it could spoil that one.
    // A further bead is put over or under b at the same x and y, and the new point follows at that
    // height.
    if (a.crossed && previous.crossed) {
        if (!append_bead(p, false)) {
            print_error("!Too many beads.");
            delete_last_sketch_bead();
            return over;
        }
        // Counted before any delete_last_sketch_bead below, which would otherwise see a length
        // mismatch and treat the component as stale.
        ++sketch_count;
        // With alpha 1, c 0.55, crossed tops at 1 and 1.2 and b at 1, the upper height is the
        // largest of 1.75, 1 and 1.55, so 1.75.
        double z = d < 0 ? std::min({std::min(a.low, previous.low) - c, d, kept_b.z - c})
                         : std::max({std::max(a.high, previous.high) + c, d, kept_b.z + c});
        Vector middle = kept_b;
        middle.z = z;
        jitter(middle);
        beads[newest] = middle;
        // If the vertical step itself comes too close, both the new point and the step are taken
        // back, leaving the strand as it was before the click.
        if (!move_keeps_clearance(middle, newest, b, ncomps - 1)) {
            delete_last_sketch_bead();
            delete_last_sketch_bead();
            return over;
        }
        p.z = z;
        // The step took the old slot, so the point to be placed now is the bead appended after it.
        newest = nbeads - 1;
    } else if (a.crossed) {
        // Only the new segment crosses something, so b can move with it and the whole edge runs at
        // one height. Crossing a strand with its top at 1 gives 1 + 0.55 = 1.55 on the upper
        // level.
        double z = d < 0 ? std::min(a.low - c, d) : std::max(a.high + c, d);
        beads[b].z = z;
        jitter(beads[b]);
        b_lifted = true;
        p.z = z;
    }
    jitter(p);
    beads[newest] = p;
    // The final test against the rest of the link; a refused bead is removed and the level is not
    // flipped.
    if (!move_keeps_clearance(p, newest, prev_bead[newest], ncomps - 1)) {
        // The lift belonged to the bead taken back.
        if (b_lifted)
            beads[b] = kept_b;
        delete_last_sketch_bead();
        return over;
    }
    return a.crossed ? !over : over;
}

int place_bead(int over, int x, int y)
{
    if (!graphics_up())
        return over;
    Vector o, u;
    screen_point_to_ray(x, y, o, u);
    return place_bead_on_ray(over, o, u);
}

int new_sketch_bead(int over, int x, int y)
{
    forget_stale_sketch_component();
    if (!reserve_construction(1, 1, 0)) {
        print_error("!Too many beads.");
        return over;
    }
    double dx = x - last_placed_x, dy = y - last_placed_y;
    // Being 10 and 2 pixels away gives 104, below 104.04, and is ignored; 10 and 3 gives 109 and
    // places a bead.
    if (dx * dx + dy * dy < DEDUPE_PIXELS * DEDUPE_PIXELS)
        return over;
    last_placed_x = x;
    last_placed_y = y;
    // The new bead starts on top of the last one; place_bead then moves it.
    Vector start = nbeads > 0 ? beads[nbeads - 1] : Vector{0, 0, 0};
    append_bead(start, sketch_count == 0);
    // Must precede place_bead, which reads the count to tell the first, second and later beads of
    // a component apart.
    ++sketch_count;
    int count_before = nbeads;
    int result = place_bead(over, x, y);
    // A bead taken back is not announced; the one before it stays as it was.
    if (nbeads >= count_before) {
        const Vector& p = beads[nbeads - 1];
        print_message("Bead #%d at (%.3f, %.3f, %.3f)\n", nbeads - 1, p.x, p.y, p.z);
    }
    redisplay_view();
    recompute_proximity_map();
    sketch_check("new bead");
    return result;
}

// ---- completing and finishing ----

void complete_sketch_component(int closed)
{
    if (!sketching) {
        not_sketching_alert();
        return;
    }
    forget_stale_sketch_component();
    if (sketch_count <= 1) {
        alert("Need at least 2 beads in component.", "OK", "OK");
        redisplay_view();
        return;
    }
    Component& k = comps[ncomps - 1];
    // With closed 0 the component simply ends as an open strand. Closing is tried first and undone
    // if the joining edge lacks clearance; sketch_count then stays, so more beads can be added.
    k.closed = closed;
    if (closed && !move_keeps_clearance(beads[k.last], k.last, k.first, ncomps - 1)) {
        print_message("\n *** Can't close component without becoming unsafe!\n");
        print_message("     Try adding a few beads so there is no obstruction between end points.\n");
        k.closed = 0;
        return;
    }
    sketch_count = 0;
    params.dirty = 1;
    redisplay_view();
    recompute_proximity_map();
    sketch_check("open closed");
}

void finish_sketch()
{
    if (!sketching)
        return;
    if (sketch_auto_split && params.stusplit <= 0)
        params.stusplit = 11;
    forget_stale_sketch_component();
    // A component left unfinished is deleted with 1 to 3 beads and closed with 4 or more.
    if (sketch_count >= 1 && sketch_count <= 3) {
        delete_component(ncomps - 1, "last", 1);
        sketch_count = 0;
        print_error("!Last component deleted due to lack of beads.");
    } else if (sketch_count >= 4) {
        complete_sketch_component(1);
    }
    // Cleared only after the completion above, which refuses to work outside the mode. The count
    // is zeroed as well, since a failed closing leaves it set.
    sketching = 0;
    sketch_count = 0;
    sketch_button_down = 0;
    set_idle_function(MODE_NORMAL);
    sketch_check("finish");
    if (backdrop_shown) {
        backdrop_button = 0;
        backdrop_shown = false;
        execute_command_text("clrfun 0");
        execute_command_text("dbuffer");
    }
    cmd_parsave(1);
    if (sketch_deleted_all)
        set_view_rotation("home", 0, 0);
    special_mode = saved_special_mode;
    params.trx = params.try_ = 0;
    knot_drawing_mode = FINISHED_DRAWING;
    redisplay_view();
    recompute_proximity_map();
    print_message("\n\n");
    if (params.clas) {
        centre_link("");
        print_message("Centering link...  Click on `undo' button if you don't want it centered.\n");
    }
    if (params.stusplit <= 0)
        print_message("Auto-splitting disabled, change `stusplit' to a non-zero value if things "
                      "get stuck during relaxation.\n");
    else
        print_message("Auto-splitting enabled, change `stusplit' to 0 if you don't want "
                      "auto-splitting.\n");
    knot_changed();
    if (params.auto_colour)
        set_hue_increment();
    else
        colour_components(0);
    sketch_check("End Game");
    // Restored last, so the value 0 set by start_sketch holds through centring and the change
    // notice.
    params.panic = saved_panic;
}

// ---- entering the mode ----

void start_sketch()
{
    if (interaction_mode == MODE_SKETCH)
        return;
    // Sketching starts only from the normal mode, with graphics, and not on a four-dimensional
    // scene.
    if (interaction_mode != MODE_NORMAL || !graphics_up() || (knot_drawing_mode & FOUR_D_SCENE)) {
        print_error("!Can't sketch while in this mode.");
        return;
    }
    // The view left the mode behind the drawing's back (`reset`, `idlefunc`):
    // the display kept at the start is still the one to give back.
    if (sketching) {
        set_idle_function(MODE_SKETCH);
        return;
    }
    backdrop_button = 0;
    backdrop_shown = false;
    sketching = 1;
    // Saved before the link's name is cleared and any bead is drawn.
    undo_save();
    set_string(&link_name, nullptr);
    set_idle_function(MODE_SKETCH);
    if (!(knot_drawing_mode & DRAW_CYLINDERS))
        params.cyl_rad = params.cthin;
    cmd_parsave(0);
    saved_special_mode = special_mode;
    // Keeps the grid bit alone for the session: 6 becomes 4, and 3 becomes 0. The full value was
    // saved just above.
    special_mode &= GRID_SPECIAL;
    set_view_rotation("home", 0, 0);
    sketch_deleted_all = false;
    params.trx = params.try_ = 0;
    saved_panic = params.panic;
    params.panic = 0;
    knot_drawing_mode = SKETCH_DRAWING;
    post_window_redisplay(PANEL_WINDOW);
    post_window_redisplay(VIEW_WINDOW);
    last_placed_x = last_placed_y = NOT_PLACED;
    sketch_count = 0;
    sketch_button_down = 0;
}

// sketch
void cmd_sketch(CommandWords&)
{
    start_sketch();
}

void reset_sketch_parameters()
{
    sketch_scale_factor = 0.5;
    sketch_options = 1;
}

void reset_sketch_flag()
{
    sketch_options = 1;
}

// ---- the backdrop picture ----

void toggle_backdrop()
{
    if (!sketching) {
        backdrop_button = 0;
        backdrop_shown = false;
        not_sketching_alert();
        return;
    }
    if (backdrop_shown) {
        execute_command_text("clrfun 0");
        execute_command_text("dbuffer");
        backdrop_shown = false;
    } else {
        FILE* f = nullptr;
        // The file is opened only to learn whether it can be found. If not, nothing is switched
        // over and the button drops back to 0 below.
        if (open_in_path(BACKDROP_FILE, "r", &f) && f) {
            fclose(f);
            backdrop_shown = true;
            make_view_window_current();
            for (const char* line :
                 {"sbuffer", "clrfun 0", "disp", "disp", "clrfun 1", "show image qv-backdrop.pgm"})
                execute_command_text(line);
        }
    }
    backdrop_button = backdrop_shown ? 1 : 0;
    redisplay_view();
}

// ---- the view's callbacks ----

static int fold_split_stereo(int x)
{
    // Maps a click in the second stereo image onto the first: with a width of 400, x = 650 becomes
    // 250, while 400 itself stays.
    int half = windows[VIEW_WINDOW].reshape_width;
    return split_stereo_on && half > 0 && x > half ? x - half : x;
}

void sketch_mouse(int button, int state, int x, int y)
{
    x = fold_split_stereo(x);
    // On-screen text gets the event first; one it uses never places a bead.
    if (text_click_hook && text_click_hook(button, state, x, y)) {
        panel_click_taken = state == GLUT_DOWN;
        return;
    }
    panel_click_taken = false;
    view_matrices_state = 1;
    if (state != GLUT_DOWN) {
        sketch_button_down = 0;
        return;
    }
    // The wheel's steps arrive as presses of further buttons.
    if (button != GLUT_LEFT_BUTTON && button != GLUT_MIDDLE_BUTTON && button != GLUT_RIGHT_BUTTON)
        return;
    drag_x = x;
    drag_y = y;
    sketch_button_down = 1;
    // The left button draws on the lower level, the other two on the upper. Shift swaps them, but
    // only when held without Ctrl or Alt.
    int level = button == GLUT_LEFT_BUTTON ? 0 : 1;
    if (graphics_up() && glutGetModifiers() == GLUT_ACTIVE_SHIFT)
        level = !level;
    sketch_over = new_sketch_bead(level, x, y);
}

void sketch_motion(int x, int y)
{
    x = fold_split_stereo(x);
    if (panel_click_taken) {
        if (text_motion_hook)
            text_motion_hook(x, y);
        return;
    }
    if (!sketch_button_down)
        return;
    int dx = x - drag_x, dy = y - drag_y;
    // Measured from the last drag point, not the last bead: 48 across and 64 down gives 6400,
    // which is just enough.
    if (dx * dx + dy * dy < DRAG_SPACING_SQUARED)
        return;
    drag_x = x;
    drag_y = y;
    // The level returned last time is passed in again, which carries the alternation along the
    // drag.
    sketch_over = new_sketch_bead(sketch_over, x, y);
}

void sketch_arrow_key(int key, int, int)
{
    Vector step{0, 0, 0};
    switch (key) {
    case GLUT_KEY_LEFT: step.x = -1; break;
    case GLUT_KEY_UP: step.y = 1; break;
    case GLUT_KEY_RIGHT: step.x = 1; break;
    case GLUT_KEY_DOWN: step.y = -1; break;
    case GLUT_KEY_PAGE_UP: step.z = 1; break;
    case GLUT_KEY_PAGE_DOWN: step.z = -1; break;
    default: return;
    }
    print_message("incr by %.0f %.0f %.0f to ", step.x, step.y, step.z);
    forget_stale_sketch_component();
    // In an empty arena a bead at the origin comes first, so a single key press leaves two beads
    // one unit apart.
    if (nbeads == 0 && append_bead(Vector{0, 0, 0}, true) && sketch_count > 0)
        ++sketch_count;
    // The step is taken from the last bead in the arena, extending its component even if nothing
    // is being drawn; the count moves only when a drawing is in progress.
    if (nbeads > 0) {
        const Vector& last = beads[nbeads - 1];
        Vector p{last.x + step.x, last.y + step.y, last.z + step.z};
        if (append_bead(p, false) && sketch_count > 0)
            ++sketch_count;
    }
    redisplay_view();
    const Vector& p = beads[std::max(nbeads - 1, 0)];
    print_message("%.0f %.0f %.0f\n", p.x, p.y, p.z);
    undo_armed = 1;
    undo_save();
}

void sketch_key_up(unsigned char key, int x, int y)
{
    char line[40];
    switch (key) {
    case 'a': sketch_arrow_key(GLUT_KEY_PAGE_UP, x, y); break;
    case 'z': sketch_arrow_key(GLUT_KEY_PAGE_DOWN, x, y); break;
    case 'd':
        if (nbeads < 3)
            return;
        undo_armed = 1;
        undo_save();
        snprintf(line, sizeof line, "cut %d", nbeads - 2);
        execute_command_text(line);
        break;
    case 'n':
        undo_armed = 1;
        undo_save();
        execute_command_text("delete all");
        break;
    case 'u': execute_command_text("undo"); break;
    default: return;
    }
    // The commands above may have cut, deleted or restored beads, so the count is checked before
    // the next click relies on it.
    forget_stale_sketch_component();
    redisplay_view();
}

InteractionModeRecord sketch_mode_record()
{
    InteractionModeRecord record;
    // Keys act on release: the two key press slots are listed, but no function is assigned to them
    // here.
    record.slots = SLOT_MOUSE | SLOT_MOTION | SLOT_KEYBOARD | SLOT_KEYBOARD_UP | SLOT_SPECIAL |
                   SLOT_SPECIAL_UP;
    record.callbacks.mouse = sketch_mouse;
    record.callbacks.motion = sketch_motion;
    record.callbacks.keyboard_up = sketch_key_up;
    record.callbacks.special_up = sketch_arrow_key;
    return record;
}
