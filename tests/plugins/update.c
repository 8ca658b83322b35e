/* The test update plug-in: paste keeps the beads, copy writes them back
 * doubled, update moves every bead by 1 along z. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorvane_plugin.h"

static Vector* kept;
static int nkept;

void paste(PluginData* data)
{
    free(kept);
    nkept = data->nbeads;
    kept = malloc(sizeof(Vector) * (nkept > 0 ? nkept : 1));
    memcpy(kept, data->beads, sizeof(Vector) * nkept);
    printf("paste kept %d beads\n", nkept);
}

void copy(PluginData* data)
{
    int n = nkept < data->nbeads ? nkept : data->nbeads;
    for (int k = 0; k < n; ++k) {
        data->beads[k].x = 2 * kept[k].x;
        data->beads[k].y = 2 * kept[k].y;
        data->beads[k].z = 2 * kept[k].z;
    }
    printf("copy wrote %d of %d beads\n", n, data->nbeads);
}

void update(PluginData* data)
{
    for (int k = 0; k < data->nbeads; ++k)
        data->beads[k].z += 1;
    printf("update moved %d beads\n", data->nbeads);
}
