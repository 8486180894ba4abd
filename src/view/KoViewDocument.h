#pragma once

#include "view/KoSonogramPicture.h"

#include <limits>

class KoUndoManager;
struct KoF0Track;

// What a partial view needs of the document that owns it; the document
// window implements it and hands itself to the view. Main thread only.
//
// The edits default to doing nothing (false), so that a document without
// them leaves the view's drag tools without effect.
class KoViewDocument {
public:
    virtual ~KoViewDocument() = default;

    // The playback and paste marker, seconds. After changing it the document
    // calls KoView::ImmediateUpdateMarker so the view moves the mark.
    virtual float GetMarkerTime() const = 0;
    virtual void SetMarkerTime(float seconds) = 0;

    // The selection or the data changed under the mouse: refresh the state
    // of the document's commands.
    virtual void DoEnableDisableUI() {}

    // The transforms the drag tools apply once per step. `all` is the
    // caller's starting value: a document with a selection works on the
    // selected breakpoints only, one without works on every partial only
    // when `all` is true (the view always passes false, so without a
    // selection nothing changes). Each holds the set's access lock while it
    // changes partials, and returns false when there was nothing to work on.
    // With updateIndex the document also rebuilds the set's time index,
    // recomputes the selection's time bounds and lets the view follow the
    // set's time extent (KoView::UpdateTimeLimits); the drags pass it only at
    // their release.
    virtual bool DoShiftFreq(float hertz, bool all) { return false; }
    virtual bool DoTranspose(float factor, bool all) { return false; }
    virtual bool DoShiftTimeFreq(float seconds, float hertz, bool updateIndex, bool all) { return false; }
    virtual bool DoShiftTime(float seconds, bool updateIndex, bool all) { return false; }
    // Scales the selected runs' times by `factor`; with ripple the first run
    // is stretched about the selection's start and the partials starting
    // after the selection move along with its end.
    virtual bool DoScaleTime(float factor, bool updateIndex, bool ripple, bool all) { return false; }

    // The release of a drag that changed data: the document rebuilds the
    // set's time index, its time bounds and the selection's bounds
    // (KoEdit::FinishDrag), lets the view follow the set's time extent and
    // marks itself changed.
    virtual void DoFinishDrag() {}

    // Opens an undo group with the state before an edit (the selection and
    // the selected partials, or every partial with `all`), and records the
    // state after it and closes the group.
    virtual void RecordEditUndo(bool all) {}
    virtual void RecordEditRedo(bool all) {}

    // A drawing tool's drag changed the partials itself (through the core's
    // drawing edits, KoDrawEdits.h): at its release the document marks
    // itself changed.
    virtual void DrawingEdited() {}
    // A drawing step made the partials reach `seconds`: a playback of them
    // that would end sooner plays on to it.
    virtual void PartialsReach(float seconds) {}

    // The hop of the analysis the partials came from, seconds; NaN when the
    // document records none (made by hand, imported without one).
    virtual float AnalysisHopSeconds() const { return std::numeric_limits<float>::quiet_NaN(); }

    // The document's own undo history, for edits the view records itself (a
    // dragged breakpoint, the partials a rippling stretch moves); null for
    // none, and then those edits are not recorded.
    virtual KoUndoManager* UndoManager() const { return nullptr; }

    // The fundamental frequency track to draw over the partials, null when
    // it is not shown. The document may estimate it now, and keeps it until
    // the partials change.
    virtual const KoF0Track* ShownF0Track() { return nullptr; }

    // The spectrogram to draw beneath the partials; no cache when none is
    // shown. The cache stays the document's: the view only asks it for the
    // columns in sight and draws what it holds.
    virtual KoShownSpectrogram ShownSpectrogram() { return {}; }
};
