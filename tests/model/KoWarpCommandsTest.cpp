#include "KoCommandsFixture.h"

#include "model/KoPhase.h"
#include "model/KoWarpCommands.h"

#include <cmath>
#include <string>

namespace {

using testing::HasSubstr;

KoPiecewiseMap MapOf(const char* text)
{
    const KoParsedMap parsed = KoParsePiecewiseMap(text, "s");
    EXPECT_TRUE(parsed.map) << text << ": " << parsed.reason;
    return parsed.map ? *parsed.map : *KoPiecewiseMap::Through({{0, 0}, {1, 1}});
}

// The pairs as typed in the dialog and as korvo-cli takes them, and the
// map's values between, before and after them.
TEST(KoPiecewiseMap, ReadsBothFormsAndContinuesTheOuterSlopes)
{
    const struct {
        const char* text;
        double in, out;
    } cases[] = {
        {"0 0, 1 2, 3 3.5", 0.5, 1.0},     // inside the first segment
        {"0 0, 1 2, 3 3.5", 2, 2.75},      // inside the second
        {"0:0,1:2,3:3.5", 5, 5.0},         // after the last pair: slope 0.75 goes on
        {"0:0,1:2,3:3.5", -1, -2},         // before the first: slope 2
        {" 1 : 1 ; 2 : 4 ,", 3, 7},        // semicolons, blanks, a comma at the end
        {"+1e1 1e1, 20 30", 15, 20},
    };
    for (const auto& c : cases) {
        const KoParsedMap parsed = KoParsePiecewiseMap(c.text, "s");
        ASSERT_TRUE(parsed.map) << c.text << ": " << parsed.reason;
        EXPECT_DOUBLE_EQ((*parsed.map)(c.in), c.out) << c.text << " at " << c.in;
    }
    const KoPiecewiseMap identity = MapOf("0 0, 1 1, 7.5 7.5");
    EXPECT_TRUE(identity.IsIdentity());
    for (float t : {0.0f, 0.1f, 1.0f / 3, 2.9999f, 7.5f, 100.3f, 86399.99f})
        EXPECT_EQ(identity.Map(t), t);
    EXPECT_EQ(KoPiecewiseMapText(MapOf("0:0,1:2,3:3.5")), "0 0, 1 2, 3 3.5");
}

// Every text that is not two or more strictly increasing pairs is refused
// with a sentence that says what is wrong.
TEST(KoPiecewiseMap, RefusesWhatIsNotStrictlyIncreasingPairs)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "Type pairs"},
        {"   ", "Type pairs"},
        {"0 0", "two pairs or more"},
        {"0 0, 0 1", "The old values must increase strictly from pair to pair, so that the order of the points is "
                     "kept: 0 s does not come after 0 s."},
        {"0 0, 2 1, 1 3", "The old values must increase strictly"},
        {"0 0, 1 0", "The new values must increase strictly from pair to pair, so that the order of the points is "
                     "kept: 0 s does not come after 0 s."},
        {"0 0, 1 2, 2 1.5", "The new values must increase strictly"},
        {"0 0, 1 1, 1 2", "The old values"},
        {"a b, 1 1", "\"a b\" is not a pair"},
        {"0 0 0, 1 1", "\"0 0 0\" is not a pair"},
        {"0 0,, 1 1", "\"\" is not a pair"},
        {"0 0, 1 nan", "is not a pair"},
        {"0 0, 1 inf", "is not a pair"},
        {"0 0, 1 1e999", "is not a pair"},
        {"0,0, 1,1", "is not a pair"},
        {"0:0:1, 2:2", "is not a pair"},
    };
    for (const auto& c : cases) {
        const KoParsedMap parsed = KoParsePiecewiseMap(c.text, "s");
        EXPECT_FALSE(parsed.map) << c.text;
        EXPECT_THAT(parsed.reason, HasSubstr(c.reason)) << c.text;
    }
}

// A scene of three partials with phases: a steady one from 0 to 3.5 s every
// 0.25 s, one from 1.2 s and one at 1000 to 3000 Hz.
class Warps : public Commands {
protected:
    void SetUp() override
    {
        Add(MakeTrack(15, 0.0f, 0.25f, Steady440, 4));
        Add(MakeTrack(10, 1.2f, 0.1f, [](float t) { return 300 + 100 * t; }, 4));
        Add(MakeTrack(5, 0.5f, 0.5f, [](float t) { return 1000 + 1000 * (t - 0.5f) / 2; }, 4));
    }
};

TEST_F(Warps, IdentityPairsChangeNothing)
{
    const SetSnapshot original = Snapshot(set);
    Run([&] { return KoTimeWarp(set, undo, MapOf("0 0, 1 1, 3 3")); });
    EXPECT_EQ(Snapshot(set), original);
    Run([&] { return KoFrequencyWarp(set, undo, MapOf("100 100, 5000 5000")); });
    EXPECT_EQ(Snapshot(set), original);
    Select(0, 3, 9);
    const SetSnapshot selected = Snapshot(set);
    Run([&] { return KoTimeWarp(set, undo, MapOf("0:0,10:10")); });
    EXPECT_EQ(Snapshot(set), selected);
}

// Doubling the second from 1 s to 2 s: earlier points stay, points inside
// it spread out, later points move 1 s later; nothing else changes.
TEST_F(Warps, DoublingOneToTwoSecondsMovesLaterPointsByOneSecond)
{
    const SetSnapshot before = Snapshot(set);
    Run([&] { return KoTimeWarp(set, undo, MapOf("0 0, 1 1, 2 3, 3 4")); });
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const SetSnapshot::Partial& old = before.partials[size_t(i)];
        for (int32_t k = 0; k < P(i).PointCount(); ++k) {
            const float t = old.points[size_t(k * old.width)];
            const float expected = t <= 1 ? t : t <= 2 ? 1 + 2 * (t - 1) : t + 1;
            EXPECT_NEAR(P(i).Time(k), expected, 2e-6f) << i << " " << k;
            for (int v = 1; v < old.width; ++v)
                EXPECT_EQ(P(i).Row(k)[v], old.points[size_t(k * old.width + v)]);
        }
    }
    EXPECT_FLOAT_EQ(set.maxTime, 4.5f);
}

// With a selection only the selected points move; a warp that would push
// one onto or past an unselected neighbour is refused, a selected whole
// partial may move anywhere.
TEST_F(Warps, SelectedPointsMoveAndKeepTheirPartialsInOrder)
{
    Select(0, 4, 8);  // 1.0 to 1.75 s
    Run([&] { return KoTimeWarp(set, undo, MapOf("1 1, 2 1.5")); });  // squeezed towards 1 s
    EXPECT_FLOAT_EQ(P(0).Time(4), 1.0f);
    EXPECT_FLOAT_EQ(P(0).Time(7), 1.375f);
    EXPECT_FLOAT_EQ(P(0).Time(8), 2.0f);
    EXPECT_EQ(SelectionOf(0), (Ranges{{4, 8}}));
    EXPECT_FLOAT_EQ(set.selMaxTime, 1.375f);

    Refuse([&] { return KoTimeWarp(set, undo, MapOf("0 1, 1 2")); }, "onto or past an unselected point");
    Refuse([&] { return KoTimeWarp(set, undo, MapOf("0 -1, 1 0")); }, "onto or past an unselected point");

    set.SelectNone();
    Select(1, 0, 10);
    Run([&] { return KoTimeWarp(set, undo, MapOf("0 5, 1 6")); });
    EXPECT_FLOAT_EQ(P(1).startTime, 6.2f);
    EXPECT_FLOAT_EQ(set.maxTime, P(1).endTime);
}

// Times that would round to one float stay a step apart.
TEST_F(Commands, ACompressingWarpKeepsEveryTimeStrictlyIncreasing)
{
    Add(MakeTrack(200, 1000.0f, 0.001f, Steady440, 3));
    Run([&] { return KoTimeWarp(set, undo, MapOf("0 0, 1000 1000, 2000 1000.0001")); });
    EXPECT_FLOAT_EQ(P(0).startTime, 1000.0f);
}

// The set's limits, with the sentences that name them.
TEST_F(Warps, RefusesWhatASetCannotHold)
{
    const struct {
        const char* name;
        std::function<KoEditResult()> command;
        const char* reason;
    } cases[] = {
        {"before 0 s", [&] { return KoTimeWarp(set, undo, MapOf("0 -5, 10 10")); },
         "before 0 s, the earliest time a set can hold"},
        {"beyond a day", [&] { return KoTimeWarp(set, undo, MapOf("0 0, 1 100000")); },
         "the latest time a set can hold is 86400 s (one day)"},
        {"beyond 1 MHz", [&] { return KoFrequencyWarp(set, undo, MapOf("0 0, 1 10000")); },
         "beyond 1e+06 Hz, the most a set can hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Refuse(c.command, c.reason);
    }
    set.SelectNone();
    Ko_ParSet empty(0, true);
    EXPECT_THAT(KoTimeWarp(empty, undo, MapOf("0 0, 1 2")).reason, HasSubstr("no partials"));
}

// A spectrum stretched above 1 kHz, as a piano's upper partials.
TEST_F(Warps, FrequencyWarpMovesTheTargetedFrequencies)
{
    const SetSnapshot before = Snapshot(set);
    Run([&] { return KoFrequencyWarp(set, undo, MapOf("0 0, 1000 1000, 2000 2100")); });
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const SetSnapshot::Partial& old = before.partials[size_t(i)];
        for (int32_t k = 0; k < P(i).PointCount(); ++k) {
            const double f = old.points[size_t(k * old.width + kParFrequency)];
            const double expected = f <= 1000 ? f : 1000 + 1.1 * (f - 1000);
            EXPECT_NEAR(P(i).Row(k)[kParFrequency], expected, 1e-3) << i << " " << k;
        }
    }
    EXPECT_FLOAT_EQ(P(2).maxFreq, 2100.0f);

    Select(1, 2, 4);
    Run([&] { return KoFrequencyWarp(set, undo, MapOf("0 0, 1 0.5")); });
    EXPECT_FLOAT_EQ(P(1).Row(2)[kParFrequency], 0.5f * (300 + 100 * 1.4f));
    EXPECT_FLOAT_EQ(P(1).Row(4)[kParFrequency], 300 + 100 * 1.6f);
}

// Frequency Modulate

// The steady partial 0 to 3.5 s every 0.25 s: too few points for a 5 Hz
// vibrato, so points are added (8 or more a period), each frequency lies
// within the depth, amplitudes are interpolated and the phases follow the
// new frequencies.
TEST_F(Warps, ModulateAddsPointsAndKeepsPhasesConsistent)
{
    Select(0, 0, 15);
    Run([&] { return KoFrequencyModulate(set, undo, KoModulation{5, 50, KoModulationShape::kSine, 0}); });
    const Ko_Par& partial = P(0);
    ASSERT_GE(partial.PointCount(), 8 * 5 * 3.5);
    EXPECT_EQ(SelectionOf(0), (Ranges{{0, uint32_t(partial.PointCount())}}));
    double highest = 0;
    double lowest = 0;
    for (int32_t k = 0; k < partial.PointCount(); ++k) {
        const float* point = partial.Row(k);
        const double cents = 1200 * std::log2(point[kParFrequency] / 440.0);
        const double expected = 50 * std::sin(2 * M_PI * 5 * point[kParTime]);
        EXPECT_NEAR(cents, expected, 0.01) << k;
        highest = std::max(highest, cents);
        lowest = std::min(lowest, cents);
        EXPECT_FLOAT_EQ(point[kParAmplitude], 0.1f);
        if (k == 0)
            continue;
        const float* previous = partial.Row(k - 1);
        EXPECT_LE(point[kParTime] - previous[kParTime], 1.0f / 40 + 1e-6f);
        const double advance = 2 * M_PI * 0.5 * (double(point[kParFrequency]) + previous[kParFrequency])
                               * (double(point[kParTime]) - previous[kParTime]);
        EXPECT_NEAR(std::remainder(point[kParPhase] - previous[kParPhase] - advance, 2 * M_PI), 0, 1e-4) << k;
    }
    EXPECT_GT(highest, 49.9);
    EXPECT_LT(lowest, -49.9);
    EXPECT_FLOAT_EQ(partial.startTime, 0.0f);
    EXPECT_FLOAT_EQ(partial.endTime, 3.5f);
}

// Only the selected run changes: the points after it keep their
// frequencies and their phase differences; the fade-in starts at the
// selection's start.
TEST_F(Warps, ModulateASelectedRunWithAFadeIn)
{
    Select(0, 4, 10);  // 1.0 to 2.25 s
    const std::vector<float> phases = Column(0, kParPhase);
    const std::vector<float> unselected = Column(1, kParFrequency);
    Run([&] { return KoFrequencyModulate(set, undo, KoModulation{2, 100, KoModulationShape::kSine, 1}); });
    const Ko_Par& partial = P(0);
    const int32_t added = partial.PointCount() - 15;
    EXPECT_EQ(added, 5 * 3);  // each of the five 0.25 s steps cut in four: 16 points a second
    EXPECT_EQ(SelectionOf(0), (Ranges{{4, uint32_t(10 + added)}}));
    for (int32_t k = 0; k < partial.PointCount(); ++k) {
        const float* point = partial.Row(k);
        const double t = point[kParTime];
        const double fade = std::clamp(t - 1.0, 0.0, 1.0);
        const double expected = t < 1 || t > 2.25 ? 0 : 100 * fade * std::sin(2 * M_PI * 2 * (t - 1.0));
        EXPECT_NEAR(1200 * std::log2(point[kParFrequency] / 440.0), expected, 0.01) << k;
    }
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(partial.Row(k)[kParPhase], phases[size_t(k)]);
    const double shift = std::remainder(partial.Row(10 + added)[kParPhase] - phases[10], 2 * M_PI);
    for (int32_t k = 11; k < 15; ++k)
        EXPECT_NEAR(std::remainder(partial.Row(k + added)[kParPhase] - phases[size_t(k)] - shift, 2 * M_PI), 0, 1e-5);
    EXPECT_EQ(Column(1, kParFrequency), unselected);
}

// The random shape stays within the depth, is the same curve on every
// partial (a copy of the steady partial gets the same frequencies) and the
// same for the same seed.
TEST_F(Warps, RandomModulationIsBoundedAndShared)
{
    Add(MakeTrack(15, 0.0f, 0.25f, Steady440, 4));
    Ko_ParSet copy(0, true);
    copy.CopyFrom(set, false, true, false, 0, false);
    const KoModulation random{6, 30, KoModulationShape::kRandom, 0, 7};
    Run([&] { return KoFrequencyModulate(set, undo, random); });
    double spread = 0;
    for (int32_t k = 0; k < P(0).PointCount(); ++k) {
        const double cents = 1200 * std::log2(P(0).Row(k)[kParFrequency] / 440.0);
        EXPECT_LE(std::fabs(cents), 30.0001) << k;
        spread = std::max(spread, std::fabs(cents));
    }
    EXPECT_GT(spread, 10);
    EXPECT_EQ(Column(3, kParFrequency), Column(0, kParFrequency));
    KoUndoManager otherUndo(nullptr);
    ASSERT_TRUE(KoFrequencyModulate(copy, otherUndo, random));
    EXPECT_EQ(Snapshot(copy), Snapshot(set));
}

TEST_F(Warps, ModulateRefusesAmountsOutOfRange)
{
    const struct {
        KoModulation modulation;
        const char* reason;
    } cases[] = {
        {{0, 50}, "The rate must be a number of Hz above 0 and at most 100."},
        {{101, 50}, "The rate must be"},
        {{NAN, 50}, "The rate must be"},
        {{5, -1}, "The depth must be a number of cents from 0 to 2400."},
        {{5, 2401}, "The depth must be"},
        {{5, 50, KoModulationShape::kSine, -1}, "The fade-in must be"},
    };
    for (const auto& c : cases)
        Refuse([&] { return KoFrequencyModulate(set, undo, c.modulation); }, c.reason);
    P(2).Row(0)[kParFrequency] = 600000;
    P(2).UpdateFrequency();
    Refuse([&] { return KoFrequencyModulate(set, undo, KoModulation{5, 1200}); }, "beyond 1e+06 Hz");
    Run([&] { return KoFrequencyModulate(set, undo, KoModulation{5, 800}); });
}

}
