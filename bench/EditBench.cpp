/*
 * Builds one synthetic document of 300k partials and 5M breakpoints, with everything selected, and
 * times editing commands with their undo and redo recording, undo and redo on their own, and the
 * undo cache's write against a plain fwrite of the same records. Every benchmark here works on the
 * single Document from TheDocument(), so each leaves the undo history cleared behind it. Results
 * are reported through KoBenchMain as time goals and ratios.
 */
#include "KoBenchMain.h"

#include "model/KoEditRecording.h"
#include "model/KoParSetEdit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

// The editing commands on a large document with everything selected: each
// command with its undo recording, undo and redo themselves, and the undo
// cache's writes against a plain write of the same bytes.

namespace {

constexpr int kPartials = 300000;
constexpr int kBreakpoints = 5000000;
constexpr int kWidth = 4;
// Bytes of every breakpoint's floats: 5,000,000 × 4 × 4 = 80,000,000. This is the denominator of
// the cache-size ratio.
constexpr double kPointBytes = double(kBreakpoints) * kWidth * sizeof(float);

struct Document {
    Ko_ParSet set{0, true};
    KoUndoManager undo{nullptr};

    Document()
    {
        // A fixed seed, so every run builds the same document.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> start(0, 600);
        std::uniform_real_distribution<float> frequency(50, 5000);
        std::vector<float> points;
        for (int i = 0; i < kPartials; ++i) {
            // Spreads the breakpoints evenly. 5,000,000 / 300,000 is 16 with 200,000 left over, so
            // the first 200,000 partials get 17 points and the other 100,000 get 16, for exactly
            // 5M in total.
            const int count = kBreakpoints / kPartials + (i < kBreakpoints % kPartials ? 1 : 0);
            const float t0 = start(random);
            const float f = frequency(random);
            points.assign(size_t(count) * kWidth, 0.0f);
            for (int k = 0; k < count; ++k) {
                float* point = &points[size_t(k) * kWidth];
                // Points are 0.01 s apart, and the frequency rises 1 Hz per point from a random
                // start.
                point[kParTime] = t0 + 0.01f * float(k);
                point[kParFrequency] = f + float(k);
                point[kParAmplitude] = 0.05f;
            }
            auto partial = std::make_unique<Ko_Par>(kWidth, count);
            // Statistics are computed after the points are added. release() hands the raw pointer
            // to AppendElem, so the unique_ptr does not delete it.
            partial->AddElems(points.data(), kWidth, count, 0);
            partial->UpdateStats();
            set.AppendElem(partial.release());
        }
        // The time set is built once, after all partials are in. SelectAll makes every command act
        // on the whole document.
        set.UpdateTimeSet();
        set.SelectAll();
    }

    double CacheBytes(int list)
    {
        // Flushes first so that bytes still buffered in the stream count towards the file's size.
        std::fflush(undo.GetCacheFile(list));
        return double(std::filesystem::file_size(undo.CachePath(list)));
    }
};

Document& TheDocument()
{
    // Built once, on first use. The build is slow, and it is shared by every benchmark.
    static Document document;
    return document;
}

// One command as the document runs it: the state before, the edit, the
// state after. The history is cleared between runs (not timed), so the
// cache files do not grow.
template <typename Edit>
void RunCommand(benchmark::State& state, const char* sizeLabel, Edit edit)
{
    Document& document = TheDocument();
    int run = 0;
    for (auto _ : state) {
        KoEdit::RecordEditUndo(document.undo, document.set, false);
        // The direction alternates from run to run (up, then down), so the paired factors cancel
        // and repeated runs do not drift the data.
        edit(document.set, run++ % 2 == 0);
        KoEdit::RecordEditRedo(document.undo, document.set, false);
        // Cache sizes are read and the history is cleared with the clock paused, so only record,
        // edit and record are timed.
        state.PauseTiming();
        const double undoBytes = document.CacheBytes(KoUndoManager::kUndoList);
        const double redoBytes = document.CacheBytes(KoUndoManager::kRedoList);
        state.counters["undo_MB"] = undoBytes / 1e6;
        state.counters["redo_MB"] = redoBytes / 1e6;
        if (sizeLabel)
            KoBenchSetRatio(sizeLabel, (undoBytes + redoBytes) / kPointBytes);
        document.undo.Clear();
        state.ResumeTiming();
    }
}

void BM_TransposeCommand(benchmark::State& state)
{
    RunCommand(state, "undo+redo cache bytes of one command over the set's point bytes (records of 32-byte headers)",
               [](Ko_ParSet& set, bool up) { KoEdit::Transpose(set, std::exp2((up ? 1.0f : -1.0f) / 12), false); });
}
BENCHMARK(BM_TransposeCommand)->Unit(benchmark::kMillisecond);
KO_BENCH_TIME_GOAL("Transpose with undo of 300k partials, 5M breakpoints, over 1 s (goal <= 1)",
                   "BM_TransposeCommand", 1.0);

void BM_ChangeAmplitudeCommand(benchmark::State& state)
{
    RunCommand(state, nullptr, [](Ko_ParSet& set, bool up) { KoEdit::ScaleAmp(set, up ? 1.5f : -1.5f, false); });
}
BENCHMARK(BM_ChangeAmplitudeCommand)->Unit(benchmark::kMillisecond);
KO_BENCH_TIME_GOAL("Change Amplitude with undo of 300k partials, 5M breakpoints, over 1 s (goal <= 1)",
                   "BM_ChangeAmplitudeCommand", 1.0);

void BM_RippleTimeStretchCommand(benchmark::State& state)
{
    RunCommand(state, nullptr,
               [](Ko_ParSet& set, bool up) { KoEdit::ScaleTime(set, up ? 1.1f : 1 / 1.1f, true, true, false); });
}
BENCHMARK(BM_RippleTimeStretchCommand)->Unit(benchmark::kMillisecond);
KO_BENCH_TIME_GOAL("ripple Time Stretch with undo of 300k partials, 5M breakpoints, over 1 s (goal <= 1)",
                   "BM_RippleTimeStretchCommand", 1.0);

// Undo and redo of one transposition, each timed on its own.
void RunUndoRedo(benchmark::State& state, bool timeUndo)
{
    Document& document = TheDocument();
    // One octave transposition (factor 2) is recorded once before the loop. Each iteration undoes
    // it and redoes it, so the set ends every iteration transposed. Only the half chosen by
    // timeUndo runs with the clock going.
    KoEdit::RecordEditUndo(document.undo, document.set, false);
    KoEdit::Transpose(document.set, 2, false);
    KoEdit::RecordEditRedo(document.undo, document.set, false);
    for (auto _ : state) {
        if (!timeUndo)
            state.PauseTiming();
        document.undo.PerformUndo(document.set);
        if (timeUndo)
            state.PauseTiming();
        else
            state.ResumeTiming();
        document.undo.PerformRedo(document.set);
        if (timeUndo)
            state.ResumeTiming();
    }
    // Returns the set to its original frequencies and empties the history. The selection is set
    // again for the benchmarks that follow.
    document.undo.PerformUndo(document.set);
    document.undo.Clear();
    document.set.SelectAll();
}

void BM_UndoTranspose(benchmark::State& state)
{
    RunUndoRedo(state, true);
}
BENCHMARK(BM_UndoTranspose)->Unit(benchmark::kMillisecond);
KO_BENCH_TIME_GOAL("Undo of that Transpose over 1 s (goal <= 1)", "BM_UndoTranspose", 1.0);

void BM_RedoTranspose(benchmark::State& state)
{
    RunUndoRedo(state, false);
}
BENCHMARK(BM_RedoTranspose)->Unit(benchmark::kMillisecond);
KO_BENCH_TIME_GOAL("Redo of that Transpose over 1 s (goal <= 1)", "BM_RedoTranspose", 1.0);

// The undo cache's share of a command: the selected partials flattened into
// the undo file.
void BM_RecordSelectedPartials(benchmark::State& state)
{
    Document& document = TheDocument();
    for (auto _ : state) {
        document.undo.StartRecord();
        document.undo.DoRecordEditSelection(document.set, KoUndoManager::kUndoList);
        document.undo.StopRecord();
        state.PauseTiming();
        document.undo.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RecordSelectedPartials)->Unit(benchmark::kMillisecond);

// The floor: the same records written with two fwrite calls each.
void BM_PlainWriteOfTheSameBytes(benchmark::State& state)
{
    Document& document = TheDocument();
    FILE* file = std::tmpfile();
    // Eight zero floats make a 32-byte header, the record header size named in the ratio label.
    const float header[8] = {};
    for (auto _ : state) {
        // Rewinding means each pass overwrites the last, so the file stays the size of one pass.
        std::rewind(file);
        for (int32_t i = 0; i < document.set.PartialCount(); ++i) {
            const Ko_Par& partial = *document.set.Partial(i);
            std::fwrite(header, sizeof header, 1, file);
            // Each partial's data is PointCount rows of kWidth floats, written in one call.
            std::fwrite(partial.data, sizeof(float), size_t(partial.PointCount()) * kWidth, file);
        }
    }
    std::fclose(file);
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Unit(benchmark::kMillisecond);
KO_BENCH_RATIO("undo cache write of 5M breakpoints over a plain write of the same bytes (goal <= 2)",
               "BM_RecordSelectedPartials", "BM_PlainWriteOfTheSameBytes");

}

int main(int argc, char** argv)
{
    return KoBenchMain(argc, argv);
}
