#pragma once

#include "model/KoUndoManager.h"
#include "model/Ko_ParSet.h"
#include "view/KoViewDocument.h"

#include <functional>
#include <memory>

// A document for the view's tests and benchmarks: the marker, the edits the
// drag tools call, done by the same core edits (KoParSetEdit.h) and undo
// records (KoEditRecording.h) the document window calls, and an undo history
// of its own. So a drag in a test changes data exactly as in the program,
// and one undo shows whether it was recorded whole.
class KoFakeViewDocument : public KoViewDocument {
public:
    explicit KoFakeViewDocument(Ko_ParSet& set);

    float GetMarkerTime() const override { return markerTime; }
    void SetMarkerTime(float seconds) override { markerTime = seconds; }
    void DoEnableDisableUI() override { ++enableCalls; }

    bool DoShiftFreq(float hertz, bool all) override { return DoShiftTimeFreq(0, hertz, false, all); }
    bool DoTranspose(float factor, bool all) override;
    bool DoShiftTimeFreq(float seconds, float hertz, bool updateIndex, bool all) override;
    bool DoShiftTime(float seconds, bool updateIndex, bool all) override
    {
        return DoShiftTimeFreq(seconds, 0, updateIndex, all);
    }
    bool DoScaleTime(float factor, bool updateIndex, bool ripple, bool all) override;
    void DoFinishDrag() override;

    void RecordEditUndo(bool all) override;
    void RecordEditRedo(bool all) override;
    KoUndoManager* UndoManager() const override { return mUndo.get(); }

    bool Undo() { return mUndo->PerformUndo(mSet); }
    bool Redo() { return mUndo->PerformRedo(mSet); }

    float markerTime = 100;  // seconds; out of sight unless a test moves it
    int enableCalls = 0;
    int finishedDrags = 0;
    // Called after an edit with updateIndex: the view follows the set's extent.
    std::function<void()> onTimeLimits;

private:
    void FollowTimeLimits();

    Ko_ParSet& mSet;
    std::unique_ptr<KoUndoManager> mUndo;
};
