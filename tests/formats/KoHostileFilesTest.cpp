/*
 * Feeds malformed inputs and damaged copies of valid files to every partial-file reader through
 * KoFuzzRead, and checks that each is handled inside an allocation budget. Cases() builds a table
 * of HostileCase rows, each pairing a reader target and its input with a phrase the log must
 * contain when the reader refuses. The first test runs every row with a fresh log capture and
 * allocation counter. The second builds one valid file per format and confirms it is accepted,
 * then reads every prefix of it and 300 randomly mutated copies. The small builders above Cases()
 * lay out SDIF, ATS and SNDAN bytes through the KoBytes helpers so that a single field can carry a
 * hostile value.
 */
#include "KoAllocationCounter.h"
#include "KoFormatsTestUtil.h"
#include "KoFuzzReaders.h"

#include "KoTestCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// 1 << 20 is 1,048,576 bytes. It is compared with stats.total, which counts what was allocated
// since the last KoResetAllocationStats; the garbled rounds allow 16 times this.
constexpr size_t kBudget = size_t(1) << 20;  // bytes any reader may take for these small files

// One row of the hostile table: name labels failure messages, target picks the reader, and bytes
// is the whole input handed to it.
struct HostileCase {
    const char* name;
    KoFuzzTarget target;
    std::vector<char> bytes;
    // Matched as a substring of the captured log, so a prefix such as "breakpoint time" accepts
    // any value printed after it.
    const char* reason;  // a log line that must say why
};

// Copies the characters without a terminating null, so an empty string gives an empty input.
std::vector<char> Text(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// SDIF header plus one frame on stream 1 holding one matrix of the given type. Columns defaults to
// the row's length, giving a single row; a smaller count lays the values out as several rows, e.g.
// {0, 0, 1, 1} with 2 columns gives two 1STF rows.
KoBytes SDIFRow(const char* type, double time, std::vector<double> row, int32_t columns = 0)
{
    KoBytes bytes = KoSDIFHeader();
    KoAppendRows(bytes, type, time, 1, columns > 0 ? columns : int32_t(row.size()), row);
    return bytes;
}

// Writes the frame and matrix headers by hand so the declared counts can be anything, while only
// 32 zero bytes of data follow. The declared matrices, rows or columns then far exceed what the
// file holds.
KoBytes SDIFMatrix(int32_t matrices, int32_t dataType, int32_t rows, int32_t columns, const char* type = "1TRC")
{
    KoBytes bytes = KoSDIFHeader();
    // Frame header in SDIF order: signature, a size of 64, time 0, stream 1, then the matrix count
    // under test.
    bytes.Raw(type).Big(int32_t(64)).Big(0.0).Big(int32_t(1)).Big(matrices);
    // Matrix header: signature, data type, rows and columns, then 32 zero bytes standing for the
    // data.
    bytes.Raw(type).Big(dataType).Big(rows).Big(columns).Zeros(32);
    return bytes;
}

// Ten doubles written through Little in header order. Rate is the second, partials the fifth,
// frames the sixth and type the tenth; the other values stay fixed in every case.
KoBytes ATSHeader(double partials, double frames, double type, double rate = 44100)
{
    KoBytes bytes;
    for (double v : {123.0, rate, 441.0, 1024.0, partials, frames, 1.0, 5000.0, 1.0, type})
        bytes.Little(v);
    return bytes;
}

// A one-partial, one-frame ATS file whose only frame starts at the given time, so time checks can
// be hit with an otherwise sound file.
KoBytes ATSWithTime(double time)
{
    return KoATSFile(1, 1, {{time, {{0.5, 440}}}}, false);
}

// Builds an SNDAN analysis header with KoANHeader, then overwrites srate and dt so the reader's
// range checks can be reached. 64 zero bytes follow as a small body.
KoBytes SNDAN(const char* type, int32_t harmonics, int32_t frames, float rate = 44100, int32_t fftlen = 64,
              float dt = 0.01f)
{
    KoSNDANHeader header = KoANHeader(type, harmonics, frames, fftlen);
    header.srate = rate;
    header.dt = dt;
    KoBytes bytes = KoSNDANFile(header);
    bytes.Zeros(64);
    return bytes;
}

// An MQ file with a default header except npts 1, followed by an int16 peak count and data for a
// single peak. A count of -1 or 32767 therefore claims peaks that are not there.
KoBytes MQPeaks(int16_t count)
{
    KoSNDANHeader header;
    header.npts = 1;
    KoBytes bytes = KoSNDANFile(header);
    bytes.Big(count).Big(100.0f).Big(440.0f).Big(0.0f).Big(int16_t(0));
    return bytes;
}

// Each format's group starts with an empty input and garbage for its header check, then moves to
// out-of-range counts, times and indexes.
std::vector<HostileCase> Cases()
{
    // NaN and infinity reach the readers as raw doubles in the binary formats; the text formats
    // spell them out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Minimal text-frame header. Each row after it is a time, a point count, then index, frequency
    // and amplitude for each point.
    const std::string frames = "par-text-frame-format\npoint-type index frequency amplitude\nframe-data\n";
    using T = KoFuzzTarget;
    // Worked values from the table: the RBEP row at 0.5 with offset -1 in its sixth column reports
    // -0.5; coll frame -1 reports -0.02; and OM's 1e999 overflows to inf when parsed, so it
    // reports inf.
    return {
        {"sdif empty", T::kSDIF, {}, "Couldn't open SDIF file"},
        {"sdif garbage", T::kSDIF, Text("SDIX garbage garbage"), "Bad SDIF header"},
        {"sdif 2^31 - 1 rows", T::kSDIF, SDIFMatrix(1, 4, 0x7fffffff, 4).Data(), "Error 12 reading frame contents"},
        {"sdif 2^32 - 1 rows", T::kSDIF, SDIFMatrix(1, 4, -1, 4).Data(), "Error 8 reading frame contents"},
        {"sdif rows x columns overflow", T::kSDIF, SDIFMatrix(1, 0xff, 0x7fffffff, 0x7fffffff).Data(),
         "Error 8 reading frame contents"},
        {"sdif 2^31 - 1 matrices", T::kSDIF, SDIFMatrix(0x7fffffff, 4, 1, 4).Data(), "Error 12 reading frame contents"},
        {"sdif skipped frame of 2^31 - 1 matrices", T::kSDIF, SDIFMatrix(0x7fffffff, 4, 1, 4, "ABCD").Data(),
         "Error 12 skipping frame 1"},
        {"sdif nan time", T::kSDIF, SDIFRow("1TRC", nan, {1, 440, 0.1}).Data(), "breakpoint time nan"},
        {"sdif infinite time", T::kSDIF, SDIFRow("1TRC", inf, {1, 440, 0.1}).Data(), "breakpoint time inf"},
        {"sdif negative time", T::kSDIF, SDIFRow("1TRC", -1.0, {1, 440, 0.1}).Data(), "breakpoint time -1"},
        {"sdif negative offset below 0", T::kSDIF, SDIFRow("RBEP", 0.5, {0, 440, 0.1, 0, 0, -1}).Data(),
         "breakpoint time -0.5"},
        {"sdif time beyond a day", T::kSDIF, SDIFRow("1TRC", 90000, {1, 440, 0.1}).Data(), "breakpoint time 90000"},
        {"sdif spectrum time beyond a day", T::kSDIF, SDIFRow("1STF", 1e9, {0, 0, 1, 1}, 2).Data(), "breakpoint time"},
        {"sdif nan index", T::kSDIF, SDIFRow("1TRC", 0, {nan, 440, 0.1}).Data(), "invalid partial index nan"},
        {"sdif negative index", T::kSDIF, SDIFRow("1TRC", 0, {-1, 440, 0.1}).Data(), "invalid partial index -1"},
        {"sdif index 2^31", T::kSDIF, SDIFRow("1TRC", 0, {2147483648.0, 440, 0.1}).Data(), "invalid partial index"},
        {"sdif index 2^32 - 1", T::kSDIF, SDIFRow("1TRC", 0, {4294967295.0, 440, 0.1}).Data(), "invalid partial index"},

        {"text empty", T::kTextFrame, {}, "does not appear to be korvo-text-frame-format"},
        {"text garbage", T::kTextFrame, Text("\x01\x02garbage\n"), "does not appear to be korvo-text-frame-format"},
        {"text nan time", T::kTextFrame, Text(frames + "nan 1 0 440 0.1\n"), "breakpoint time nan"},
        {"text infinite time", T::kTextFrame, Text(frames + "inf 1 0 440 0.1\n"), "breakpoint time inf"},
        {"text negative time", T::kTextFrame, Text(frames + "-0.5 1 0 440 0.1\n"), "breakpoint time -0.5"},
        {"text 2^31 points", T::kTextFrame, Text(frames + "0 2147483648 0 440 0.1\n"), "point index/freq/amp fscanf error"},
        {"text 2^32 - 1 points", T::kTextFrame, Text(frames + "0 4294967295 0 440 0.1\n"), "point index/freq/amp fscanf error"},
        {"text index 2^31", T::kTextFrame, Text(frames + "0 1 2147483648 440 0.1\n"), "invalid partial index"},
        {"text index 2^32 - 1", T::kTextFrame, Text(frames + "0 1 4294967295 440 0.1\n"), "invalid partial index"},
        {"text index beyond 64 bits", T::kTextFrame, Text(frames + "0 1 99999999999999999999999 440 0.1\n"),
         "invalid partial index"},

        {"om empty", T::kOMText, {}, "Does not appear to be OM Text format"},
        {"om garbage", T::kOMText, Text("omT\xff garbage"), "Does not appear to be OM Text format"},
        {"om nan time", T::kOMText, Text("omTr\nnan 440 0.1 0 1\n"), "breakpoint time nan"},
        {"om negative time", T::kOMText, Text("omTr\n-2 440 0.1 0 1\n"), "breakpoint time -2"},
        {"om infinite time", T::kOMText, Text("omTr\n1e999 440 0.1 0 1\n"), "breakpoint time inf"},
        {"om index 2^31", T::kOMText, Text("omTr\n0 440 0.1 0 2147483648\n"), "invalid partial index"},
        {"om index 2^32 - 1", T::kOMText, Text("omTr\n0 440 0.1 0 4294967295\n"), "invalid partial index"},
        {"om negative index", T::kOMText, Text("omTr\n0 440 0.1 0 -5\n"), "invalid partial index -5"},

        {"coll empty", T::kCollText, {}, "Does not appear to be coll format"},
        {"coll garbage", T::kCollText, Text("garbage"), "Does not appear to be coll format"},
        {"coll negative frame", T::kCollText, Text("0;\n-1, 440 0.1;\n"), "breakpoint time -0.02"},
        {"coll frame 2^31", T::kCollText, Text("0;\n2147483648, 440 0.1;\n"), "breakpoint time"},
        {"coll frame 2^32 - 1", T::kCollText, Text(" 4294967295, 440 0.1;\n"), "breakpoint time"},

        {"ats empty", T::kATS, {}, "Error reading header"},
        {"ats garbage", T::kATS, Text(std::string(100, 'g')), "This does not appear to be a valid ATS file"},
        {"ats 2^31 partials", T::kATS, ATSHeader(2147483648.0, 1, 1).Data(), "no valid counts"},
        {"ats 2^32 - 1 frames", T::kATS, ATSHeader(1, 4294967295.0, 1).Data(), "no valid counts"},
        {"ats 2^31 - 1 partials in a small file", T::kATS, ATSHeader(2147483647.0, 1, 4).Append(KoBytes().Zeros(64)).Data(),
         "Error reading frame 0 frame data"},
        {"ats 2^31 - 1 partials and no frame time", T::kATS, ATSHeader(2147483647.0, 1, 4).Data(),
         "Error reading frame 0 start time"},
        {"ats nan counts", T::kATS, ATSHeader(nan, nan, 1).Data(), "no valid counts"},
        {"ats negative counts", T::kATS, ATSHeader(-1, -1, 1).Data(), "no valid counts"},
        {"ats nan time", T::kATS, ATSWithTime(nan).Data(), "breakpoint time nan"},
        {"ats negative time", T::kATS, ATSWithTime(-3).Data(), "breakpoint time -3"},
        {"ats time beyond a day", T::kATS, ATSWithTime(1e12).Data(), "breakpoint time"},

        {"mq empty", T::kSNDAN_MQ, {}, "Bad file size"},
        {"mq garbage", T::kSNDAN_MQ, Text(std::string(600, 'g')), "End of string not found"},
        {"mq zero rate", T::kSNDAN_MQ, SNDAN("MQ", 0, 1, 0).Data(), "sampling rate appears to be out of range"},
        {"mq zero frame time", T::kSNDAN_MQ, SNDAN("MQ", 0, 1, 44100, 64, 0).Data(), "dt appears to be out of range"},
        {"mq negative peak count", T::kSNDAN_MQ, MQPeaks(-1).Data(), "invalid peak count detected"},
        {"mq 2^15 - 1 peaks", T::kSNDAN_MQ, MQPeaks(32767).Data(), "failed reading peak buffer"},

        {"an empty", T::kSNDAN_AN, {}, "Bad file size"},
        {"an zero rate", T::kSNDAN_AN, SNDAN("simple", 1, 1, 0).Data(), "sampling rate appears to be out of range"},
        {"an 2^31 harmonics", T::kSNDAN_AN, SNDAN("simple", int32_t(0x80000000), 1).Data(), "invalid partial count detected"},
        {"an 2^32 - 1 harmonics", T::kSNDAN_AN, SNDAN("simple", -1, 1).Data(), "invalid partial count detected"},
        {"an 2^24 fftlen", T::kSNDAN_AN, SNDAN("full", 1, 1, 44100, 1 << 24).Data(), "fftlen appears to be out of range"},
        {"an fftlen beyond the file", T::kSNDAN_AN, SNDAN("full", 1, 1, 44100, 16777215).Data(), "Cannot read initial phases"},
        {"an harmonics beyond a full frame", T::kSNDAN_AN, SNDAN("full", 65536, 1).Data(), "do not fit a full frame"},
    };
}

// Every hostile case must be refused, name its reason in the log, and stay under kBudget.
TEST(HostileFiles, EachIsRefusedWithAReasonWithinASmallBudget)
{
    for (const auto& c : Cases()) {
        // A new capture per case keeps an earlier case's log line from satisfying this case's
        // reason.
        KoLogCapture log;
        // Reset right before the read, so only the reader's own allocations count toward the
        // budget.
        KoResetAllocationStats();
        // For the empty cases, data() may be null with a size of 0; the readers receive exactly
        // that pair.
        const bool accepted = KoFuzzRead(c.target, reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        const KoAllocationStats stats = KoAllocationStatsNow();
        EXPECT_FALSE(accepted) << c.name;
        EXPECT_TRUE(log.Contains(c.reason)) << c.name << ": expected \"" << c.reason << "\" in\n" << log.Joined();
        EXPECT_LT(stats.total, kBudget) << c.name;
    }
}

// A good file of each format cut at every byte, and garbage: no crash, no
// large allocation, and a reason whenever the reader refuses.
TEST(HostileFiles, TruncatedAndGarbledFilesAreHandled)
{
    // One valid file per target, each using the features its reader must parse.
    std::vector<std::pair<KoFuzzTarget, KoBytes>> good;
    KoBytes sdif = KoSDIFHeader();
    // A 1NVT table frame comes first, so the table text is cut at every byte as well.
    KoAppendSDIFFrame(sdif, "1NVT", 0, 0, {{"1NVT", 0x0301, 8, 1, {}, "a\tb\nc\td\n"}});
    // Two RBEP rows of six columns; the second carries an offset of 0.01 in its last column.
    KoAppendRows(sdif, "RBEP", 0.0, 0, 6, {0, 440, 0.1, 0, 0, 0, 1, 880, 0.1, 0, 0, 0.01});
    // A 1STF spectrum at 0.1 laid out as three two-column rows.
    KoAppendRows(sdif, "1STF", 0.1, 0, 2, {0, 0, 1, 1, 0.5, -0.5});
    good.emplace_back(KoFuzzTarget::kSDIF, sdif);
    good.emplace_back(KoFuzzTarget::kTextFrame,
                      KoBytes().Raw("par-text-frame-format\npoint-type index frequency amplitude\nframe-count 2\n"
                                    "frame-data\n0.0 2 0 440 0.1 1 880 0.2\n0.01 1 0 441 0.1\n"));
    // Each OM row is a time followed by groups of four values, the last of each group being the
    // partial index (3 and 7 here).
    good.emplace_back(KoFuzzTarget::kOMText, KoBytes().Raw("omTr\n0.5 440 0.1 0 3 880 0.05 0 7\n0.6 441 0.2 0 3\n"));
    // Coll rows are a frame number, a comma, frequency and amplitude pairs, and a closing
    // semicolon.
    good.emplace_back(KoFuzzTarget::kCollText, KoBytes().Raw("0, 440 0.1 880 0.05;\n1, 441 0.1;\n"));
    good.emplace_back(KoFuzzTarget::kATS, KoATSFile(4, 2, {{0, {{0.5, 440, 1}, {0, 0, 0}}}, {0.01, {{0.5, 441, 1}, {0.2, 880, 0}}}}, true));
    // MQ file with npts 2: the data after the header is two frames, each starting with an int16
    // peak count of 1.
    KoSNDANHeader mq;
    mq.npts = 2;
    good.emplace_back(KoFuzzTarget::kSNDAN_MQ, KoSNDANFile(mq).Big(int16_t(1)).Big(1.0f).Big(440.0f).Big(0.0f)
                                                   .Big(int16_t(1)).Big(int16_t(1)).Big(1.0f).Big(441.0f).Big(0.0f)
                                                   .Big(int16_t(0)));
    // Compact AN file with two harmonics and two frames; its body is zeros around four uint16
    // values.
    KoSNDANHeader an;
    an.type = "compact";
    an.nhar = 2;
    an.npts = 2;
    good.emplace_back(KoFuzzTarget::kSNDAN_AN, KoSNDANFile(an).Zeros(8).Big(uint16_t(1)).Big(uint16_t(2))
                                                   .Big(uint16_t(3)).Big(uint16_t(4)).Zeros(8));

    // A fixed seed makes the garbled inputs the same on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(20260101);
    for (const auto& [target, bytes] : good) {
        // The whole file must be accepted; otherwise every prefix would be refused for a reason
        // unrelated to truncation.
        ASSERT_TRUE(KoFuzzRead(target, reinterpret_cast<const uint8_t*>(bytes.Data().data()), bytes.Size()))
            << int(target);
        // n runs from 0 through Size(), covering the empty input and the complete file.
        for (size_t n = 0; n <= bytes.Size(); ++n) {
            const std::vector<char> cut = bytes.Prefix(n);
            KoLogCapture log;
            KoResetAllocationStats();
            const bool accepted = KoFuzzRead(target, reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
            EXPECT_LT(KoAllocationStatsNow().total, kBudget) << int(target) << " cut at " << n;
            // An accepted prefix needs no message, but every refusal must leave at least one log
            // line.
            if (!accepted) {
                EXPECT_FALSE(log.Lines().empty()) << int(target) << " cut at " << n;
            }
        }
        // Flipped bytes, with the start kept so the reader gets past its check.
        for (int round = 0; round < 300; ++round) {
            // A fresh copy each round, so the flips do not pile up across rounds.
            std::vector<char> garbled = bytes.Data();
            for (int flips = 0; flips < 4; ++flips)
                garbled[4 + random() % (garbled.size() - 4)] = char(random());
            KoResetAllocationStats();
            // The result is ignored because a mutated file may still be valid; only the allocation
            // total is checked, against 16 times the budget.
            KoFuzzRead(target, reinterpret_cast<const uint8_t*>(garbled.data()), garbled.size());
            EXPECT_LT(KoAllocationStatsNow().total, kBudget * 16) << int(target) << " round " << round;
        }
    }
}

}
