/*
 * Builds synthetic partial sets from a fixed seed (17), so every run and every benchmark sees the
 * same document. Get builds the shared default on its first call and keeps it for the rest of the
 * program. Make first draws partial lengths and then corrects them to the exact total. After that
 * it fills each partial with drifting points and rebuilds the set's time index.
 */
#include "KoDenseSet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace KoDenseSet {

Ko_ParSet& Get()
{
    static const std::unique_ptr<Ko_ParSet> set = Make(kPartials, kBreakpoints, kSeconds);
    return *set;
}

std::unique_ptr<Ko_ParSet> Make(int partials, int64_t breakpoints, float seconds)
{
    {
        auto s = std::make_unique<Ko_ParSet>(partials, true);
        std::mt19937 random(17);
        // The extra length is exponential with a mean of 13.7 points, so most partials sit near
        // the 3-point minimum and few reach the 2000 cap.
        std::exponential_distribution<double> extra(1.0 / 13.7);
        std::uniform_real_distribution<float> unit(0, 1);
        std::vector<int> lengths(partials);
        int64_t total = 0;
        for (int& n : lengths) {
            n = std::min(3 + int(extra(random)), 2000);
            total += n;
        }
        // Walks round the partials adding or removing single points, kept within [3, 2000], until
        // the total equals `breakpoints`; this needs partials*3 <= breakpoints <= partials*2000 to
        // finish.
        for (size_t i = 0; total < breakpoints; i = (i + 1) % lengths.size())  // top up to the exact count
            if (lengths[i] < 2000) {
                ++lengths[i];
                ++total;
            }
        for (size_t i = 0; total > breakpoints; i = (i + 1) % lengths.size())
            if (lengths[i] > 3) {
                --lengths[i];
                --total;
            }
        for (const int n : lengths) {
            auto partial = std::make_unique<Ko_Par>(4, n);
            float t = unit(random) * (seconds - n * kHop);
            // 40 * 300^u spreads frequencies log-uniformly from 40 Hz at u = 0 to 12 kHz at u = 1.
            float f = 40 * std::pow(300.0f, unit(random));
            // A product of three uniforms keeps most amplitudes near zero, up to at most 0.06.
            const float loudness = 0.06f * unit(random) * unit(random) * unit(random);
            for (int k = 0; k < n; ++k) {
                const float point[4] = {t, f, loudness * (0.5f + 0.5f * unit(random)), 0};
                partial->AppendElem(point, 4);
                t += kHop;
                f *= 1 + 0.002f * (unit(random) - 0.5f);
            }
            partial->UpdateStats();
            s->AppendElem(partial.release());
        }
        s->minTimeSpan = kHop;
        // The time index is rebuilt only after every partial is appended and minTimeSpan is set.
        s->UpdateTimeSet();
        return s;
    }
}

}
