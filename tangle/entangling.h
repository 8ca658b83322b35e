// The entangling game's front end: its settings, the trial counters, random
// starting knots and the command lines that start the game program zuza.
#pragma once

// The guard number that leads zuza's arguments; zuza refuses any other.
constexpr int ZUZA_HANDSHAKE = 0x2e7a6b51;
// The password until one is set, so that existing game files keep working.
inline constexpr const char ENTANGLING_DEFAULT_PASSWORD[] = "Lanternox";
// Room of the strength text, terminator included.
constexpr int ENTANGLING_STRENGTH_SIZE = 12;

// The password in force; the default until "-password" sets one.
const char* entangling_password();
void set_entangling_password(const char* password);
// Writes "0 0\n<password>\n" into a new file of mode 0600 renamed over
// NAME, so that no symbolic link at NAME is followed; false when NAME was
// not replaced.
bool write_entangling_password_file(const char* name);
// The size of knot "-random X" builds: 1.23^(X-1) x 102.2 kept within 3 ..
// the bead capacity, rounded.
int entangling_random_size(double x);
// The segmentation ".step N" moves to, 0-based, from current among nvalid
// (nvalid > 0): never negative.
int entangling_step(int current, int nvalid, int n);
