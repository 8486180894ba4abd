#pragma once

#include "model/KoParSetEdit.h"
#include "model/Ko_ParSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#if __has_include("KoSetInvariants.h")
#include "KoSetInvariants.h"
#define KO_HAVE_SET_INVARIANTS 1
#endif

constexpr double kTwoPi = 6.283185307179586;

// A harmonic sound as partials: harmonic h follows h x f0(t) with amplitude
// amplitude(h) from `start` to `end` seconds, a breakpoint every `step`.
struct KoHarmonicSound {
    std::function<double(double)> f0;         // Hz at time t
    std::function<double(int)> amplitude;     // linear, of harmonic h
    int harmonics = 10;
    int firstHarmonic = 1;
    double start = 0.3;
    double end = 1.3;
    double step = 0.005;
};

inline void AddHarmonicSound(Ko_ParSet& set, const KoHarmonicSound& sound)
{
    for (int h = sound.firstHarmonic; h <= sound.harmonics; ++h) {
        auto partial = std::make_unique<Ko_Par>(3, 0);
        const int points = int(std::lround((sound.end - sound.start) / sound.step)) + 1;
        for (int i = 0; i < points; ++i) {
            const double t = sound.start + sound.step * i;
            const float point[3] = {float(t), float(h * sound.f0(t)), float(sound.amplitude(h))};
            partial->AppendElem(point, 3);
        }
        partial->UpdateStats();
        set.AppendElem(partial.release());
    }
    set.UpdateTimeSet();
}

// The invariants every edit keeps: times strictly increasing and values
// finite in every partial, its cached times equal to its points', the set's
// time bounds and selection bounds equal to a fresh computation.
inline void ExpectSetInvariants(Ko_ParSet& set)
{
#ifdef KO_HAVE_SET_INVARIANTS
    EXPECT_TRUE(KoSetInvariantsHold(set));
#else
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& p = *set.Partial(i);
        for (int32_t j = 0; j < p.PointCount(); ++j) {
            for (int32_t v = 0; v < p.dataTypeCount; ++v)
                ASSERT_TRUE(std::isfinite(p.Row(j)[v])) << "partial " << i << " point " << j;
            if (j > 0) {
                ASSERT_LT(p.Time(j - 1), p.Time(j)) << "partial " << i << " point " << j;
            }
        }
        if (p.PointCount() > 0) {
            EXPECT_EQ(p.startTime, p.Time(0));
            EXPECT_EQ(p.endTime, p.Time(p.PointCount() - 1));
        }
        if (!p.selection.empty()) {
            EXPECT_LE(p.selection.rbegin()->second, uint32_t(p.PointCount()));
        }
    }
    const float minTime = set.minTime, maxTime = set.maxTime;
    const bool had = set.hasSelection;
    const float selMin = set.selMinTime, selMax = set.selMaxTime;
    set.UpdateMinMaxTime();
    KoEdit::UpdateSelectionBounds(set);
    EXPECT_EQ(set.minTime, minTime);
    EXPECT_EQ(set.maxTime, maxTime);
    EXPECT_EQ(set.hasSelection, had);
    if (had) {
        EXPECT_EQ(set.selMinTime, selMin);
        EXPECT_EQ(set.selMaxTime, selMax);
    }
#endif
}

#include "KoModelFixtures.h"
#include "model/KoParSetCommands.h"
#include "model/KoUndoManager.h"

// Runs a command that must succeed with one undo group, checks the
// invariants, and undoes and redoes it twice against full snapshots.
inline void RunRecorded(Ko_ParSet& set, KoUndoManager& undo, const std::function<KoEditResult()>& command)
{
    const SetSnapshot before = Snapshot(set);
    const size_t groups = undo.GroupCount();
    const KoEditResult result = command();
    ASSERT_TRUE(result) << result.reason;
    ASSERT_EQ(undo.GroupCount(), groups + 1);
    ExpectSetInvariants(set);
    const SetSnapshot after = Snapshot(set);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(undo.PerformUndo(set));
        EXPECT_EQ(Snapshot(set), before) << "undo, round " << round;
        ExpectSetInvariants(set);
        ASSERT_TRUE(undo.PerformRedo(set));
        EXPECT_EQ(Snapshot(set), after) << "redo, round " << round;
        ExpectSetInvariants(set);
    }
}
