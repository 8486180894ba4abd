#include "model/KoSetChanges.h"

void KoSetChanges::Removed(const std::vector<int32_t>& ascending)
{
    // Each index counts as the set stood before any of them went; a removal
    // counts as the ones before it left the set.
    for (size_t k = 0; k < ascending.size();) {
        size_t end = k + 1;
        while (end < ascending.size() && ascending[end] == ascending[end - 1] + 1)
            ++end;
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
}

void KoSetChanges::Add(Kind kind, int32_t first, int32_t count)
{
    if (mLost || count <= 0)
        return;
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
    mSteps.push_back({kind, {{first, count}}, count});
    mSealed = false;
    if (++mRuns > kMaxRuns)
        LoseTrack();
}

bool KoSetChanges::Take(Look& look, std::vector<Step>& steps)
{
    steps.clear();
    mSealed = true;
    if (mLost) {
        mLost = false;
        ++mEpoch;
        look = {mEpoch, 0};
        return false;
    }
    if (look.epoch != mEpoch || look.step > mSteps.size()) {
        look = {mEpoch, mSteps.size()};
        return false;
    }
    steps.assign(mSteps.begin() + std::ptrdiff_t(look.step), mSteps.end());
    look.step = mSteps.size();
    return true;
}
