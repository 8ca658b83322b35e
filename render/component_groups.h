// Component groups: a two-state link kept as an animated line figure that
// morphs between its states and spins, drawn for the scenery.
#pragma once
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/vector.h"

constexpr int GROUP_SLOTS = 10124;
// find_group's answer for a missing name; so it never names a group, the
// table holds one group fewer than it has slots.
constexpr int NO_GROUP = GROUP_SLOTS - 1;
constexpr int MAX_GROUPS = NO_GROUP;

struct ComponentGroup {
    std::string name;
    int nstates;
    int nbeads;  // both states
    int ncomps;  // both states
    int ncomps_per_state;
    int nbeads_per_state;
    double state;                  // 0 state 0, 1 state 1
    std::vector<Vector> stored;    // state 0's beads, then state 1's
    std::vector<int> bead_counts;  // per component
    std::vector<Vector> current;   // the blend of the last drawing
    std::vector<Component> components;
    double random_a, random_b;
    Vector axis;
    double angle;  // degrees about axis
    double rot_frequency;  // degrees per second about raxis
    double rot_phase;
    double rot_current;
    Vector raxis;
    double time_zero;
    double last_time;
    int rolling;
    double max_radius;
    Vector position;
    Vector offset;  // the position of the last drawing
    double transform_start;
    double transform_duration;
};

void init_groups();
// The index of the new group, or -1 when it was refused (after its message).
int group_add(const char* name, int states);
int find_group(const char* name);
// The group of this number, or null when the number names none (for the
// scenery's references by number).
ComponentGroup* group_by_number(int index);
int group_count();
void group_position(int index, Vector& out);
double group_rolling_distance(int index, double since);
double group_rolling_distance_at(int index, double since, double now);
// The state a morph gives at `now`; the state unchanged before its start.
double group_morph_state(const ComponentGroup& group, double now);
// What a drawing at `now` does besides GL: the blend from the current state,
// the morph's state for the next drawing, the spin and the offset.
void advance_component_group(int index, double now);
// Does nothing for a number that names no group.
void draw_component_group(int index);
void reset_groups();
void list_groups();
void free_groups();
