// Reports of the OpenGL context, the colour write mask and the drawing timer.
#pragma once

// The context's version, vendor and renderer (count 0: only these, as start-up
// asks); word1 abbreviating "ext" the extensions, any other word the buffer
// and limit figures. Sets accum_hardware_ok.
void cmd_GLinfo(int count, const char* word1);
// The GL projection and modelview matrices and the view rotation.
void cmd_glmatrix();
void cmd_chkmouse();
// No argument: every channel writable; three: red, green, blue and alpha on;
// else the four in order, missing ones off. Nothing without graphics.
void cmd_cmask(int red, int green, int blue, int alpha, int count);
// Times n frames of the view (word1 abbreviating "draw"); n is 10 below two words.
void cmd_profile(const char* word1, int word2_int, int count);
