// The steps every constructor shares: room in the arena, one undo level,
// the emptied link under `new`, and the appended, recoloured component.
#pragma once

// Makes room for the beads and components (added to the link's, or in place
// of it while `new` is set), then saves one undo level and, under `new`,
// empties the link. False, the link untouched, when the arena refused.
bool begin_construction(int new_beads, int new_components);
// The n beads written from nbeads on become a component; the components
// are recoloured by hue under `auto-colour`.
void append_construction(int n, int closed);
// Draws the view at once, when there is one (the `animal` redraws).
void redraw_construction();
