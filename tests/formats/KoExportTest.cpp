/*
 * Tests the export path for the frame formats. KoExportPartialFile and the individual writers
 * resample partials onto a fixed frame grid, and each format's own reader brings them back.
 * MixedSet builds partials of varied shape through Partial(), whose phase integrates its
 * frequency. Match pairs each original with the read-back partial that starts in its first frame,
 * and Sounding, ValuesAt, PhaseAt and Variation supply the values and tolerances each read-back
 * point is held to. Further tests check the SDIF frames, the raw ATS header doubles, format names
 * and extensions, the default frame rate, KoTextLine's printing and KoPackTracks against a sweep
 * of interval ends.
 */
#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "formats/KoATSFile.h"
#include "formats/KoExport.h"
#include "formats/KoOMText.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoTextLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <map>
#include <random>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// What each frame format gives back through its own reader.
struct FormatCase {
    KoExportFormat format;
    const char* file;
    bool silentEnds;  // a zero-amplitude point before and after every partial
    bool phase;       // the phases travel
};

// OM text carries neither silent end points nor phases, so those checks are skipped for it.
const FormatCase kFormatCases[] = {
    {KoExportFormat::kSDIF1TRC, "out.sdif", true, true},
    {KoExportFormat::kATS, "out.ats", true, true},
    {KoExportFormat::kOMText, "out.om", false, false},
};

std::unique_ptr<Ko_ParSet> ReadBack(const FormatCase& c, const std::string& path, KoNameValueTable& table)
{
    auto set = std::make_unique<Ko_ParSet>(0, true);
    bool ok = false;
    switch (c.format) {
    case KoExportFormat::kSDIF1TRC: ok = Read1TRCFile(path.c_str(), *set, table); break;
    // The ATS reader reports success by returning 1.
    case KoExportFormat::kATS: ok = ReadATSFile(path.c_str(), *set) == 1; break;
    case KoExportFormat::kOMText: ok = ReadOMTextFormat(path.c_str(), *set); break;
    // Text frame has no reader here, so ok stays false and the EXPECT below fails.
    case KoExportFormat::kTextFrame: break;
    }
    EXPECT_TRUE(ok) << path;
    // Stats are refreshed after reading, as the helpers that build partials do after appending
    // points.
    for (int32_t p = 0; p < set->PartialCount(); ++p)
        set->Partial(p)->UpdateStats();
    return set;
}

// A partial of 4 values per point whose phase follows its frequency, as an
// analysis gives it: phase(t) = 2 pi * integral of f.
std::unique_ptr<Ko_Par> Partial(double start, double end, double step, double (*frequency)(double),
                                double (*amplitude)(double))
{
    auto partial = std::make_unique<Ko_Par>(4, 0);
    double phase = 0, previousT = start, previousF = frequency(start);
    // Steps from start by step, and the last step is clamped to end, so the final point lands
    // exactly on end.
    for (double t = start;; t += step) {
        // The 1e-9 margin keeps accumulated rounding from adding a point a hair short of end.
        if (t > end - 1e-9)
            t = end;
        const double f = frequency(t);
        // Trapezoid rule: each step adds 2π times the mean of the two frequencies times the time
        // step. The first pass adds nothing, since t equals previousT.
        phase += kTwoPi * 0.5 * (f + previousF) * (t - previousT);
        // Points are time, frequency, amplitude, phase, with the phase wrapped into [-π, π] by
        // remainder.
        const float point[4] = {float(t), float(f), float(amplitude(t)), float(std::remainder(phase, kTwoPi))};
        partial->AppendElem(point, 4);
        previousT = t;
        previousF = f;
        // An exact compare works here, because t was assigned end itself.
        if (t == end)
            break;
    }
    partial->UpdateStats();
    return partial;
}

double Constant440(double) { return 440.0; }
// 200 Hz at 0.3 s rising to 800 Hz at 0.9 s.
double Glide(double t) { return 200.0 + 1000.0 * (t - 0.3); }
// Swings 40 Hz either side of 1500 Hz, six times a second.
double Vibrato(double t) { return 1500.0 + 40.0 * std::sin(kTwoPi * 6.0 * t); }
double Level(double) { return 0.1; }
double Swell(double t) { return 0.05 + 0.1 * t; }

// Steady, gliding and vibrato partials, short ones, overlapping ones, ones
// that start and end between frames, one starting at time 0, one point, and
// one shorter than a frame spacing.
std::unique_ptr<Ko_ParSet> MixedSet()
{
    std::vector<std::unique_ptr<Ko_Par>> partials;
    partials.push_back(Partial(0.2, 1.0, 0.01, Constant440, Level));           // steady, points on the grid
    partials.push_back(Partial(0.3, 0.9, 0.007, Glide, Swell));                // gliding
    partials.push_back(Partial(0.1234, 0.4567, 0.001, Vibrato, Swell));        // curved, between frames
    partials.push_back(Partial(0.503, 0.538, 0.005, [](double) { return 1000.0; }, Level));  // short
    partials.push_back(Partial(0.1, 0.6, 0.02, [](double) { return 300.0; }, Level));         // overlapping
    partials.push_back(Partial(0.4, 1.2, 0.02, [](double) { return 310.0; }, Swell));         //   the one above
    partials.push_back(Partial(0.0, 0.25, 0.01, [](double) { return 2500.0; }, Level));       // from time 0
    partials.push_back(KoMakePartial(4, {{0.3333f, 2000, 0.2f, 1.0f}}));                        // one point
    // The two points are 3 ms apart, less than one frame spacing at either rate tested.
    partials.push_back(KoMakePartial(4, {{0.401f, 3000, 0.1f, 0}, {0.404f, 3010, 0.3f, 0}}));  // within a frame
    return KoMakeSet(std::move(partials));
}

// The points of a partial that sound, and its first sounding time.
std::vector<const float*> Sounding(const Ko_Par& partial)
{
    std::vector<const float*> points;
    for (int32_t k = 0; k < partial.PointCount(); ++k) {
        // An amplitude of exactly zero marks a silent end point, which this leaves out.
        if (partial.Row(k)[kParAmplitude] != 0)
            points.push_back(partial.Row(k));
    }
    return points;
}

// The phase a partial made by Partial() has at t inside its span: 2 pi times
// the integral of its frequency, linear between the points, from its start.
double PhaseAt(const Ko_Par& partial, double t)
{
    double phase = 0;
    // Walks the segments up to t, integrating the frequency by the same trapezoid rule as
    // Partial(), so that the phases agree at the partial's own points.
    for (int32_t k = 0; k + 1 < partial.PointCount(); ++k) {
        const float* p = partial.Row(k);
        const float* q = partial.Row(k + 1);
        const double end = std::min<double>(t, q[kParTime]);
        // Stops at the first segment that starts at or after t.
        if (end <= p[kParTime])
            break;
        // The frequency at end, interpolated linearly along the segment.
        const double f = p[kParFrequency] + (q[kParFrequency] - p[kParFrequency]) * (end - p[kParTime])
                                                / (double(q[kParTime]) - p[kParTime]);
        phase += kTwoPi * 0.5 * (p[kParFrequency] + f) * (end - p[kParTime]);
    }
    return phase;
}

// Values of the original at t, clamped into its span.
void ValuesAt(const Ko_Par& partial, double t, float* out)
{
    // Clamping lets frame times that fall just outside the span read the end values. The helper
    // returns through out because ASSERT_TRUE only works in a void function.
    const float clamped = std::clamp(float(t), partial.startTime, partial.endTime);
    ASSERT_TRUE(partial.InterpAllValues(clamped, out));
}

// The most value v of the original moves within one frame spacing of t: the
// most a frame grid's linear interpolation can be off at t.
double Variation(const Ko_Par& partial, double t, double h, int v)
{
    float at[5], other[5];
    ValuesAt(partial, t, at);
    double most = 0;
    const auto consider = [&](double u) {
        ValuesAt(partial, u, other);
        most = std::max(most, std::fabs(double(other[v]) - at[v]));
    };
    // Linear interpolation between frames can be off by at most the change over one spacing. The
    // loop therefore samples t ± h and every original point within h of t, where a bend can sit.
    // For example, a constant 440 Hz partial gives 0.
    consider(t - h);
    consider(t + h);
    for (int32_t k = 0; k < partial.PointCount(); ++k) {
        if (std::fabs(partial.Time(k) - t) < h)
            consider(partial.Time(k));
    }
    return most;
}

// Pairs each original with the partial read back that starts sounding in
// the original's first frame, at the frequency closest to the original's.
std::vector<const Ko_Par*> Match(const Ko_ParSet& original, const Ko_ParSet& read, double rate)
{
    std::vector<const Ko_Par*> matched;
    // Marks read partials already paired, so that no read partial is matched twice.
    std::vector<bool> used(size_t(read.PartialCount()), false);
    for (int32_t p = 0; p < original.PartialCount(); ++p) {
        const Ko_Par& partial = *original.Partial(p);
        const KoFrameSpan span = KoFrameSpanOf(partial, rate);
        float expected[5];
        ValuesAt(partial, KoFrameTime(span.first, rate), expected);
        int32_t best = -1;
        for (int32_t r = 0; r < read.PartialCount(); ++r) {
            const auto sounding = Sounding(*read.Partial(r));
            // A candidate must start sounding exactly at the float time of the original's first
            // frame.
            if (used[size_t(r)] || sounding.empty() || sounding[0][kParTime] != float(KoFrameTime(span.first, rate)))
                continue;
            // Among the candidates the nearest frequency wins, which tells apart partials that
            // start in the same frame.
            if (best < 0 || std::fabs(sounding[0][kParFrequency] - expected[kParFrequency])
                    < std::fabs(Sounding(*read.Partial(best))[0][kParFrequency] - expected[kParFrequency]))
                best = r;
        }
        EXPECT_GE(best, 0) << "partial " << p << " was not read back";
        if (best < 0)
            return {};
        used[size_t(best)] = true;
        matched.push_back(read.Partial(best));
    }
    return matched;
}

class Export : public ::testing::Test {
protected:
    KoTempDir dir;
    KoLogCapture log;
};

TEST_F(Export, EachFormatReadBackGivesThePartialsOnTheFrameGrid)
{
    const auto set = MixedSet();
    // At 37.5 fps the spacing is 26.67 ms, so the frames fall off the 10 ms points that most
    // partials use.
    for (const double rate : {100.0, 37.5}) {
        for (const FormatCase& c : kFormatCases) {
            SCOPED_TRACE(std::string(KoExportFormatLabel(c.format)) + " at " + std::to_string(rate) + " fps");
            const std::string path = dir.File(c.file);
            KoExportOptions options;
            options.frameRate = rate;
            ASSERT_TRUE(KoExportPartialFile(path, *set, c.format, options)) << log.Joined();
            KoNameValueTable table;
            const auto read = ReadBack(c, path, table);
            ASSERT_EQ(read->PartialCount(), set->PartialCount());
            const auto matched = Match(*set, *read, rate);
            ASSERT_EQ(matched.size(), size_t(set->PartialCount()));
            const double h = 1.0 / rate;

            for (int32_t p = 0; p < set->PartialCount(); ++p) {
                SCOPED_TRACE("partial " + std::to_string(p));
                const Ko_Par& original = *set->Partial(p);
                const Ko_Par& copy = *matched[size_t(p)];
                const KoFrameSpan span = KoFrameSpanOf(original, rate);
                // One point per frame of the span, at the frame times, with
                // the original's values there.
                const auto sounding = Sounding(copy);
                // One sounding point per frame of the inclusive span. For example, frames 20 to
                // 100 give 81 points.
                ASSERT_EQ(int64_t(sounding.size()), span.last - span.first + 1);
                for (size_t k = 0; k < sounding.size(); ++k) {
                    const double t = KoFrameTime(span.first + int64_t(k), rate);
                    // Times must match exactly, as the float of KoFrameTime for that frame.
                    EXPECT_EQ(sounding[k][kParTime], float(t));
                    float expected[5];
                    ValuesAt(original, t, expected);
                    // Frequency is held to a relative 1e-4 and amplitude to an absolute 1e-6.
                    EXPECT_NEAR(sounding[k][kParFrequency], expected[kParFrequency], 1e-4 * expected[kParFrequency]);
                    EXPECT_NEAR(sounding[k][kParAmplitude], expected[kParAmplitude], 1e-6);
                    // Phase is checked only where the format carries it, the partial has more than
                    // two points, and t lies inside the original's span where PhaseAt applies. The
                    // difference is taken modulo 2π.
                    if (c.phase && original.PointCount() > 2 && t >= original.startTime && t <= original.endTime) {
                        const double difference = std::remainder(sounding[k][kParPhase] - PhaseAt(original, t), kTwoPi);
                        EXPECT_NEAR(difference, 0.0, 1e-3) << "phase at " << t;
                    }
                }
                // Between the frames, within what the grid can follow.
                const float first = sounding.front()[kParTime], last = sounding.back()[kParTime];
                // At each original point between the first and last frame, the copy's
                // interpolation may differ from the original by no more than Variation allows. The
                // small factor and the 1e-4 absorb float rounding.
                for (int32_t k = 0; k < original.PointCount(); ++k) {
                    const float t = original.Time(k);
                    if (t < first || t > last)
                        continue;
                    float got[5], want[5];
                    ASSERT_TRUE(copy.InterpAllValues(t, got));
                    ValuesAt(original, t, want);
                    for (const int v : {int(kParFrequency), int(kParAmplitude)})
                        EXPECT_LE(std::fabs(got[v] - want[v]), Variation(original, t, h, v) * 1.0001 + 1e-4)
                            << "value " << v << " at " << t;
                }
                // The silent points just outside the span, at the original's
                // end frequencies (none before a partial in frame 0).
                const int64_t silentBefore = c.silentEnds && span.first > 0 ? 1 : 0;
                const int64_t silentAfter = c.silentEnds ? 1 : 0;
                // Every point of the copy is either a sounding frame or one of these silent ends.
                ASSERT_EQ(copy.PointCount(), int64_t(sounding.size()) + silentBefore + silentAfter);
                if (silentBefore) {
                    EXPECT_EQ(copy.Row(0)[kParTime], float(KoFrameTime(span.first - 1, rate)));
                    EXPECT_EQ(copy.Row(0)[kParAmplitude], 0.0f);
                    // Silent ends take the original's first and last frequencies.
                    EXPECT_FLOAT_EQ(copy.Row(0)[kParFrequency], original.Row(0)[kParFrequency]);
                }
                if (silentAfter) {
                    const float* end = copy.Row(copy.PointCount() - 1);
                    EXPECT_EQ(end[kParTime], float(KoFrameTime(span.last + 1, rate)));
                    EXPECT_EQ(end[kParAmplitude], 0.0f);
                    EXPECT_FLOAT_EQ(end[kParFrequency], original.Row(original.PointCount() - 1)[kParFrequency]);
                }
            }
        }
    }
}

TEST_F(Export, SDIF1TRCFramesHoldOneRowPerPartialAndTheTable)
{
    const auto set = MixedSet();
    KoExportOptions options;
    options.frameRate = 50;
    options.analysisRate = 48000;
    options.table = {{"creator", std::string("test")}, {"analysis-srate", 22050.0}};
    const std::string path = dir.File("out.sdif");
    ASSERT_TRUE(WriteSDIF1TRCFile(path.c_str(), *set, options));

    const auto frames = KoDumpSDIF(path);
    // Frame 0 holds the name-value table, and the 1TRC frames follow.
    ASSERT_GT(frames.size(), 2u);
    EXPECT_EQ(frames[0].type, "1NVT");
    double previous = -1;
    std::map<float, int> rowsPerIndex;
    for (size_t f = 1; f < frames.size(); ++f) {
        const auto& frame = frames[f];
        EXPECT_EQ(frame.type, "1TRC");
        EXPECT_EQ(frame.columns, 4);
        EXPECT_GT(frame.time, previous);
        // Each frame time must be a multiple of the 20 ms spacing to within 1e-4 of a frame.
        EXPECT_NEAR(frame.time * 50, std::round(frame.time * 50), 1e-4) << "off the grid";
        previous = frame.time;
        std::vector<float> indices;
        for (int32_t r = 0; r < frame.rows; ++r) {
            // Rows are 4 values wide, and each row's first value is the partial's index.
            const float index = frame.values[size_t(r) * 4];
            indices.push_back(index);
            ++rowsPerIndex[index];
        }
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(std::adjacent_find(indices.begin(), indices.end()), indices.end()) << "a partial twice in a frame";
    }
    // Indices from 1, one per partial.
    ASSERT_EQ(rowsPerIndex.size(), size_t(set->PartialCount()));
    EXPECT_EQ(rowsPerIndex.begin()->first, 1.0f);
    EXPECT_EQ(rowsPerIndex.rbegin()->first, float(set->PartialCount()));

    Ko_ParSet read(0, true);
    KoNameValueTable table;
    ASSERT_TRUE(Read1TRCFile(path.c_str(), read, table));
    EXPECT_EQ(KoNameValueText(table.at("creator")), "test");
    // The table's 22050 is overridden by options.analysisRate, and the writer adds the frame rate
    // of 50.
    EXPECT_EQ(KoNameValueText(table.at("analysis-srate")), "48000");
    EXPECT_EQ(KoNameValueText(table.at("frame-rate")), "50");
    EXPECT_EQ(read.Partial(0)->dataTypeCount, 4);
}

// The header as a reader outside KORVO takes it: little-endian doubles.
std::vector<double> LittleEndianDoubles(const std::vector<char>& bytes)
{
    // Only whole doubles are read, and any trailing bytes are dropped.
    std::vector<double> values(bytes.size() / 8);
    for (size_t i = 0; i < values.size(); ++i) {
        double v;
        std::memcpy(&v, bytes.data() + 8 * i, 8);
        // Byte-swaps each value on a big-endian host.
        values[i] = kKoHostIsLittleEndian ? v : KoSwapped(v);
    }
    return values;
}

TEST_F(Export, ATSHeaderAndTracksAreRight)
{
    const auto set = MixedSet();
    KoExportOptions options;
    options.frameRate = 100;
    options.analysisRate = 48000;
    const std::string path = dir.File("out.ats");
    ASSERT_TRUE(WriteATSFile(path.c_str(), *set, options));
    const std::vector<double> values = LittleEndianDoubles(KoReadFileBytes(path));
    ASSERT_GE(values.size(), 10u);
    EXPECT_EQ(values[0], 123.0);
    // Header doubles, in order: 0 is the 123 marker, 1 the sample rate, 4 the track count, 5 the
    // frame count, 6 and 7 the largest amplitude and frequency, 8 the duration and 9 the type.
    EXPECT_EQ(values[1], 48000.0);
    // 48000 samples / 100 fps = 480.
    EXPECT_EQ(values[2], 480.0);  // frame size: the hop in samples
    EXPECT_EQ(values[9], 2.0);    // type: amplitude, frequency, phase
    const int tracks = int(values[4]), frames = int(values[5]);
    EXPECT_EQ(frames, 122);  // frames 0 to 1.21 s: the silent frame after the partial ending at 1.2 s
    EXPECT_DOUBLE_EQ(values[8], frames / 100.0);
    // Ten header doubles come first, then each frame holds its time and three values per track.
    // For example, 122 frames of 4 tracks add 122 × 13 doubles.
    ASSERT_EQ(values.size(), 10u + size_t(frames) * (1 + 3 * size_t(tracks)));

    // As many tracks as partials sound at once, counting the silent frame
    // before and after each; no two partials in one frame of a track.
    std::vector<KoFrameSpan> busy;
    for (int32_t p = 0; p < set->PartialCount(); ++p) {
        const KoFrameSpan span = KoFrameSpanOf(*set->Partial(p), 100);
        busy.push_back({span.first - 1, span.last + 1});
    }
    int depth = 0;
    // Starts at -1, because the silent frame before a partial in frame 0 falls there.
    for (int64_t k = -1; k <= frames; ++k) {
        int here = 0;
        for (const auto& b : busy)
            here += b.first <= k && k <= b.last;
        depth = std::max(depth, here);
    }
    EXPECT_EQ(tracks, depth);

    double maxAmplitude = 0, maxFrequency = 0;
    for (int f = 0; f < frames; ++f) {
        // Frame f starts after the header and f earlier frames of 1 + 3·tracks doubles.
        const double* frame = &values[10 + size_t(f) * (1 + 3 * size_t(tracks))];
        EXPECT_DOUBLE_EQ(frame[0], f / 100.0);
        for (int j = 0; j < tracks; ++j) {
            // In each track, amplitude sits at 1 + 3j and frequency at 2 + 3j, with phase after
            // them.
            maxAmplitude = std::max(maxAmplitude, frame[1 + 3 * j]);
            maxFrequency = std::max(maxFrequency, frame[2 + 3 * j]);
        }
    }
    EXPECT_EQ(values[6], maxAmplitude);
    EXPECT_EQ(values[7], maxFrequency);
    // 3010 Hz, the second point of the two-point partial, is the highest frequency in MixedSet.
    EXPECT_NEAR(maxFrequency, 3010, 1e-3);
}

TEST(ExportFormats, NamesLabelsAndExtensions)
{
    const struct {
        KoExportFormat format;
        const char* name;
        const char* label;
        const char* proposed;
        const char* path;
    } cases[] = {
        {KoExportFormat::kTextFrame, "text", "Text Frame", ".txt", "a/b.c/out.TXT"},
        {KoExportFormat::kSDIF1TRC, "1trc", "SDIF 1TRC", ".sdif", "out.sdif"},
        {KoExportFormat::kATS, "ats", "ATS", ".ats", "x.Ats"},
        {KoExportFormat::kOMText, "om", "OM Text", ".txt", "partials.om"},
    };
    // Extensions match whatever their case, as with "out.TXT" and "x.Ats". A path's ".txt" selects
    // Text Frame, even though OM Text also proposes ".txt".
    for (const auto& c : cases) {
        EXPECT_STREQ(KoExportFormatName(c.format), c.name);
        EXPECT_STREQ(KoExportFormatLabel(c.format), c.label);
        EXPECT_STREQ(KoExportFormatExtension(c.format), c.proposed);
        KoExportFormat format = KoExportFormat::kTextFrame;
        EXPECT_TRUE(KoExportFormatNamed(c.name, format));
        EXPECT_EQ(format, c.format);
        format = KoExportFormat::kTextFrame;
        EXPECT_TRUE(KoExportFormatForPath(c.path, format)) << c.path;
        EXPECT_EQ(format, c.format) << c.path;
    }
    KoExportFormat format;
    // No extension, an unknown extension, an extension only on a folder, and a name made only of a
    // leading dot are all refused.
    for (const char* path : {"out", "out.wav", "dir.ats/out", ".sdif.bak"})
        EXPECT_FALSE(KoExportFormatForPath(path, format)) << path;
    // Only "1trc" names the SDIF format.
    EXPECT_FALSE(KoExportFormatNamed("sdif", format));

    // The default frame rate: the analysis hop when the table gives it.
    EXPECT_EQ(KoDefaultExportFrameRate({}, 44100), 100.0);
    EXPECT_EQ(KoDefaultExportFrameRate({{"analysis-hop", 441.0}}, 44100), 100.0);
    EXPECT_EQ(KoDefaultExportFrameRate({{"analysis-hop", 512.0}}, 32000), 62.5);
    EXPECT_EQ(KoDefaultExportFrameRate({{"analysis-hop", std::string("256")}}, 48000), 187.5);
    // Zero, negative and non-numeric hops, and a 0.001 hop that would give 48,000,000 fps, all
    // give 100.
    for (const KoNameValue& bad : {KoNameValue(0.0), KoNameValue(-512.0), KoNameValue(std::string("x")),
                                  KoNameValue(0.001)})
        EXPECT_EQ(KoDefaultExportFrameRate({{"analysis-hop", bad}}, 48000), 100.0);
}

TEST(TextLine, FloatsReadBackTheSameAndFixedIsPrintf)
{
    // A fixed seed keeps the random values the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> exponent(-12, 12);
    std::vector<float> values = {0.0f, -0.0f, 1e-4f, 9.99999e-5f, 0.1f, 0.001f, 0.0078125f, 1.0f, 440.12f, -3.1415927f,
                                 999999936.0f, 1e9f, 123456789.0f, 1e-30f, 3.4e38f, 16777217.0f};
    for (int i = 0; i < 200000; ++i)
        values.push_back(float((i % 2 ? -1 : 1) * std::pow(10.0, exponent(random))));
    KoTextLine line;
    for (const float v : values) {
        line.Clear();
        line.Float(v);
        // The trailing NUL makes the written text a C string for strtof and strpbrk.
        line.Char('\0');
        std::vector<char> text(64);
        std::FILE* file = fmemopen(text.data(), text.size(), "w");
        line.Write(file);
        std::fclose(file);
        // Every float must read back bit-exact through strtof, and values from 1e-4 up to 1e9 must
        // print without an exponent.
        ASSERT_EQ(std::strtof(text.data(), nullptr), v) << text.data();
        if (std::fabs(double(v)) >= 1e-4 && std::fabs(double(v)) < 1e9) {
            ASSERT_EQ(std::strpbrk(text.data(), "eE"), nullptr) << text.data();
        }
    }
    // Fixed must print exactly what printf's %f gives, including its rounding of values such as
    // 0.1234565 and 86399.995.
    for (const double v : {0.0078125, 2.5e-6, 0.1234565, -7.0000005, 1e20, 86399.995}) {
        line.Clear();
        line.Fixed(v);
        line.Char('\0');
        std::vector<char> text(64), expected(64);
        std::FILE* file = fmemopen(text.data(), text.size(), "w");
        line.Write(file);
        std::fclose(file);
        std::snprintf(expected.data(), expected.size(), "%f", v);
        EXPECT_STREQ(text.data(), expected.data());
    }
}

TEST(TrackPacking, TensOfThousandsOfIntervalsTakeAsManyTracksAsOverlapAndNeverShareAFrame)
{
    std::vector<KoFrameSpan> intervals;
    std::mt19937 random(5);
    // 60000 inclusive frame spans, with starts from 0 to 200000 and lengths from 0 to 400.
    std::uniform_int_distribution<int64_t> start(0, 200000), length(0, 400);
    for (int i = 0; i < 60000; ++i) {
        const int64_t first = start(random);
        intervals.push_back({first, first + length(random)});
    }
    int32_t trackCount = 0;
    const std::vector<int32_t> track = KoPackTracks(intervals, trackCount);
    ASSERT_EQ(track.size(), intervals.size());

    // The most intervals that hold one frame, by a sweep of their ends.
    std::vector<std::pair<int64_t, int>> events;
    for (const auto& i : intervals) {
        events.push_back({i.first, 1});
        // Inclusive spans end at last + 1. Pairs sort -1 before +1 at the same frame, so a span
        // that ends just before another starts is not counted as overlapping it.
        events.push_back({i.last + 1, -1});
    }
    std::sort(events.begin(), events.end());
    int depth = 0, most = 0;
    for (const auto& e : events)
        most = std::max(most, depth += e.second);
    // The packing must use exactly as many tracks as the most spans that hold one frame.
    EXPECT_EQ(trackCount, most);

    std::vector<std::vector<KoFrameSpan>> byTrack(static_cast<size_t>(trackCount));
    for (size_t i = 0; i < intervals.size(); ++i) {
        ASSERT_GE(track[i], 0);
        ASSERT_LT(track[i], trackCount);
        byTrack[size_t(track[i])].push_back(intervals[i]);
    }
    for (auto& spans : byTrack) {
        // Within a track sorted by start, each span must begin after the previous one's last
        // frame, so no frame is shared.
        std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 1; i < spans.size(); ++i)
            ASSERT_GT(spans[i].first, spans[i - 1].last);
    }
}

}
