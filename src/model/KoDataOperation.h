#pragma once

#include "model/Ko_ParSelection.h"

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

class Ko_ParSet;

// A cache file of the undo manager and the offset at which its next record
// goes: the end of everything written since the last Clear. Performing never
// moves the write offset, so the records of groups still held are never
// overwritten.
struct KoUndoCacheFile {
    FILE* file = nullptr;
    int64_t writeOffset = 0;
};

// One recorded step of an undo or redo group.
class KoDataOperation {
public:
    virtual ~KoDataOperation() = default;
    // Captures what Perform will restore; a is the partial index, -1 for
    // every partial with a selection, -2 for every partial.
    virtual bool Record(Ko_ParSet& set, int32_t a) = 0;
    virtual bool Perform(Ko_ParSet& set) = 0;
    // Where the operation's records start in its cache file; -1 if it has none.
    virtual int64_t FileOffset() const { return -1; }
};

// Restores partials from flattened records, replacing those at the recorded
// indices.
class KoDataEditOperation : public KoDataOperation {
public:
    explicit KoDataEditOperation(KoUndoCacheFile& cache) : mCache(cache) {}
    bool Record(Ko_ParSet& set, int32_t a) override;
    // Captures the partials at the given indices (each must exist).
    bool RecordPartials(Ko_ParSet& set, const std::vector<int32_t>& indices);
    bool Perform(Ko_ParSet& set) override;
    int64_t FileOffset() const override { return mOffset; }
    int32_t RecordCount() const { return mCount; }

protected:
    bool ReadBack(Ko_ParSet& set, bool replace);

private:
    // Flattens the partials visit(flatten) hands to flatten(i) at the cache
    // file's write offset; stops writing at the first failure.
    template <typename Visit>
    bool Write(Ko_ParSet& set, Visit visit);

    KoUndoCacheFile& mCache;
    int64_t mOffset = -1;
    int32_t mCount = 0;
};

// Inserts a recorded partial again at its recorded index.
class KoDataInsertOperation : public KoDataEditOperation {
public:
    using KoDataEditOperation::KoDataEditOperation;
    bool Perform(Ko_ParSet& set) override;
};

// Removes (and deletes) `count` partials from the recorded index on.
class KoDataRemoveOperation : public KoDataOperation {
public:
    explicit KoDataRemoveOperation(int32_t count = 1) : mCount(count) {}
    bool Record(Ko_ParSet& set, int32_t a) override;
    bool Perform(Ko_ParSet& set) override;

private:
    int32_t mIndex = -1;
    int32_t mCount;
};

// Removes (and deletes) the partials at recorded strictly ascending indices,
// in one pass.
class KoDataRemoveAtOperation : public KoDataOperation {
public:
    explicit KoDataRemoveAtOperation(std::vector<int32_t> indices) : mIndices(std::move(indices)) {}
    bool Record(Ko_ParSet&, int32_t) override { return true; }
    bool Perform(Ko_ParSet& set) override;

private:
    std::vector<int32_t> mIndices;
};

// Restores the selections of the partials that had one.
class KoDataSelectOperation : public KoDataOperation {
public:
    bool Record(Ko_ParSet& set, int32_t a) override;
    bool Perform(Ko_ParSet& set) override;

private:
    // The selections as flat runs, partials ascending and each partial's runs
    // in order: one allocation for the whole set rather than a map node per
    // run. Partials selected whole one after the other share one run, so a
    // selection of everything (Select All before an edit) is a few runs, not
    // one per partial of an hour's set.
    struct SelectedRun {
        int32_t partial;
        int32_t wholePartials;  // 0: the points [first, end) of `partial`; else these partials from it, whole
        uint32_t first, end;
    };
    std::vector<SelectedRun> mRuns;
};
