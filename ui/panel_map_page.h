// The control panel's proximity-map page: sliders for the picture and the
// heat maps, the distance kind and heat map as radio buttons, and buttons
// that undo the picture's transform or paint trails.
#pragma once

// Builds the page once; later calls do nothing.
void build_map_page();

void map_slider_changed();
void map_mode_selected(int index, int* value);
void map_heatmap_selected(int index, int* value);
// 0 "paint", 1 "no paint", 2 "untran".
void map_paint_button(int code);
