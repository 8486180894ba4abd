/*
 * Lets a selection command be cancelled by keeping each partial's old selection when it is first
 * handed over, and putting all of them back on cancel. KoRunCancellableSelection creates a Backup,
 * which saves the set's selection bounds and points gKept at its store, so Keep records while
 * `select` runs. The Backup's destructor clears gKept again whether or not Restore ran, after
 * which Keep and Clear no longer record.
 */
#include "model/KoSelectionProgress.h"

#include "model/Ko_ParSet.h"

namespace KoSelectionBackup::Detail {

Kept* gKept = nullptr;

void Keep(int32_t index, Ko_Par& partial, bool clear)
{
    // The selection code changes a partial's selection in one stretch, so a
    // partial already kept is the last one.
    if (gKept->last != index) {
        gKept->last = index;
        const Ko_ParSelection& selection = partial.selection;
        Shape shape = Shape::kListed;
        // None for an empty selection, whole for the single half-open range [0, PointCount),
        // listed otherwise.
        if (selection.empty())
            shape = Shape::kNone;
        else if (selection.size() == 1 && selection.begin()->first == 0
                 && selection.begin()->second == uint32_t(partial.PointCount()))
            shape = Shape::kWhole;
        if (shape == Shape::kListed) {
            gKept->listed.push_back(uint32_t(selection.size()));
            for (const auto& [first, end] : selection) {
                gKept->listed.push_back(first);
                gKept->listed.push_back(end);
            }
        }
        std::vector<Run>& runs = gKept->runs;
        // A run grows when the next index follows it with the same shape: partials 0 to 2
        // unselected, 3 whole and 4 with [2, 5) and [7, 9) give runs {0, 3, none}, {3, 4, whole},
        // {4, 5, listed} and listed 2, 2, 5, 7, 9.
        if (!runs.empty() && runs.back().end == index && runs.back().shape == shape)
            ++runs.back().end;
        else
            runs.push_back({index, index + 1, shape});
    }
    if (clear)
        partial.selection.clear();
}

}

namespace {

// The set's selection bounds and the kept selections of one run.
class Backup {
public:
    explicit Backup(Ko_ParSet& set)
        : mSet(set), mHasSelection(set.hasSelection), mSelMinTime(set.selMinTime), mSelMaxTime(set.selMaxTime)
    {
        KoSelectionBackup::Detail::gKept = &mKept;
    }
    ~Backup() { KoSelectionBackup::Detail::gKept = nullptr; }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    void Restore()
    {
        using KoSelectionBackup::Detail::Shape;
        // Keeping stops before the selections are put back.
        KoSelectionBackup::Detail::gKept = nullptr;
        smLocker locker(mSet.accessLock);
        size_t next = 0;
        for (const KoSelectionBackup::Detail::Run& run : mKept.runs) {
            for (int32_t i = run.first; i < run.end; ++i) {
                Ko_ParSelection& selection = mSet.Partial(i)->selection;
                selection.clear();
                if (run.shape == Shape::kWhole) {
                    selection.AddRange(0, uint32_t(mSet.Partial(i)->PointCount()));
                } else if (run.shape == Shape::kListed) {
                    // `listed` is read in the order Keep filled it, run by run, so `next` stays in
                    // step; each partial's ranges were kept in ascending order, so each goes in at
                    // the end.
                    const uint32_t count = mKept.listed[next++];
                    for (uint32_t r = 0; r < count; ++r, next += 2)
                        selection.emplace_hint(selection.end(), mKept.listed[next], mKept.listed[next + 1]);
                }
            }
        }
        mSet.hasSelection = mHasSelection;
        mSet.selMinTime = mSelMinTime;
        mSet.selMaxTime = mSelMaxTime;
    }

private:
    Ko_ParSet& mSet;
    const bool mHasSelection;
    const float mSelMinTime, mSelMaxTime;
    KoSelectionBackup::Detail::Kept mKept;
};

}

KoEditOutcome KoRunCancellableSelection(Ko_ParSet& set, const std::string& title,
                                        const std::function<void()>& select)
{
    KoEditProgressScope scope(title, "Selecting partials...", set.PartialCount());
    Backup backup(set);
    select();
    // Without a cancel the new selection stands and the Backup is dropped without restoring.
    if (!scope.Cancelled())
        return KoEditOutcome::kDone;
    backup.Restore();
    return KoEditOutcome::kCancelled;
}
