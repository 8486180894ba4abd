// The fundamental frequency worker: the track it estimates on its own thread
// is the one estimated in place, handed over once, labelled with the
// generation it was started for; one estimate at a time. Run under TSan by
// the integrator.

#include "KoHarmonicSets.h"

#include "harmonics/KoF0Worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

namespace {

// Builds a new set of harmonics 1 to 8 of a steady f0, amplitude 0.1/h, from 0 to 1 s every 10 ms;
// each call makes its own object, so the worker can own one while the test estimates another with
// the same content.
std::unique_ptr<Ko_ParSet> HarmonicSet(double f0)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    AddHarmonicSound(*set, {[f0](double) { return f0; }, [](int h) { return 0.1 / h; }, 8, 1, 0.0, 1.0, 0.01});
    set->UpdateTimeSet();
    return set;
}

TEST(KoF0WorkerTest, HandsOverTheTrackEstimatedInPlaceOnceWithItsGeneration)
{
    const std::unique_ptr<Ko_ParSet> set = HarmonicSet(220);
    // The reference is the in-place estimate on an identical set, so the worker's track must match
    // it frame by frame with exact equality, not within a tolerance.
    const KoF0Track expected = KoEstimateF0Track(*set, 0.01f);
    std::atomic<int> ready{0};
    // Counts completion callbacks; the count of 1 after Join shows the callback fired once for the
    // one estimate.
    KoF0Worker worker([&] { ++ready; });
    ASSERT_TRUE(worker.Start(HarmonicSet(220), 0.01f, 7));
    worker.Join();
    EXPECT_FALSE(worker.Busy());
    EXPECT_EQ(ready.load(), 1);
    auto finished = worker.Take();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->first, 7u);
    ASSERT_EQ(finished->second.frames.size(), expected.frames.size());
    for (size_t k = 0; k < expected.frames.size(); ++k) {
        EXPECT_EQ(finished->second.frames[k].hz, expected.frames[k].hz) << k;
        EXPECT_EQ(finished->second.frames[k].confidence, expected.frames[k].confidence) << k;
    }
    // The first Take emptied the worker, so a second Take yields nothing.
    EXPECT_FALSE(worker.Take()) << "handed over once";
}

TEST(KoF0WorkerTest, OneEstimateAtATimeAndTheDestructorWaitsForIt)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Makes the worker thread wait until the promise is set, which keeps the first estimate
    // running so the second Start is refused.
    KoF0Worker::sBeforeEstimate = [released] { released.wait(); };
    auto worker = std::make_unique<KoF0Worker>(nullptr);
    ASSERT_TRUE(worker->Start(HarmonicSet(220), 0.01f, 1));
    // Cleared so the estimates started on `again` below do not wait on the promise.
    KoF0Worker::sBeforeEstimate = nullptr;
    EXPECT_TRUE(worker->Busy());
    EXPECT_FALSE(worker->Start(HarmonicSet(330), 0.01f, 2));
    // Nothing can be taken while the estimate is still running.
    EXPECT_FALSE(worker->Take());
    // Set before destruction: the destructor waits for the thread, which would otherwise stay
    // blocked in the hook.
    release.set_value();
    worker.reset();  // joins

    KoF0Worker again(nullptr);
    ASSERT_TRUE(again.Start(HarmonicSet(330), 0.01f, 3));
    again.Join();
    ASSERT_TRUE(again.Start(HarmonicSet(440), 0.01f, 4)) << "a new estimate after the last one ended";
    again.Join();
    // Generation 3 was never taken, yet Take yields the estimate labelled 4.
    auto finished = again.Take();
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->first, 4u);
    EXPECT_NEAR(finished->second.HzAt(0.5f), 440.0f, 0.5f);
}

}
