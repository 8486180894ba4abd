#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What happened to a set's partials since its readers (the views' overviews
// of the set) last looked: which rows were taken out, which were put in,
// which partials were edited in place, in the order it happened. A reader
// follows the steps instead of visiting every partial again, so that the
// first picture after an edit costs what the edit touched, not what the set
// holds.
//
// The set's primitives that add and remove rows report here, and so does the
// undo recording, which sees every partial an edit is about to change. Too
// many steps, or a change nobody can describe, lose the track: every reader
// then takes the set whole. The steps are kept until every reader has seen
// them, or up to kMaxRuns (a reader that went away holds them no longer);
// nothing is kept before the first look. Main thread only.
class KoSetChanges {
public:
    enum class Kind : uint8_t {
        kEdited,    // partials changed in place; indices as the set stood then
        kRemoved,   // rows taken out; indices as they stood before
        kInserted,  // rows put in; the indices they stand at after
    };
    // Rows [first, first + count).
    struct Run {
        int32_t first = 0;
        int32_t count = 0;
    };
    // Runs ascending and apart, except those of an edit, which come in any
    // order and may overlap.
    struct Step {
        Kind kind = Kind::kEdited;
        std::vector<Run> runs;
        int32_t rows = 0;  // in all its runs
    };

    // Past this many runs the steps are forgotten and the track is lost: an
    // edit of a million scattered partials costs its reader a whole visit
    // anyway.
    static constexpr size_t kMaxRuns = size_t(1) << 20;

    // Where a reader stands in the steps (counted since the track was last
    // lost), and which reader it is.
    struct Look {
        uint64_t epoch = 0;
        size_t step = 0;
        uint32_t reader = 0;
    };

    void Edited(int32_t i) { Add(Kind::kEdited, i, 1); }
    void Removed(int32_t first, int32_t count) { Add(Kind::kRemoved, first, count); }
    void Removed(const std::vector<int32_t>& ascending);
    void Inserted(int32_t first, int32_t count) { Add(Kind::kInserted, first, count); }
    // A change the steps cannot describe.
    void LoseTrack();

    // Hands the steps since the reader's last look to it and moves the look
    // past them. False, and no steps, the first time and when the track was
    // lost since: the reader then takes the set whole.
    bool Take(Look& look, std::vector<Step>& steps);

private:
    void Add(Kind kind, int32_t first, int32_t count);

    void ForgetSeenSteps();

    std::vector<Step> mSteps;
    size_t mFirstStep = 0;  // the count of mSteps[0]
    size_t mRuns = 0;
    // Each reader of this epoch and the count of the steps it has seen.
    std::vector<std::pair<uint32_t, size_t>> mReaders;
    uint32_t mNextReader = 1;
    uint64_t mEpoch = 0;
    bool mLost = true;  // nobody has looked yet
    bool mSealed = false;  // a reader has seen the last step: no run joins it
};

// Follows removals and insertions of rows through a list of ascending row
// indices: `index(item)` is the row of each item. Removed rows drop their
// items and later rows move down; inserted rows move later ones up.
template <typename T, typename Index>
void KoFollowRemoved(std::vector<T>& items, const std::vector<KoSetChanges::Run>& removed, Index index)
{
    size_t run = 0, kept = 0;
    int32_t gone = 0;
    for (size_t k = 0; k < items.size(); ++k) {
        int32_t& row = index(items[k]);
        while (run < removed.size() && removed[run].first + removed[run].count <= row)
            gone += removed[run++].count;
        if (run < removed.size() && removed[run].first <= row)
            continue;
        row -= gone;
        items[kept++] = items[k];
    }
    items.resize(kept);
}

template <typename T, typename Index>
void KoFollowInserted(std::vector<T>& items, const std::vector<KoSetChanges::Run>& inserted, Index index)
{
    size_t run = 0;
    int32_t added = 0;
    for (T& item : items) {
        int32_t& row = index(item);
        while (run < inserted.size() && inserted[run].first <= row + added)
            added += inserted[run++].count;
        row += added;
    }
}
