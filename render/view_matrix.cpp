// The view rotation.
#include "render/view_matrix.h"

#include "runtime/command_words.h"
#include "runtime/parameters.h"

Matrix4 view_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void set_view_rotation_identity()
{
    for (int i = 0; i < 16; ++i)
        view_matrix[i] = i % 5 == 0 ? 1.0 : 0.0;
}

// untran: the view back to no translation and no rotation
void cmd_untran(CommandWords&)
{
    params.trx = params.try_ = params.trz = 0;
    set_view_rotation_identity();
    params.dirty = 1;
}
