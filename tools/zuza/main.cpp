// QV-cons-zuza BASE PASS HANDSHAKE [WORD ...]
#include "tools/zuza/zuza.h"

int main(int argc, char** argv)
{
    return zuza_main(argc, argv, stdout);
}
