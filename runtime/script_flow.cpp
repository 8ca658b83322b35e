// Script control flow: if, until, do and while.
#include "runtime/script_flow.h"

#include <cstdio>

void duration_text(char* buffer, size_t size, double seconds)
{
    if (seconds < 1.08) {
        snprintf(buffer, size, "%f seconds", seconds);
        return;
    }
    if (seconds < 60) {
        snprintf(buffer, size, "%.2f seconds", seconds);
        return;
    }
    double t = seconds / 60;
    if (t < 60) {
        snprintf(buffer, size, "%.2f minutes", t);
        return;
    }
    t /= 60;
    if (t < 24) {
        snprintf(buffer, size, "%.2f hours", t);
        return;
    }
    t /= 24;
    if (t < 365.24) {
        snprintf(buffer, size, "%.2f days", t);
        return;
    }
    snprintf(buffer, size, "%.1f years", t / 365.24);
}
