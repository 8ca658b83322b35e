// The settings the `diagram` command sends its constructor with the knot's
// description, which the constructor redraws as a clean diagram.
#pragma once

// Runs whose constructor reports the crossings.
constexpr int DIAGRAM_REPORTED_RUNS = 5;

// The flags of the next run (its counter not yet moved on).
int diagram_flags();
