#pragma once

#include "model/Ko_ParSet.h"

#include <cstdint>
#include <utility>
#include <vector>

class KoUndoManager;

// The set changes behind the drawing tools: a partial drawn point by point,
// a contour reshaped around one breakpoint, amplitudes raised or lowered
// under a brush. Each is one gesture that may change the set many times and
// is one undo group: the group opens at the first change (a gesture that
// changes nothing records nothing) and closes at Finish, or at Abandon when
// the set goes away first. Every change holds the set's access lock, so the
// audio thread never renders a half-changed partial. A null undo manager
// changes the data without recording. Main thread only.

// A breakpoint of a drawn partial.
struct KoDrawnPoint {
    float time = 0;  // seconds
    float freq = 0;  // Hz
};

// One undo group spanning a gesture; the partials it changes in place are
// recorded before their first change and again at the end.
class KoGestureRecording {
public:
    KoGestureRecording(Ko_ParSet& set, KoUndoManager* undo) : mSet(set), mUndo(undo) {}
    ~KoGestureRecording() { Abandon(); }
    KoGestureRecording(const KoGestureRecording&) = delete;
    KoGestureRecording& operator=(const KoGestureRecording&) = delete;

    // Opens the group (once) with the selection as it is.
    void Open();
    // Records partial i before the gesture first changes it.
    void Touch(int32_t partial);
    // Records that the gesture appended partial i (removed by the undo).
    void Appended(int32_t partial);
    // Records the state after the gesture and closes the group.
    void Close();
    // Closes the group as it stands.
    void Abandon();
    bool IsOpen() const { return mOpen; }
    const std::vector<int32_t>& Touched() const { return mTouched; }

private:
    Ko_ParSet& mSet;
    KoUndoManager* mUndo;
    bool mOpen = false;
    std::vector<int32_t> mTouched;   // ascending
    std::vector<int32_t> mAppended;  // in the order appended
};

// Draw Partial: a new partial at a constant level (dB relative to amplitude
// 1) whose phase runs continuously along the drawn frequency. It enters the
// set, selected alone, once it has two breakpoints, and from then on sits in
// the time index after each extension, so playback hears it while it grows.
class KoDrawStroke {
public:
    KoDrawStroke(Ko_ParSet& set, KoUndoManager* undo, float levelDb);

    // Appends breakpoints; each must come later than the last (others are
    // skipped). True when the set changed. The set is complete after each
    // change: the time index, bounds and selection bounds include the partial.
    bool Extend(const std::vector<KoDrawnPoint>& points);
    // Closes the undo group.
    void Finish();
    void Abandon() { mRecording.Abandon(); }

    // The drawn partial's index, -1 before it entered the set.
    int32_t Partial() const { return mPartial; }
    int32_t PointCount() const;

private:
    void AppendPoint(Ko_Par& partial, const KoDrawnPoint& point);

    Ko_ParSet& mSet;
    KoGestureRecording mRecording;
    float mAmplitude;  // linear
    int32_t mWidth;
    std::vector<KoDrawnPoint> mPending;  // before the partial exists
    int32_t mPartial = -1;
    float mPhase = 0;  // radians, of the last point
};

// Reshape: the frequencies of some breakpoints of one partial move by the
// drag's amount times each one's weight (0 to 1); the times do not change,
// so their order holds. Frequencies stop at 0 Hz.
class KoReshape {
public:
    // weights: (point index, weight) pairs of the partial.
    KoReshape(Ko_ParSet& set, KoUndoManager* undo, int32_t partial, std::vector<std::pair<int32_t, float>> weights);

    // Sets each weighted frequency to its value at the start plus hertz x
    // its weight. True when the set changed.
    bool MoveBy(float hertz);
    void Finish() { mRecording.Close(); }
    void Abandon() { mRecording.Abandon(); }

private:
    Ko_ParSet& mSet;
    KoGestureRecording mRecording;
    int32_t mPartial;
    std::vector<std::pair<int32_t, float>> mWeights;
    std::vector<float> mStart;  // Hz, the weighted points' frequencies at the start
};

// A breakpoint of the set.
struct KoPointRef {
    int32_t partial = -1;
    int32_t point = -1;
    bool operator<(const KoPointRef& o) const { return partial != o.partial ? partial < o.partial : point < o.point; }
    bool operator==(const KoPointRef& o) const { return partial == o.partial && point == o.point; }
};

// Amplitude Brush: the amplitudes of the points it is given scale by a step
// of `stepDb` (negative lowers) each time.
class KoAmplitudeBrush {
public:
    KoAmplitudeBrush(Ko_ParSet& set, KoUndoManager* undo, float stepDb);

    // One step on each of the points. True when the set changed.
    bool Apply(const std::vector<KoPointRef>& points);
    void Finish() { mRecording.Close(); }
    void Abandon() { mRecording.Abandon(); }

private:
    Ko_ParSet& mSet;
    KoGestureRecording mRecording;
    float mFactor;
};

// Adds partial i, the set's last, to the time index's slots it covers and
// widens the set's time bounds and narrows its smallest point spacing to
// include it: what UpdateTimeSet would give, without going over the other
// partials, while a partial grows. The caller holds the set's access lock.
void KoIndexLastPartial(Ko_ParSet& set, int32_t i);
