#pragma once

#include <cstdint>

// How many partials ahead a scan over every partial of a large set fetches:
// each partial is an allocation of its own, so without it every one is a
// cache miss in turn.
constexpr int32_t kKoPrefetchAhead = 16;
