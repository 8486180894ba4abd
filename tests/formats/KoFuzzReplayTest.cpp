/*
 * Replays every regular file in the corpus and regressions folders of each fuzz target through its
 * reader, bounding the largest single allocation per input. Corpus folders that exist must not be
 * empty, and all corpora together must hold at least seven seeds. A disabled test regenerates
 * those seeds into a directory named by an environment variable. It takes them from the writers'
 * output, from hand-built bytes for each format and from csound's atsa and hetro.
 */
#include "KoAllocationCounter.h"
#include "KoFormatsTestUtil.h"
#include "KoFuzzReaders.h"

#include "KoTestFiles.h"
#include "formats/KoATSFile.h"
#include "formats/KoOMText.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoTextFrameFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Every seed of the fuzz corpora and every input that once crashed a reader
// goes through its reader again, within a memory budget that follows from
// its size.
TEST(FuzzReplay, CorporaAndCrashFilesReadSafely)
{
    const fs::path root = KORVO_FUZZ_DIR;
    int seeds = 0;
    for (const char* folder : {"corpus", "regressions"}) {
        for (const auto& info : kKoFuzzTargets) {
            // A target without this folder is skipped, and so is not counted toward the seed
            // checks.
            const fs::path dir = root / folder / info.name;
            if (!fs::is_directory(dir))
                continue;
            int files = 0;
            for (const auto& entry : fs::directory_iterator(dir)) {
                if (!entry.is_regular_file())
                    continue;
                const std::vector<char> bytes = KoReadFileBytes(entry.path().string());
                // Resetting before each read makes the largest allocation reflect this input
                // alone.
                KoResetAllocationStats();
                KoFuzzRead(info.target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
                // The budget is 16 MiB plus 64 bytes per input byte; a 1000-byte file may allocate
                // up to 16 MiB plus 64000 bytes at once.
                EXPECT_LE(KoAllocationStatsNow().largest, (size_t(16) << 20) + 64 * bytes.size()) << entry.path();
                ++files;
            }
            // Only corpus files count as seeds; regression folders may be empty.
            if (std::string(folder) == "corpus") {
                EXPECT_GT(files, 0) << "no seeds for " << info.name;
                seeds += files;
            }
        }
    }
    EXPECT_GE(seeds, 7);
}

// Writes the seed corpora into $KORVO_SEED_DIR/<target>/: output of the
// writers (the native SDIF document, the text frame format and the export
// formats), files of csound's atsa and hetro, and small files of each format.
// Run by hand (--gtest_also_run_disabled_tests) when the seeds change.
TEST(FuzzSeeds, DISABLED_WriteCorpus)
{
    const char* root = std::getenv("KORVO_SEED_DIR");
    ASSERT_NE(root, nullptr) << "set KORVO_SEED_DIR";
    const auto put = [&](const char* target, const std::string& name, const std::vector<char>& bytes) {
        fs::create_directories(fs::path(root) / target);
        // An ASSERT inside the lambda returns only from the lambda, so a failed write marks the
        // test failed but the remaining seeds are still written.
        ASSERT_TRUE(KoWriteFileBytes((fs::path(root) / target / name).string(), bytes));
    };
    const auto text = [](const std::string& s) { return std::vector<char>(s.begin(), s.end()); };
    KoTempDir dir;

    std::vector<std::unique_ptr<Ko_Par>> partials;
    // The first two partials are ramps of 6 points every 10 ms from 0 s and 4 points every 5 ms
    // from 20 ms; the third has two points at 0.03 s, padded to width 5.
    partials.push_back(KoMakeRamp(5, 6, 0.0f, 0.01f, 440));
    partials.push_back(KoMakeRamp(5, 4, 0.02f, 0.005f, 220));
    partials.push_back(KoMakePartial(5, {{0.03f, 300, 0.1f}, {0.03f, 310, 0.1f}}));
    auto set = KoMakeSet(std::move(partials));
    const std::string sdif = dir.File("w.sdif"), txt = dir.File("w.txt");
    ASSERT_TRUE(Write1TRCFile(sdif.c_str(), *set, {{"analysis-srate", 44100.0}}));
    ASSERT_TRUE(WriteTextFrameFormat(txt.c_str(), *set));
    put("sdif", "writer.sdif", KoReadFileBytes(sdif));
    put("text_frame", "writer.txt", KoReadFileBytes(txt));
    // The export writers' files, at a frame rate that puts several frames in
    // every partial.
    KoExportOptions options;
    options.frameRate = 400;
    const std::string trc = dir.File("e.sdif"), ats = dir.File("e.ats"), om = dir.File("e.om");
    ASSERT_TRUE(WriteSDIF1TRCFile(trc.c_str(), *set, options));
    ASSERT_TRUE(WriteATSFile(ats.c_str(), *set, options));
    ASSERT_TRUE(WriteOMTextFormat(om.c_str(), *set, options));
    put("sdif", "export1trc.sdif", KoReadFileBytes(trc));
    put("ats", "writer.ats", KoReadFileBytes(ats));
    put("om_text", "writer.txt", KoReadFileBytes(om));

    // A header size of 16 puts 8 zero bytes after the version fields.
    KoBytes mixed = KoSDIFHeader(16);
    // Type 0x0301 is written as text: its 11 bytes are padded with 5 zeros to 16.
    KoAppendSDIFFrame(mixed, "1NVT", 0, 0, {{"1NVT", 0x0301, 12, 1, {}, "a\tb\nc\t\n\td\te"}});
    // 16 values at 8 columns make 2 rows; the 1STF frame below has 4 rows at 2 columns, sharing
    // time 0.1 with the 1HRM frame on another stream.
    KoAppendRows(mixed, "1TRC", 0.0, 1, 8, {1, 440, 0.1, 0, 0, 0, 0.01, 0, 2, 880, 0.1, 0, 0, 0, -0.01, 1});
    KoAppendRows(mixed, "1HRM", 0.1, 2, 4, {1, 441, 0.1, 0});
    KoAppendRows(mixed, "1STF", 0.1, 1, 2, {0, 0, 1, 1, 0.5, -0.5, 0.25, 0});
    KoAppendSDIFFrame(mixed, "1GB0", 0.2, 1, {{"1GB0", 0x0008, 3, 2, {0, 0, 1, 0, 0, 1}, {}}});
    // A frame type with no special meaning here, holding one row of 3 values.
    KoAppendRows(mixed, "XXXX", 0.3, 1, 3, {1, 2, 3});
    put("sdif", "mixed.sdif", mixed.Data());

    put("text_frame", "columns.txt", text("par-text-frame-format\npoint-type index amplitude label frequency phase\n"
                                          "partials-count 2\nframe-count 2\nframe-data\n"
                                          "0.0 2 4 0.5 x 440 1.0 9 0.25 y 880 2.0\n0.01 1 4 0.6 z 441 1.1\n"));
    put("om_text", "two.txt", text("omTr\n0.5 440 0.1 0 3 880 0.05 0 7\n\n0.6 441 0.2 0 3 881 0.06 0 7\n"));
    // The second line holds the non-numeric token abc between numbers.
    put("coll_text", "two.txt", text("0, 440 0.1 880 0.05;\n1, 441 abc 0.1;\n2, 442 0.1 882 0.04;\n"));

    const std::vector<KoATSFrame> frames = {
        {0.00, {{0.0, 100, 0.1}, {0.5, 200, 0.2}}}, {0.01, {{0.5, 101, 0.2}, {0.0, 0, 0}}},
        {0.02, {{0.5, 102, 0.3}, {0.0, 0, 0}}},     {0.03, {{0.0, 0, 0}, {0.4, 5000, 0.1}}},
    };
    for (int type = 1; type <= 6; ++type) {
        // Even types are written big-endian and odd types little-endian, so both byte orders
        // occur.
        put("ats", "type" + std::to_string(type) + ".ats", KoATSFile(type, 2, frames, type % 2 == 0).Data());
    }

    KoSNDANHeader mq;
    mq.npts = 3;
    KoBytes mqBytes = KoSNDANFile(mq);
    // Frames 0 and 1 carry two peaks and frame 2 carries one, so the last entries of peaks and
    // links are never written.
    const float peaks[3][2][3] = {{{100, 440, 0.5f}, {50, 880, 0}}, {{100, 441, 0}, {60, 881, 0}}, {{90, 442, 0}, {0, 0, 0}}};
    const int16_t links[3][2] = {{1, 2}, {1, 0}, {0, 0}};
    for (int f = 0; f < 3; ++f) {
        // Each frame starts with its peak count as an int16; each peak follows as three floats and
        // an int16 link.
        mqBytes.Big(int16_t(f == 2 ? 1 : 2));
        for (int k = 0; k < (f == 2 ? 1 : 2); ++k)
            mqBytes.Big(peaks[f][k][0]).Big(peaks[f][k][1]).Big(peaks[f][k][2]).Big(links[f][k]);
    }
    put("sndan_mq", "three.mq", mqBytes.Data());

    for (const char* type : {"full", "compressed", "simple", "compact"}) {
        KoSNDANHeader an;
        an.type = type;
        an.nhar = 2;
        an.npts = 2;
        an.fftlen = 16;
        KoBytes bytes = KoSNDANFile(an);
        const bool full = an.type == "full";
        // The full layout writes 8 leading floats and 16 values per frame; the others write 2
        // floats and 4 values. Even v gives 1000 × (v + 1), and odd v gives 0.5 × f, or 32768 + f
        // as uint16 for compact; compact frame 1 is 1000, 32769, 3000, 32769.
        for (int i = 0; i < (full ? 8 : 2); ++i)
            bytes.Big(0.0f);
        for (int f = 0; f < 2; ++f) {
            for (int v = 0; v < (full ? 16 : 4); ++v) {
                if (an.type == "compact")
                    bytes.Big(uint16_t(v % 2 ? 32768 + f : 1000 * (v + 1)));
                else
                    bytes.Big(float(v % 2 ? 0.5 * f : 1000.0 * (v + 1)));
            }
        }
        put("sndan_an", std::string(type) + ".an", bytes.Data());
    }

    // Files of csound's utilities from a short sound.
    const std::string sound = dir.File("tone.wav");
    ASSERT_TRUE(KoMakeSound(sound, "0.15 sine 220 synth 0.15 sine mix 440"));
    int n = 0;
    // Three runs with different option strings write atsa0 to atsa2; n is incremented only after
    // the output name is built.
    for (const char* options : {"", "-F 1", "-F 2"}) {
        const std::string out = dir.File("a" + std::to_string(n) + ".ats");
        // A non-zero exit stops the test; the tool's output goes to a log file beside the result.
        ASSERT_EQ(KoRunCommand(std::string("atsa ") + options + " " + sound + " " + out, out + ".log", 60), 0);
        put("ats", "atsa" + std::to_string(n++) + ".ats", KoReadFileBytes(out));
    }
    const std::string hetro = dir.File("h.sdif");
    ASSERT_EQ(KoRunCommand("hetro -f 220 -h 2 -n 8 " + sound + " " + hetro, hetro + ".log", 60), 0);
    put("sdif", "hetro.sdif", KoReadFileBytes(hetro));
}

}
