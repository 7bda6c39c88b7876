// A small, fixed sequence of pseudo-random numbers for property tests: the same on every
// machine and run, so that a failing case can be found again.
#pragma once

#include <cstdint>

struct TestRandom {
    uint64_t state;

    unsigned next() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<unsigned>(state >> 33);
    }
};
