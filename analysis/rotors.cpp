// Rotors.
#include "analysis/rotors.h"

Rotor* rotor_list = nullptr;
Rotor* rotor_list_tail = nullptr;
unsigned char rotors_active = 0;
double rotor_guide_size = 0.3;

void rotors_step() {}
void rotors_reset() { rotors_active = 0; }
