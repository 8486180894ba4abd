#pragma once

#include "model/Ko_ParSet.h"

#include <gtest/gtest.h>

// What every set must hold after any command, key, drag, undo or redo:
// every value finite; every partial's times non-decreasing; each partial's
// cached start, end and frequency range, the set's time index (its slots up
// to the last used one), minTime, maxTime, minTimeSpan and the selection
// bounds equal to what a fresh rebuild of a copy of the set gives.
//
// Use as EXPECT_TRUE(KoSetInvariantsHold(set)) << "after " << step; the
// failure names the first fault found.
::testing::AssertionResult KoSetInvariantsHold(const Ko_ParSet& set);
