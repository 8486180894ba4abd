#pragma once

#include <cstddef>
#include <cstdint>

// Replaces the global operator new of the test binary that links
// korvo_allocation_counter and counts what it hands out (all threads), so
// tests can show that a loop allocates nothing per pass or that a reader met
// with a hostile file stays within a small memory budget (counting, not
// timing).

// Calls of operator new since the program started.
int64_t KoAllocationCount();

struct KoAllocationStats {
    size_t largest = 0;  // bytes of the largest single request
    size_t total = 0;    // bytes of all requests together
};

// Request sizes since the last reset.
void KoResetAllocationStats();
KoAllocationStats KoAllocationStatsNow();
