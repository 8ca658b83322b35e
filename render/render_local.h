// Helpers shared by files of the render folder; nothing outside render/ includes this.
#pragma once
#include <cstddef>

#include "runtime/strings.h"

// Index of the first keyword that word abbreviates, in list order; -1 if none.
template <size_t N>
int find_keyword(const char* word, const char* const (&keywords)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (is_abbrev(word, keywords[i]))
            return (int)i;
    return -1;
}

// translate, rotate, scale: the link's place in front of the camera, on the
// GL modelview in force.
void apply_view_transform();

// The scenery's crossing-number sphere: its display list goes with a reset.
void scenery_delete_sphere_list();
struct SceneryObject;
struct Vector;
// A new object at the end of the scenery list with the current defaults.
SceneryObject* scenery_new_object(int kind, const Vector& position);
