// QV-cons-diagram BASE PASS HANDSHAKE FLAGS REFINE (. | CODE ...)
#include "tools/diagram/diagram.h"

int main(int argc, char** argv)
{
    return diagram_main(argc, argv);
}
