/*
 * Checks SetReadProgress against a clock the fixture steps by hand. An update passes events to the
 * capture sink at most once every 125 ms unless forced. The gauge runs from 0 to 1000 as the
 * position over the total. A cancel, once seen, keeps being reported. The count overload and the
 * FILE* overload, which reads the file position, each keep their own last-update time.
 */
#include "KoTestCapture.h"

#include "base/KoClock.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Progress with a hand-stepped clock.
class ProgressFixture : public testing::Test {
protected:
    uint64_t now = 1000;
    // The clock returns `now`, so a test moves time by adding to it. TearDown puts back the
    // default clock.
    void SetUp() override { KoSetClockForTesting([this] { return now; }); }
    void TearDown() override { KoSetClockForTesting({}); }
};

TEST_F(ProgressFixture, UpdatesAtMostEvery125MsUnlessForced)
{
    KoProgressCapture progress;
    // 1 of 10 gives 100, so the gauge counts in thousandths.
    EXPECT_TRUE(SetReadProgress(1, 10, false));
    EXPECT_EQ(progress.eventPasses, 1);
    EXPECT_EQ(progress.lastGauge, 100);

    now += 50;
    EXPECT_TRUE(SetReadProgress(2, 10, false));
    EXPECT_EQ(progress.eventPasses, 1);
    // A forced call passes even 50 ms after the last one; 3 of 10 gives 300.
    EXPECT_TRUE(SetReadProgress(3, 10, true));
    EXPECT_EQ(progress.eventPasses, 2);
    EXPECT_EQ(progress.lastGauge, 300);

    // Time is measured from the forced pass at 1050, so 1175 is exactly 125 ms later.
    now += 125;
    SetReadProgress(4, 10, false);
    EXPECT_EQ(progress.eventPasses, 2);  // exactly 125 ms is not enough
    now += 1;
    SetReadProgress(5, 10, false);
    EXPECT_EQ(progress.eventPasses, 3);
}

TEST_F(ProgressFixture, CancelIsReportedOnEveryLaterCall)
{
    KoProgressCapture progress;
    // The capture reports a cancel after its first event pass, so the first call already returns
    // false. The later calls return false without a new pass, including the FILE* overload.
    progress.cancelAfterEvents = 1;
    EXPECT_FALSE(SetReadProgress(1, 10, false));
    now += 10;
    EXPECT_FALSE(SetReadProgress(2, 10, false));  // within the same 125 ms
    EXPECT_EQ(progress.eventPasses, 1);
    FILE* file = std::tmpfile();
    EXPECT_FALSE(SetReadProgress(file, 100, true));
    std::fclose(file);
}

TEST_F(ProgressFixture, WithoutADialogEventsStillRunAndNothingIsCancelled)
{
    KoProgressCapture progress;
    progress.hasDialog = false;
    // Without a dialog the cancelled flag is not reported and the gauge is not moved, but events
    // still pass.
    progress.cancelled = true;
    EXPECT_TRUE(SetReadProgress(5, 10, true));
    EXPECT_EQ(progress.eventPasses, 1);
    EXPECT_EQ(progress.gaugeUpdates, 0);

    KoSetProgressSink(nullptr);
    EXPECT_TRUE(SetReadProgress(5, 10, true));  // no sink at all
    KoSetProgressSink(&progress);
}

TEST_F(ProgressFixture, GaugeFollowsTheFilePositionAndSurvivesAZeroTotal)
{
    KoProgressCapture progress;
    FILE* file = std::tmpfile();
    std::fputs("0123456789", file);
    std::fseek(file, 4, SEEK_SET);
    // Position 4 of a total of 10 gives 400. A total of 0 gives 0 instead of a division by zero.
    SetReadProgress(file, 10, true);
    EXPECT_EQ(progress.lastGauge, 400);
    SetReadProgress(file, 0, true);
    EXPECT_EQ(progress.lastGauge, 0);
    std::fclose(file);

    SetReadProgress(3, 0, true);
    EXPECT_EQ(progress.lastGauge, 0);
    // 2 of 3 is 666.67, rounded to 667. 30 of 3 is capped at 1000.
    SetReadProgress(2, 3, true);
    EXPECT_EQ(progress.lastGauge, 667);
    SetReadProgress(30, 3, true);
    EXPECT_EQ(progress.lastGauge, 1000);
}

TEST_F(ProgressFixture, TheTwoCallsKeepTheirOwnTimes)
{
    KoProgressCapture progress;
    FILE* file = std::tmpfile();
    // The file call right after the count call still passes, because each overload times itself.
    SetReadProgress(1, 10, false);
    SetReadProgress(file, 10, false);
    EXPECT_EQ(progress.eventPasses, 2);
    std::fclose(file);
}

}
