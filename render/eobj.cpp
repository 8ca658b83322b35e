// EOBJ scenery objects: reading the text format (never trusting it),
// writing blocks, objects from the link, drawing, recolouring and rasters.
#include "render/eobj.h"

#include <GL/gl.h>
#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "render/gl_state.h"
#include "render/materials.h"
#include "render/texture.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/util.h"

// Builds chains of eOBJ objects, each a vertex table plus a linked list of entities that index
// into it, from text or from the beads of the link, and then draws them or tests points against
// them. read_eobj pulls lines through one LineReader; read_one_object keeps running attributes and
// a transform, hands entity lines to parse_eobj_entity, and at the end moves the vertices before
// computing planes and box. Textures sit in one counted table shared by the entities of every
// object, so entities must go through free_entities for the counts to fall. Planes, normals and
// boxes are stored, so code that moves vertices must run compute_eobj_planes and compute_eobj_box
// again.
double eobj_global_scale = 1.0;
// Order within each index pair of an F line. With false, the numbers 0 5 1 6 2 7 give corners 0,
// 1, 2 with normals 5, 6, 7; with true the two roles swap. It is read while parsing, so set it
// before the file is read.
bool eobj_normal_index_first = false;
// The three loader hooks must return pixels that free() accepts, since acquire_texture frees them,
// and must set width and height. A null result, like a hook that is not set, counts as an
// unreadable picture.
uint32_t* (*eobj_load_pix_hook)(const char* path, int* width, int* height) = nullptr;
uint32_t* (*eobj_load_pam_hook)(const char* path, int* width, int* height,
                                int grey_alpha) = nullptr;
uint32_t* (*eobj_load_ppm_hook)(const char* path, int* width, int* height) = nullptr;

// ---- textures shared by the entities that name the same file ----

namespace {
// One picture loaded under one reading mode. Entities refer to it by its position in texture_uses,
// stored plus one in texture_use so that zero means no texture.
struct TextureUse {
    std::string name;  // as the entity line gave it; empty for a free slot
    bool grey_alpha;
    // Stays 0 when the picture was read without graphics; draw_eobj then treats the entity as
    // untextured.
    unsigned texture;
    // Entities holding this slot; 0 marks it free for the next picture.
    int users;
};
}  // namespace

// Entries are blanked and reused but not erased, because erasing one would shift the slot numbers
// that living entities hold.
static std::vector<TextureUse> texture_uses;

static bool ends_with(const std::string& text, const char* suffix)
{
    const size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The slot of a live texture of the file, loading it when none is live; -1
// after the complaint when the picture could not be read.
static int acquire_texture(const std::string& name, bool grey_alpha, bool& shared)
{
    // Free slots are skipped by the users test, so a blanked entry cannot match a new request.
    for (size_t i = 0; i < texture_uses.size(); ++i) {
        TextureUse& use = texture_uses[i];
        if (use.users > 0 && use.grey_alpha == grey_alpha && use.name == name) {
            use.users++;
            shared = true;
            if (params.Debug)
                fputs("reusing texture... ", stderr);
            return int(i);
        }
    }
    shared = false;
    int width = 0, height = 0;
    uint32_t* pixels = nullptr;
    // The loader is picked by suffix alone and case matters: a name ending in neither .pix nor
    // .pam goes to the PPM hook. Only the PAM hook is told about grey_alpha.
    if (ends_with(name, ".pix")) {
        if (eobj_load_pix_hook)
            pixels = eobj_load_pix_hook(name.c_str(), &width, &height);
    } else if (ends_with(name, ".pam")) {
        if (eobj_load_pam_hook)
            pixels = eobj_load_pam_hook(name.c_str(), &width, &height, grey_alpha);
    } else if (eobj_load_ppm_hook) {
        pixels = eobj_load_ppm_hook(name.c_str(), &width, &height);
    }
    if (!pixels) {
        print_error_s("!can't read texture image `%s'", name.c_str());
        return -1;
    }
    // Without graphics the picture is still read and counted, so a bad file is reported and the
    // later release balances in the same way.
    unsigned texture = 0;
    if (graphics_up())
        texture = make_mipmapped_texture(pixels, width, height, GL_RGBA);
    free(pixels);
    // The first free slot is taken before the table grows. With user counts 2, 0, 1 the new
    // picture lands in slot 1.
    size_t slot = 0;
    while (slot < texture_uses.size() && texture_uses[slot].users > 0)
        ++slot;
    if (slot == texture_uses.size())
        texture_uses.push_back({});
    texture_uses[slot] = {name, grey_alpha, texture, 1};
    return int(slot);
}

// Drops one user and deletes the GL texture with the last one. A slot of -1, which is what an
// untextured entity or a failed parse passes, is ignored.
static void release_texture(int slot)
{
    if (slot < 0 || size_t(slot) >= texture_uses.size())
        return;
    TextureUse& use = texture_uses[slot];
    if (--use.users > 0) {
        if (params.Debug)
            fputs("not deleting texture instance... ", stderr);
        return;
    }
    if (use.texture && graphics_up())
        glDeleteTextures(1, &use.texture);
    use = {};
}

int eobj_texture_users(const char* name)
{
    int users = 0;
    for (const TextureUse& use : texture_uses)
        if (use.users > 0 && use.name == name)
            users += use.users;
    return users;
}

// ---- entities ----

static void free_entity(EobjEntity* e)
{
    free(e->indices);
    free(e->normal_indices);
    delete e;
}

// Empties the entity list but leaves the object and its vertices in place, so the object can be
// filled again. The next pointer is saved first because free_entity deletes the node that holds
// it.
void free_entities(eOBJptr object)
{
    if (!object)
        return;
    EobjEntity* e = object->head;
    while (e) {
        EobjEntity* next = e->next;
        release_texture(e->texture_use - 1);
        free_entity(e);
        e = next;
    }
    object->head = object->tail = nullptr;
}

// Keeps file order, which is also drawing order. The tail pointer makes each append constant time
// and must be null exactly when head is.
static void append_entity(eOBJptr object, EobjEntity* e)
{
    if (object->tail)
        object->tail->next = e;
    else
        object->head = e;
    object->tail = e;
}

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The digit runs of the data: their number, and the values when wanted.
static int count_digit_runs(const char* data)
{
    int runs = 0;
    // A run starts at a digit whose predecessor is not a digit, so "12 7" counts 2. Other
    // characters merely separate runs here; parse_eobj_entity refuses them afterwards.
    for (const char* p = data; *p; ++p)
        if (isdigit((unsigned char)*p) && (p == data || !isdigit((unsigned char)p[-1])))
            ++runs;
    return runs;
}

static const char* next_digit_run(const char* p, int& value)
{
    while (*p && !isdigit((unsigned char)*p))
        ++p;
    long long v = 0;
    // Accumulation stops once the value passes INT_MAX, so the long long cannot overflow however
    // long the run is. The result is clamped to INT_MAX, which is never below vertex_count, so the
    // caller refuses such an index.
    for (; isdigit((unsigned char)*p); ++p)
        v = v > INT_MAX ? v : v * 10 + (*p - '0');
    value = v > INT_MAX ? INT_MAX : int(v);
    return p;
}

// Turns one entity line into an appended entity, or complains and returns false with the list
// unchanged. The object's vertices must already be read, since each index is checked against
// vertex_count.
bool parse_eobj_entity(eOBJptr object, char letter, const char* data,
                       const EobjAttributes& attributes)
{
    int primitive = EOBJ_POLYGON;
    int flags = 0;
    bool textured = false;
    switch (letter) {
    case 'f': flags = ENTITY_FACE; break;
    case 'F': flags = ENTITY_FACE | ENTITY_FANCY; break;
    case 'g': break;
    case 'l': primitive = EOBJ_LINE_LOOP; break;
    case 's': primitive = EOBJ_LINE_STRIP; break;
    case 'p': primitive = EOBJ_POINTS; break;
    case 'i':
    case 'I':
        flags = ENTITY_FACE;
        textured = true;
        break;
    default: print_error("!unknown entity `%c' found!", letter); return false;
    }
    // Outline mode turns faces into unlit line loops. Clearing the flags here, before fancy is
    // derived from them, also lifts the corner minimum that holds for polygons.
    if ((attributes.reader_flags & EOBJ_READ_OUTLINES) && (letter == 'f' || letter == 'F' ||
                                                           letter == 'g')) {
        primitive = EOBJ_LINE_LOOP;
        flags = 0;
    }

    int texture_slot = -1;
    bool shared = false;
    if (textured) {
        while (is_blank(*data))
            ++data;
        const char* end = data;
        while (*end && !is_blank(*end))
            ++end;
        if (end == data) {
            print_error("!error on input line, expecting a texture file name");
            return false;
        }
        // Checked before the name reaches a loader hook, so the hooks see at most
        // EOBJ_TEXTURE_NAME_LIMIT characters.
        if (end - data > EOBJ_TEXTURE_NAME_LIMIT) {
            print_error_d("!texture file name longer than %d characters", EOBJ_TEXTURE_NAME_LIMIT);
            return false;
        }
        texture_slot = acquire_texture(std::string(data, end), letter == 'I', shared);
        if (texture_slot < 0)
            return false;
        // The name is stepped over so that digits in it, as in wall2.ppm, are not counted as
        // vertex indices.
        data = end;
    }
    // From here on each failure must leave through refuse, which gives back the texture user taken
    // above; a plain return would keep the texture alive for good.
    auto refuse = [&] {
        release_texture(texture_slot);
        return false;
    };

    const bool fancy = flags & ENTITY_FANCY;
    const int numbers = count_digit_runs(data);
    if (numbers == 0) {
        print_error("!error on input line");
        return refuse();
    }
    // Fancy polygons need a vertex and a normal per corner, so three corners take six numbers and
    // an odd count leaves a pair incomplete.
    if (fancy && (numbers < 6 || numbers % 2)) {
        print_error_d("!bad fancy polygon found with too few or odd number (%d) vertices!",
                      numbers);
        return refuse();
    }
    // Lines and points may have a single index; only polygons need three, which
    // compute_eobj_planes relies on to find a plane.
    if (!fancy && primitive == EOBJ_POLYGON && numbers <= 2) {
        print_error_d("!bad polygon found with too few (%d) vertices!", numbers);
        return refuse();
    }
    // Only digits and blanks pass. This refuses a minus sign too, so the indices read below cannot
    // be negative and need only the upper bound checked.
    for (const char* p = data; *p; ++p) {
        if (!isdigit((unsigned char)*p) && !is_blank(*p)) {
            print_error("!bad character `%c' found", *p);
            return refuse();
        }
    }

    const int corners = fancy ? numbers / 2 : numbers;
    int* indices = (int*)malloc(sizeof(int) * corners);
    int* normals = fancy ? (int*)malloc(sizeof(int) * corners) : nullptr;
    if (!indices || (fancy && !normals)) {
        free(indices);
        free(normals);
        print_error("!out of memory reading an entity");
        return refuse();
    }
    const char* p = data;
    for (int k = 0; k < numbers; ++k) {
        int value = 0;
        p = next_digit_run(p, value);
        // Covers normal indices as well, because normals are looked up in the same vertex table
        // when drawing.
        if (value >= object->vertex_count) {
            free(indices);
            free(normals);
            print_error_d("!alarming value of %d found for vertex index", value);
            return refuse();
        }
        if (!fancy)
            indices[k] = value;
        else if ((k % 2 == 0) != eobj_normal_index_first)
            indices[k / 2] = value;
        else
            normals[k / 2] = value;
    }

    EobjEntity* e = new EobjEntity{};
    e->primitive = primitive;
    e->red = attributes.red;
    e->green = attributes.green;
    e->blue = attributes.blue;
    e->alpha = attributes.alpha;
    e->flags = flags | (attributes.own_alpha ? ENTITY_OWN_ALPHA : 0) |
               (attributes.cull ? ENTITY_CULL : 0) | (shared ? ENTITY_SHARED_TEXTURE : 0);
    e->point_size = attributes.point_size;
    e->line_width = attributes.line_width;
    e->index_count = corners;
    e->indices = indices;
    e->normal_indices = normals;
    if (texture_slot >= 0) {
        e->texture = texture_uses[texture_slot].texture;
        // Stored plus one, so the zero of a value-initialised entity means no slot and
        // free_entities can subtract one without a special case.
        e->texture_use = texture_slot + 1;
    }
    append_entity(object, e);
    return true;
}

// ---- objects ----

static void free_chain(eOBJptr object)
{
    // Frees every object along next, whatever its reference count, so it suits chains nobody else
    // holds, such as a half-read file. free_eobj is the counted way in.
    while (object) {
        eOBJptr next = object->next;
        if (params.Debug)
            print_message("del: %s ", object->title ? object->title : "");
        free_entities(object);
        free(object->vertices);
        free(object->title);
        delete object;
        object = next;
    }
}

void free_eobj(eOBJptr object)
{
    if (!object)
        return;
    // A count of 0 or 1 frees the whole chain now, while 2 drops to 1 and keeps it. Only the count
    // of the object passed in is consulted, not those further down the chain.
    if (object->reference_count > 0)
        object->reference_count--;
    if (object->reference_count == 0)
        free_chain(object);
}

void compute_eobj_planes(eOBJptr object)
{
    for (EobjEntity* e = object->head; e; e = e->next) {
        if (e->primitive != EOBJ_POLYGON || e->index_count < 3)
            continue;
        // The first three corners alone fix the normal and the plane, so later corners are taken
        // to lie in that plane and corner order decides which way the face points.
        const Vector& a = object->vertices[e->indices[0]];
        const Vector& b = object->vertices[e->indices[1]];
        const Vector& c = object->vertices[e->indices[2]];
        Vector cb, ab, n;
        sub_vector(cb, c, b);
        sub_vector(ab, a, b);
        cross_vector(n, cb, ab);
        // Cleared before normalising, because n is zero when the three corners lie on one line and
        // has no direction to give.
        zero_vector(e->normal);
        normalize_vector(e->normal, n);
        plane_vector(e->plane, a, b, c);
    }
}

void compute_eobj_box(eOBJptr object)
{
    // An object without vertices gets a box at the origin, since there is no first vertex to start
    // from.
    if (object->vertex_count < 1) {
        zero_vector(object->box_min);
        zero_vector(object->box_max);
        return;
    }
    // Starting from a real vertex instead of zero keeps the origin out of the box: x values 5 and
    // 8 give 5 to 8, not 0 to 8.
    object->box_min = object->box_max = object->vertices[0];
    for (int i = 1; i < object->vertex_count; ++i) {
        min_vector(object->box_min, object->box_min, object->vertices[i]);
        max_vector(object->box_max, object->box_max, object->vertices[i]);
    }
}

// ---- the reader ----

namespace {
// One reader serves a whole chain, so line numbers in complaints run on through the file. getline
// allocates and grows the buffer; read_eobj frees it once at the end.
struct LineReader {
    FILE* file;
    char* buffer = nullptr;
    size_t capacity = 0;
    size_t length = 0;  // without the newline
    int number = 0;     // of the line in the buffer, from 1
};

// none is an orderly end of the chain, while error makes read_eobj discard the objects already
// read.
enum class Read { object, none, error };

// Gathered from the o, S and r lines and applied once after the body, so these lines affect all
// vertices wherever they stand. moved and rotated let an untouched object skip the work.
struct Transform {
    Vector origin{0, 0, 0};
    double scale = 1.0;
    Matrix3 rotation{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    bool moved = false;
    bool rotated = false;
};
}  // namespace

// False at the end of the file. A NUL byte becomes a control character,
// which every later check refuses, so no line is cut short unseen.
static bool next_line(LineReader& r)
{
    // getline ends what it stores with a NUL, so the buffer is a proper string even when the last
    // line has no newline. A failed read leaves number unchanged, which is why callers report
    // number + 1.
    const ssize_t n = getline(&r.buffer, &r.capacity, r.file);
    if (n < 0)
        return false;
    r.number++;
    r.length = size_t(n);
    for (size_t i = 0; i < r.length; ++i)
        if (r.buffer[i] == '\0')
            r.buffer[i] = '\x01';
    if (r.length && r.buffer[r.length - 1] == '\n')
        r.buffer[--r.length] = '\0';
    return true;
}

static void reader_error(const char* message, int line)
{
    print_error("%s (line #%d)", message, line);
}

static bool line_too_long(const LineReader& r, size_t limit)
{
    if (r.length <= limit)
        return false;
    char message[80];
    snprintf(message, sizeof message, "!line longer than %zu characters", limit);
    reader_error(message, r.number);
    return true;
}

// Blank- or tab-separated numbers, each whole; how many were found, or -1
// when a word is not a finite number.
static int read_doubles(const char* text, double* values, int room)
{
    int found = 0;
    const char* p = text;
    for (;;) {
        while (is_blank(*p) || *p == '\r')
            ++p;
        if (!*p)
            return found;
        char* end = nullptr;
        const double v = strtod(p, &end);
        // Refuses words such as 1.5x, where strtod stops early, as well as nan, inf and
        // overflowing values like 1e999.
        if (end == p || !std::isfinite(v) || (*end && !is_blank(*end) && *end != '\r'))
            return -1;
        // Numbers beyond the room are counted but not stored, so "1 2 3 4" with room for 3 returns
        // 4 and the caller can tell that there were too many.
        if (found < room)
            values[found] = v;
        ++found;
        p = end;
    }
}

// Fills a row-major matrix with a right-handed turn about one coordinate axis. For axis 2 and 90
// degrees, i = 0 and j = 1 give R[1] = -1 and R[3] = 1, which takes (1, 0, 0) to (0, 1, 0).
static void rotation_about(Matrix3& R, int axis, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = cos(a), s = sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    R = Matrix3{{0, 0, 0, 0, 0, 0, 0, 0, 0}};
    R[3 * axis + axis] = 1;
    R[3 * i + i] = c;
    R[3 * i + j] = -s;
    R[3 * j + i] = s;
    R[3 * j + j] = c;
}

// An attribute line; 1 when it was one, 0 when the letter is an entity's,
// -1 with the complaint in message.
static int read_attribute(char letter, const char* data, EobjAttributes& a, Transform& t,
                          eOBJptr object, double alpha_factor, char (&message)[100])
{
    int expected = 0;
    switch (letter) {
    case 'c': case 'o': case 'r': expected = 3; break;
    case 'a': case 'b': case 'P': case 'L': case 'S': expected = 1; break;
    default: return 0;
    }
    double v[3] = {0, 0, 0};
    const int found = read_doubles(data, v, 3);
    if (found < 0) {
        snprintf(message, sizeof message, "!error on input line");
        return -1;
    }
    // The count must match exactly, so a missing number is not filled in with zero and an extra
    // one is not dropped.
    if (found != expected) {
        snprintf(message, sizeof message,
                 "!distressing number of data elements (expected %d, found %d)", expected, found);
        return -1;
    }
    switch (letter) {
    case 'c':
        a.red = v[0];
        a.green = v[1];
        a.blue = v[2];
        break;
    case 'a':
        // An a line also switches culling on for the entities after it; a later b line can change
        // that again.
        a.alpha = v[0];
        a.cull = 1;
        object->flags |= EOBJ_TRANSLUCENT;
        // With a non-zero factor the entities that follow keep their alpha when set_eobj_alpha
        // runs. A factor of zero leaves them open to being overridden.
        a.own_alpha = alpha_factor != 0.0;
        break;
    case 'b':
        // The range is tested before the cast because converting a double outside the range of int
        // is undefined in C++.
        if (v[0] != std::trunc(v[0]) || fabs(v[0]) > INT_MAX) {
            snprintf(message, sizeof message, "!error on input line, expecting an integer");
            return -1;
        }
        a.cull = int(v[0]);
        break;
    case 'P': a.point_size = v[0]; break;
    case 'L': a.line_width = v[0]; break;
    case 'S':
        t.scale = v[0];
        t.moved = true;
        break;
    case 'o':
        set_vector(t.origin, v[0], v[1], v[2]);
        t.moved = true;
        break;
    case 'r': {
        // Turns about x, y and z are folded into the running rotation one after another, so a
        // second r line adds to the first, whereas a second o or S line replaces the earlier one.
        // M is a copy because the product is written over t.rotation.
        for (int axis = 0; axis < 3; ++axis) {
            Matrix3 R, M = t.rotation;
            rotation_about(R, axis, v[axis]);
            mult_matrix3(t.rotation, M, R);
        }
        t.rotated = true;
        break;
    }
    }
    return 1;
}

static void apply_transform(eOBJptr object, const Transform& t)
{
    // Leaves the vertices exactly as read when nothing would change; eobj_global_scale counts too,
    // so it can move an object whose file has no transform lines.
    if (!t.moved && !t.rotated && eobj_global_scale == 1.0)
        return;
    const double s = t.scale * eobj_global_scale;
    const Matrix3& M = t.rotation;
    for (int i = 0; i < object->vertex_count; ++i) {
        Vector& v = object->vertices[i];
        Vector w;
        // The origin is taken off first, then scaling and rotation act about it. With origin (1,
        // 0, 0) and scale 2, the vertex (3, 0, 0) becomes (4, 0, 0) before rotation.
        sub_vector(w, v, t.origin);
        mult_vector(w, s, w);
        if (t.rotated)
            set_vector(w, M[0] * w.x + M[1] * w.y + M[2] * w.z, M[3] * w.x + M[4] * w.y + M[5] * w.z,
                       M[6] * w.x + M[7] * w.y + M[8] * w.z);
        v = w;
    }
}

static bool read_vertices(LineReader& r, eOBJptr object, int count)
{
    size_t room = 0;
    for (int i = 0; i < count; ++i) {
        if (!next_line(r)) {
            reader_error("!end of file before end of data", r.number + 1);
            return false;
        }
        if (line_too_long(r, EOBJ_VERTEX_LINE_LIMIT))
            return false;
        double v[3];
        if (read_doubles(r.buffer, v, 3) != 3) {
            reader_error("!error on input line, expecting three numbers", r.number);
            return false;
        }
        // Grown as lines arrive, so a large count alone allocates nothing.
        if (size_t(i) == room) {
            // Starts at 1024 or the count if smaller, then doubles up to the count: for 3000
            // vertices the room goes 1024, 2048, 3000.
            room = room ? std::min<size_t>(2 * room, size_t(count)) : std::min(count, 1024);
            Vector* grown = (Vector*)realloc(object->vertices, room * sizeof(Vector));
            // realloc leaves the old block alone on failure, and object->vertices still points to
            // it, so the caller's clean-up frees it.
            if (!grown) {
                reader_error("!out of memory for the vertices", r.number);
                return false;
            }
            object->vertices = grown;
        }
        set_vector(object->vertices[i], v[0], v[1], v[2]);
        // Raised line by line, so it covers only vertices that have been filled in even if reading
        // stops halfway.
        object->vertex_count = i + 1;
    }
    return true;
}

// One object from the reader's position. none: the file ended before any
// line of a chained object.
static Read read_one_object(LineReader& r, int reader_flags, double alpha_factor, bool chained,
                            eOBJptr& out, bool& more)
{
    out = new eOBJ{};
    more = false;
    // Releases the half-built object with its title, vertices, entities and texture users; out is
    // cleared so that the caller holds no stale pointer.
    auto fail = [&] {
        free_chain(out);
        out = nullptr;
        return Read::error;
    };
    bool first = true;
    for (;;) {
        if (!next_line(r)) {
            // A closing # line with nothing after it is therefore accepted: it ends the object
            // before it, and the attempt to read another finds no line at all.
            if (chained && first) {
                free_chain(out);
                out = nullptr;
                return Read::none;
            }
            reader_error("!end of file before end of data", r.number + 1);
            return fail();
        }
        if (line_too_long(r, EOBJ_HEADER_LINE_LIMIT))
            return fail();
        if (r.buffer[0] != '#')
            break;
        if (r.length && r.buffer[r.length - 1] == '\r')  // a file written with CR LF
            r.buffer[--r.length] = '\0';
        // Only the very first line can be the title, taken from its third character on. "# table"
        // gives "table"; a line shorter than three characters gives none.
        if (first && r.length >= 3)
            out->title = strdup(r.buffer + 2);
        first = false;
    }
    out->flags = (reader_flags & EOBJ_READ_OUTLINES) ? EOBJ_OUTLINES : 0;
    char* end = nullptr;
    long count = strtol(r.buffer, &end, 10);
    // Clamped to int so that the count prints with %d in the complaint. Text without a leading
    // number gives 0 and is refused just below.
    count = std::max<long>(INT_MIN, std::min<long>(INT_MAX, count));
    if (count < 1 || count > EOBJ_MAX_VERTICES) {
        char message[100];
        snprintf(message, sizeof message, "!Absurd value of %d for number of vertices!",
                 int(count));
        reader_error(message, r.number);
        return fail();
    }
    if (!read_vertices(r, out, int(count)))
        return fail();

    // Starting state of each object: white, opaque, sizes 1 and culling on. Attribute lines change
    // it for the entities after them, and nothing carries over from the previous object in the
    // chain.
    EobjAttributes a{1, 1, 1, 1, 1, 1, 1, false, reader_flags};
    Transform t;
    while (next_line(r)) {
        if (line_too_long(r, EOBJ_BODY_LINE_LIMIT))
            return fail();
        char* line = r.buffer;
        size_t n = r.length;
        // Trailing blanks and carriage returns go, but the first character stays. An empty line
        // passes through and is refused by the isalpha test.
        while (n > 1 && (line[n - 1] == '\b' || line[n - 1] == '\t' || line[n - 1] == '\r' ||
                         line[n - 1] == ' '))
            line[--n] = '\0';
        // A # line ends this object and is used up here, so the next object starts on the line
        // after it, which may be its own title line.
        if (line[0] == '#') {
            more = true;
            break;
        }
        if (!isalpha((unsigned char)line[0])) {
            reader_error("!error on input line", r.number);
            return fail();
        }
        const char letter = line[0];
        // A line of one letter gets an empty string, since line + 2 would point past its
        // terminator.
        const char* data = n >= 2 ? line + 2 : "";
        char message[100];
        const int attribute = read_attribute(letter, data, a, t, out, alpha_factor, message);
        if (attribute < 0) {
            reader_error(message, r.number);
            return fail();
        }
        if (attribute == 0 && !parse_eobj_entity(out, letter, data, a)) {
            reader_error("!bad entity found", r.number);
            return fail();
        }
    }
    // Order matters: planes and box are taken from the vertices in their final place, and planes
    // need the complete entity list.
    apply_transform(out, t);
    compute_eobj_planes(out);
    compute_eobj_box(out);
    print_message("EOBJ bounding box: (%f, %f, %f) to (%f, %f, %f)\n", out->box_min.x,
                  out->box_min.y, out->box_min.z, out->box_max.x, out->box_max.y,
                  out->box_max.z);
    // The state after the last line decides this flag. write_eobj_block writes it out as the b
    // line, while draw_eobj goes by each entity's own culling flag.
    if (a.cull)
        out->flags |= EOBJ_CULL;
    return Read::object;
}

// Returns the head of the chain, or null for a null file or an error anywhere in it: one bad
// object discards them all. The caller keeps the file and closes it.
eOBJptr read_eobj(FILE* file, int reader_flags, double alpha_factor)
{
    if (!file)
        return nullptr;
    LineReader r{file};
    eOBJptr first = nullptr;
    eOBJptr last = nullptr;
    bool more = true;
    bool chained = false;
    while (more) {
        eOBJptr object = nullptr;
        const Read result = read_one_object(r, reader_flags, alpha_factor, chained, object, more);
        if (result == Read::none)
            break;
        if (result == Read::error) {
            // The failed object was freed by read_one_object and not yet linked, so freeing from
            // first touches only the finished ones.
            free_chain(first);
            first = nullptr;
            break;
        }
        if (last)
            last->next = object;
        else
            first = object;
        last = object;
        chained = true;
        reader_flags = 0;  // chained objects read with the defaults
        // Being non-zero, this makes a lines in chained objects mark their entities as having
        // their own alpha, whatever the caller passed for the first object.
        alpha_factor = 1.0;
    }
    free(r.buffer);
    return first;
}

eOBJptr read_eobj_file(const char* path, int reader_flags, double alpha_factor)
{
    FILE* file = fopen(path, "r");
    if (!file)
        return nullptr;
    eOBJptr object = read_eobj(file, reader_flags, alpha_factor);
    fclose(file);
    return object;
}

// ---- the writer ----

void write_eobj_block(FILE* file, const eOBJ* object, bool faces, int offset)
{
    // Vertices and faces are separate calls so that several objects can share one table: write all
    // vertex blocks first, then each face block with offset set to the number of vertices before
    // it. With offset 100, index 3 is written as 103.
    if (!faces) {
        for (int i = 0; i < object->vertex_count; ++i) {
            const Vector& v = object->vertices[i];
            fprintf(file, "%f %f %f\n", v.x, v.y, v.z);
        }
        return;
    }
    print_message("saving faces with offset %d\n", offset);
    fputs((object->flags & EOBJ_CULL) ? "b 1\n" : "b 0\n", file);
    // The blue of -1 lies outside the usual colour range, so the first face writes its c line;
    // after that one appears only when the colour changes.
    double last[3] = {0, 0, -1};
    for (const EobjEntity* e = object->head; e; e = e->next) {
        // Lines and points are left out, and fancy or textured polygons are written as plain f
        // lines.
        if (e->primitive != EOBJ_POLYGON)
            continue;
        if (e->red != last[0] || e->green != last[1] || e->blue != last[2]) {
            fprintf(file, "c %f %f %f\n", e->red, e->green, e->blue);
            last[0] = e->red;
            last[1] = e->green;
            last[2] = e->blue;
        }
        fputc('f', file);
        for (int k = 0; k < e->index_count; ++k)
            fprintf(file, " %d", e->indices[k] + offset);
        fputc('\n', file);
    }
}

// ---- objects from the link ----

static void append_link_entity(eOBJptr object, int primitive, int flags, const double rgb[3],
                               const int* indices, int count)
{
    EobjEntity* e = new EobjEntity{};
    e->primitive = primitive;
    e->red = rgb[0];
    e->green = rgb[1];
    e->blue = rgb[2];
    e->alpha = 1.0;
    e->flags = flags;
    e->point_size = e->line_width = 1.0;
    e->index_count = count;
    e->indices = (int*)malloc(sizeof(int) * count);
    // The indices are copied, so callers may pass a local array or reuse their buffer, as
    // eobj_from_link does.
    memcpy(e->indices, indices, sizeof(int) * count);
    append_entity(object, e);
}

// Follows the next_bead table when there is one; otherwise beads are consecutive and the last
// wraps to the first. With first 10 and last 14, 14 leads to 10.
static int bead_after(int b, const Component& k)
{
    if (next_bead)
        return next_bead[b];
    return b == k.last ? k.first : b + 1;
}

// Quadrilaterals between the components of each pair; false when none was made.
static bool link_pair_faces(eOBJptr object, int flags)
{
    bool made = false;
    // Components are taken as 0 with 1, 2 with 3 and so on; an odd one at the end has no partner
    // and makes no faces.
    for (int c = 0; c + 1 < ncomps; c += 2) {
        const Component& k1 = comps[c];
        const Component& k2 = comps[c + 1];
        const int n = k1.last - k1.first + 1;
        if (n != k2.last - k2.first + 1) {
            print_error_dd("!skipping components %d and %d because they differ in number of beads",
                           c, c + 1);
            continue;
        }
        print_message("eobj_flags are %d\n", flags);
        const int faces = k1.closed ? n : n - 1;  // an open pair has no closing face
        int a = k1.first, b = k2.first;
        for (int i = 0; i < faces; ++i) {
            const int na = bead_after(a, k1), nb = bead_after(b, k2);
            // Goes along one edge and back along the other, so the four corners run round the
            // quadrilateral without crossing. The colour is that of the first component of the
            // pair.
            const int quad[4] = {a, na, nb, b};
            append_link_entity(object, EOBJ_POLYGON, flags | ENTITY_FACE, k1.colour, quad, 4);
            made = true;
            a = na;
            b = nb;
        }
    }
    return made;
}

// Makes one filled polygon per component for kind 1, ribbons between pairs for kind 2 and outlines
// for kind 4. Another kind yields the vertices without entities.
eOBJptr eobj_from_link(int kind, int flags)
{
    if (nbeads < 3 || !beads) {
        print_error("!can't work with that");
        return nullptr;
    }
    eOBJptr object = new eOBJ{};
    object->vertices = (Vector*)malloc(sizeof(Vector) * nbeads);
    if (!object->vertices) {
        delete object;
        print_error("!can't work with that");
        return nullptr;
    }
    // All beads are copied in order, so a bead number serves directly as a vertex index and later
    // moves of the link do not affect the object.
    memcpy(object->vertices, beads, sizeof(Vector) * nbeads);
    object->vertex_count = nbeads;
    object->flags = flags;
    std::vector<int> range;
    if (kind == 1 || kind == 4) {
        for (int c = 0; c < ncomps; ++c) {
            const Component& k = comps[c];
            const int n = k.last - k.first + 1;
            // A filled polygon needs three beads, while an outline is made even from one.
            if (n < (kind == 1 ? 3 : 1))
                continue;
            range.resize(n);
            for (int i = 0; i < n; ++i)
                range[i] = k.first + i;
            if (kind == 1)
                append_link_entity(object, EOBJ_POLYGON, ENTITY_FACE, k.colour, range.data(), n);
            else
                append_link_entity(object, k.closed ? EOBJ_LINE_LOOP : EOBJ_LINE_STRIP, 0,
                                   k.colour, range.data(), n);
        }
    } else if (kind == 2 && !link_pair_faces(object, flags)) {
        print_error("!no entities created!");
        free_chain(object);
        return nullptr;
    }
    compute_eobj_planes(object);
    compute_eobj_box(object);
    return object;
}

// ---- recolouring, obstacles, rasters ----

void set_eobj_alpha(eOBJptr object, double alpha)
{
    // Covers the whole chain. Entities marked ENTITY_OWN_ALPHA keep both their alpha and their
    // culling, though their object is still flagged translucent.
    for (; object; object = object->next) {
        object->flags |= EOBJ_TRANSLUCENT;
        for (EobjEntity* e = object->head; e; e = e->next) {
            if (e->flags & ENTITY_OWN_ALPHA)
                continue;
            e->alpha = alpha;
            e->flags |= ENTITY_CULL;
        }
    }
}

void set_eobj_colour_range(eOBJptr object, const double rgb[3], int min_count, int max_count)
{
    for (; object; object = object->next) {
        object->flags |= EOBJ_TRANSLUCENT;
        for (EobjEntity* e = object->head; e; e = e->next) {
            // Chosen by number of corners with both ends included, so a range of 3 to 4 recolours
            // triangles and quadrilaterals and leaves larger polygons alone. Lines and points are
            // matched by the same count.
            if (e->index_count < min_count || e->index_count > max_count)
                continue;
            e->red = rgb[0];
            e->green = rgb[1];
            e->blue = rgb[2];
        }
    }
}

bool eobj_box_contains(const eOBJ* object, const Vector& p)
{
    // Inactive objects contain nothing. Points on the border count as inside, and only this object
    // is tested, not the ones chained to it.
    if (!object || !(object->flags & EOBJ_ACTIVE))
        return false;
    const Vector& lo = object->box_min;
    const Vector& hi = object->box_max;
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z &&
           p.z <= hi.z;
}

// Writes value into each cell on the inner side of all polygon planes, which describes a convex
// solid; for other shapes only the region common to all the planes is filled. The lattice must
// hold side cubed bytes and is left untouched when false is returned.
bool rasterize_eobj(const eOBJ* object, unsigned char value, unsigned char* lattice, int side,
                    const int offset[3])
{
    print_message("rasterizing scenery object `%s' into cubic lattice with value %d\n",
                  object->title ? object->title : "", value);
    const double lo[3] = {object->box_min.x, object->box_min.y, object->box_min.z};
    const double hi[3] = {object->box_max.x, object->box_max.y, object->box_max.z};
    long long from[3], to[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(lo[axis]) || !std::isfinite(hi[axis]) || fabs(lo[axis]) > 1e9 ||
            fabs(hi[axis]) > 1e9) {
            // Values that round_to_int could not hold as an int become a range that the check
            // below is sure to refuse.
            from[axis] = -1;
            to[axis] = side;
            continue;
        }
        // The box gets two cells of margin on each side. A box from 0 to 3 with offset 10 gives
        // cells 8 to 15, so side must be at least 16.
        from[axis] = (long long)round_to_int(lo[axis]) + offset[axis] - 2;
        to[axis] = (long long)round_to_int(hi[axis]) + offset[axis] + 2;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Checked on all axes before any cell is written, so the index computed in the loop stays
        // within the lattice.
        if (from[axis] < 0 || to[axis] >= side) {
            print_error("!bounding box of object doesn't lie within lattice");
            return false;
        }
    }
    print_message("lattice bbox: (%d, %d, %d) --> (%d, %d, %d)\n", int(from[0]), int(from[1]),
                  int(from[2]), int(to[0]), int(to[1]), int(to[2]));
    for (long long z = from[2]; z <= to[2]; ++z)
        for (long long y = from[1]; y <= to[1]; ++y)
            for (long long x = from[0]; x <= to[0]; ++x) {
                Vector p;
                // Undoes the offset: cell 12 with offset 10 is tested at coordinate 2.
                set_vector(p, double(x - offset[0]), double(y - offset[1]), double(z - offset[2]));
                bool inside = true;
                // Lines and points have no plane and are passed over, so an object without
                // polygons fills its whole padded box.
                for (const EobjEntity* e = object->head; e && inside; e = e->next)
                    if (e->primitive == EOBJ_POLYGON && plane_side_vector(p, e->plane))
                        inside = false;
                if (inside)
                    lattice[(z * side + y) * side + x] = value;
            }
    return true;
}

// ---- drawing ----

void draw_eobj(const eOBJ* object)
{
    if (!graphics_up())
        return;
    // Unit for line widths and point sizes, so the sizes given in the file scale along with the
    // view.
    const double base = line_width_factor * params.scale;
    for (; object; object = object->next) {
        glColor4d(1, 1, 1, 1);
        // Paired with glPopAttrib at the end of each object, so lighting, texture, culling and
        // size changes do not leak into the next object or the caller's drawing.
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT |
                     GL_CURRENT_BIT);
        glLineWidth(float(base));
        glPointSize(float(base));
        use_material(3);
        glEnable(GL_LIGHTING);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        if (object->flags & EOBJ_CULL)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        // These mirror the sizes just set on GL, where 1 stands for base. They must start afresh
        // with each object because glPopAttrib restores the old sizes.
        double size = 1, width = 1;
        for (const EobjEntity* e = object->head; e; e = e->next) {
            if (e->flags & ENTITY_FACE) {
                glEnable(GL_LIGHTING);
                // The flat normal from compute_eobj_planes serves the whole face unless the entity
                // is fancy, in which case each corner sets its own below.
                glNormal3d(e->normal.x, e->normal.y, e->normal.z);
            } else {
                glDisable(GL_LIGHTING);
            }
            if (e->flags & ENTITY_CULL)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            if (e->point_size != size) {
                size = e->point_size;
                glPointSize(float(size * base));
            }
            if (e->line_width != width) {
                width = e->line_width;
                glLineWidth(float(width * base));
            }
            const double rgba[4] = {e->red, e->green, e->blue, e->alpha};
            glColor4dv(rgba);
            if (e->texture) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, e->texture);
            }
            static const double corner_st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // The primitive goes to GL unchanged, so the EOBJ_ constants must equal the GL modes.
            // Widths, culling and texture are set before this, as GL does not allow those calls
            // between glBegin and glEnd.
            glBegin(GLenum(e->primitive));
            for (int k = 0; k < e->index_count; ++k) {
                if (e->flags & ENTITY_FANCY) {
                    // Normals come from the vertex table through normal_indices, which
                    // parse_eobj_entity allocates only for entities that carry ENTITY_FANCY.
                    const Vector& n = object->vertices[e->normal_indices[k]];
                    glNormal3d(n.x, n.y, n.z);
                }
                // The table maps the picture onto the first four corners. GL keeps the current
                // coordinate, so later corners repeat that of the fourth.
                if (e->texture && k < 4)
                    glTexCoord2dv(corner_st[k]);
                const Vector& v = object->vertices[e->indices[k]];
                glVertex3d(v.x, v.y, v.z);
            }
            glEnd();
        }
        glPopAttrib();
    }
}
