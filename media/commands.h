// Command handlers of the media folder; only the command table includes this.
#pragma once

// Declares the command handlers of this folder with one common signature, so that a single table
// of function pointers can hold them. The forward declaration of CommandWords is enough because a
// handler takes its words by reference; the file that defines a handler needs the full type to
// read the count, words and numbers. Results reach the user through messages and files, as nothing
// is returned.
struct CommandWords;

void cmd_anout(CommandWords& w);
void cmd_ascii(CommandWords& w);
void cmd_bssdl(CommandWords& w);
void cmd_dxf(CommandWords& w);
void cmd_gentrace(CommandWords& w);
void cmd_imgout(CommandWords& w);
void cmd_imtile(CommandWords& w);
void cmd_jvxout(CommandWords& w);
void cmd_mf(CommandWords& w);
void cmd_oal(CommandWords& w);
void cmd_movie(CommandWords& w);
void cmd_mrcout(CommandWords& w);
void cmd_objout(CommandWords& w);
void cmd_ovoxel(CommandWords& w);
void cmd_pfdxf(CommandWords& w);
void cmd_pgdxf(CommandWords& w);
void cmd_play(CommandWords& w);
void cmd_povray(CommandWords& w);
void cmd_psdl(CommandWords& w);
void cmd_psoption(CommandWords& w);
void cmd_psout(CommandWords& w);
void cmd_pspattern(CommandWords& w);
void cmd_qmapout(CommandWords& w);
void cmd_qmoption(CommandWords& w);
void cmd_qvpath(CommandWords& w);
void cmd_sdl(CommandWords& w);
void cmd_sound(CommandWords& w);
void cmd_stlout(CommandWords& w);
void cmd_vertex(CommandWords& w);
void cmd_video(CommandWords& w);
void cmd_voxel(CommandWords& w);
