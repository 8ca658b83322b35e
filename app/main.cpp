/*
 * Hands the process's arguments to quorvane_main and returns its result.
 */
#include "app/startup.h"

int main(int argc, char** argv)
{
    return quorvane_main(argc, argv);
}
