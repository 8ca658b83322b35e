// Tangle templates and placing tangles in them.
#include "tangle/templates.h"
#include "runtime/messages.h"

TangleTemplate* tangle_templates = nullptr;
TemplateBox* template_boxes = nullptr;
int ntangle_boxes = 0;
std::string template_name_suffix;
double first_tangle_sphere_radius = 0;
Vector first_tangle_sphere_centre = {0, 0, 0};

static void not_yet()
{
    print_error("!command `%s' is not available in this build", "tholder install");
}

bool is_reserved_tangle_letter(int) { return false; }
int template_polyhedron(int, std::string*) { return 0; }
std::string tangle_template_file_name(int) { return {}; }
TangleTemplate* tangle_template_install(const char*) { not_yet(); return nullptr; }
TangleTemplate* tangle_template_find(int, int) { return nullptr; }
TangleTemplate* tangle_template_load(int) { return nullptr; }
TangleTemplate* tangle_template_install_file(int, const char*) { not_yet(); return nullptr; }
void tangle_template_clear(TangleTemplate*) {}
void tangle_template_free(TangleTemplate*) {}
void put_tangles_in_template(TangleTemplate*) {}
TangleHolder* tangle_template_s_holder(int) { not_yet(); return nullptr; }
int tangle_template_holders(int) { return -1; }
void put_tangles_in_template_letter(int) {}
void tangle_template_list() {}
TangleBox* tangle_template_boxes(int* n) { *n = 0; return nullptr; }
