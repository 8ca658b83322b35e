// QV-cons-dozo BASE PASS COUNT FIRST
#include "tools/dozo/dozo.h"

int main(int argc, char** argv)
{
    return dozo_main(argc, argv, stdout);
}
