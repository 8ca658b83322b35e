// QV-cons-Welkarn BASE PASS HANDSHAKE A B Z V F1 G1 F2 G2 INDEX U1 U2 FLAGS
#include "tools/welkarn_solver/welkarn_solver.h"

int main(int argc, char** argv)
{
    return welkarn_main(argc, argv, stdout);
}
