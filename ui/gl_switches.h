// Direct switches of the view window's GL state: dithering, normal
// renormalisation, blending, lighting, and the scissor box.
#pragma once

// enable/disable OPTION [WINDOW]: on 1 enables, 0 disables; count is the
// number of argument words. Nothing without graphics.
void cmd_enable(int on, const char* option, int window, int count);

// The scissor box (x, y, width, height) for a view of width x height from up
// to four numbers; count is the number of argument words (at least two).
struct ScissorBox {
    int x, y, width, height;
};
ScissorBox scissor_box(int count, int a, int b, int c, int d, int width, int height);

// scissor [A B [C [D]]]: with at most one word the box is off. Nothing
// without graphics.
void cmd_scissor(int count, int a, int b, int c, int d);
