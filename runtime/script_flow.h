// Script control flow: if, until, do and while.
#pragma once
#include <cstddef>

// "1.50 minutes", "12.00 seconds", ...: a span of time in its largest unit.
void duration_text(char* buffer, size_t size, double seconds);
