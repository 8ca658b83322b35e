// Tracing the strands of a Celtic grid, their over and under signs, their
// nugatory crossings, and the copy of the traced knot into the link.
#include "construct/celtic/celtic.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <string>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

namespace {

// The six moves from an inner point, in the order they are tried.
enum Move { MOVE_NW, MOVE_SE, MOVE_N, MOVE_E, MOVE_W, MOVE_S, MOVE_COUNT };
// Indexed by Move, so the names must stay in the order of the enum.
constexpr const char* move_names[MOVE_COUNT] = {"NW", "SE", "N", "E", "W", "S"};

// The real entries run from -2 to 2 in eighths of a full turn, so 99 cannot be mistaken for one.
// Leaving by N with the previous point on the S side is straight on and gives 0; with it on the E
// side the entry is -2, a quarter turn.
constexpr int NO_TURN = 99;  // the strand cannot arrive that way and leave this way
// Rows: the move taken; columns: the move that arrived here.
constexpr int turning_table[MOVE_COUNT][MOVE_COUNT] = {
    {NO_TURN, 0, NO_TURN, -1, NO_TURN, 1},  {0, NO_TURN, 1, NO_TURN, -1, NO_TURN},
    {NO_TURN, -1, NO_TURN, -2, 2, 0},       {1, NO_TURN, 2, NO_TURN, 0, -2},
    {NO_TURN, 1, -2, 0, NO_TURN, 2},        {-1, NO_TURN, 0, 2, -2, NO_TURN},
};

// The moves a point may no longer start once a move has left it: a diagonal
// uses the point up; a turn or a straight pass leaves its partner pair open.
constexpr unsigned char moves_used_by[MOVE_COUNT][MOVE_COUNT] = {
    {1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 1},
    {1, 1, 0, 1, 1, 0}, {1, 1, 0, 1, 1, 0}, {1, 1, 1, 0, 0, 1},
};

// Compared after a further path has begun, so 10222 paths can finish and the next one stops the
// diagram.
constexpr int PATH_LIMIT = 10221;
// A grid of 100 cells may take 500 steps over all its paths together; needing one more is reported
// as an endless loop.
constexpr int STEP_LIMIT_PER_CELL = 5;
// Multiplied by the sign, so an over pass rises by 0.3 and an under pass sinks by 0.3, 0.6 apart
// where their normals agree.
constexpr double CROSSING_LIFT = 0.3;
// Larger than any expected path size; it remains as the smallest size when the list holds no path.
constexpr int NO_SMALLEST_PATH = 1000000;

// Abandoned paths end without closing their ring.
CelticPathPoint* successor(const CelticPath* path, CelticPathPoint* point)
{
    return point->next ? point->next : path->first_point;
}

// Path points come from blocks: a strand's points lie together in memory,
// and clearing the paths frees a few blocks instead of every point.
constexpr int POINT_BLOCK_SIZE = 1000;
struct PointBlock {
    PointBlock* next;
    int used;
    CelticPathPoint points[POINT_BLOCK_SIZE];
};
// The newest block is at the head, and it alone can have free slots, since a new block is added
// just when the head is full.
PointBlock* point_blocks = nullptr;

// Hands out slots in order and takes none back singly. The blocks own the points, so a path must
// not delete its own.
CelticPathPoint* new_point()
{
    if (!point_blocks || point_blocks->used == POINT_BLOCK_SIZE) {
        PointBlock* block = new (std::nothrow) PointBlock;
        if (!block)
            return nullptr;
        block->next = point_blocks;
        block->used = 0;
        point_blocks = block;
    }
    CelticPathPoint* point = &point_blocks->points[point_blocks->used++];
    *point = CelticPathPoint{};
    return point;
}

// Copies what later steps need out of the cell: the position and normal for the beads, and the
// cell index and point number for the test that closes the path. On failure the path is unchanged
// and the caller has to abandon it.
bool append_point(CelticPath* path, CelticCell* cell, int k)
{
    CelticPathPoint* point = new_point();
    if (!point) {
        print_error("!not enough memory for the path");
        return false;
    }
    point->position = cell->inner_points[k];
    point->cell_index = cell->index;
    point->point_number = k;
    point->id = celtic_point_ids++;
    point->normal = cell->normal;
    if (path->last_point)
        path->last_point->next = point;
    else
        path->first_point = point;
    path->last_point = point;
    path->point_count++;
    return true;
}

// Counts saturate: a broken grid may pass a point many times.
void visit(CelticCell* cell, int k)
{
    // Stopping at the maximum keeps the count from wrapping round to zero, which would make a used
    // point look like a fresh start for a path.
    if (cell->visits[k] < INT8_MAX)
        cell->visits[k]++;
}

// False, with the bad-path flag set, when memory ran out.
bool begin_path(CelticCell* cell, int k, int verbose)
{
    celtic_current_cell = cell;
    celtic_current_point = k;
    // With no previous cell, the first step has no arrival direction and counts no turn.
    celtic_previous_cell = nullptr;
    celtic_previous_point = -1;
    celtic_turning = 0;
    // The flag is raised first and cleared after both allocations succeed, so either early return
    // leaves it set.
    celtic_bad_path = 1;
    // celtic_new_path returns nothing; an unchanged current path is the sign that it failed.
    CelticPath* before = celtic_current_path;
    celtic_new_path();
    if (celtic_current_path == before)
        return false;
    if (!append_point(celtic_current_path, cell, k)) {
        // The empty path is already in the list. Marking it complete makes celtic_path_step refuse
        // it.
        celtic_current_path->complete = 1;
        return false;
    }
    celtic_bad_path = 0;
    if (verbose)
        print_message("New path started at (%f, %f).\n", cell->inner_points[k].x,
                      cell->inner_points[k].y);
    return true;
}

// Cells before scan have no unvisited point left; the diagram keeps its
// place between paths instead of walking the grid again for each.
int start_path_from(CelticCell*& scan, int verbose)
{
    // The scan is the caller's own pointer and moves with the search. Visit counts do not fall
    // during tracing, so cells already passed need no second look. A result of 0 means either that
    // no start was found or that memory ran out; celtic_bad_path tells the two apart.
    for (; scan; scan = scan->next) {
        if (!scan->active)
            continue;
        for (int k = 3; k >= 0; --k) {
            if (scan->visits[k] == 0)
                return begin_path(scan, k, verbose) ? 1 : 0;
        }
    }
    if (verbose)
        print_message("Can't find any new paths.\n");
    return 0;
}

// Returns 0 so that celtic_path_step can pass the result straight on as its own. The points stay
// in the list, with the last one's next still null.
int abandon_path()
{
    celtic_bad_path = 1;
    celtic_current_path->complete = 1;
    return 0;
}

// Where the strand came from: the move that brought it to (X, c), -1 when
// unknown; -2 after an error was reported.
int arrival_move(CelticCell* x, int c, CelticCell* q, int r, CelticCell* rc, int g)
{
    // The result names the move that would lead from (x, c) back to the previous point. That is
    // why leaving NW after SE is straight on in the turning table, and why leaving by the arrival
    // move itself is NO_TURN.
    CelticCell* p_cell = celtic_previous_cell;
    int p = celtic_previous_point;
    if (!p_cell)
        return -1;
    const struct {
        CelticCell* cell;
        int point, move;
    } arrivals[] = {
        {q, (r + 1) & 3, MOVE_NW}, {q, r, MOVE_W},
        {rc, g, MOVE_SE},          {rc, (g + 1) & 3, MOVE_S},
        {x, (c + 3) & 3, MOVE_N},  {x, (c + 1) & 3, MOVE_E},
    };
    for (const auto& a : arrivals)
        if (p_cell == a.cell && p == a.point)
            return a.move;
    // The previous cell touches this one, but the strand left it from a point that does not lead
    // here. A previous cell that is none of the three gives -1 instead, and the turn counts as 0.
    const char* message = p_cell == q    ? "!Impossible situation A."
                          : p_cell == rc ? "!Impossible situation B."
                          : p_cell == x  ? "!Impossible situation C."
                                         : nullptr;
    if (!message)
        return -1;
    print_error("%s", message);
    return -2;
}

// A point whose next crossing is its own partner's: the strand meets that
// crossing twice in a row.
bool nugatory_after(CelticPathPoint* point, CelticPathPoint* next_signed)
{
    return point->partner && point->partner == next_signed;
}

}  // namespace

// Frees the points of all paths at once. A path kept after this call holds dangling pointers, so
// the path records have to go as well.
void celtic_free_path_points()
{
    while (point_blocks) {
        PointBlock* next = point_blocks->next;
        delete point_blocks;
        point_blocks = next;
    }
}

// Adds an empty path to the end of the list and makes it current. If memory runs out, both the
// list and the current path stay as they were, which begin_path relies on.
void celtic_new_path()
{
    CelticPath* path = new (std::nothrow) CelticPath();
    if (!path) {
        print_error("!not enough memory for the path");
        return;
    }
    hsv_to_rgb(celtic_hue, 0.8, 1, &path->red, &path->green, &path->blue);
    // Twelve steps of 30 degrees go once round the colour circle, so the thirteenth path gets the
    // first one's hue again.
    celtic_hue = std::fmod(celtic_hue + 30, 360);
    // fmod keeps the sign of its first argument, so a negative hue has to be brought back into the
    // circle.
    if (celtic_hue < 0)
        celtic_hue += 360;
    // New paths go last; the current path is the last one, so the list is
    // walked only when there is none.
    CelticPath* tail = celtic_current_path ? celtic_current_path : celtic_paths;
    if (!tail)
        celtic_paths = path;
    else {
        while (tail->next)
            tail = tail->next;
        tail->next = path;
    }
    celtic_current_path = path;
}

// Searches from the first cell on each call, for callers that keep no scan position between paths.
int celtic_start_path(int verbose)
{
    CelticCell* scan = celtic_cells;
    return start_path_from(scan, verbose);
}

// Moves the strand on by one point: it rules out moves, takes the first one left, records any
// crossing, then adds the new point or closes the ring. Returns 1 for a step taken, the closing
// one included, and 0 when there was nothing to do or the path was abandoned.
int celtic_path_step()
{
    CelticCell* x = celtic_current_cell;
    if (!x) {
        print_error("!no current_cell");
        return 0;
    }
    CelticPath* path = celtic_current_path;
    if (!path) {
        print_message("No current path.\n");
        return 0;
    }
    if (path->complete) {
        if (celtic_step_verbose)
            print_message("Current path is complete.\n");
        return 0;
    }
    // Point c lies between edges d and c of its cell, with points d and l on either side. For c =
    // 0, d is 3 and l is 1.
    const int c = celtic_current_point & 3, d = (c + 3) & 3, l = (c + 1) & 3;
    CelticCell* q = x->neighbours[d];
    const int r = x->facing[d] & 3;
    CelticCell* rc = x->neighbours[c];
    const int g = x->facing[c] & 3;
    CelticCell* p_cell = celtic_previous_cell;
    const int p = celtic_previous_point;

    const int arrival = arrival_move(x, c, q, r, rc, g);
    if (arrival == -2)
        return abandon_path();

    bool allowed[MOVE_COUNT] = {true, true, true, true, true, true};
    auto remove = [&allowed](int a, int b) { allowed[a] = allowed[b] = false; };
    // A strand may not turn back across the edge it came over. After a diagonal arrival from q, N
    // is ruled out too, matching the NO_TURN entries in the table.
    if (q && q == p_cell) {
        remove(MOVE_NW, MOVE_W);
        if (p == ((r + 1) & 3))
            allowed[MOVE_N] = false;
    }
    // A primary break stops movement across an edge, and marking it on either side is enough. The
    // strand can still run along that edge inside the cell, by N at edge d or E at edge c.
    if (!q || !q->active || q->primary_breaks[r])
        remove(MOVE_NW, MOVE_W);
    if (rc && rc == p_cell) {
        remove(MOVE_SE, MOVE_S);
        if (p == g)
            allowed[MOVE_E] = false;
    }
    if (!rc || !rc->active || rc->primary_breaks[g])
        remove(MOVE_SE, MOVE_S);
    if (x->primary_breaks[d])
        remove(MOVE_NW, MOVE_W);
    if (x->primary_breaks[c])
        remove(MOVE_SE, MOVE_S);
    // A secondary break stops the diagonal and the move inside the cell, which leaves W or S to
    // cross the edge without making a crossing.
    if (x->secondary_breaks[d])
        remove(MOVE_N, MOVE_NW);
    if (x->secondary_breaks[c])
        remove(MOVE_SE, MOVE_E);
    // Earlier passes through this point, by this strand or another, have used up these moves.
    for (int m = 0; m < MOVE_COUNT; ++m)
        if (x->used_moves[c][m])
            allowed[m] = false;
    if (p_cell == x) {
        if (p == d)
            remove(MOVE_NW, MOVE_N);
        if (p == l)
            remove(MOVE_SE, MOVE_E);
    }

    // The order of the enum decides here: both diagonals come first, so strands cross wherever no
    // break or earlier use prevents it.
    int move = 0;
    while (move < MOVE_COUNT && !allowed[move])
        ++move;
    if (move == MOVE_COUNT) {
        print_message("\n\n");
        print_error("!Couldn't find a valid move.  Probably due to bad breakline placement.");
        return abandon_path();
    }

    CelticCell* target = nullptr;
    int target_point = 0;
    switch (move) {
    case MOVE_NW: target = q, target_point = (r + 1) & 3; break;
    case MOVE_SE: target = rc, target_point = g; break;
    case MOVE_N: target = x, target_point = d; break;
    case MOVE_E: target = x, target_point = l; break;
    case MOVE_W: target = q, target_point = r; break;
    default: target = rc, target_point = (g + 1) & 3; break;
    }
    // The position moves on before the checks below. An abandoned step does not put it back.
    celtic_previous_cell = x;
    celtic_previous_point = c;
    celtic_current_cell = target;
    celtic_current_point = target_point;
    if (!target) {
        print_error("!current_cell is void!  previous_tert is %d/%d, tried to move %s/%d/%d.  %d %d "
                    "%d %d",
                    x->index, c, move_names[move], move, move, allowed[0], allowed[1],
                    allowed[2], allowed[3]);
        return abandon_path();
    }
    if (target == x && target_point == c) {
        print_error("!Position not updated!  current = %d/%d, previous = %d/%d, "
                    "up/current/previous tert = up = %d/%d/%d.\n",
                    x->index, c, x->index, c, d, c, c);
        print_message("B: up is %d\n", d);
        print_message("Attempted move %s.\n", move_names[move]);
        return abandon_path();
    }

    // Both sides of a crossed edge remember the first strand across it; the
    // second strand becomes its partner there.
    if (move == MOVE_NW || move == MOVE_SE) {
        // A diagonal crosses one edge, which the two cells number differently: NW crosses edge d
        // here and edge r in the target, SE crosses edge c here and edge g there.
        const int edge = move == MOVE_NW ? d : c, back = move == MOVE_NW ? r : g;
        CelticPathPoint* a = x->crossing_points[edge];
        // Both cells must hold the same record for a shared edge, either null or the same point.
        if (a != target->crossing_points[back]) {
            print_error("celtic_xing(): inconsistent information.");
            return abandon_path();
        }
        CelticPathPoint* last = path->last_point;
        if (!a)
            x->crossing_points[edge] = target->crossing_points[back] = last;
        else {
            // The partners are the points just before the crossing on each strand, so the crossing
            // itself lies midway between such a point and its successor.
            last->partner = a;
            a->partner = last;
        }
    }

    int turn = 0;
    if (arrival >= 0) {
        turn = turning_table[move][arrival];
        if (turn == NO_TURN) {
            print_error("!Impossible turning angle.");
            return abandon_path();
        }
    }
    // Leaving by N or S uses up NW, SE, N and S, so a second strand can still pass this point by E
    // or W. Leaving by E or W keeps N and S open in the same way.
    for (int m = 0; m < MOVE_COUNT; ++m)
        if (moves_used_by[move][m])
            x->used_moves[c][m] = 1;

    const Vector& at = target->inner_points[target_point];
    if (celtic_step_verbose) {
        std::string text;
        for (int m = 0; m < MOVE_COUNT; ++m)
            if (allowed[m])
                text = text + move_names[m] + " ";
        print_message("new point (%f, %f) in cell %d/%d, just moved %s from %d/%d (turned %d/%d), "
                      "possible moves: %s\n",
                      at.x, at.y, target->index, target_point, move_names[move], x->index, c, turn,
                      celtic_turning, text.c_str());
    }
    // The turn belongs to the point being left, which is still the last point of the path here;
    // appending the target first would store it one point too late.
    path->last_point->turning = turn;
    celtic_turning += turn;
    // Both ends of the step count, so a point passed once ends with 2. This also covers the start,
    // which begin_path leaves unvisited.
    visit(target, target_point);
    visit(x, c);

    CelticPathPoint* first = path->first_point;
    if (first->cell_index == target->index && first->point_number == target_point) {
        if (celtic_step_verbose)
            print_message("Path completed!\n");
        // The start is not appended a second time, so a closed path has as many points as it took
        // steps.
        path->complete = 1;
        path->last_point->next = first;
        // The first point's turn was unknown at the start and is now chosen to make the sum a
        // multiple of 8. If the others add up to 7, s becomes -1, the first turn is 1 and the
        // total is 8, one full turn. The double remainder handles negative sums.
        int s = ((celtic_turning % 8) + 8) % 8;
        if (s >= 3)
            s -= 8;
        celtic_turning = s;
        first->turning = -s;
    } else if (!append_point(path, target, target_point))
        return abandon_path();
    return 1;
}

// Clears the old paths, traces new ones until no unvisited point is left, then assigns the signs.
// On failure it returns 0, leaves the outputs unwritten and keeps the paths traced so far in the
// list. Either output pointer may be null.
int celtic_diagram(int* segments, int* paths)
{
    if (!celtic_cells) {
        print_error("!No cells.");
        return 0;
    }
    const long step_limit = STEP_LIMIT_PER_CELL * (long)celtic_cell_count();
    celtic_hue = 33;
    celtic_step_verbose = 0;
    celtic_bad_path = 0;
    celtic_clear_paths();
    long steps = 0;
    int traced = 0;
    CelticCell* scan = celtic_cells;
    while (start_path_from(scan, 0)) {
        if (traced > PATH_LIMIT) {
            print_error("!String limit exceeded, aborting!  Probably due to bad breakline pattern.");
            return 0;
        }
        while (celtic_path_step()) {
            if (steps == step_limit) {
                print_error("!Infinite loop detected!!  Aborting!!  (kount = %ld, kount_limit = %ld",
                            steps + 1, step_limit);
                return 0;
            }
            ++steps;
        }
        // The step loop ends in the same way for a closed strand and an abandoned one; this flag
        // is the difference.
        if (celtic_bad_path) {
            print_error("!Bad path found.");
            return 0;
        }
        ++traced;
    }
    if (celtic_bad_path) {  // no memory for the next path
        print_error("!Bad path found.");
        return 0;
    }
    celtic_assign_crossings();
    if (params.verbose)
        print_message("%ld knot path segments in %d component%s, %d crossings, %d nugatory "
                      "crossing%s, smallest component %d point%s\n",
                      steps, traced, traced > 1 ? "s" : "", celtic_crossings, celtic_nugatories,
                      celtic_nugatories == 1 ? "" : "s", celtic_smallest_path,
                      celtic_smallest_path == 1 ? "" : "s");
    if (segments)
        *segments = (int)steps;
    if (paths)
        *paths = traced;
    return 1;
}

// Gives alternating signs along each strand, 1 for over and -1 for under, with 0 left on points
// that have no crossing. It then finds the smallest path, which also counts the nugatory
// crossings.
void celtic_assign_crossings()
{
    celtic_crossings = 0;
    celtic_nugatories = 0;
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        if (!path->complete || !path->first_point)
            continue;
        const int n = path->point_count;
        // Go on from a sign an earlier strand gave, so that both agree there.
        CelticPathPoint* start = path->first_point;
        int a = 1;
        CelticPathPoint* point = path->first_point;
        for (int i = 0; i < n; ++i, point = successor(path, point)) {
            if (point->sign) {
                start = point;
                a = point->sign;
                break;
            }
        }
        point = start;
        for (int i = 0; i < n; ++i, point = successor(path, point)) {
            if (!point->partner)
                continue;
            // A crossing is passed once over and once under, so counting the over passes counts it
            // once. A trefoil has six passes with signs 1, -1, 1, -1, 1, -1, which gives 3
            // crossings.
            if (a == 1)
                ++celtic_crossings;
            point->sign = a;
            a = -a;
            point->partner->sign = a;
        }
    }
    celtic_smallest_path = NO_SMALLEST_PATH;
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        // The call on the first path resets the nugatory count and the later calls add to it, so
        // the walk has to begin at the head of the list.
        int size = celtic_path_size(path, nullptr);
        if (size < celtic_smallest_path)
            celtic_smallest_path = size;
    }
}

// Returns the number of points, or 0 for a null, empty or unfinished path. As a side effect it
// adds the path's nugatory crossings to the running count, and passes the middle of each to mark
// when one is given.
int celtic_path_size(CelticPath* path, void (*mark)(const Vector& point))
{
    if (path == celtic_paths)
        celtic_nugatories = 0;
    if (!path || !path->complete || !path->first_point)
        return 0;
    const int n = path->point_count;
    CelticPathPoint* first_signed = nullptr;
    CelticPathPoint* point = path->first_point;
    for (int i = 0; i < n && !first_signed; ++i, point = successor(path, point))
        if (point->sign)
            first_signed = point;
    if (!first_signed)
        return n;
    // One walk from the first signed point pairs each signed point with the
    // next one along the strand, the last with the first.
    CelticPathPoint* previous = first_signed;
    point = successor(path, first_signed);
    for (int i = 0; i < n; ++i, point = successor(path, point)) {
        if (!point->sign)
            continue;
        if (nugatory_after(previous, point)) {
            ++celtic_nugatories;
            if (mark) {
                Vector middle;
                midpoint_vector(middle, previous->position, successor(path, previous)->position);
                mark(middle);
            }
        }
        previous = point;
        if (point == first_signed)
            break;
    }
    return n;
}

// Traces the grid afresh and replaces the whole link with the result. It returns without touching
// the link if tracing fails, if nugatory crossings are present but not wanted, or if a component
// is too small.
void celtic_copy_to_link(int origin)
{
    if (!celtic_diagram(nullptr, nullptr))
        return;
    if (celtic_no_nugatories && celtic_nugatories > 0)
        return;
    if (celtic_smallest_path < celtic_smallest)
        return;
    long total_points = 0;
    int path_count = 0;
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        total_points += path->point_count;
        ++path_count;
    }
    // Room first: a refusal leaves the link as it was.
    if (!reserve_construction((int)(2 * total_points), path_count, 1))
        return;
    // The undo copy has to be taken while the old components still exist.
    undo_save();
    delete_all_components();
    int over = 0;
    for (CelticPath* path = celtic_paths; path; path = path->next) {
        const int first_bead = nbeads;
        CelticPathPoint* point = path->first_point;
        for (int i = 0; i < path->point_count; ++i, point = successor(path, point)) {
            CelticPathPoint* next = successor(path, point);
            Vector up, lift;
            midpoint_vector(up, point->normal, next->normal);
            zero_vector(lift);
            normalize_vector(lift, up);
            // A path point becomes two beads: an even one at the point and an odd one halfway to
            // the next. A path of 30 points gives 60 beads.
            Vector* bead = &beads[first_bead + 2 * i];
            bead[0] = point->position;
            midpoint_vector(bead[1], point->position, next->position);
            // The halfway bead is where a crossing lies, so it takes the lift. A sign of 0 gives
            // no lift and the bead stays in place.
            mult_vector(lift, CROSSING_LIFT * point->sign, lift);
            add_vector(bead[1], bead[1], lift);
            if (point->sign == 1)
                ++over;
        }
        const int n = 2 * path->point_count;
        for (int b = first_bead; b < first_bead + n; ++b)
            velocities[b] = accelerations[b] = Vector{0, 0, 0};
        append_component(n, 1);
    }
    relink_components();
    if (params.verbose)
        print_message("Celtic knot copied to Quorvane arena, %d beads, %d component%s, %d "
                      "crossings.\n",
                      nbeads, ncomps, ncomps > 1 ? "s" : "", celtic_crossings);
    // The lifted beads must number the same as the crossings counted while assigning signs.
    if (over != celtic_crossings)
        print_error("!WARNING: crossing miscount!!");
    // Bit 4 switches the follow-up commands on, and bits 1 and 2 choose among them. A value of 5
    // sets the panel and the radius; a value of 3 does nothing.
    if (origin == 9 && (celtic_after_copy & 4)) {
        execute_command_text("panel set Main");
        if (celtic_after_copy & 1)
            execute_command_text("cyl-rad = 0.3");
        if (celtic_after_copy & 2)
            execute_command_text("ortho");
    }
    if (params.auto_colour)
        set_hue_increment();
}

void celtic_print_path(CelticPath* path)
{
    if (!path)
        return;
    CelticPathPoint* point = path->first_point;
    // The count stops the walk on a closed ring, which has no null end; the null test covers an
    // empty path.
    for (int i = 0; point && i < path->point_count; ++i, point = point->next) {
        print_message("%d: (%f, %f), turning angle = %d ", i, point->position.x, point->position.y,
                      point->turning);
        if (point->partner)
            print_message("crosses edge %d.\n", point->partner->id);
        else
            print_message("\n");
    }
}
