#pragma once

#include <cstdint>

// Counts the calls of the global operator new in this test binary (all
// threads), so tests can show that a loop allocates nothing per pass.
int64_t KoAllocationCount();
