// Stick and instance files: every edge a stick placed in its parent stick's
// frame (`anout`), or bead and stick instances for a scene renderer (`bssdl`).
#include "media/sticks.h"

#include <cstdio>
#include <string>

#include "knot/arena.h"
#include "knot/vector.h"
#include "media/commands.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Writes the knot's edges as text in two forms through one shared stream, stick_file.
// write_stick_file nests each stick of a component inside the one before, so write_stick must be
// called in bead order, with the frame variables carrying the parent's axes and end point between
// calls. cmd_bssdl needs no such state: it writes beads and then sticks in absolute coordinates,
// to two files opened one after the other. Both forms close through close_stick_file, which
// reports late write errors.
FILE* stick_file = nullptr;

// The frame of the last stick written: its axes and the next stick's place in it.
static Vector frame_x, frame_y, frame_z, frame_p;

// The next_bead table wins when there is one; otherwise beads are consecutive and the last wraps
// to the first, which closes a closed component.
static int bead_after(int b, const Component& c)
{
    if (next_bead)
        return next_bead[b];
    return b == c.last ? c.first : b + 1;
}

void write_stick(int j, int i)
{
    const Component& c = comps[i];
    fprintf(stick_file, "begin\nstick %f %f %f\n", c.colour[0], c.colour[1], c.colour[2]);
    // The place is in the parent's frame: for the first stick the bead's own coordinates, for
    // later ones the end of the stick before.
    fprintf(stick_file, "%f %f %f\n", frame_p.x, frame_p.y, frame_p.z);
    Vector e;
    sub_vector(e, beads[bead_after(j, c)], beads[j]);
    if (length_vector(e) == 0) {
        // No direction: the frame stays, so the sticks after keep their places.
        fputs("1.000000 0.000000 0.000000 0.000000 1.000000 0.000000 0.000000 0.000000 "
              "1.000000\n1 1 1\n",
              stick_file);
        // This stick has no length, so the next one starts at the same point: offset zero from its
        // parent.
        frame_p = Vector{0, 0, 0};
        return;
    }
    Vector u, p, q;
    normalize_vector(u, e);
    perpendicular_z_vector(p, u);
    normalize_vector(p, p);
    cross_vector(q, u, p);
    Vector p1, q1, u1, e1;
    // The new axes are expressed in the parent's frame because the nested transforms build on each
    // other; frame_x, frame_y and frame_z must still hold the parent's axes here.
    to_basis_vector(p1, p, frame_x, frame_y, frame_z);
    to_basis_vector(q1, q, frame_x, frame_y, frame_z);
    to_basis_vector(u1, u, frame_x, frame_y, frame_z);
    to_basis_vector(e1, e, frame_x, frame_y, frame_z);
    fprintf(stick_file, "%f %f %f %f %f %f %f %f %f\n", p1.x, p1.y, p1.z, q1.x, q1.y, q1.z, u1.x,
            u1.y, u1.z);
    // The axes are kept in absolute coordinates, ready to be the parent's frame in the next call.
    frame_x = p;
    frame_y = q;
    frame_z = u;
    // With orthonormal axes the first two products are zero and the third is the edge's length, so
    // an edge of length 2 puts the next stick at (0, 0, 2), the far end of this one.
    frame_p = Vector{dot_vector(e1, p1), dot_vector(e1, q1), dot_vector(e1, u1)};
    fputs("1 1 1\n", stick_file);
}

static bool close_stick_file(const char* name)
{
    // fclose flushes what is still buffered, so a full disk may show only here. The pointer is
    // cleared whether or not it worked.
    bool ok = fclose(stick_file) == 0;
    stick_file = nullptr;
    if (!ok)
        print_error("!error writing file `%s'", name);
    return ok;
}

bool write_stick_file(const char* typed)
{
    char name[COMMAND_WORD_SIZE + 8];
    snprintf(name, sizeof name, "%s", typed);
    add_suffix(".anim", name, sizeof name);
    if (!open_in_path(name, "w", &stick_file))
        return false;
    fputs("1\n", stick_file);
    // Several components need a common parent; the empty object with an identity transform serves
    // as one, and its end is written after the last component.
    bool grouped = ncomps > 1;
    if (grouped)
        fputs("begin\nempty 0 0 0\n0 0 0\n1 0 0 0 1 0 0 0 1\n1 1 1\n", stick_file);
    for (int i = 0; i < ncomps; ++i) {
        const Component& c = comps[i];
        // Each component starts again from the identity frame, so its first stick is placed
        // absolutely and does not hang on the previous component.
        frame_x = Vector{1, 0, 0};
        frame_y = Vector{0, 1, 0};
        frame_z = Vector{0, 0, 1};
        if (c.last < c.first)
            continue;
        frame_p = beads[c.first];
        // Beads 0 to 4 give five sticks when closed and four when open, as the last bead of an
        // open component has no edge after it.
        int end = c.closed ? c.last : c.last - 1;
        int written = 0;
        for (int j = c.first; j <= end; ++j, ++written)
            write_stick(j, i);
        // write_stick leaves its begin open so that the next stick nests inside; the matching ends
        // follow together once the component is done.
        for (int k = 0; k < written; ++k)
            fputs("end\n", stick_file);
    }
    if (grouped)
        fputs("end\n", stick_file);
    print_message("Data written to file `%s'.\n", name);
    return close_stick_file(name);
}

// anout [NAME]
void cmd_anout(CommandWords& w)
{
    write_stick_file(w.count >= 1 ? w.words[1] : "test");
}

// ---- instance files ----

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

static bool open_instance_file(char* name, size_t size, const char* base, const char* suffix)
{
    snprintf(name, size, "%s%s", base, suffix);
    // A local pointer takes the result, so stick_file changes only when the open succeeds.
    FILE* file = nullptr;
    if (!open_in_path(name, "w", &file))
        return false;
    stick_file = file;
    return true;
}

// bssdl [NAME [STICKNAME]]
void cmd_bssdl(CommandWords& w)
{
    if (nbeads <= 0) {
        print_error("!Nothing to output.");
        return;
    }
    std::string bead_base = w.count >= 1 ? w.words[1] : "knot";
    // Without a second name both files share the base, and the suffixes keep them apart:
    // knot-b.sdl and knot-s.sdl.
    std::string stick_base = w.count >= 2 ? w.words[2] : bead_base;
    char name[2 * COMMAND_WORD_SIZE];
    if (!open_instance_file(name, sizeof name, bead_base.c_str(), "-b.sdl"))
        return;
    double size = 2 * params.bead_radius;
    for (int b = 0; b < nbeads; ++b)
        fprintf(stick_file,
                "{\n   trn (%f, %f, %f);\n   scale (%f, %f, %f);\n   inst QVbead ();\n}\n",
                beads[b].x, beads[b].y, beads[b].z, size, size, size);
    // The bead file must be closed before the next open, since both use stick_file; if closing
    // fails, no stick file is begun.
    if (!close_stick_file(name))
        return;
    print_message("Bead data written to file `%s'.\n", name);

    if (!open_instance_file(name, sizeof name, stick_base.c_str(), "-s.sdl"))
        return;
    double width = 2 * params.cyl_rad;
    for (int i = 0; i < ncomps; ++i) {
        const Component& c = comps[i];
        int end = c.closed ? c.last : c.last - 1;
        for (int k = c.first; k <= end; ++k) {
            const Vector& a = beads[k];
            const Vector& b = beads[bead_after(k, c)];
            Vector m, d;
            // Each stick is placed by its midpoint and stretched along z by its length before it
            // is turned: beads at (0,0,0) and (2,0,0) give the place (1,0,0) and a z scale of 2.
            midpoint_vector(m, a, b);
            sub_vector(d, b, a);
            double r, polar, azimuth;
            to_spherical_vector(d, r, polar, azimuth);
            fprintf(stick_file,
                    "{\n   trn (%f, %f, %f);\n   rot (zaxis, %f);\n   rot (yaxis, %f);\n"
                    "   scale (%f, %f, %f);\n   inst QVstick ();\n}\n",
                    m.x, m.y, m.z, azimuth * DEGREES_PER_RADIAN, polar * DEGREES_PER_RADIAN,
                    width, width, r);
        }
    }
    if (!close_stick_file(name))
        return;
    print_message("\nStick data written to file `%s'.\n", name);
}

// movie [components | init]: reserved; the words are recognised and nothing happens.
void cmd_movie(CommandWords& w)
{
    if (w.count >= 1 && (is_abbrev(w.words[1], "components") || is_abbrev(w.words[1], "init")))
        return;
}
