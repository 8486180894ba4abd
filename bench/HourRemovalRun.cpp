#include "HourDriver.h"
#include "HourSteps.h"
#include "KoDenseSet.h"

#include "appkit/KoCommandIds.h"
#include "document/KoDocument.h"
#include "model/KoParSetEdit.h"

#include <cstdio>
#include <memory>

namespace {

// A shown document holding a copy of the benchmark's dense set.
KoDocument* DenseDocument()
{
    auto copy = std::make_unique<Ko_ParSet>(0, true);
    copy->CopyFrom(KoDenseSet::Get(), false, true, false, 0, false);
    KoDocument* document = KoDocument::CreateNewKoDocument();
    document->SetPartials(copy, true);
    document->Show();
    KoBenchWaitFor([document] { return document->IsShownOnScreen(); }, 30);
    return document;
}

// Every other partial, whole: the selection a band or a rule leaves, spread
// over the whole pointer array.
void SelectEveryOther(KoDocument* document)
{
    Ko_ParSet& set = *document->Partials();
    for (int32_t i = 0; i < set.PartialCount(); i += 2) {
        Ko_Par& partial = *set.Partial(i);
        partial.selection.AddRange(0, uint32_t(partial.PointCount()));
    }
    KoEdit::UpdateSelectionBounds(set);
    document->DoEnableDisableUI();
}

// One removal command and its Undo, both timed; the partial counts checked.
bool RemoveHalfAndUndo(KoHourSteps& steps, KoDocument* document, int command, const std::string& name)
{
    SelectEveryOther(document);
    const int32_t before = document->Partials()->PartialCount();
    steps.Timed(name + " of half of " + std::to_string(before) + " partials", [&] { KoCommand(document, command); });
    const int32_t after = document->Partials()->PartialCount();
    steps.Timed("Undo of " + name, [&] { KoCommand(document, kCmdUndo); });
    const int32_t restored = document->Partials()->PartialCount();
    if (after != before / 2 || restored != before) {
        std::fprintf(stderr, "%s left %d of %d partials, its Undo %d\n", name.c_str(), after, before, restored);
        return false;
    }
    return true;
}

}

int KoRunHalfRemoval()
{
    KoHourSteps steps;
    KoDocument* document = DenseDocument();
    const bool ok = RemoveHalfAndUndo(steps, document, kCmdCut, "Cut") && RemoveHalfAndUndo(steps, document, kCmdClear, "Clear");
    steps.PrintGaps();
    document->SetDirty(false);
    document->Destroy();
    return ok && !steps.failed ? 0 : 1;
}
