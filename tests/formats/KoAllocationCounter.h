#pragma once

#include <cstddef>

// Counts what operator new hands out in this test binary, so tests can show
// that a reader met with a hostile file stays within a small memory budget
// (counting, not timing).
struct KoAllocationStats {
    size_t largest = 0;  // bytes of the largest single request
    size_t total = 0;    // bytes of all requests together
};

void KoResetAllocationStats();
KoAllocationStats KoAllocationStatsNow();
