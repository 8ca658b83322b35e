// The comment header every Encapsulated PostScript file of the program starts with.
#pragma once
#include <cstdio>

// The header comments with the title and the bounding box, up to the end of the comments.
void write_eps_header(FILE* file, const char* title, int llx, int lly, int urx, int ury);
