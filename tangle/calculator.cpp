// The tangle calculator; until it is built its entry refuses.
#include "tangle/calculator.h"

#include "runtime/messages.h"

int tangle_calc_run(const char* expression, int flag)
{
    print_error("!command `%s' is not available in this build", "tangle");
    return 0;
}
