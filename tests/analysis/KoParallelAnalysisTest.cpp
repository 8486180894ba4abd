/*
 * Checks that splitting analysis across threads changes nothing observable. For each sound case,
 * KoAnalyzeSoundFile with 2, 3, 4 and 8 threads must give partial sets bit-identical to the
 * one-thread run. A cancel or a read failure part-way must leave exactly the partials one thread
 * would have kept. Progress and log calls are recorded by thread id to show they all arrive on the
 * caller's thread, while a fake clock drives event passes. The last tests check KoWorkerPool
 * directly: each unit runs once, thread indices stay below the pool size, one thread runs units in
 * order on the caller, and an exception surfaces only after every unit has finished.
 */
#include "analysis/KoAnalysisDriver.h"
#include "analysis/KoAnalyzeLP.h"
#include "analysis/KoSoundFile.h"
#include "analysis/KoWorkerPool.h"
#include "base/KoClock.h"

#include "KoAnalysisTestSounds.h"
#include "KoTestCapture.h"
#include "KoTestSounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Whether two sets hold the same partials, point for point and bit for bit.
::testing::AssertionResult SameBits(const Ko_ParSet& a, const Ko_ParSet& b)
{
    // Counts are compared first so the loop below can index b with a's indices; a mismatch reports
    // both counts.
    if (a.PartialCount() != b.PartialCount())
        return ::testing::AssertionFailure() << a.PartialCount() << " partials against " << b.PartialCount();
    for (int i = 0; i < a.PartialCount(); ++i) {
        const Ko_Par& p = *a.Partial(i);
        const Ko_Par& q = *b.Partial(i);
        // Shape must match before the memcmp, because its byte count is taken from p alone.
        if (p.PointCount() != q.PointCount() || p.GetDataTypeCount() != q.GetDataTypeCount())
            return ::testing::AssertionFailure() << "partial " << i << " differs in shape";
        // Compares raw bit patterns, which is stricter than float equality: 0.0 against -0.0
        // counts as a difference. For example, 10 points of 4 data types compare 10 × 4 × 4 = 160
        // bytes.
        if (std::memcmp(p.data, q.data, sizeof(float) * size_t(p.PointCount() * p.GetDataTypeCount())) != 0)
            return ::testing::AssertionFailure() << "partial " << i << " differs in its values";
    }
    return ::testing::AssertionSuccess();
}

// Thread counts each parallel run is compared against; the single-thread reference is computed
// once per sound.
const unsigned kThreadCounts[] = {2, 3, 4, 8};

struct SoundCase {
    const char* name;
    // Builds the sound inside the test's temporary directory and returns its path, or an empty
    // string when it could not be made.
    std::function<std::string(const KoTempDir&)> make;
    // Minimum pitch passed to KoAnalyzeSoundFile; the speech-like cases use 60 and 100, the others
    // 32.
    float minimumPitch;
};

class ThreadCountTest : public ::testing::TestWithParam<SoundCase> {
protected:
    // A fresh temporary directory for each instance, so each case's generated file stands apart.
    KoTempDir dir;
};

// The dense sound keeps hundreds of tracks alive at once, so every frame is
// shared among the threads, and with strong noise many of them live a few
// frames; the speech-like sounds start and end partials
// all the time; the example is a real recording.
TEST_P(ThreadCountTest, GivesTheSamePartialsAsOneThread)
{
    const SoundCase& c = GetParam();
    const std::string path = c.make(dir);
    // An empty path means the sound could not be made, so the test stops before analysing.
    ASSERT_FALSE(path.empty());
    KoAnalysisResult single;
    // The last argument is the thread count; one thread gives the reference result.
    ASSERT_TRUE(KoAnalyzeSoundFile(path, c.minimumPitch, single, 1));
    // A reference with no partials would let every comparison pass trivially.
    ASSERT_GT(single.partials->PartialCount(), 0);
    for (unsigned threads : kThreadCounts) {
        KoAnalysisResult parallel;
        ASSERT_TRUE(KoAnalyzeSoundFile(path, c.minimumPitch, parallel, threads)) << threads;
        // Each thread count must match the reference in sample rate and bit for bit in partials;
        // the streamed count names the run that diverged.
        EXPECT_EQ(parallel.sampleRate, single.sampleRate);
        EXPECT_TRUE(SameBits(*single.partials, *parallel.partials)) << threads << " threads";
    }
}

// Names each instance after its case's name field, so a failure reads as, for example,
// Sounds/ThreadCountTest.GivesTheSamePartialsAsOneThread/lowVoice.
INSTANTIATE_TEST_SUITE_P(
    Sounds, ThreadCountTest,
    ::testing::Values(
        SoundCase{"dense",
                  [](const KoTempDir& dir) {
                      const std::string path = dir.File("dense.wav");
                      return KoMakeDenseSound(path, 3) ? path : std::string();
                  },
                  32.0f},
        SoundCase{"noisyDense",
                  [](const KoTempDir& dir) {
                      const std::string path = dir.File("noisy.wav");
                      return KoMakeDenseSound(path, 3, KoDenseNoise::kStrong) ? path : std::string();
                  },
                  32.0f},
        SoundCase{"lowVoice",
                  [](const KoTempDir& dir) {
                      const std::string path = dir.File("low.wav");
                      return KoMakeSpeechLikeSound(path, true) ? path : std::string();
                  },
                  60.0f},
        SoundCase{"highVoice",
                  [](const KoTempDir& dir) {
                      const std::string path = dir.File("high.wav");
                      return KoMakeSpeechLikeSound(path, false) ? path : std::string();
                  },
                  100.0f},
        SoundCase{"chord", [](const KoTempDir&) { return std::string(KORVO_EXAMPLES_DIR "/chord.wav"); }, 32.0f},
        SoundCase{"stereo",
                  [](const KoTempDir& dir) {
                      return KoMakeTestSound(dir, "stereo.wav", "2 sine 440 sine 660:990 remix 1v0.3 2v0.2", 2);
                  },
                  32.0f}),
    [](const ::testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// Records the thread of every call into the core's seam.
class SeamThreads : public KoProgressCapture {
public:
    SeamThreads()
    {
        // The sink ignores the text and only records the logging thread; the previous sink is kept
        // so the destructor can restore it.
        mPreviousLog = KoSetLogSink([this](const std::string&) { Note(); });
    }
    ~SeamThreads() override { KoSetLogSink(mPreviousLog); }
    // Each override notes the thread and then passes through to the base, so the base's own
    // bookkeeping, such as eventPasses, is unchanged.
    void SetGauge(int value) override
    {
        Note();
        KoProgressCapture::SetGauge(value);
    }
    void ProcessEvents() override
    {
        Note();
        KoProgressCapture::ProcessEvents();
    }
    // Distinct ids of every thread that logged, set the gauge or processed events.
    std::set<std::thread::id> threads;

private:
    void Note()
    {
        // Calls could come in from several threads at once, so inserts into the set are
        // serialised.
        std::lock_guard<std::mutex> lock(mMutex);
        threads.insert(std::this_thread::get_id());
    }
    std::mutex mMutex;
    KoLogSink mPreviousLog;
};

// Every progress call sees 200 ms pass, so each frame processes events.
class ParallelAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake clock is 200 larger on each read; now lives in the fixture, so it restarts from
        // zero in every test.
        KoSetClockForTesting([this] { return now += 200; });
        path = KoMakeTestSound(dir, "tone.wav", "3 sine 440 sine 660:700 remix 1v0.3,2v0.2", 2);
    }
    // An empty function removes the fake clock, so later tests are unaffected.
    void TearDown() override { KoSetClockForTesting({}); }

    // AnalyzeAndTrack of the whole sound (or of `claimedFrames`, which may
    // reach past its end) with `threads`; the set and the log's last line.
    bool Analyze(unsigned threads, Ko_ParSet& set, std::string* lastLine, unsigned claimedFrames = 0)
    {
        SF_INFO info{};
        StSoundFile sound(sf_open(path.c_str(), SFM_READ, &info));
        EXPECT_TRUE(sound);
        // Zero means the file's real length; a nonzero value may exceed it to force a read past
        // the end.
        const unsigned frames = claimedFrames ? claimedFrames : unsigned(info.frames);
        KoLogCapture log;
        // Only the frame count and the thread count vary between calls. The count argument is
        // frames / 1024 by integer division, so 5000 frames give 4.
        const bool done = AnalyzeAndTrack(16384, 5433, 11.977794, 32.0f, 1024, 44100, frames / 1024, sound.Get(),
                                          2, 0, frames, set, threads);
        *lastLine = log.Lines().empty() ? std::string() : log.Lines().back();
        return done;
    }

    uint64_t now = 0;
    KoTempDir dir;
    std::string path;
};

TEST_F(ParallelAnalysisTest, ProgressAndTheLogStayOnTheCallingThread)
{
    // Constructed before the analysis, so its sink and overrides are in place for the whole run.
    SeamThreads seam;
    KoAnalysisResult result;
    ASSERT_TRUE(KoAnalyzeSoundFile(path, 32.0f, result, 4));
    // More than 100 event passes shows the seam was really used while four threads were running.
    EXPECT_GT(seam.eventPasses, 100);
    // The set must hold only the test's own thread: no worker may touch progress or the log.
    EXPECT_EQ(seam.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST_F(ParallelAnalysisTest, CancelKeepsWhatOneThreadWouldHaveKept)
{
    // Cancelling after the 1st, 6th and 40th event pass covers a stop at once, an early stop and a
    // later one.
    for (int cancelAfter : {1, 6, 40}) {
        Ko_ParSet reference(0, true);
        Ko_ParSet shared(0, true);
        std::string last;
        {
            // The reference run's capture sits in its own scope, so it is gone before the
            // three-thread run installs another.
            KoProgressCapture progress;
            progress.cancelAfterEvents = cancelAfter;
            EXPECT_FALSE(Analyze(1, reference, &last));
            EXPECT_EQ(last, "Cancelled");
        }
        KoProgressCapture progress;
        progress.cancelAfterEvents = cancelAfter;
        EXPECT_FALSE(Analyze(3, shared, &last));
        EXPECT_EQ(last, "Cancelled");
        // With three threads the pass count must still equal the cancel point exactly, with no
        // extra passes before the stop.
        EXPECT_EQ(progress.eventPasses, cancelAfter);
        // The partials kept up to the cancel must equal what the single thread kept.
        EXPECT_TRUE(SameBits(reference, shared)) << cancelAfter;
    }
}

TEST_F(ParallelAnalysisTest, AReadFailureKeepsWhatOneThreadWouldHaveKept)
{
    // Told the file is longer than it is, the loop reaches past its end.
    const unsigned claimed = 3 * 44100 + 44100;
    Ko_ParSet reference(0, true);
    Ko_ParSet shared(0, true);
    std::string last;
    KoErrorBoxCapture boxes;
    EXPECT_FALSE(Analyze(1, reference, &last, claimed));
    EXPECT_EQ(last, "Read file failed!");
    EXPECT_FALSE(Analyze(2, shared, &last, claimed));
    EXPECT_EQ(last, "Read file failed!");
    // The read fails only after some frames were analysed, so the reference holds partials; two
    // empty sets would prove nothing.
    EXPECT_GT(reference.PartialCount(), 0);
    EXPECT_TRUE(SameBits(reference, shared));
}

TEST(WorkerPoolTest, RunsEveryUnitOnceOnThreadsItOwns)
{
    for (unsigned threads : {1u, 2u, 5u}) {
        // Pool sizes 1, 2 and 5 each run 0, 1, 7 and 1000 units, covering no work and many more
        // units than threads.
        KoWorkerPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads);
        for (size_t units : {size_t(0), size_t(1), size_t(7), size_t(1000)}) {
            // One atomic counter per unit, because units may run concurrently on different
            // threads.
            std::vector<std::atomic<int>> runs(units);
            std::atomic<unsigned> highestThread{0};
            pool.Run(units, [&](size_t unit, unsigned thread) {
                ++runs[unit];
                unsigned seen = highestThread;
                // Atomic maximum: compare_exchange_weak reloads seen on failure and may fail
                // spuriously, so the loop retries until the stored value is at least thread.
                while (thread > seen && !highestThread.compare_exchange_weak(seen, thread)) {
                }
            });
            for (size_t unit = 0; unit < units; ++unit)
                ASSERT_EQ(runs[unit].load(), 1) << threads << " " << unit;
            // Indices must lie in 0 to threads-1, so below 5 for a five-thread pool.
            EXPECT_LT(highestThread.load(), threads);
        }
    }
}

TEST(WorkerPoolTest, OneThreadRunsTheUnitsInOrderOnTheCaller)
{
    KoWorkerPool pool(1);
    std::vector<size_t> order;
    pool.Run(5, [&](size_t unit, unsigned thread) {
        // Every unit sees index 0. order is appended without a lock, which relies on the units
        // running one at a time.
        EXPECT_EQ(thread, 0u);
        order.push_back(unit);
    });
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
}

TEST(WorkerPoolTest, AnExceptionReachesTheCallerAfterEveryUnitFinished)
{
    KoWorkerPool pool(3);
    // The failing unit is the first, a middle one and the last of the 64.
    for (size_t failing : {size_t(0), size_t(5), size_t(63)}) {
        std::atomic<int> running{0};
        EXPECT_THROW(pool.Run(64,
                              [&](size_t unit, unsigned) {
                                  // running counts units in progress, and the yield widens the
                                  // overlap; a Run that returned before all units ended would
                                  // leave it nonzero.
                                  ++running;
                                  std::this_thread::yield();
                                  --running;
                                  if (unit == failing)
                                      throw std::runtime_error("unit failed");
                              }),
                     std::runtime_error)
            << failing;
        EXPECT_EQ(running.load(), 0) << "no unit still runs when Run returns";
    }
    // The pool keeps working after a failure.
    std::atomic<int> count{0};
    // After three failed runs, the same pool must still run all ten units.
    pool.Run(10, [&](size_t, unsigned) { ++count; });
    EXPECT_EQ(count.load(), 10);
}

}
