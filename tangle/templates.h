// Tangle templates: links with holders stored under a calculator letter,
// the template files of the basic polyhedra, and placing tangles in them.
#pragma once
#include <string>
#include "knot/vector.h"
#include "tangle/holders.h"

struct TangleBead;
struct TangleBox;

struct TangleTemplate {
    TangleTemplate* next;
    TangleTemplate* prev;
    int nholders;
    TangleHolder* holders;  // copies at installation
    int nbeads;
    Vector* coords;
    int ncomps;
    int* first;
    int* last;
    int* closed;
    TangleBead** bead_nodes;  // beads of the last placement, by bead number
    char letter;
};

// One per holder of the last placement.
struct TemplateBox {
    double radius;
    Vector centre;
    Vector u, v, w;
    int count;
};

extern TangleTemplate* tangle_templates;  // installation order
// The boxes of the last placement; their centres and counts are those the
// installation found once template_box_list has been called.
extern TemplateBox* template_boxes;
extern int ntangle_boxes;
const TemplateBox* template_box_list(int* n);
// The number of those boxes, and box i's radius and centre.
int placed_box_count();
void placed_box_circle(int i, double& radius, Vector& centre);
// Added to the template file names (set by `conway template`).
extern std::string template_name_suffix;
extern double first_tangle_sphere_radius;
extern Vector first_tangle_sphere_centre;

// The 25 calculator operators that cannot name a template.
bool is_reserved_tangle_letter(int c);
// The basic polyhedron of a template letter: its vertex count (0 when the
// letter names none) and, when name is given, its name ("6**").
int template_polyhedron(int letter, std::string* name);
// The template file of a letter ("6sstpoly.k" for 'b'), empty when none.
std::string tangle_template_file_name(int letter);

// Installs the current link under the word's first letter ('t' when empty);
// returns the template or null.
TangleTemplate* tangle_template_install(const char* word);
TangleTemplate* tangle_template_find(int letter, int load);
TangleTemplate* tangle_template_load(int letter);
// Loads a template file through the knot memory, installs it under the
// letter and gives the user's link back, whatever happened; the template
// or null.
TangleTemplate* tangle_template_install_file(int letter, const char* file);
void tangle_template_clear(TangleTemplate* t);
void tangle_template_free(TangleTemplate* t);
void put_tangles_in_template(TangleTemplate* t);
// Template 's' and its holder 0 for the solver; set_masses switches the
// relaxation's bead masses on and that holder's mass to 0. Null after a
// message when the template is missing or has not two holders.
TangleHolder* tangle_template_s_holder(int set_masses);

// The calculator's and installation's hooks.
int tangle_template_holders(int letter);
void put_tangles_in_template_letter(int letter);
void tangle_template_list();
TangleBox* tangle_template_boxes(int* n);
