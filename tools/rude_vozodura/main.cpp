// QV-cons-RudeVozodura BASE PASS HANDSHAKE P Q DISTFILE PREFS FLAGS [EXTRA...]
#include "tools/rude_vozodura/rude_vozodura.h"

int main(int argc, char** argv)
{
    return rude_vozodura_main(argc, argv, stdout);
}
