// Scenery: EOBJ objects, snapshots of the link and component groups drawn
// with the link, placed at points or on beads, turned, spun, grown, sorted
// by depth, drifting and acting as obstacles; the `scenery` command and the
// services the relaxation, lattice, music and centring code call.
#pragma once
#include "knot/vector.h"

struct CommandWords;
struct eOBJ;

// Location bits (at most one of them).
constexpr int SCENERY_BCOMP = 2;        // first bead of a component
constexpr int SCENERY_ECOMP = 4;        // last bead of a component
constexpr int SCENERY_BEAD = 8;         // a bead and a fraction along its edge
constexpr int SCENERY_TXT = 16;         // a text object
constexpr int SCENERY_ARCLENGTH = 2048; // the location word only: stored as a bead
constexpr int SCENERY_CMCOMP = 4096;    // centroid of a component
constexpr int SCENERY_LOCATION_BITS =
    SCENERY_BCOMP | SCENERY_ECOMP | SCENERY_BEAD | SCENERY_TXT | SCENERY_ARCLENGTH | SCENERY_CMCOMP;
constexpr int SCENERY_4D = 1024;        // a four-dimensional point
// Orientation bits (at most one).
constexpr int SCENERY_BILLBOARD = 1;
constexpr int SCENERY_ORIENTATION = 64;
constexpr int SCENERY_YORIENTATION = 128;
constexpr int SCENERY_WALK = 256;
constexpr int SCENERY_TESTING = 512;
constexpr int SCENERY_ORIENTATION_BITS = SCENERY_BILLBOARD | SCENERY_ORIENTATION |
                                         SCENERY_YORIENTATION | SCENERY_WALK | SCENERY_TESTING;
// Behaviour bits.
constexpr int SCENERY_CONSTANT_SIZE = 32;      // undoes `scale`
constexpr int SCENERY_MOVES_WITH_LINK = 8192;  // shifted when the link is centred
constexpr int SCENERY_DYNAMIC = 32768;         // drifts under the beads' repulsion

enum SceneryKind : int { SCENERY_QUAD = 1, SCENERY_EOBJ = 2, SCENERY_GROUP = 3 };

// A snapshot's textured square.
struct SceneryQuad {
    Vector corners[4];
    double texture_coordinates[4][2];
    Vector normal;
    unsigned texture;
};

struct SceneryObject {
    SceneryObject* next;
    SceneryObject* prev;
    eOBJ* eobj;          // kind 2 (its reference count is raised)
    SceneryQuad* quad;   // kind 1
    int group;           // kind 3's component group; also the group that rolls it
    int flags;
    int kind;
    int location_index;  // bead, component or text object
    double edge_fraction;
    int id;
    int scenery_group;
    int priority;
    unsigned char rolling;
    double size, target_size;
    double grow_rate, shrink_rate;  // per second
    double spin_rate, spin_phase;   // degrees per second, degrees
    double created_time, roll_time;
    Vector home_position;
    Vector position;
    Vector push;
    Vector spin_axis;
    double point_4d[4];
    Vector window_position;  // x, y, depth; set by sorting
    Vector offset;
};

// The settings the command changes.
struct ScenerySettings {
    bool on;
    bool avoidance;
    bool dynamics;
    bool rolling;
    bool movable;
    bool sorting;
    int orientation_mode;
    Vector offset;
    int group, priority;
    double scale, alpha;  // default scale and alpha of new objects
    double grow_rate, shrink_rate;
    double colour[3];     // for `scenery set colour`
    int reader_flags;     // bit 0 outlines, bit 3 obstacle
    int snapshot_size, snapshot_size_reset;
    double snapshot_cyl_rad;
    bool snapshot_luxo;
    bool acn_on;
    int acn_level, acn_min_crossings;
    double acn_hue_start, acn_hue_increment, acn_radius, acn_time_limit;
    bool acn_degree;      // largest plane section instead of crossings
    bool acn_rebuild;
    bool active_present;  // an obstacle object has been loaded
    Vector test_frame[3];
};
extern ScenerySettings scenery_settings;
extern SceneryObject* scenery_head;
extern SceneryObject* scenery_tail;

// The text object's world position by its number (text objects live above
// this module).
extern Vector (*scenery_text_position_hook)(int id);
// A four-dimensional point's projection in the current 4D view.
extern Vector (*scenery_project_4d_hook)(const double point[4]);

// scenery WORD ...; nothing without graphics.
void cmd_scenery(CommandWords& w);
// The location word's bit, or 0 after the list of words.
int scenery_location_kind(const char* word);
// `words` are the command's words from the object's name on, `count` of them.
void scenery_add_object(const char* const* words, const double* numbers, int count);
void scenery_add_group(const char* const* words, const double* numbers, int count, bool subtract);
// After "snapshot": none, a number, or a location word and a number.
void scenery_snapshot(const char* const* words, const double* numbers, int count);

void draw_scenery();
void scenery_sort();
// Moves size toward target by the elapsed seconds at the rate for its
// direction, never past it.
double scenery_size_step(double size, double target, double elapsed, double grow_rate,
                         double shrink_rate);

// Services of the relaxation, lattice, music and centring code.
bool scenery_box_contains(const Vector& point);
bool rasterize_scenery_object(int id, unsigned char value, unsigned char* lattice, int side,
                              const int offset[3]);
void scenery_add_eobj_at(const char* name, const Vector& point);
// The object "|..." names; loading one places nothing.
bool scenery_has_resident();
bool scenery_load_resident(const char* name);
void scenery_delete_group(int group);
void scenery_move_to_bead(int bead);
void scenery_shift(const Vector& v);
void scenery_dynamics_step();
int scenery_count();
void scenery_list();
void scenery_reset();
// The title the file's objects are saved under, or the file name.
void scenery_save(const char* name, const char* title);
