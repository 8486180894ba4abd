#pragma once

#include "harmonics/KoSelectionParsers.h"
#include "model/KoParSetCommands.h"

class KoUndoManager;
class Ko_ParSet;

// Select By Rule: every partial the rule matches counts whole, combined with
// the selection by `mode` (KoApplyFoundPoints: one selection-only undo
// group, under the set's lock). Refused when the rule has no condition or
// matches no partial. Main thread.
KoEditResult KoSelectByRule(Ko_ParSet& set, KoUndoManager& undo, const KoRule& rule, KoSelectMode mode);
