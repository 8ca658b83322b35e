// Height grids of an atomic-force microscope (".afm" text files of integer
// heights), loaded as one open component of beads shown as points.
#pragma once

// count below 2: a 256 x 256 grid; 2: n x n; 3 or more: n x m. The link
// becomes the grid's beads 0.1 apart, heights as z. The beads read, or -1
// when the file was not opened or the grid does not fit.
int read_afm_data(const char* name, int n, int m, int count);
// The loader's form: a 256 x 256 grid.
int read_afm_grid(const char* name);
