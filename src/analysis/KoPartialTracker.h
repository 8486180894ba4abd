#pragma once

#include "model/Ko_ParSet.h"

#include <vector>

// Partial tracking by linear prediction: each live track predicts its
// frequency in the next frame from its own history (Burg linear prediction)
// and claims the nearest spectral peak within a semitone; unclaimed peaks
// start partials; a track that misses too many frames ends with a
// zero-amplitude point. Main thread only.

// Points below which a track predicts its mean frequency; the newest
// frequencies a prediction looks at; the highest prediction order.
constexpr int kMeanBelowPoints = 7;
constexpr int kMaxPredictionHistory = 40;
constexpr int kMaxPredictionOrder = 12;

// One live partial of the analysis.
struct PartialTrack {
    Ko_Par* partial = nullptr;  // owned by the output set
    int firstFrame = 0;         // frame index of the birth
    int lastFrame = 0;          // frame index of the newest point that came from a peak
    int points = 0;             // the partial's points the track has noted
    // Frequencies (Hz) of the newest noted points, point k at
    // k % kMaxPredictionHistory: what predictions read, kept beside the
    // track so that predicting does not visit the partial's points.
    float recentFrequencies[kMaxPredictionHistory] = {};

    // Notes a point of this frequency just appended to the partial.
    void Note(float frequency)
    {
        recentFrequencies[points % kMaxPredictionHistory] = frequency;
        ++points;
    }
    // Notes the partial's points not noted yet: for code that fills a
    // partial and then makes its track.
    void NotePoints();
};

// One spectral peak of the current frame.
struct MagPeak {
    float amplitude = 0;                 // linear, full scale 1.0
    float frequency = 0;                 // Hz
    float phase = 0;                     // radians, [-pi, pi] about the window's centre
    PartialTrack* track = nullptr;       // the claiming track; valid during one tracking step
    float distance = 0;                  // Hz between the claiming track's prediction and the peak
};

// Orders peaks by frequency, for lower-bound searches of a peak list.
struct FreqComp {
    bool operator()(const MagPeak& peak, float frequency) const { return peak.frequency < frequency; }
};

// Predicted frequencies (Hz) of the k >= 1 frames after the track's newest
// noted point into out[0..k-1]: the mean of the frequencies while the partial has
// fewer than 7 points, otherwise Burg prediction of order min(n - 1, 12) over
// the newest min(n, 40) frequencies. When the recent frequencies leave nothing
// to predict (a Burg stage's denominator is 0, as for a constant frequency),
// every output is the newest frequency.
void PredictNextPoints(const PartialTrack& track, float* out, int k);

// Joins each frame's peaks into the partials of `output`. Frames are given in
// order with increasing indices; the tracker remembers its live tracks
// between them.
//
// A frame is tracked in two stages. Each track's choice (its prediction and
// the peak nearest to it, if within a semitone) depends only on that track
// and the frame's peaks, so ranges of tracks may be chosen on several threads
// at once; settling the claims, continuing, starting and ending tracks then
// runs on the tracker's own thread in a fixed order. Track does both for one
// frame on the calling thread; the result is the same either way.
class KoPartialTracker {
public:
    // hop in frames and sampleRate in Hz place end points one hop after a
    // track's newest peak.
    KoPartialTracker(Ko_ParSet& output, unsigned hop, unsigned sampleRate);

    // One analysis frame: `peaks` in increasing frequency (their track and
    // distance are overwritten), `frame` its index, `time` its centre in
    // seconds. New partials are appended to the output set, highest peak
    // first.
    void Track(std::vector<MagPeak>& peaks, int frame, float time);

    // The stages of Track. BeginFrame prepares the choices of the live tracks
    // among the frame's `peaks` and returns how many tracks there are;
    // ChooseTracks fills the choices of the tracks [first, end) among the
    // same peaks (any thread; ranges must not overlap, and nothing else may
    // touch the tracker or the peaks meanwhile); FinishFrame uses them.
    size_t BeginFrame(const std::vector<MagPeak>& peaks);
    void ChooseTracks(const std::vector<MagPeak>& peaks, int frame, size_t first, size_t end);
    void FinishFrame(std::vector<MagPeak>& peaks, int frame, float time);

    // Live tracks in order of birth.
    const std::vector<PartialTrack>& Tracks() const { return mTracks; }

private:
    // The peak a track would claim in the current frame.
    struct Choice {
        int peak = -1;       // index in the frame's peaks; -1: none within a semitone
        float distance = 0;  // Hz between the prediction and that peak
    };

    // The last prediction of each track in [first, end) into
    // predicted[0 .. end - first).
    void PredictBlock(int frame, size_t first, size_t end, float* predicted) const;
    // The peak nearest to a predicted frequency, if within a semitone.
    Choice ChoiceFor(const std::vector<MagPeak>& peaks, float predicted) const;
    void Claim(std::vector<MagPeak>& peaks);
    void EndTracks(int frame);

    Ko_ParSet& mOutput;
    unsigned mHop;
    unsigned mSampleRate;
    std::vector<PartialTrack> mTracks;
    std::vector<Choice> mChoices;  // one per live track, in the order of mTracks
    std::vector<float> mPeakFrequencies;  // the frame's peaks' frequencies, Hz, for searching
};
