#pragma once

#include "model/KoSetChanges.h"

#include <cstdint>
#include <vector>

class Ko_ParSet;

// The overview of a set for drawing it zoomed out: its partials of
// kListedPoints points or more, in set order, with their point counts.
// Zoomed out, the drawing skips every partial of no more than stride + 1
// points, so it only needs the longest: the picture is the full drawing's,
// pixel for pixel, at a cost that follows the points drawn instead of the
// partials held.
//
// After an edit the overview follows the set's changes (KoSetChanges): the
// rows taken out and put in move its entries, and only the partials the
// edit touched are read again, as a waveform editor rebuilds only the peaks
// of the blocks an edit dirtied. Main thread only.
class KoSetOverview {
public:
    static constexpr int32_t kListedPoints = 16;

    // Brings the overview up to the set: whole the first time, after Clear,
    // for another set, or when the set's changes lost track; otherwise from
    // the changes. True if it took the set whole.
    bool Update(const Ko_ParSet& set);
    void Clear();
    // Whether it holds every partial of more than `points` points.
    bool Lists(int32_t points) const { return mValid && points + 1 >= kListedPoints; }
    // How many partials have more than `points` points, or somewhat more
    // (counted by groups of point counts from 2^b to 2^(b+1) - 1).
    int64_t LongerThanAtMost(int32_t points) const;
    // The partials with more than `points` points, in set order; Lists(points)
    // must hold.
    void PartialsLongerThan(int32_t points, std::vector<int32_t>& indices) const;
    // These partials changed while a drag went on (indices in the set as it
    // stands): read again.
    void PartialsChanged(const Ko_ParSet& set, const std::vector<uint32_t>& partials);
    size_t ListedCount() const { return mEntries.size(); }
    // How often it visited every partial: a test sees that an edit did not.
    int64_t WholeTakes() const { return mWholeTakes; }

private:
    struct Entry {
        int32_t index = 0;
        int32_t points = 0;
    };

    void TakeWhole(const Ko_ParSet& set);
    bool Follow(const Ko_ParSet& set, const std::vector<KoSetChanges::Step>& steps);
    // Reads the partials at `dirty` (any order, repeats allowed) again.
    void ReadAgain(const Ko_ParSet& set, std::vector<int32_t>& dirty);
    void CountGroups();

    std::vector<Entry> mEntries;  // ascending index
    std::vector<int64_t> mGroups;  // entries by the power of two of their point count
    std::vector<KoSetChanges::Step> mSteps;  // scratch
    std::vector<int32_t> mDirty;  // scratch
    std::vector<Entry> mMerged;  // scratch
    const Ko_ParSet* mSet = nullptr;
    KoSetChanges::Look mLook;
    int32_t mCount = 0;
    int64_t mWholeTakes = 0;
    bool mValid = false;
    bool mGroupsStale = false;  // entries left since the groups were counted
};
