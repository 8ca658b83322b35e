// The proximity map's window: opening, drawing, the mouse drags that zoom,
// pan, turn and pick, the keys that walk the cursor cell, and the view
// window's mark of the cursor's two elements.
#pragma once

// With graphics only. count is how many of width and height were given.
void open_map_window(int width, int height, int count);
// `map close`: the complaints, or the window destroyed and forgotten.
void close_map_window();
// A redisplay of the open window; the view window stays current.
void post_map_redisplay();
// A redisplay, the window raised when it is kept on top; the view current.
void refresh_map_window();

void map_reshape(int width, int height);
void map_display();
void map_keyboard(unsigned char key, int x, int y);
void map_special_key(int key, int x, int y);
void map_mouse(int button, int state, int x, int y);
void map_motion(int x, int y);

// The view window's mark of the cursor cell's elements, while it is shown.
void draw_proximity_pair();
// "distance between %s %d and %d is %f\n" for the cursor cell.
void print_cursor_distance();
