/*
 * Forwards each drag edit to the core KoEdit functions on the given set, and records undo and redo
 * into the document's own undo manager. Edits run with updateIndex, and every finished drag, then
 * call FollowTimeLimits, which runs onTimeLimits if a test set it.
 */
#include "KoFakeViewDocument.h"

#include "model/KoEditRecording.h"
#include "model/KoParSetEdit.h"

// The set is held by reference, so it must outlive this document.
KoFakeViewDocument::KoFakeViewDocument(Ko_ParSet& set) : mSet(set), mUndo(std::make_unique<KoUndoManager>(nullptr))
{
}

void KoFakeViewDocument::FollowTimeLimits()
{
    if (onTimeLimits)
        onTimeLimits();
}

bool KoFakeViewDocument::DoTranspose(float factor, bool all)
{
    return KoEdit::Transpose(mSet, factor, all);
}

bool KoFakeViewDocument::DoShiftTimeFreq(float seconds, float hertz, bool updateIndex, bool all)
{
    const bool done = KoEdit::ShiftTimeFreq(mSet, seconds, hertz, updateIndex, all);
    // DoShiftFreq passes updateIndex false, so a frequency shift never reaches the callback.
    if (updateIndex)
        FollowTimeLimits();
    return done;
}

bool KoFakeViewDocument::DoScaleTime(float factor, bool updateIndex, bool ripple, bool all)
{
    const bool done = KoEdit::ScaleTime(mSet, factor, updateIndex, ripple, all);
    if (updateIndex)
        FollowTimeLimits();
    return done;
}

void KoFakeViewDocument::DoFinishDrag()
{
    KoEdit::FinishDrag(mSet);
    ++finishedDrags;
    FollowTimeLimits();
}

void KoFakeViewDocument::RecordEditUndo(bool all)
{
    KoEdit::RecordEditUndo(*mUndo, mSet, all);
}

void KoFakeViewDocument::RecordEditRedo(bool all)
{
    KoEdit::RecordEditRedo(*mUndo, mSet, all);
}
