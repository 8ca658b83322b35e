// Command handlers of the construct folder; only the command table includes this.
#pragma once

// Gives the handlers one shared shape, a void function taking the parsed command by reference, so
// that a table can hold them side by side. The forward declaration is enough because only
// references to CommandWords appear here. Having no return value, a handler cannot tell its caller
// that it refused its input. The handlers' code counts words from 1 but kinds, ints and doubles
// from 0, so the number typed as words[2] is read from doubles[1].
struct CommandWords;

void cmd_centre(CommandWords& w);
void cmd_reflect(CommandWords& w);
void cmd_fitto(CommandWords& w);
void cmd_translate(CommandWords& w);
void cmd_rotsense(CommandWords& w);
void cmd_torus(CommandWords& w);
void cmd_lissajous(CommandWords& w);
void cmd_2lissajous(CommandWords& w);
void cmd_line(CommandWords& w);
void cmd_unknot(CommandWords& w);
void cmd_hopf(CommandWords& w);
void cmd_tsp(CommandWords& w);
void cmd_chain(CommandWords& w);
void cmd_hedgehog(CommandWords& w);
void cmd_cubic(CommandWords& w);
void cmd_arc(CommandWords& w);
void cmd_random(CommandWords& w);
void cmd_about(CommandWords& w);
void cmd_align(CommandWords& w);
void cmd_braid(CommandWords& w);
void cmd_graph(CommandWords& w);
void cmd_cgraph(CommandWords& w);
void cmd_tree(CommandWords& w);
void cmd_penta(CommandWords& w);
void cmd_trform(CommandWords& w);
void cmd_nlorenz(CommandWords& w);
void cmd_spool(CommandWords& w);
void cmd_lsystem(CommandWords& w);
void cmd_news(CommandWords& w);
void cmd_nzoo(CommandWords& w);
// Values given to refine, relax or align last until changed and go out with the next constructor
// run.
void cmd_diagram(CommandWords& w);
void cmd_plugin(CommandWords& w);
void cmd_companion(CommandWords& w);  // companion, double, cable
// Segments and walkers persist between calls, so an aggregate grows over several commands until
// init releases it.
void cmd_dla(CommandWords& w);
void cmd_celtic(CommandWords& w);  // celtic/celtic_command.cpp
void cmd_spin(CommandWords& w);    // spin, suspend; fourd/
void cmd_4dplane(CommandWords& w);  // 4dplane, saxes
void cmd_4dto3d(CommandWords& w);
void cmd_splane(CommandWords& w);
void cmd_tscheck(CommandWords& w);
void cmd_ssave(CommandWords& w);
void cmd_sload(CommandWords& w);
void cmd_swirl(CommandWords& w);
void cmd_skew(CommandWords& w);
void cmd_stretch(CommandWords& w);
void cmd_scale(CommandWords& w);
void cmd_warp(CommandWords& w);
void cmd_hausdorff(CommandWords& w);
// modify.cpp
void cmd_embed(CommandWords& w);
void cmd_moebius(CommandWords& w);
void cmd_bend(CommandWords& w);
void cmd_mangle(CommandWords& w);
void cmd_snap(CommandWords& w);
void cmd_jitter(CommandWords& w);
void cmd_addbead(CommandWords& w);
void cmd_mbead(CommandWords& w);
void cmd_flex(CommandWords& w);
void cmd_alternate(CommandWords& w);

// The 4D scene's options and slices.
void cmd_4doptions(CommandWords& w);
void cmd_4dcurve(CommandWords& w);
// The spun surface's exports and movie; fourd/spun_exports.cpp.
void cmd_spdxf(CommandWords& w);
void cmd_spsdl(CommandWords& w);
void cmd_spface(CommandWords& w);
void cmd_asmsetup(CommandWords& w);
void cmd_asmovie(CommandWords& w);
void cmd_smovie(CommandWords& w);
void cmd_spslice(CommandWords& w);
void cmd_spactivate(CommandWords& w);
