#pragma once

#include "model/KoEditProgress.h"
#include "model/Ko_Par.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class Ko_ParSet;

// Progress and Cancel of the selection commands that record no undo step
// (Select All, a click that deselects, the region tools).
//
// While KoRunCancellableSelection runs a selection, the selection code hands
// each partial's selection, with the partial's index, to KoSelectionBackup
// just before changing it (nothing happens without a run). The first
// hand-over of a partial keeps its old selection, so that a cancelled
// selection puts back exactly what was selected. What is kept is the shape
// of the old selections in runs of partials (none selected, all points
// selected, or the ranges listed): a bulk selection keeps a few runs, not a
// copy per partial, and costs about nothing. Main thread only.
namespace KoSelectionBackup {

namespace Detail {
enum class Shape : uint8_t { kNone, kWhole, kListed };
struct Run {
    int32_t first, end;  // partial indices, half-open
    Shape shape;
};
struct Kept {
    std::vector<Run> runs;  // in the order kept
    // For each partial of the kListed runs, in order: the range count, then
    // each range's first and end.
    std::vector<uint32_t> listed;
    int32_t last = -1;
};
extern Kept* gKept;
void Keep(int32_t index, Ko_Par& partial, bool clear);
}

// The selection of partial `index` is about to be changed in place.
inline void Keep(int32_t index, Ko_Par& partial)
{
    if (Detail::gKept)
        Detail::Keep(index, partial, false);
}

// Empties the selection of partial `index`.
inline void Clear(int32_t index, Ko_Par& partial)
{
    if (Detail::gKept)
        Detail::Keep(index, partial, true);
    else
        partial.selection.clear();
}

}

// Runs `select`, which changes only the selection of `set` and records no
// undo step, under a progress scope titled `title` (see KoEditProgressScope:
// the dialog opens after half a second). When the user cancelled, every
// partial's selection and the set's selection bounds are put back as they
// were.
KoEditOutcome KoRunCancellableSelection(Ko_ParSet& set, const std::string& title,
                                        const std::function<void()>& select);
