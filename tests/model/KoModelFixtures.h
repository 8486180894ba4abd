#pragma once

#include "model/Ko_ParSet.h"

#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// A partial from (time, frequency, amplitude[, phase[, noise]]) rows.
inline std::unique_ptr<Ko_Par> MakePartial(std::initializer_list<std::vector<float>> points)
{
    const int32_t width = points.size() ? int32_t(points.begin()->size()) : 3;
    auto partial = std::make_unique<Ko_Par>(width, 0);
    for (const auto& point : points)
        partial->AppendElem(point.data(), width);
    partial->UpdateStats();
    return partial;
}

// A partial of n points at times first, first + step, ... with frequency f
// plus the point index and amplitude 0.1.
inline std::unique_ptr<Ko_Par> MakeRamp(int n, float first = 0, float step = 0.01f, float f = 100,
                                        int width = 3)
{
    auto partial = std::make_unique<Ko_Par>(width, 0);
    std::vector<float> point(size_t(width), 0.0f);
    for (int i = 0; i < n; ++i) {
        point[0] = first + step * float(i);
        point[1] = f + float(i);
        point[2] = 0.1f;
        partial->AppendElem(point.data(), width);
    }
    partial->UpdateStats();
    return partial;
}

// The frequency of a steady A4 at any time, for MakeTrack.
inline float Steady440(float) { return 440.0f; }

// A partial of n points at times first, first + step, ... whose values at
// time t are frequency(t), amplitude 0.1 and, for wider points, phase
// 0.25 x the point index and noise 0.5.
template <typename Frequency>
std::unique_ptr<Ko_Par> MakeTrack(int n, float first, float step, Frequency frequency, int width = 3)
{
    auto partial = std::make_unique<Ko_Par>(width, 0);
    for (int i = 0; i < n; ++i) {
        const float t = first + step * float(i);
        const float point[5] = {t, frequency(t), 0.1f, 0.25f * float(i), 0.5f};
        partial->AppendElem(point, width);
    }
    partial->UpdateStats();
    return partial;
}

inline std::vector<float> PointsOf(const Ko_Par& partial)
{
    return std::vector<float>(partial.data, partial.data + size_t(partial.PointCount()) * size_t(partial.dataTypeCount));
}

// Everything an undo or redo must restore: each partial's width, points,
// cached values and selection, and the set's selection flag.
struct SetSnapshot {
    struct Partial {
        int32_t width;
        std::vector<float> points;
        float startTime, endTime, minFreq, maxFreq;
        std::vector<std::pair<uint32_t, uint32_t>> selection;
        bool operator==(const Partial& o) const
        {
            return width == o.width && points == o.points && startTime == o.startTime
                && endTime == o.endTime && minFreq == o.minFreq && maxFreq == o.maxFreq
                && selection == o.selection;
        }
    };
    std::vector<Partial> partials;
    bool operator==(const SetSnapshot& o) const { return partials == o.partials; }
};

inline SetSnapshot Snapshot(const Ko_ParSet& set, bool withSelection = true)
{
    SetSnapshot snapshot;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const Ko_Par& p = *set.Partial(i);
        SetSnapshot::Partial s{p.dataTypeCount, PointsOf(p), p.startTime, p.endTime, p.minFreq, p.maxFreq, {}};
        if (withSelection)
            s.selection.assign(p.selection.begin(), p.selection.end());
        snapshot.partials.push_back(std::move(s));
    }
    return snapshot;
}

// The set-wide values an undo or redo must bring back along with the
// partials: the time bounds of the set and of its selection.
struct SetBounds {
    float minTime, maxTime, selMinTime, selMaxTime;
    bool hasSelection;
    bool operator==(const SetBounds& o) const
    {
        return minTime == o.minTime && maxTime == o.maxTime && selMinTime == o.selMinTime
            && selMaxTime == o.selMaxTime && hasSelection == o.hasSelection;
    }
};

inline SetBounds BoundsOf(const Ko_ParSet& set)
{
    return {set.minTime, set.maxTime, set.selMinTime, set.selMaxTime, set.hasSelection};
}

inline std::ostream& operator<<(std::ostream& out, const SetBounds& b)
{
    return out << "time " << b.minTime << ".." << b.maxTime << " selection " << b.hasSelection << " "
               << b.selMinTime << ".." << b.selMaxTime;
}

inline std::ostream& operator<<(std::ostream& out, const SetSnapshot& snapshot)
{
    for (const auto& p : snapshot.partials) {
        out << "[w" << p.width << " n" << p.points.size() / size_t(p.width);
        if (!p.points.empty())
            out << " t" << p.points.front() << ".." << p.points[p.points.size() - size_t(p.width)];
        for (const auto& [a, b] : p.selection)
            out << " sel[" << a << "," << b << ")";
        out << "] ";
    }
    return out;
}

