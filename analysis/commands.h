// Command handlers of the analysis folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_new(CommandWords& w);
// xing
void cmd_xing(CommandWords& w);
// crossing [FILE]
void cmd_crossing(CommandWords& w);
// lnknumber [FILE | I J | method [new | old]]
void cmd_lnknumber(CommandWords& w);
// writhe
void cmd_writhe(CommandWords& w);
// dowker [projection P | open [BASE | A B C] | close | convention +|- | noblank V |
//         maxxings N | compute [gauss | lktwwr] | -info [FILE] | -pinfo [FILE] | -diagram | FILE]
void cmd_dowker(CommandWords& w);
// gauss: the forms of dowker, for extended Gauss codes
void cmd_gauss(CommandWords& w);
// abn [VIEWS [QUIET_LIMIT]] | nviews N
void cmd_abn(CommandWords& w);
// homfly [FILE] | option WORD [NAME] | projection P | executable NAME
void cmd_homfly(CommandWords& w);
// alexander [V] | maple|mathematica [PATH [linux]] | use W | quote | id FILE | scratch [NAME]
void cmd_alexander(CommandWords& w);

// zero
void cmd_zero(CommandWords& w);
// force [N]
void cmd_force(CommandWords& w);
// collision [allow | none | fast]
void cmd_collision(CommandWords& w);
// bswap A B: exchanges two of the position, acceleration, saved and velocity arrays
void cmd_bswap(CommandWords& w);
// anchor [beads I J K]
void cmd_anchor(CommandWords& w);
// velocity X Y Z | radial S, then comp I [J] | bead I [J]
void cmd_velocity(CommandWords& w);
// rocket [strength S | centre X Y Z | orientation X Y Z]
void cmd_rocket(CommandWords& w);
// glue I J | F<n> L<n> | fixclusters | initialize | show
void cmd_glue(CommandWords& w);
// field [type T | tracer M | npoints N | ncells N | step S | deltat T | K K | poff P |
//        toff T | gsize G | start S] ...
void cmd_field(CommandWords& w);
// rotor init | list | add NAME | let NAME | delete NAME | change NAME A B | ...
void cmd_rotor(CommandWords& w);
// go [N [limit F] | until N T | infinity | beadlimit [N] | setlimit F]; ago [N]
void cmd_go(CommandWords& w);
void cmd_ago(CommandWords& w);
// rmsgo init | D
void cmd_rmsgo(CommandWords& w);
// snaff NAME [ROWS [STEPS]]
void cmd_snaff(CommandWords& w);
// safe
void cmd_safe(CommandWords& w);
// selfavoid [F0 .. F5]
void cmd_selfavoid(CommandWords& w);
// distance [anything: between components only]
void cmd_distance(CommandWords& w);
// mass [on | off | write | average | minimum | maximum | open | ...]
void cmd_mass(CommandWords& w);
// pairs list | nonadj N | dhist [BINS [SIZE]]
void cmd_pairs(CommandWords& w);
// fmax [set]
void cmd_fmax(CommandWords& w);
// energy [print | file [NAME] | model WORD [A B C D] | format [FORMAT] | -TeX]
void cmd_energy(CommandWords& w);
// acn [exact | bf N | gauss | sgauss N | isgauss N | check N | test]
void cmd_acn(CommandWords& w);
// thickness [alt | setcyl]
void cmd_thickness(CommandWords& w);
// othickness
void cmd_othickness(CommandWords& w);
// data open NAME | close | format [F] | header [F] | trial [N] | + | average [on|off]
//      | -n | /D TEXT, or alone: writes one record
void cmd_data(CommandWords& w);
// stats pierce [R [FILE]] | octant [R]
void cmd_stats(CommandWords& w);
// length [C]: edge-length statistics of one component or of every one
void cmd_length(CommandWords& w);
// angle [C]: bend-angle statistics
void cmd_angle(CommandWords& w);
// eqmeasure: how near a single closed component is to equilateral
void cmd_eqmeasure(CommandWords& w);
// rog [anything]: radii of gyration; with a word, centres the mass and
// shows the rms distance from the origin
void cmd_rog(CommandWords& w);
// ted: total distance of the non-adjacent edge pairs
void cmd_ted(CommandWords& w);
// sunny [STEP]: stacks the beads along z
void cmd_sunny(CommandWords& w);
// test WORD [ARGUMENTS]: the experiment bench
void cmd_test(CommandWords& w);
