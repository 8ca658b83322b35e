// The set-up of the unit tests that run relaxation steps on a link.
#pragma once
#include <gtest/gtest.h>

// No graphics, parameters at their defaults, the program running, no
// clusters, masses off, the overdamped mover under the fast collision
// constraint; afterwards no link and the step stopped.
class RelaxationTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
