// The knot zoo's switches.
#include "ui/zoo.h"

int zoo_info_text = 1;
int zoo_scissor = 0;
