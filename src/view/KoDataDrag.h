#pragma once

#include "view/KoDataBox.h"

#include <cstdint>
#include <vector>

class KoViewDocument;
class KoViewScale;
class Ko_ParSet;

// One idle step of a data drag: the mouse moved from the previous position to
// the current one. Deltas come from the pixel movement (upwards is a
// positive frequency change); the positions are in data coordinates.
struct KoDragMove {
    float dt = 0;  // seconds
    float df = 0;  // Hz
    float previousTime = 0, time = 0;  // seconds
    float previousFreq = 0, freq = 0;  // Hz
    float halfPixel = 0;  // seconds: closer than this to the selection's start, no stretch
};

// The move from virtual pixel (fromX, fromY) to (toX, toY).
KoDragMove KoMakeDragMove(const KoViewScale& scale, int fromX, int fromY, int toX, int toY);

// The breakpoint the select tool grabbed.
struct KoGrabbedPoint {
    int32_t partial = -1;  // index in the set
    int32_t point = -1;    // index in the partial
};

// A drag that changes partials: the selection dragged through one of the
// document's transforms (frequency shift, transpose, move, time offset, time
// stretch), or one breakpoint moved by the select tool. The view feeds it one
// move per idle step; the drag changes the data, opens the undo group at its
// first step and closes it at the release, and says what each step changed so
// that the view draws only that again.
//
// A dragged breakpoint is put back in time order at every step, under the
// set's access lock, so the audio thread never interpolates across a partial
// whose times are out of order. A step that would leave what a set can hold
// (KoEditLimits.h) is held: time moves stop at the limits, other steps are
// skipped. The drag checks the grabbed breakpoint's partial at every step,
// as the set may have lost partials since the press. Main thread only.
class KoDataDrag {
public:
    // The selection, dragged with tool 2204 to 2208; ripple: the stretch
    // (2208) moves the partials after the selection along with its end.
    KoDataDrag(KoViewDocument& document, Ko_ParSet& set, int tool, bool ripple);
    // A breakpoint, dragged with the select tool.
    KoDataDrag(KoViewDocument& document, Ko_ParSet& set, const KoGrabbedPoint& grabbed);

    KoDataDrag(const KoDataDrag&) = delete;
    KoDataDrag& operator=(const KoDataDrag&) = delete;

    // One step; true when the data changed.
    bool Step(const KoDragMove& move);
    // The release: the document's DoFinishDrag brings the time index, the
    // time bounds and the selection's bounds up to date, the undo group is
    // closed. Only a drag that stepped changes anything.
    void Finish();
    // The drag ends without a release because its set is going away: the
    // undo group is closed as it stands and nothing else is touched.
    void Abandon();

    bool Stepped() const { return mOpened; }
    // The box of what the last step changed, before and after it, and the
    // partials that changed. With ChangedAll anything may have moved (a
    // rippling stretch moves every partial after the selection).
    const KoDataBox& ChangedBox() const { return mChanged; }
    const std::vector<uint32_t>& ChangedPartials() const { return mPartials; }
    bool ChangedAll() const { return mRipple; }
    // The dragged breakpoint's index now (it moves as the drag re-sorts it).
    int32_t Point() const { return mPoint; }

private:
    void Open();
    void RecordRippledPartials();
    bool StepSelection(const KoDragMove& move);
    bool StepBreakpoint(const KoDragMove& move);
    KoDataBox BoxOfPartials() const;
    KoDataBox BoxAroundPoint() const;

    KoViewDocument& mDocument;
    Ko_ParSet& mSet;
    int mTool = 0;
    bool mRipple = false;
    bool mBreakpoint = false;
    int32_t mPoint = -1;
    bool mOpened = false;
    std::vector<uint32_t> mPartials;        // the partials the drag moves
    std::vector<int32_t> mRippledPartials;   // every partial a rippling stretch moved along so far
    KoDataBox mBox;                          // the partials' box as of the last step
    KoDataBox mChanged;
};
