// Knot energies: numbers that are small for evenly spread, smooth links, one
// of which is the current model that `energy', the conditions, the overlay
// and the knot-file writer evaluate.
#pragma once
#include <cstddef>

using EnergyFunction = double (*)();

// The current model; md_energy until `energy model' chooses another.
extern EnergyFunction energy_model;

// The energy format's text of a value, as `energy' prints it (the energy
// overlay writes the same text).
void format_energy_value(char* text, size_t size, double value);
// Replaces the format when it holds literal text, "%%" and exactly one
// floating conversion; false, the format unchanged, otherwise.
bool set_energy_format(const char* format);
const char* current_energy_format();

// Closes or opens the energy record file; n is the number of words after
// "file".
void energy_record_file_command(const char* name, int n);
// Closes the record file, without a message (the end of the run and tests).
void close_energy_record_file();

// ---- the models ----
double md_energy();
double md_norm_energy();
double md_old_energy();
double md_between_energy();  // MDhu
double shortest_energy();
double size_energy();
double nbeads_energy();
double ncomps_energy();
double symm_energy();
double symm_trace_energy();  // tsymm
double maxmin_energy();
double angle_energy();
double length_energy();
double thickness_energy();   // total length / thickness
double athickness_energy();
double ithickness_energy();
double eek_energy();
double avxingnum_energy();
double cubic_energy();
double ang_md_energy();
double length_md_energy();

// What MDnorm subtracts from MD on a link of n beads.
double md_norm_correction(int n);
// The coefficients a, b, c, d of angMD and lengthMD.
void set_energy_coefficients(double a, double b, double c, double d);
