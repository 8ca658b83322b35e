// QV-cons-CelticGrid BASE PASS GUARD TYPE [IMAGE] [N1 N2 N3 N4]: a box, star
// or image grid for the Celtic designer, written to BASE.k for it to load.
#include "tools/celtic_grid/celtic_grid.h"

int main(int argc, char** argv)
{
    return celtic_grid_main(argc, argv);
}
