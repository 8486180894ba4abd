#pragma once

#include "harmonics/KoSelectionParsers.h"
#include "model/KoParSetCommands.h"
#include "model/Ko_ParSelection.h"

#include <cstdint>
#include <vector>

class KoUndoManager;
class Ko_ParSet;

// What a selection command found: the breakpoints of each partial it found
// something in, partials in ascending index order.
struct KoFoundPoints {
    std::vector<int32_t> partials;
    std::vector<Ko_ParSelection> points;  // parallel to partials, never empty
};

// Combines `found` with the set's selection by `mode` under the set's access
// lock and records one selection-only undo group; refused with `nothingFound`
// when found is empty (nothing changes then). `found` is taken so that its
// selections move into the partials rather than being copied.
KoEditResult KoApplyFoundPoints(Ko_ParSet& set, KoUndoManager& undo, KoFoundPoints found,
                                KoSelectMode mode, const char* nothingFound);
