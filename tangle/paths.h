// Reaction paths and knot distances: the distance-file search, the requests
// sent to RudeVozodura, the reaction-path trees and their radial graph in
// interaction mode 20, and the memo of three-dimensional paths.
#pragma once
#include "knot/vector.h"

struct CommandWords;
struct ConwayEntry;
struct InteractionModeRecord;
struct PanelObject;

constexpr unsigned RUDEVOZODURA_HANDSHAKE = 0x2d7e0a91u;

struct ReactionPathNode {
    int crossings;
    int expanded;
    ReactionPathNode** children;
    char* label;
    int child_count;
    int p, q;
    const ConwayEntry* conway_entry;
    int depth;
    ReactionPathNode* next;
    ReactionPathNode* parent;
    Vector position;
    Vector label_offset;
    Vector box_low, box_high;
};

extern int distance_file_kind;  // 4 compressed, 2 uncompressed
extern ReactionPathNode* rpath_root;
extern ReactionPathNode* rpath_expanding;
extern ReactionPathNode* rpath_picked;
extern int rpath_nodes_drawn;
extern int welkarn_dist_graph_2d;  // the Welkarn-X page's "dist graph" choice

constexpr int RPATH_HISTORY = 6;
constexpr int RPATH_MEMOS = 6;
struct RpathMemo {
    int v[4];
    PanelObject* button;
    char label[48];
};
extern RpathMemo rpath_memos[RPATH_MEMOS];
extern int rpath_memo_count;

int find_distance_file();
// The path found last, as one command word; empty before.
const char* distance_file_path();
int knot_distance_neighbours();
void reaction_path_add_children(ReactionPathNode* node);
void reaction_path_build(int p, int q, int c, int count);
void reaction_path_3d(const CommandWords& w);
void reaction_path_read_children(int n, const char* file_name);
void rpath_graph_layout_node(ReactionPathNode* node, double x, double y, double angle,
                             double spread);
void rpath_memo_add(int p, int q, int r, int s);
void rpath_memo_button(int slot);
void rpath_path_to_unknot();
// The words "distances", "dozo", "tdist" and "action" of `tsolver`.
void tsolver_distances(const CommandWords& w);
void tsolver_dozo(const CommandWords& w);
void tsolver_tdist(const CommandWords& w);
void tsolver_action(const CommandWords& w);
// A tree of one node, the start of a new creation list; and a whole tree freed.
ReactionPathNode* reaction_path_new_root(int p, int q);
void reaction_path_free_tree(ReactionPathNode* root);
// Frees every tree of the history (end of the program and tests).
void reaction_path_history_clear();

void rpath_graph_display();
void rpath_graph_reshape(int w, int h);
void rpath_graph_mouse(int button, int state, int x, int y);
void rpath_graph_motion(int x, int y);
void rpath_graph_passive_motion(int x, int y);
InteractionModeRecord rpath_mode_record();
