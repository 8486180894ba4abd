#include "analysis/KoPartialTracker.h"
#include "analysis/Ko_LPAnalyze.h"

#include "KoAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Burg's method and the predictor written out plainly, 1-based as the
// textbook has them, for comparison.
std::vector<float> ReferenceBurg(const std::vector<float>& data, int p, float mean)
{
    const int n = int(data.size());
    std::vector<float> x(size_t(n) + 1), f(size_t(n) + 1), b(size_t(n) + 1), d(size_t(p) + 1), e(size_t(p) + 1);
    for (int i = 1; i <= n; ++i)
        x[size_t(i)] = data[size_t(i) - 1] - mean;
    for (int j = 1; j <= n - 1; ++j) {
        f[size_t(j)] = x[size_t(j)];
        b[size_t(j)] = x[size_t(j) + 1];
    }
    for (int s = 1; s <= p; ++s) {
        float num = 0, den = 0;
        for (int j = 1; j <= n - s; ++j) {
            num += f[size_t(j)] * b[size_t(j)];
            den += f[size_t(j)] * f[size_t(j)] + b[size_t(j)] * b[size_t(j)];
        }
        d[size_t(s)] = 2.0f * num / den;
        for (int i = 1; i <= s - 1; ++i)
            d[size_t(i)] = e[size_t(i)] - d[size_t(s)] * e[size_t(s - i)];
        if (s == p)
            break;
        for (int i = 1; i <= s; ++i)
            e[size_t(i)] = d[size_t(i)];
        for (int j = 1; j <= n - s - 1; ++j) {
            f[size_t(j)] -= e[size_t(s)] * b[size_t(j)];
            b[size_t(j)] = b[size_t(j) + 1] - e[size_t(s)] * f[size_t(j) + 1];
        }
    }
    return std::vector<float>(d.begin() + 1, d.end());
}

// Mean-removed Burg prediction of order p over exactly these values.
std::vector<float> ReferenceLP(const std::vector<float>& recent, int p, int k)
{
    float mean = 0;
    for (float f : recent)
        mean += f;
    mean /= float(recent.size());
    if (p == 0)
        return std::vector<float>(size_t(k), mean);
    const std::vector<float> d = ReferenceBurg(recent, p, mean);
    std::vector<float> state(static_cast<size_t>(p)), out;
    for (int i = 0; i < p; ++i)
        state[size_t(i)] = recent[recent.size() - 1 - size_t(i)] - mean;
    for (int step = 0; step < k; ++step) {
        float s = 0;
        for (int i = 0; i < p; ++i)
            s += d[size_t(i)] * state[size_t(i)];
        out.push_back(s + mean);
        state.insert(state.begin(), s);
        state.pop_back();
    }
    return out;
}

// The tracker's rules: the mean below 7 points, order min(n - 1, 12) from 7
// on, over the newest 40 frequencies at most.
std::vector<float> ReferencePrediction(const std::vector<float>& history, int k)
{
    const int n = int(history.size());
    const std::vector<float> recent(history.end() - std::min(n, 40), history.end());
    return ReferenceLP(recent, n < 7 ? 0 : std::min(n - 1, 12), k);
}

// A partial of 4-value points whose frequencies are given, 10 ms apart.
struct TrackFixture {
    Ko_Par partial{4, 0};
    PartialTrack track;
    explicit TrackFixture(const std::vector<float>& frequencies)
    {
        for (size_t i = 0; i < frequencies.size(); ++i) {
            const float point[4] = {0.01f * float(i), frequencies[i], 0.1f, 0.0f};
            partial.AppendElem(point, 4);
        }
        track.partial = &partial;
        track.NotePoints();
        track.lastFrame = int(frequencies.size()) - 1;
    }
};

// A vibrato with drift and jitter: no two orders or history lengths predict it alike.
std::vector<float> Wobble(int n)
{
    std::vector<float> f;
    for (int i = 0; i < n; ++i)
        f.push_back(440.0f + 6.0f * std::sin(0.45f * float(i)) + 0.2f * float(i) + 0.7f * float((i * 37) % 11) / 11.0f);
    return f;
}

TEST(LinearPrediction, BurgOfOrderTwoFindsASinusoidsRecursion)
{
    // cos(w t) obeys y[t] = 2 cos(w) y[t-1] - y[t-2]; Burg's estimate from 40
    // samples is close (it is biased by the finite record).
    const float w = 0.3f;
    std::vector<float> data;
    for (int t = 0; t < 40; ++t)
        data.push_back(std::cos(w * float(t)));
    float d[2];
    ASSERT_TRUE(LP_Analyze(data.data(), 40, d, 2, 0.0f));
    EXPECT_NEAR(d[0], 2.0f * std::cos(w), 0.01);
    EXPECT_NEAR(d[1], -1.0f, 0.01);

    float next[2];
    LP_PredictN(data.data(), 40, d, 2, next, 2, 0.0f);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(next[i], std::cos(w * float(40 + i)), 0.05) << i;
}

TEST(LinearPrediction, PredictorRunsOnItsOwnPredictionsAroundTheMean)
{
    // y[t] - 10 = 2 (y[t-1] - 10) - (y[t-2] - 10): a straight line.
    const float data[] = {11, 12, 13};
    const float d[] = {2, -1};
    float out[3];
    LP_PredictN(data, 3, d, 2, out, 3, 10.0f);
    EXPECT_EQ(out[0], 14.0f);
    EXPECT_EQ(out[1], 15.0f);
    EXPECT_EQ(out[2], 16.0f);
}

TEST(LinearPrediction, MatchesTheTextbookRecursion)
{
    const std::vector<float> data = Wobble(40);
    float mean = 0;
    for (float f : data)
        mean += f;
    mean /= 40.0f;
    for (int p : {1, 2, 6, 12}) {
        std::vector<float> d(static_cast<size_t>(p)), wk1(40), wk2(40), wkm(static_cast<size_t>(p));
        float meanSquare = -1;
        ASSERT_TRUE(memcof(data.data(), 40, d.data(), p, &meanSquare, wk1.data(), wk2.data(), wkm.data(), mean)) << p;
        const std::vector<float> expected = ReferenceBurg(data, p, mean);
        for (int i = 0; i < p; ++i)
            EXPECT_NEAR(d[size_t(i)], expected[size_t(i)], 1e-4f) << p << " " << i;
        EXPECT_GT(meanSquare, 0.0f);
    }
}

TEST(LinearPrediction, AVanishedResidualAtAnyStageIsReported)
{
    float d[12], wk1[40], wk2[40], wkm[12], meanSquare;
    // Stage 1: the data equal their mean.
    const std::vector<float> flat(20, 440.0f);
    EXPECT_FALSE(memcof(flat.data(), 20, d, 6, &meanSquare, wk1, wk2, wkm, 440.0f));
    // Stage 2: a mean off by one step leaves equal nonzero residuals, which
    // stage 1 predicts perfectly; nothing is left for stage 2.
    EXPECT_FALSE(memcof(flat.data(), 20, d, 6, &meanSquare, wk1, wk2, wkm, std::nextafter(440.0f, 0.0f)));
    EXPECT_TRUE(memcof(flat.data(), 20, d, 1, &meanSquare, wk1, wk2, wkm, std::nextafter(440.0f, 0.0f)));
    EXPECT_EQ(d[0], 1.0f);
    // An order the data cannot carry.
    EXPECT_FALSE(memcof(flat.data(), 6, d, 6, &meanSquare, wk1, wk2, wkm, 0.0f));
    EXPECT_FALSE(memcof(flat.data(), 6, d, 0, &meanSquare, wk1, wk2, wkm, 0.0f));
}

// Prediction uses the mean below 7 points, Burg of order min(n - 1, 12)
// from 7 on, and never more than the newest 40 frequencies.
class PredictNextPointsTest : public ::testing::TestWithParam<int> {};

TEST_P(PredictNextPointsTest, FollowsTheHistoryRules)
{
    const int n = GetParam();
    const std::vector<float> history = Wobble(n);
    TrackFixture fixture(history);
    float out[2];
    PredictNextPoints(fixture.track, out, 2);
    const std::vector<float> expected = ReferencePrediction(history, 2);
    EXPECT_NEAR(out[0], expected[0], 2e-3f);
    EXPECT_NEAR(out[1], expected[1], 2e-3f);
    if (n >= 41) {
        // Only the newest 40 count: an older past changes nothing.
        std::vector<float> changedPast = history;
        changedPast[0] += 100.0f;
        TrackFixture other(changedPast);
        float again[2];
        PredictNextPoints(other.track, again, 2);
        EXPECT_EQ(again[0], out[0]);
        EXPECT_EQ(again[1], out[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(PointCounts, PredictNextPointsTest, ::testing::Values(1, 2, 6, 7, 8, 12, 13, 14, 39, 40, 41, 60));

TEST(PredictNextPoints, DifferentRulesGiveDifferentAnswers)
{
    // Guards the table above: on this history the neighbouring rules disagree
    // by far more than its tolerance.
    const std::vector<float> history = Wobble(60);
    const auto tail = [&](int count) { return std::vector<float>(history.end() - count, history.end()); };
    const auto differ = [](const std::vector<float>& a, const std::vector<float>& b) { return std::fabs(a[0] - b[0]); };
    EXPECT_GT(differ(ReferenceLP(tail(7), 0, 1), ReferenceLP(tail(7), 6, 1)), 0.1f);   // mean or Burg at 7
    EXPECT_GT(differ(ReferenceLP(tail(7), 6, 1), ReferenceLP(tail(7), 5, 1)), 0.01f);  // order n - 1
    EXPECT_GT(differ(ReferenceLP(tail(14), 12, 1), ReferenceLP(tail(14), 13, 1)), 0.01f);  // order 12 at most
    EXPECT_GT(differ(ReferenceLP(tail(41), 12, 1), ReferenceLP(tail(40), 12, 1)), 0.01f);  // 40 at most
}

TEST(PredictNextPoints, ASteadyFrequencyPredictsItselfNeverNaN)
{
    // 40 equal frequencies whose single-precision mean is inexact: Burg's
    // first stage absorbs the constant residual and a later stage meets a
    // zero denominator.
    float frequency = 440.0f;
    for (int tries = 0; tries < 1000; ++tries) {
        float sum = 0;
        for (int i = 0; i < 40; ++i)
            sum += frequency;
        if (sum / 40.0f != frequency)
            break;
        frequency = std::nextafter(frequency, 1000.0f);
    }
    for (int n : {7, 13, 40, 100}) {
        TrackFixture fixture(std::vector<float>(size_t(n), frequency));
        float out[2];
        PredictNextPoints(fixture.track, out, 2);
        EXPECT_EQ(out[0], frequency) << n;
        EXPECT_EQ(out[1], frequency) << n;
    }
}

TEST(PredictNextPoints, SteadyUseAllocatesNothing)
{
    TrackFixture longTrack(Wobble(60));
    TrackFixture shortTrack(Wobble(8));
    float out[2];
    PredictNextPoints(longTrack.track, out, 2);  // sizes the work storage
    const int64_t before = KoAllocationCount();
    for (int i = 0; i < 1000; ++i) {
        PredictNextPoints(longTrack.track, out, 2);
        PredictNextPoints(shortTrack.track, out, 1);
    }
    EXPECT_EQ(KoAllocationCount() - before, 0);
}

}
