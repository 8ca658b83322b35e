// QV-cons-lsys BASE PASS FLAG GUARD N DELTA ALPHA [AXIOM LHS RULE ...]
//              BASE PASS 4 GUARD PATH
//              BASE PASS 8 GUARD N
#include "tools/lsys/lsys.h"

int main(int argc, char** argv)
{
    return lsys_main(argc, argv);
}
