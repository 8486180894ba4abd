/*
 * Records the row changes of a set as steps of runs and hands each reader the steps it has not
 * seen. Add merges a change into the last step when it is of the same kind and no reader has
 * looked since; Take copies a reader's unseen steps and moves its look; ForgetSeenSteps drops the
 * steps every reader has passed. LoseTrack throws everything away, and Add ignores changes until
 * the next Take starts a new epoch.
 */
#include "model/KoSetChanges.h"

#include <algorithm>

void KoSetChanges::Removed(const std::vector<int32_t>& ascending)
{
    // Each index counts as the set stood before any of them went; a removal
    // counts as the ones before it left the set.
    for (size_t k = 0; k < ascending.size();) {
        size_t end = k + 1;
        while (end < ascending.size() && ascending[end] == ascending[end - 1] + 1)
            ++end;
        // Each run of consecutive indices is reported minus the count removed before it: [2, 3, 7]
        // gives Removed(2, 2) then Removed(5, 1), which Add turns back into runs {2, 2} and {7, 1}
        // of one step.
        Removed(ascending[k] - int32_t(k), int32_t(end - k));
        k = end;
    }
}

void KoSetChanges::LoseTrack()
{
    mLost = true;
    mSteps.clear();
    mSteps.shrink_to_fit();
    mRuns = 0;
    mFirstStep = 0;
    mReaders.clear();
}

void KoSetChanges::Add(Kind kind, int32_t first, int32_t count)
{
    if (mLost || count <= 0)
        return;
    // A negative index cannot be described, so the track is lost.
    if (first < 0) {
        LoseTrack();
        return;
    }
    if (!mSealed && !mSteps.empty() && mSteps.back().kind == kind && !mSteps.back().runs.empty()) {
        Step& step = mSteps.back();
        Run& last = step.runs.back();
        // A removal counts rows as they stand after the earlier ones of the
        // step: one at or past the rows that followed the last run joins it.
        const int32_t at = kind == Kind::kRemoved ? first + step.rows : first;
        // Edits always join; insertions join only at or past the last run's end.
        const bool joins = kind == Kind::kRemoved ? first >= last.first + last.count - step.rows
                                                  : kind == Kind::kEdited || at >= last.first + last.count;
        if (joins) {
            step.rows += count;
            if (at == last.first + last.count) {
                last.count += count;
                return;
            }
            step.runs.push_back({at, count});
            if (++mRuns > kMaxRuns)
                LoseTrack();
            return;
        }
    }
    // Otherwise the change starts a new step of one run.
    mSteps.push_back({kind, {{first, count}}, count});
    mSealed = false;
    if (++mRuns > kMaxRuns)
        LoseTrack();
}

bool KoSetChanges::Take(Look& look, std::vector<Step>& steps)
{
    steps.clear();
    // Sealing makes the next change start a new step, so steps already handed out never grow.
    mSealed = true;
    // A lost track starts a new epoch, and looks of earlier epochs are not followed; this covers
    // the first look too, as mLost starts true.
    if (mLost) {
        mLost = false;
        ++mEpoch;
    }
    const size_t end = mFirstStep + mSteps.size();
    const bool followed = look.epoch == mEpoch && look.step >= mFirstStep && look.step <= end;
    if (followed)
        steps.assign(mSteps.begin() + std::ptrdiff_t(look.step - mFirstStep), mSteps.end());
    auto known = std::find_if(mReaders.begin(), mReaders.end(),
                              [&](const auto& reader) { return reader.first == look.reader; });
    // A reader from an earlier epoch gets a fresh number, since LoseTrack cleared the list.
    if (look.epoch != mEpoch || known == mReaders.end()) {
        look.reader = mNextReader++;
        mReaders.emplace_back(look.reader, end);
    } else {
        known->second = end;
    }
    look.epoch = mEpoch;
    look.step = end;
    ForgetSeenSteps();
    return followed;
}

void KoSetChanges::ForgetSeenSteps()
{
    // The lowest position among the readers; steps below it have been seen by all and are dropped
    // with their runs.
    size_t seenByAll = mFirstStep + mSteps.size();
    for (const auto& reader : mReaders)
        seenByAll = std::min(seenByAll, reader.second);
    const size_t forget = seenByAll - mFirstStep;
    if (forget == 0)
        return;
    for (size_t k = 0; k < forget; ++k)
        mRuns -= mSteps[k].runs.size();
    mSteps.erase(mSteps.begin(), mSteps.begin() + std::ptrdiff_t(forget));
    mFirstStep = seenByAll;
}
