// Random changes of the picture for unattended shows.
#include "ui/demo_routines.h"

#include "construct/placing.h"
#include "construct/rotation.h"
#include "knot/colour.h"
#include "render/materials.h"
#include "render/trackball.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

// Random draws become direct changes to state the display uses: the knot's emission colour, the
// link and view rotation, the hue parameters, and a blend mode set through command text. The
// routines can be called in any order. What they carry between calls is this flag, which tells the
// next flash call whether there is a lit flash to put out.
bool emission_flashed = false;

static bool chance(double p)
{
    return rand_uniform() < p;
}

void demo_flash_emission()
{
    // Putting out comes before the draw, so a flash lasts until the next call unless that call
    // lights it again.
    if (emission_flashed) {
        set_material_colour("knot", 'e', 5, 0, 0, 0);
        emission_flashed = false;
    }
    if (rand_integer(0, 20) == 0) {
        set_material_colour("knot", 'e', 5, 1, 0, 0);
        emission_flashed = true;
    }
}

void demo_random_orientation(int rotate)
{
    static constexpr struct {
        const char* letter;
        double p;
    } mirrors[] = {{"x", 0.5}, {"y", 0.5}, {"z", 0.01}};
    for (const auto& m : mirrors)
        if (chance(m.p))
            reflect_link(m.letter, 0, "", 1);
    if (rand_integer(0, 102) == 0) {
        if (rotate) {
            rotate_about_axis("x", 0, "", 2, rand_real(0, 360));
            rotate_about_axis("y", 0, "", 2, rand_real(0, 360));
        }
        rotate_about_axis("z", 0, "", 2, rand_real(0, 360));
    }
    if (rand_integer(0, 4) < 3)
        set_view_rotation("z", 2, 90);
    else
        set_view_rotation("identity", 0, 0);
}

void demo_random_hues()
{
    // A start hue strictly between 102.2 and 204.4 gets a second draw, so it is replaced with
    // probability 0.25 + 0.75 * 0.5 = 0.625 instead of 0.25.
    if (chance(0.25) || (params.hstart > 102.2 && params.hstart < 204.4 && chance(0.5)))
        params.hstart = rand_real(0, 360);
    if (chance(0.04))
        params.hstart = 250;
    if (chance(0.1))
        params.saturation = rand_real(0, 1);
    // Coming after the random saturation, this overrides it half the time.
    if (chance(0.5))
        params.saturation = 1;
    set_hue_increment();
    // Of 20 outcomes, two replace the increment just set with a random one, one makes it zero and
    // 17 keep it.
    int a = rand_integer(0, 20);
    if (a == 1 || a == 2)
        params.hincr = rand_real(0, 120);
    else if (a == 0)
        params.hincr = 0;
    if (chance(0.5))
        params.hincr = -params.hincr;
    int b = rand_integer(0, 30);
    // Of 30 outcomes, one gives black, seven (1 to 6 and 8) a value from 0.3 up, and 22 a value
    // from 0.8 up.
    if (b == 0)
        params.value = 0;
    else if (b <= 6 || b == 8)
        params.value = rand_real(0.3, 1);
    else
        params.value = rand_real(0.8, 1);
}

void demo_random_blend(double p)
{
    bool additive = chance(p);
    execute_command_text(additive ? "clrfun 1" : "clrfun 0");
    execute_command_text(additive ? "blend one one" : "blend sa msa");
}

void not_implemented_stub()
{
    print_error("!Not implemented yet.");
}
