// Tangle templates: links with holders stored under a calculator letter,
// loaded on demand from the files of the basic polyhedra, and the placing
// of the stack's tangles into their holders.
#include "tangle/templates.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "knot/load_save.h"
#include "knot/memory.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "tangle/conway.h"
#include "tangle/tangles.h"

// Keeps links that contain tangle holders as templates, one per calculator letter, and places
// tangles from the stack into those holders. A letter is looked up in the list first; if it is
// absent, its polyhedron file is loaded as the link, copied into a template, and the user's link
// is put back. Placing moves the top tangles into the holder frames, adds the template's own beads
// to the top tangle and links everything together, ready for tangle_install. The two box vectors
// have one entry per holder: one takes the centres measured during installation, the other keeps
// the frames shown to callers.
TangleTemplate* tangle_templates = nullptr;
TemplateBox* template_boxes = nullptr;
int ntangle_boxes = 0;
std::string template_name_suffix;
double first_tangle_sphere_radius = 0;
Vector first_tangle_sphere_centre = {0, 0, 0};

// Count and centre of each box, which the installation fills in.
static std::vector<TangleBox> placed_boxes;
static std::vector<TemplateBox> box_frames;

bool is_reserved_tangle_letter(int c)
{
    // The test for 0 is needed because strchr finds the terminating null and would report it as
    // reserved.
    return c != 0 && strchr("e><#*rxy@_0i?co!~zZ+-.,ND", c) != nullptr;
}

static const BasicPolyhedron* polyhedron_of(int letter)
{
    init_polyhedra_table();
    for (const BasicPolyhedron& p : basic_polyhedra)
        if (p.letter == letter)
            return &p;
    return nullptr;
}

// Gives the number of vertices, which is also the number of holders the template must have, or 0
// when no polyhedron has the letter; name is then left alone.
int template_polyhedron(int letter, std::string* name)
{
    const BasicPolyhedron* p = polyhedron_of(letter);
    if (!p)
        return 0;
    if (name)
        *name = p->name;
    return p->vertices;
}

std::string tangle_template_file_name(int letter)
{
    const BasicPolyhedron* p = polyhedron_of(letter);
    if (!p)
        return {};
    // The star count becomes that many 's' letters: 8 vertices with 2 stars give a name starting
    // "8sstpoly".
    return std::to_string(p->vertices) + std::string((size_t)p->stars, 's') + "tpoly" +
           template_name_suffix + ".k";
}

// ---- the list ----

void tangle_template_clear(TangleTemplate* t)
{
    delete[] t->holders;
    delete[] t->coords;
    delete[] t->first;
    delete[] t->last;
    delete[] t->closed;
    delete[] t->bead_nodes;
    t->holders = nullptr;
    t->coords = nullptr;
    t->first = t->last = t->closed = nullptr;
    t->bead_nodes = nullptr;
    t->nholders = t->nbeads = t->ncomps = 0;
}

void tangle_template_free(TangleTemplate* t)
{
    if (!t)
        return;
    // A template without a predecessor changes the list head only if it really is the head.
    if (t->prev)
        t->prev->next = t->next;
    else if (tangle_templates == t)
        tangle_templates = t->next;
    if (t->next)
        t->next->prev = t->prev;
    tangle_template_clear(t);
    delete t;
}

static TangleTemplate* installed(int letter)
{
    for (TangleTemplate* t = tangle_templates; t; t = t->next)
        if (t->letter == letter)
            return t;
    return nullptr;
}

static TangleTemplate* append_template(char letter)
{
    TangleTemplate* t = new TangleTemplate{};
    t->letter = letter;
    // Walking by the address of the link lets an empty list and a longer one be handled alike; new
    // templates go at the end.
    TangleTemplate** at = &tangle_templates;
    TangleTemplate* prev = nullptr;
    while (*at) {
        prev = *at;
        at = &(*at)->next;
    }
    t->prev = prev;
    *at = t;
    return t;
}

// Copies the current link and its holders into a template. A missing, reserved or unsuitable
// letter falls back to 't', so callers should read the letter from the result. Null means that
// there were no holders or too few components.
TangleTemplate* tangle_template_install(const char* word)
{
    tholder_sync();
    if (nholders == 0) {
        print_error("!need at least one tangle holder");
        return nullptr;
    }
    if (ncomps < 2) {
        print_error("!too few components (%d) to install as tangle template", ncomps);
        return nullptr;
    }
    char letter = word && word[0] ? word[0] : 't';
    if (is_reserved_tangle_letter(letter)) {
        print_message("`%c' is a reserved tangle command\n", letter);
        letter = 't';
    } else if (letter >= 'a' && letter <= 'k') {
        int vertices = template_polyhedron(letter, nullptr);
        // A polyhedron's letter is kept for links with one holder per vertex, because
        // tangle_template_holders tells the calculator that number before the file is read.
        if (vertices > 0 && vertices != nholders) {
            print_message("command `%c' expects %d tangle holders, current link has %d\n",
                          letter, vertices, nholders);
            letter = 't';
        }
    }
    TangleTemplate* t = installed(letter);
    // An existing entry is refilled instead of replaced, so pointers to the template stay valid,
    // though pointers into its arrays do not.
    if (t) {
        tangle_template_clear(t);
        if (params.verbose)
            print_message_text("overwriting previous template...\n");
    } else
        t = append_template(letter);
    t->nholders = nholders;
    t->holders = new TangleHolder[(size_t)nholders];
    for (int i = 0; i < nholders; ++i)
        t->holders[i] = tangle_holders[i];
    t->nbeads = nbeads;
    t->coords = new Vector[(size_t)nbeads];
    for (int b = 0; b < nbeads; ++b)
        t->coords[b] = beads[b];
    t->ncomps = ncomps;
    t->first = new int[(size_t)ncomps];
    t->last = new int[(size_t)ncomps];
    t->closed = new int[(size_t)ncomps];
    for (int c = 0; c < ncomps; ++c) {
        t->first[c] = comps[c].first;
        t->last[c] = comps[c].last;
        t->closed[c] = comps[c].closed;
    }
    // Starts as null pointers; each placement fills it with the beads it makes from the
    // coordinates.
    t->bead_nodes = new TangleBead*[(size_t)nbeads]();
    if (params.verbose)
        print_message("current link installed as tangle template with tangle calculator "
                      "command `%c'\n",
                      letter);
    return t;
}

// ---- loading the template files ----

static const char* const user_link_slot = ".template-user";

// The link as it was before a template file came in; an empty one had none to keep.
static bool keep_user_link()
{
    // Drops any earlier copy in the slot. The result tells give_user_link_back whether there is a
    // link to restore.
    memory_free(user_link_slot);
    return nbeads > 0 && memory_save(user_link_slot);
}

static void give_user_link_back(bool kept)
{
    if (kept)
        memory_load_replace(user_link_slot);
    else if (ncomps > 0)
        delete_all_components();
    memory_free(user_link_slot);
}

// Loads the file as the link and installs it under the letter when it
// brought the expected holders (0: any number). The link stays loaded.
static TangleTemplate* load_and_install(int letter, const char* file, int expected)
{
    // Holders name beads of the current link, so they are forgotten before the load and again on
    // every way out. The count below then covers only what the file brought.
    tangle_holders_clear();
    if (!load_link(file, file, 1)) {
        tangle_holders_clear();
        return nullptr;
    }
    int found = tholder_sync();
    if (expected > 0 && found != expected) {
        print_error("!file `%s' loaded, but has wrong number of tangle holders (has %d, "
                    "expecting %d)",
                    file, found, expected);
        tangle_holders_clear();
        return nullptr;
    }
    char word[2] = {(char)letter, '\0'};
    TangleTemplate* t = tangle_template_install(word);
    tangle_holders_clear();
    return t;
}

TangleTemplate* tangle_template_load(int letter)
{
    int vertices = template_polyhedron(letter, nullptr);
    // An unknown letter is turned away before the user's link is touched.
    if (vertices == 0)
        return nullptr;
    std::string file = tangle_template_file_name(letter);
    bool kept = keep_user_link();
    TangleTemplate* t = load_and_install(letter, file.c_str(), vertices);
    give_user_link_back(kept);
    return t;
}

TangleTemplate* tangle_template_install_file(int letter, const char* file)
{
    bool kept = keep_user_link();
    // The 0 skips the check of the holder count, but tangle_template_install still refuses a link
    // with none.
    TangleTemplate* t = load_and_install(letter, file, 0);
    give_user_link_back(kept);
    return t;
}

TangleTemplate* tangle_template_find(int letter, int load)
{
    TangleTemplate* t = installed(letter);
    if (!t && load)
        t = tangle_template_load(letter);
    return t;
}

// ---- placing ----

void put_tangles_in_template(TangleTemplate* t)
{
    // Holder j takes the j-th tangle from the top. A short stack is reported and nothing is
    // linked, though tangles already reached have been centred.
    int h = t->nholders;
    std::vector<TanglePtr> tangles((size_t)h);
    TanglePtr p = tangle_stack_top;
    for (int j = 0; j < h; ++j, p = p->next) {
        if (!p) {
            print_error("!put_tangles_in_template (): null TanglePtr");
            return;
        }
        tangles[(size_t)j] = p;
        Vector low, high;
        tangle_centre(low, high, p);
        double hw = (high.x - low.x) / 2, hh = (high.y - low.y) / 2;
        // Radius of the circle round the tangle's box in x and y: a box of 6 by 8 has halves 3 and
        // 4 and gives 5.
        double r = sqrt(hw * hw + hh * hh);
        double size = t->holders[j].size > 0 ? t->holders[j].size : 1;
        // How much the template must grow for this holder to take the tangle. With r = 5, spacing
        // 1, close 0.8 and size 2 this is (0.2 + 5 + 0.8) / 2 = 3.
        p->fit_scale = (0.2 * params.tgspace + r + params.close) / size;
    }
    double E = 0;
    // One scale serves the whole template, so the largest demand decides it. The tangles keep
    // their own size and only the template grows.
    for (TanglePtr q : tangles)
        E = std::fmax(E, q->fit_scale);
    for (int j = 0; j < h; ++j) {
        const TangleHolder& hold = t->holders[j];
        for (TangleBead* b = tangles[(size_t)j]->head; b; b = b->next) {
            // The tangle's x, y and z become amounts along the holder's u, v and w, starting from
            // the holder's scaled centre.
            Vector q = b->position, out, part;
            mult_vector(out, q.x, hold.u);
            mult_vector(part, q.y, hold.v);
            add_vector(out, out, part);
            mult_vector(part, q.z, hold.w);
            add_vector(out, out, part);
            mult_vector(part, E, hold.centre);
            add_vector(b->position, out, part);
            // Stored from 1, so that the template's own beads, which keep 0, are not counted in
            // any box.
            b->holder_index = j + 1;
        }
    }
    // The template's beads join the top tangle, so they are installed and freed with it. This must
    // follow the loop above, which would otherwise move them as if they were tangle beads.
    TanglePtr top = tangles[0];
    for (int k = 0; k < t->nbeads; ++k) {
        const Vector& c = t->coords[k];
        t->bead_nodes[k] = tangle_bead_at(top, E * c.x, E * c.y, E * c.z);
    }
    for (int c = 0; c < t->ncomps; ++c) {
        for (int k = t->first[c]; k < t->last[c]; ++k)
            tangle_link_beads(t->bead_nodes[k], t->bead_nodes[k + 1]);
        // A single-bead component gets no closing link, since linking a bead to itself raises
        // tangle_link_error.
        if (t->closed[c] && t->last[c] > t->first[c])
            tangle_link_beads(t->bead_nodes[t->last[c]], t->bead_nodes[t->first[c]]);
    }
    auto node = [t](int bead) -> TangleBead* {
        // A bead number outside the template gives null, which tangle_link_beads turns into an
        // error flag instead of reading past the array.
        return bead >= 0 && bead < t->nbeads ? t->bead_nodes[bead] : nullptr;
    };
    for (int j = 0; j < h; ++j) {
        const TangleHolder& hold = t->holders[j];
        TanglePtr q = tangles[(size_t)j];
        // The holder lists its beads as NE, NW, SW, SE. Each bead named needs a free neighbour
        // slot, so it must be an end of an open component.
        tangle_link_beads(q->end_nw, node(hold.bead[1]));
        tangle_link_beads(q->end_ne, node(hold.bead[0]));
        tangle_link_beads(q->end_se, node(hold.bead[3]));
        tangle_link_beads(q->end_sw, node(hold.bead[2]));
    }
    first_tangle_sphere_radius = E * t->holders[0].size;
    mult_vector(first_tangle_sphere_centre, E, t->holders[0].centre);
    placed_boxes.assign((size_t)h, TangleBox{0, Vector{0, 0, 0}});
    box_frames.assign((size_t)h, TemplateBox{});
    for (int j = 0; j < h; ++j) {
        const TangleHolder& hold = t->holders[j];
        // For a positive size this gives back the tangle's own radius with its spacing, as the
        // division by size is undone: 2 * 3 = 6 in the example above.
        box_frames[(size_t)j] = TemplateBox{hold.size * tangles[(size_t)j]->fit_scale,
                                            hold.centre, hold.u, hold.v, hold.w, 0};
        placed_boxes[(size_t)j].centre = hold.centre;
    }
    // Refreshed on each placement because assigning the vector may move its storage.
    template_boxes = box_frames.data();
    ntangle_boxes = h;
}

// Looks only among installed templates and loads nothing. It sets the first holder's mass to 0
// when masses are wanted and to 1 otherwise; the pointer returned belongs to the template and is
// lost when that is overwritten.
TangleHolder* tangle_template_s_holder(int set_masses)
{
    TangleTemplate* t = installed('s');
    if (!t) {
        print_error("!tangle template `s' not installed");
        return nullptr;
    }
    if (t->nholders != 2) {
        print_error("!tangle template has wrong number (%d) of tangle holders", t->nholders);
        return nullptr;
    }
    masses_on = set_masses ? 1 : 0;
    t->holders[0].mass = set_masses ? 0 : 1.0;
    return &t->holders[0];
}

// ---- the hooks of the calculator and the installation ----

int tangle_template_holders(int letter)
{
    if (TangleTemplate* t = installed(letter))
        return t->nholders;
    int vertices = template_polyhedron(letter, nullptr);
    // 'c' is a reserved letter, so an installation would store it under 't' and a search for 'c'
    // would never find it.
    if (vertices == 0 || letter == 'c')
        return -1;
    // Too few tangles: the calculator says so before any file is read.
    if (ntangles < vertices)
        return vertices;
    // A failed load gives -1, the same answer as for a letter without a template.
    TangleTemplate* t = tangle_template_load(letter);
    return t ? t->nholders : -1;
}

void put_tangles_in_template_letter(int letter)
{
    if (TangleTemplate* t = tangle_template_find(letter, 1))
        put_tangles_in_template(t);
}

void tangle_template_list()
{
    int n = 0;
    for (TangleTemplate* t = tangle_templates; t; t = t->next, ++n)
        print_message("template: command: %c, nhold: %d\n", t->letter, t->nholders);
    print_message("number of installed tangle templates is %d\n", n);
}

// Merges the measured centres into the frames before handing them out. A box with count 0 keeps
// its earlier centre, which after a fresh placement is the holder's unscaled one. The pointer
// holds until the next placement.
const TemplateBox* template_box_list(int* n)
{
    for (size_t j = 0; j < box_frames.size() && j < placed_boxes.size(); ++j) {
        if (placed_boxes[j].count) {
            box_frames[j].centre = placed_boxes[j].centre;
            box_frames[j].count = placed_boxes[j].count;
        }
    }
    *n = (int)box_frames.size();
    return box_frames.data();
}

int placed_box_count()
{
    return (int)box_frames.size();
}

// Goes through template_box_list so that the measured centre is used; an index out of range gives
// a zero circle at the origin.
void placed_box_circle(int i, double& radius, Vector& centre)
{
    int n = 0;
    const TemplateBox* boxes = template_box_list(&n);
    if (i < 0 || i >= n) {
        radius = 0;
        centre = Vector{0, 0, 0};
        return;
    }
    radius = boxes[i].radius;
    centre = boxes[i].centre;
}

// Gives out the storage itself: tangle_install clears and fills the boxes through this pointer,
// and template_box_list reads the results later.
TangleBox* tangle_template_boxes(int* n)
{
    *n = (int)placed_boxes.size();
    return placed_boxes.data();
}
