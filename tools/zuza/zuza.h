// QV-cons-zuza: the entangling game's constructor. The game itself is not
// part of this program; it answers every request with one line that shows
// the request it was given. Every exit is a returned status, so tests call
// it in-process.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The command line that prints the request: "echo zuza:" and each word in
// double quotes, a word that could not travel back as "?", and " ..." when
// the rest would not fit one line of the protocol.
std::string zuza_echo_line(const std::vector<std::string>& words);
// argv[1] base, argv[2] pass, argv[3] the handshake, then the request.
int zuza_main(int argc, char** argv, FILE* out);
