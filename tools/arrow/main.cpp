// QV-cons-arrow BASE PASS [tube | WORD START LENGTH HEAD OFFSET]
#include "tools/arrow/arrow.h"

int main(int argc, char** argv)
{
    return arrow_main(argc, argv);
}
