// Reaction paths to the unknot and knot distances: the requests to
// RudeVozodura, the trees its answers build, their radial graph and the
// memo of three-dimensional paths.
#include "tangle/paths.h"

#include <GL/freeglut.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "knot/history.h"
#include "knot/kernels.h"
#include "render/display.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"
#include "tangle/rational.h"
#include "tangle/welkarn.h"
#include "ui/fonts.h"
#include "ui/modes.h"
#include "ui/panel_objects.h"

// Builds and shows trees of fractions that lead from N(p/q) down to the unknot, and sends the
// related knot distance requests as "construct RudeVozodura" command lines. A build creates a
// root, then expands node after node: each request runs while rpath_expanding names the node, and
// reaction_path_read_children hangs the answer below it. Finished trees stay in a short history
// that owns them, are laid out radially, and are drawn, dragged and picked by the mode 20
// callbacks. Clicking an edge copies its two fractions to the welkarn values and starts the
// solver. The requests need find_distance_file to have succeeded first.
int distance_file_kind = 4;
// Head of the shown tree and also of its `next` list, so a walk along `next` from here meets every
// node of the tree. The history owns the memory.
ReactionPathNode* rpath_root = nullptr;
// Non-null only while a request for this node's children is running; reaction_path_read_children
// takes it and clears it.
ReactionPathNode* rpath_expanding = nullptr;
// The child end of the edge under the pointer; its parent is the other end. It points into a tree,
// so it is reset whenever the tree is changed or freed.
ReactionPathNode* rpath_picked = nullptr;
int rpath_nodes_drawn = 0;
int welkarn_dist_graph_2d = 0;
RpathMemo rpath_memos[RPATH_MEMOS] = {};
// Counts the memos added, not the slots in use: it goes on rising after the table is full.
int rpath_memo_count = 0;

// Path of the distance file, already escaped for a command line. Empty means it must be looked up,
// which is how a change of file kind takes effect.
static std::string distance_file_word;
static int last_find_a = INT_MIN, last_find_b = INT_MIN;  // never passes the checks
// Last node of the list under construction, where new_node appends. reaction_path_new_root must
// reset it, or a new tree would be chained to the previous one.
static ReactionPathNode* rpath_tail = nullptr;
static int memo_file_number = 0;

// The marker of a pan offset that the first reshape has not placed yet.
constexpr double PAN_MARKER = -288.43572572;
static Vector pan = {PAN_MARKER, 0, 0};
static Vector saved_pan = {0, 0, 0};
static int press_x = 0, press_y = 0;
// Mouse position with y turned upwards and the pan subtracted, so it compares directly with the
// results of graph_to_window.
static Vector pointer = {0, 0, 0};
// Window size at the last reshape; the old height is needed there to shift the pan.
static int graph_width = 0, graph_height = 0;

// Owns one finished tree. The kind is stored because the same fraction asked for with the other
// distance file is a separate entry.
struct HistorySlot {
    ReactionPathNode* root;
    int kind;
};
static HistorySlot history[RPATH_HISTORY] = {};

// ---- the distance file ----

const char* distance_file_path()
{
    return distance_file_word.c_str();
}

// Returns 1 with distance_file_word filled, or 0. The search runs only while the word is empty, so
// later calls cost nothing until tsolver_tdist clears it.
int find_distance_file()
{
    if (distance_file_word.empty()) {
        const char* name;
        const char* missing;
        if (distance_file_kind == 2) {
            name = "tDistvalues3.dat";
            missing = "!Can't find knot distances file (uncompressed bitfield version).";
        } else if (distance_file_kind == 4) {
            name = "tDistvalues3.dat.gz";
            missing = "!Can't find knot distances file (compressed bitfield version).";
        } else {
            return 0;
        }
        FILE* file = nullptr;
        std::string where = resource_file(name);
        // With this switch on, the search leaves the path it found in message_buffer, which is
        // read below. It is turned off straight after the call so that other searches do not write
        // there.
        copy_found_path = 1;
        int found = open_in_path_quietly(where.c_str(), "r", &file);
        copy_found_path = 0;
        if (!found || !file) {
            print_error("%s", missing);
            return 0;
        }
        // The file was opened just to prove that it can be read and to learn its path; the
        // requests pass the path, not the handle.
        fclose(file);
        distance_file_word = escape_command_word(message_buffer);
    }
    if (params.Debug)
        print_message("Using `%s' as the distances file.\n", distance_file_word.c_str());
    return 1;
}

// Flag bits shared by all requests; callers OR their own bits in. With Debug off, the compressed
// file and zoo mode 1 the result is 4 | 256 = 260.
static int common_flags()
{
    int flags = 0;
    if (params.Debug)
        flags |= 2;
    if (distance_file_kind == 4)
        flags |= 4;
    if (welkarn_zoo_mode == 1)
        flags |= 256;
    return flags;
}

// "construct RudeVozodura" with the knot, the files, the flags and extras.
static std::string rudevozodura_line(int p, int q, int flags, const std::string& extra)
{
    char line[MESSAGE_BUFFER_SIZE];
    snprintf(line, sizeof line, "construct RudeVozodura %u %d %d %s %s %d", RUDEVOZODURA_HANDSHAKE,
             p, q, distance_file_word.c_str(), escape_command_word(preferences_folder()).c_str(),
             flags);
    // The extras are appended outside the fixed buffer, so its size does not limit them. They must
    // begin with a space, since the flags end the line without one.
    return std::string(line) + extra;
}

// Asks for the neighbours of welkarn_A/welkarn_B. Returns 0 if the pair is rejected or the
// distance file is not found, otherwise 1, also when the pair equals the last one sent and no new
// request is made.
int knot_distance_neighbours()
{
    for (int k = 0; k < 3; ++k)
        fraction_list(k);
    if (gcd(std::abs(welkarn_A), std::abs(welkarn_B)) != 1) {
        print_error("!A and B must be co-prime");
        return 0;
    }
    if (welkarn_A % 2 == 0) {
        print_error("!A must be odd");
        return 0;
    }
    if (!find_distance_file())
        return 0;
    if (welkarn_A != last_find_a || welkarn_B != last_find_b) {
        last_find_a = welkarn_A;
        last_find_b = welkarn_B;
        std::string line = rudevozodura_line(welkarn_A, welkarn_B, common_flags(), "");
        printf("%s\n", line.c_str());
        execute_command_text(line.c_str());
    }
    return 1;
}

// ---- trees ----

// Crossings of N(p/q) from its normalised fraction (q mod p): 2/5 is the Hopf link.
static int path_crossings(int p, int q)
{
    // std::abs(INT_MIN) overflows, so such input counts as 0 crossings, which also keeps it from
    // being expanded.
    if (p == INT_MIN || q == INT_MIN)
        return 0;
    p = std::abs(p);
    if (p == 0)
        return 0;
    q %= p;  // adding p before the remainder could overflow
    if (q < 0)
        q += p;
    // q is now in 0..p-1. For 5/-3 the remainder is -3, raised to 2, giving Nxings(5, 2). A
    // remainder of 0 means the unknot for p = 1, as with 1/1, and is passed as q = 1 for a larger
    // p.
    return q == 0 ? (p == 1 ? 0 : Nxings(p, 1)) : Nxings(p, q);
}

// Creates a node and appends it to the current list, but does not enter it in the parent's
// children array; the caller does that. The node owns its label, and the conway_entry is only
// borrowed.
static ReactionPathNode* new_node(int p, int q, ReactionPathNode* parent)
{
    ReactionPathNode* node = new ReactionPathNode{};
    node->p = p;
    node->q = q;
    node->crossings = path_crossings(p, q);
    node->parent = parent;
    node->depth = parent ? parent->depth + 1 : 0;
    node->conway_entry = conway_table_find(p, q);
    char label[MESSAGE_BUFFER_SIZE];
    if (node->conway_entry)
        snprintf(label, sizeof label, "%s %d/%d", node->conway_entry->label, p, q);
    else
        snprintf(label, sizeof label, "%d/%d", p, q);
    node->label = new char[strlen(label) + 1];
    strcpy(node->label, label);
    if (rpath_tail)
        rpath_tail->next = node;
    rpath_tail = node;
    return node;
}

ReactionPathNode* reaction_path_new_root(int p, int q)
{
    rpath_tail = nullptr;
    return new_node(p, q, nullptr);
}

// Follows `next` rather than the children, so each node is freed once and without recursion. It
// must be given the head of a list: from a later node, the earlier ones would be left behind.
void reaction_path_free_tree(ReactionPathNode* root)
{
    while (root) {
        ReactionPathNode* next = root->next;
        delete[] root->children;
        delete[] root->label;
        delete root;
        root = next;
    }
}

void reaction_path_history_clear()
{
    for (HistorySlot& slot : history) {
        reaction_path_free_tree(slot.root);
        slot = HistorySlot{};
    }
    // These may point into the trees just freed, so they must be dropped together with them.
    rpath_root = rpath_picked = rpath_expanding = nullptr;
    rpath_tail = nullptr;
}

// Receives the answer to the request sent by reaction_path_add_children: a binary file of n pairs
// of 32-bit integers, p then q. The node's children are replaced by those that have fewer
// crossings than the node itself.
void reaction_path_read_children(int n, const char* file_name)
{
    ReactionPathNode* node = rpath_expanding;
    rpath_expanding = nullptr;  // one answer per request
    if (!node) {
        print_error("!rpdata outside a reaction path expansion");
        return;
    }
    if (n < 0) {
        print_error("!negative number (%d) of fractions", n);
        return;
    }
    FILE* file = nullptr;
    if (!open_in_path_quietly(file_name, "rb", &file) || !file) {
        print_error("!Can't open temporary file.");
        return;
    }
    struct stat st;
    // Caps n by the number of whole 8-byte pairs in the file: with n = 10 and 20 bytes, 2 pairs
    // are read. A failed fstat gives 0 and so no children.
    long long fit = fstat(fileno(file), &st) == 0 ? (long long)st.st_size / 8 : 0;
    if (n > fit)
        n = (int)fit;
    std::vector<int> pairs;
    for (int k = 0; k < n; ++k) {
        int32_t pair[2];
        if (fread(pair, 4, 2, file) != 2)
            break;  // a short file keeps the pairs read
        pairs.push_back(pair[0]);
        pairs.push_back(pair[1]);
    }
    fclose(file);
    if (params.Debug)
        print_message("To node %d/%d adding: ", node->p, node->q);
    delete[] node->children;
    // Sized for all the pairs; child_count then counts just the accepted ones, so the array may be
    // longer than its used part.
    node->children = pairs.empty() ? nullptr : new ReactionPathNode*[pairs.size() / 2];
    node->child_count = 0;
    for (size_t k = 0; k < pairs.size(); k += 2) {
        // A path goes down: a child as big as its parent would never end.
        if (path_crossings(pairs[k], pairs[k + 1]) >= node->crossings)
            continue;
        ReactionPathNode* child = new_node(pairs[k], pairs[k + 1], node);
        node->children[node->child_count++] = child;
        if (params.Debug)
            print_message("%d/%d ", child->p, child->q);
    }
    if (params.Debug)
        print_message("\n");
}

// Expands a node and then, depth first, its new children. It relies on the answer arriving inside
// execute_command_text, because child_count is read right after that call. The recursion ends
// since crossings fall strictly from parent to child.
void reaction_path_add_children(ReactionPathNode* node)
{
    if (!node) {
        report_assertion("rpp != NULL", __LINE__, __FILE__);
        return;
    }
    int crossings = path_crossings(node->p, node->q);
    if (params.Debug)
        print_message("finding children of %d/%d (%d xings)", node->p, node->q, crossings);
    // Fewer than two crossings means the unknot, the end of a path.
    if (crossings < 2) {
        if (params.Debug)
            print_message(" unknot\n");
        return;
    }
    // A fraction reached along several paths is expanded once; its later copies stay leaves. The
    // test compares p and q exactly, so two fractions of the same knot written differently are
    // both expanded.
    for (ReactionPathNode* seen = rpath_root; seen; seen = seen->next)
        if (seen->expanded && seen->p == node->p && seen->q == node->q) {
            if (params.Debug)
                print_message(" already seen\n");
            return;
        }
    // Set before the request, so that equal fractions met deeper in the recursion already find
    // this node marked.
    node->expanded = 1;
    rpath_expanding = node;
    // The limit sent is the smaller of the root's and this node's crossings: with a root of 5 and
    // a node of 3 it is 3.
    int root_crossings = rpath_root ? rpath_root->crossings : crossings;
    int limit = root_crossings < crossings ? root_crossings : crossings;
    std::string line = rudevozodura_line(node->p, node->q, 1 | common_flags(),
                                         " " + std::to_string(limit));
    execute_command_text(line.c_str());
    // If no answer came the pointer is still set; clearing it makes a later !rpdata an error
    // instead of an addition to the wrong node.
    rpath_expanding = nullptr;
    if (params.Debug)
        print_message("adding %d children to %d/%d\n", node->child_count, node->p, node->q);
    for (int k = 0; k < node->child_count; ++k)
        reaction_path_add_children(node->children[k]);
}

static void show_graph()
{
    set_idle_function(MODE_DISTANCE_GRAPH);
    post_window_redisplay(VIEW_WINDOW);
    make_view_window_current();
}

// Shows the tree of p/q, taken from the history when the fraction and the file kind match, else
// built now. The argument c counts only when count is at least 3; otherwise the crossings of p/q
// replace it in the message.
void reaction_path_build(int p, int q, int c, int count)
{
    rpath_picked = nullptr;
    rpath_root = nullptr;
    for (const HistorySlot& slot : history)
        if (slot.root && slot.root->p == p && slot.root->q == q && slot.kind == distance_file_kind) {
            rpath_root = slot.root;
            show_graph();
            return;
        }
    if (!find_distance_file())
        return;
    double start = get_time();
    if (count < 3)
        c = path_crossings(p, q);
    // Asks the next reshape to centre the new tree. A tree from the history returns earlier and
    // keeps the present pan.
    pan.x = PAN_MARKER;
    print_message("Reaction pathway from N(%d/%d) to unknot, maximum crossing number of %d\n", p, q,
                  c);
    rpath_root = reaction_path_new_root(p, q);
    // The oldest tree goes before the new one joins the history.
    reaction_path_free_tree(history[RPATH_HISTORY - 1].root);
    for (int k = RPATH_HISTORY - 1; k > 0; --k)
        history[k] = history[k - 1];
    // The history owns the tree from here on, before expansion starts, so
    // reaction_path_history_clear can free it even if some requests bring no answer.
    history[0] = {rpath_root, distance_file_kind};
    reaction_path_add_children(rpath_root);
    if (params.Debug) {
        print_message("\n");
        for (ReactionPathNode* node = rpath_root; node; node = node->next) {
            print_message("%d/%d: ", node->p, node->q);
            for (int k = 0; k < node->child_count; ++k)
                print_message("%d/%d: ", node->children[k]->p, node->children[k]->q);
            print_message("\n");
        }
    }
    // The root has the whole circle to spread its children over; deeper nodes get a quarter circle
    // each.
    rpath_graph_layout_node(rpath_root, 0, 0, 0, 2 * M_PI);
    show_graph();
    double seconds = get_time() - start;
    char text[64];
    duration_text(text, sizeof text, seconds);
    print_message("found rpath in %s (%f s)\n", text, seconds);
}

// Places a node, then its children 102.2 away around the direction in which the node itself was
// reached. Label and box are stored relative to the position: a label 40 wide starts at -20 and
// its box runs from -27 to 27.
void rpath_graph_layout_node(ReactionPathNode* node, double x, double y, double angle,
                             double spread)
{
    node->position = {x, y, 0};
    double w = text_width_8x13(node->label);
    node->label_offset = {-w / 2, -5, 0};
    node->box_low = {-(w / 2 + 7), -12, 0};
    node->box_high = {w / 2 + 7, 12, 0};
    int n = node->child_count;
    for (int i = 0; i < n; ++i) {
        // The step is spread / n, so the last child stops one step short of the far end. For a
        // root with 4 children the angles are -pi, -pi/2, 0 and pi/2; dividing by n - 1 would put
        // the first and last on the same spot.
        double t = angle - spread / 2 + i * spread / n;
        rpath_graph_layout_node(node->children[i], x + 102.2 * cos(t), y + 102.2 * sin(t), t,
                                M_PI / 2);
    }
}

// ---- three-dimensional paths ----

void reaction_path_3d(const CommandWords& w)
{
    if (!find_distance_file()) {
        print_error("!no way!");
        return;
    }
    int after = w.count - 1;  // words after "3drpath"
    int flags = 8 | common_flags();
    if (welkarn_dist_graph_2d)
        flags |= 128;
    std::string line;
    if (after <= 2) {
        line = rudevozodura_line(w.ints[1], w.ints[2], flags, "");
    } else if (is_abbrev(w.words[2], "neighbours")) {
        line = rudevozodura_line(w.ints[2], w.ints[3], flags | 16, "");
    } else if (is_abbrev(w.words[2], "shortest")) {
        flags |= 32;
        // Three words are the variant and one fraction, with no second fraction as the target; bit
        // 64 marks this. With the compressed file and no other options the flags are then 8 + 4 +
        // 32 + 64 = 108.
        if (after == 3)
            flags |= 64;
        line = rudevozodura_line(w.ints[2], w.ints[3], flags,
                                 " " + std::to_string(w.ints[4]) + " " + std::to_string(w.ints[5]) +
                                     " " + std::to_string(memo_file_number));
    } else {
        return;
    }
    history_save_command(line.c_str());
    execute_command_text(line.c_str());
}

// Remembers the pair p/q and r/s on a panel button. A pair already in the table is ignored, and so
// is 0 0 0 0 while a slot is empty, because empty slots hold zeros.
void rpath_memo_add(int p, int q, int r, int s)
{
    if (!graphics_enabled)
        return;
    for (const RpathMemo& memo : rpath_memos)
        if (memo.v[0] == p && memo.v[1] == q && memo.v[2] == r && memo.v[3] == s)
            return;
    int slot = rpath_memo_count;
    // A full table drops its oldest memo: the values move down one slot and the new one goes last.
    // Only the values move, since each button stays with its slot.
    if (rpath_memo_count > RPATH_MEMOS - 1) {
        for (int k = 0; k < RPATH_MEMOS - 1; ++k) {
            for (int j = 0; j < 4; ++j)
                rpath_memos[k].v[j] = rpath_memos[k + 1].v[j];
        }
        slot = RPATH_MEMOS - 1;
    }
    int values[4] = {p, q, r, s};
    for (int j = 0; j < 4; ++j)
        rpath_memos[slot].v[j] = values[j];
    // All labels are rewritten because the shift may have changed the values under every button. A
    // first value of 0 marks an empty slot, whose button is left alone.
    for (RpathMemo& memo : rpath_memos) {
        if (memo.v[0] == 0)
            continue;
        snprintf(memo.label, sizeof memo.label, "%d/%d <> %d/%d", memo.v[0], memo.v[1], memo.v[2],
                 memo.v[3]);
        if (memo.button) {
            memo.button->enabled = 1;
            Button* b = memo.button->widget.button;
            if (b && b->on_label && b->on_label_capacity > 0)
                snprintf(b->on_label, (size_t)b->on_label_capacity, "%s", memo.label);
            memo.button->needs_redraw = 1;
        }
    }
    post_window_redisplay(PANEL_WINDOW);
    ++rpath_memo_count;
}

// Replays a memo as a command line, so the request takes the same route as a typed one. Slots
// outside the table are ignored.
void rpath_memo_button(int slot)
{
    if (slot < 0 || slot >= RPATH_MEMOS)
        return;
    const RpathMemo& m = rpath_memos[slot];
    char line[MESSAGE_BUFFER_SIZE];
    snprintf(line, sizeof line, "welkarn 3drp short %d %d %d %d", m.v[0], m.v[1], m.v[2], m.v[3]);
    execute_command_text(line);
}

void rpath_path_to_unknot()
{
    // 1/1 is the unknot: path_crossings gives 0 for it. The panel values are set to match the
    // target written in the command below.
    welkarn_Z = welkarn_V = 1;
    char line[MESSAGE_BUFFER_SIZE];
    snprintf(line, sizeof line, "welk 3dr short %d %d 1 1", welkarn_A, welkarn_B);
    execute_command_text(line);
}

// ---- tsolver words ----

void tsolver_distances(const CommandWords& w)
{
    FractionList* list = fraction_list(0);
    for (int k = 1; k < 3; ++k)
        fraction_list(k);
    // Emptied first, so the fractions read replace the old ones instead of following them.
    list->first = 0;
    tsolver_read_fractions(w.count >= 2 ? w.words[2] : "", w.ints[2], list);
}

void tsolver_dozo(const CommandWords& w)
{
    if (!dozo_target) {
        print_error("!rstz: null pointer");
        return;
    }
    tsolver_read_fractions(w.count >= 2 ? w.words[2] : "", w.ints[2], dozo_target);
}

void tsolver_tdist(const CommandWords& w)
{
    const char* word = w.count >= 2 ? w.words[2] : "";
    if (is_abbrev(word, "comp"))
        distance_file_kind = 4;
    else if (is_abbrev(word, "uncomp"))
        distance_file_kind = 2;
    else {
        print_error("!Unknown option, use one of: comp  uncomp");
        return;
    }
    // Forces a new search. Otherwise the old path would be sent together with the flag of the
    // newly chosen kind.
    distance_file_word.clear();
}

// The three-dimensional path files go into the preferences folder.
static void copy_path_files()
{
    const char* folder = preferences_folder();
    if (!folder || !*folder) {
        print_error("!no preferences folder");
        return;
    }
    DIR* dir = opendir(".");
    if (!dir)
        return;
    // The names are collected before anything is moved, because renaming entries while readdir
    // walks the directory can make it skip or repeat some.
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir))
        if (strncmp(entry->d_name, "__3drp_", 7) == 0)
            names.emplace_back(entry->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        std::string target = std::string(folder) + "/" + name;
        if (rename(name.c_str(), target.c_str()) == 0)
            continue;
        // Another file system: copied, then the original removed.
        std::error_code failed;
        // The error_code form reports failure without throwing. The original is unlinked only
        // after a successful copy, so a failed copy leaves it in place.
        std::filesystem::copy_file(name, target, std::filesystem::copy_options::overwrite_existing,
                                   failed);
        if (failed || unlink(name.c_str()) != 0)
            print_error("!can't move `%s' to `%s'", name.c_str(), target.c_str());
    }
}

void tsolver_action(const CommandWords& w)
{
    if (w.count < 2) {
        print_message("!Choose one of: copy memo\n");
        return;
    }
    // Each word is tested, so one command can ask for several actions. The memo's numbers are
    // taken from words 3 to 6, so "memo" has to be the second word, as in "memo 7 2 3 1" after the
    // command's own word.
    for (int k = 2; k <= w.count; ++k) {
        if (is_abbrev(w.words[k], "copy"))
            copy_path_files();
        else if (is_abbrev(w.words[k], "memo"))
            rpath_memo_add(w.ints[2], w.ints[3], w.ints[4], w.ints[5]);
    }
}

// ---- mode 20 ----

static void draw_node(ReactionPathNode* node)
{
    const Vector& p = node->position;
    glColor3d(1, 1, 1);
    draw_text_8x13(node->label, p.x + node->label_offset.x, p.y + node->label_offset.y, -0.2);
    glColor3d(0.1, 0.25, 0.4);
    glBegin(GL_POLYGON);
    glVertex3d(p.x + node->box_low.x, p.y + node->box_low.y, -0.1);
    glVertex3d(p.x + node->box_high.x, p.y + node->box_low.y, -0.1);
    glVertex3d(p.x + node->box_high.x, p.y + node->box_high.y, -0.1);
    glVertex3d(p.x + node->box_low.x, p.y + node->box_high.y, -0.1);
    glEnd();
    ++rpath_nodes_drawn;
    for (int k = 0; k < node->child_count; ++k) {
        const Vector& c = node->children[k]->position;
        glColor3d(0.2, 0.5, 0.8);
        glBegin(GL_LINES);
        glVertex3d(p.x, p.y, 0.2);
        glVertex3d(c.x, c.y, 0.2);
        glEnd();
        draw_node(node->children[k]);
    }
}

static void centred_text(const char* text, double y)
{
    draw_text_8x13(text, -text_width_8x13(text) / 2.0, y, 0);
}

void rpath_graph_display()
{
    view_redisplay_pending = 0;
    rpath_nodes_drawn = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glTranslated(pan.x, pan.y, pan.z);
    if (rpath_root)
        draw_node(rpath_root);
    glColor3d(1, 1, 1);
    // The picked edge is drawn again in white at z = 0, in front of the other edges but still
    // behind the boxes.
    if (rpath_picked && rpath_picked->parent) {
        glBegin(GL_LINES);
        glVertex3d(rpath_picked->position.x, rpath_picked->position.y, 0);
        glVertex3d(rpath_picked->parent->position.x, rpath_picked->parent->position.y, 0);
        glEnd();
    }
    // The pan ends here, so the captions below keep their place in the window while the tree is
    // dragged.
    glPopMatrix();
    char line[MESSAGE_BUFFER_SIZE];
    if (rpath_picked && rpath_picked->parent) {
        snprintf(line, sizeof line, "click mouse to set A/B to %d/%d and Z/V to %d/%d",
                 rpath_picked->parent->p, rpath_picked->parent->q, rpath_picked->p, rpath_picked->q);
        centred_text(line, 30);
        centred_text("and to find solutions", 15);
    } else {
        // The count is right only after draw_node has run, since that is what raises it from 0.
        snprintf(line, sizeof line, "%d node%s", rpath_nodes_drawn, rpath_nodes_drawn > 1 ? "s" : "");
        centred_text(line, 30);
        centred_text("(use mouse to drag tree)", 15);
    }
    end_view_frame();
    glEnable(GL_LIGHTING);
}

// Sets a projection of one unit per pixel with x = 0 in the middle and y = 0 at the bottom. A size
// of 0 by 0 means the current window size, for calls made without a real resize.
void rpath_graph_reshape(int w, int h)
{
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    make_view_window_current();
    if (w == 0 && h == 0) {
        w = glutGet(GLUT_WINDOW_WIDTH);
        h = glutGet(GLUT_WINDOW_HEIGHT);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view_matrices_state = 2;
    // An unplaced tree gets its root in the middle of the window. Otherwise the pan moves by half
    // the change in height: from 400 to 600 it rises by 100. In x no shift is needed, as the
    // origin is already the middle. graph_height must still hold the old height here.
    if (pan.x == PAN_MARKER)
        pan = {0, h / 2.0, 0};
    else
        pan.y += (h - graph_height) / 2.0;
    glMatrixMode(GL_PROJECTION);
    glOrtho(-w / 2.0, w / 2.0, 0, h, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, w, h);
    windows[VIEW_WINDOW].width = w;
    windows[VIEW_WINDOW].height = h;
    graph_width = w;
    graph_height = h;
}

// Window point of a graph point: the projection puts x = 0 in the middle.
static Vector graph_to_window(const Vector& p)
{
    return {p.x + graph_width / 2.0, p.y, 0};
}

// Tests every edge of the subtree against the pointer. An edge is named by its child end, and
// where several match, the last one visited wins.
static void pick_edges(ReactionPathNode* node)
{
    for (int k = 0; k < node->child_count; ++k) {
        ReactionPathNode* child = node->children[k];
        if (inside_segment_rectangle_vector(graph_to_window(node->position),
                                            graph_to_window(child->position), pointer, 5))
            rpath_picked = child;
        pick_edges(child);
    }
}

void rpath_graph_passive_motion(int x, int y)
{
    ReactionPathNode* before = rpath_picked;
    rpath_picked = nullptr;
    // In an 800 by 600 window with pan (0, 300), the mouse at (400, 300) gives (400, 0), which is
    // exactly where graph_to_window puts the root at (0, 0).
    pointer = {x - pan.x, graph_height - y - pan.y, 0};
    if (rpath_root)
        pick_edges(rpath_root);
    // Redrawing only when the pick changes avoids a full redraw for each mouse movement.
    if (rpath_picked != before)
        post_window_redisplay(VIEW_WINDOW);
}

// A press stores the start of a possible drag; the release acts on the picked edge, if there is
// one. GLUT sends no passive motion while a button is held, so the pick is the one made before the
// press.
void rpath_graph_mouse(int /*button*/, int state, int x, int y)
{
    if (state == GLUT_DOWN) {
        saved_pan = pan;
        press_x = x;
        press_y = y;
        return;
    }
    if (!rpath_picked || !rpath_picked->parent)
        return;
    // The edge becomes a problem for the solver: the parent is the starting fraction A/B and the
    // child the result Z/V. All four are set before the check, and the graph mode is left before
    // solving.
    welkarn_A = rpath_picked->parent->p;
    welkarn_B = rpath_picked->parent->q;
    welkarn_Z = rpath_picked->p;
    welkarn_V = rpath_picked->q;
    welkarn_check_fractions();
    refresh_sliders();
    post_window_redisplay(PANEL_WINDOW);
    set_idle_function(MODE_NORMAL);
    welkarn_solve();
}

void rpath_graph_motion(int x, int y)
{
    // Computed from the pan at the press, not from the last movement, so no error builds up.
    // Window y grows downwards, hence press_y - y: dragging from 200 up to 150 raises the tree by
    // 50.
    pan = {saved_pan.x + (x - press_x), saved_pan.y + (press_y - y), 0};
    post_window_redisplay(VIEW_WINDOW);
}

InteractionModeRecord rpath_mode_record()
{
    InteractionModeRecord record;
    record.slots = SLOT_IDLE | SLOT_DISPLAY | SLOT_RESHAPE | SLOT_MOUSE | SLOT_MOTION |
                   SLOT_PASSIVE_MOTION;
    record.callbacks.display = rpath_graph_display;
    record.callbacks.reshape = rpath_graph_reshape;
    record.callbacks.mouse = rpath_graph_mouse;
    record.callbacks.motion = rpath_graph_motion;
    record.callbacks.passive_motion = rpath_graph_passive_motion;
    // Entering the mode also makes this graph the current display function, alongside the callback
    // registered above.
    record.enter = [] { display_function = rpath_graph_display; };
    return record;
}
