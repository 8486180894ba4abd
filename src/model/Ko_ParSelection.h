#pragma once

#include "model/range_set.h"

#include <cstdint>

// The selected points of one partial: half-open ranges of point indices.
using Ko_ParSelection = range_set<uint32_t>;
