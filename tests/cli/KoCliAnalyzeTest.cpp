// korvo-cli analyze with the analysis dialog's settings: the same rules and
// the same sentences, usage errors apart.

#include "KoCliRunner.h"

#include "formats/KoImport.h"
#include "formats/KoSourceSound.h"
#include "synth/KoResidual.h"

#include <sndfile.h>

#include <gtest/gtest.h>

namespace {

// Builds a 3-second 44.1 kHz 16-bit test sound with sox. Five sines on 220 Hz and its next four
// multiples are remixed into one channel with falling gains. -D turns dither off, so every run
// writes the same samples. The test stops if sox fails or is absent.
class KoCliAnalyzeTest : public KoCliTest {
protected:
    void SetUp() override
    {
        mSound = dir.File("tone.wav");
        const std::string sox = "sox -D -r 44100 -c 5 -n -b 16 " + Q(mSound)
            + " synth 3 sine 220 sine 440 sine 660 sine 880 sine 1100 remix 1v0.30,2v0.15,3v0.10,4v0.075,5v0.06";
        ASSERT_EQ(std::system(sox.c_str()), 0);
    }

    std::string mSound;
};

}

TEST_F(KoCliAnalyzeTest, TakesTheDialogsSettings)
{
    const std::string out = dir.File("part.sdif");
    // Analyses only 1 to 2 s, with a hop of 256 samples and a maximum pitch of 700 Hz.
    ASSERT_EQ(Run("-q analyze " + Q(mSound) + " -o " + Q(out) + " --start 1 --end 2 --hop 256 --max-pitch 700").status,
              0);
    KoImportResult analysed;
    ASSERT_EQ(KoImportPartialFile(out, analysed), KoImportStatus::kImported);
    // The hop may come back from the file table as a number or as a string, so both forms are
    // turned into a double before comparing.
    const KoNameValue hop = analysed.table.at("analysis-hop");
    EXPECT_EQ(std::holds_alternative<double>(hop) ? std::get<double>(hop) : std::stod(std::get<std::string>(hop)),
              256.0);
    // Every partial must lie inside the requested stretch and under the maximum pitch.
    EXPECT_GE(analysed.set->minTime, 1.0f);
    EXPECT_LE(analysed.set->maxTime, 2.0f);
    for (int32_t p = 0; p < analysed.set->PartialCount(); ++p)
        EXPECT_LE(analysed.set->Partial(p)->maxFreq, 700.0f);
}

TEST_F(KoCliAnalyzeTest, RefusesWithTheDialogsSentences)
{
    // Status 1 means the settings were read but refused with the dialog's sentence. Status 2 means
    // an option could not be read at all, such as a fractional hop or a word where seconds are
    // expected.
    const struct {
        const char* options;
        int status;
        const char* message;  // the sentence on stderr
    } cases[] = {
        {"--start -1", 1, "The start time cannot be before 0 seconds."},
        {"--start 2 --end 1", 1, "The end time must be later than the start time."},
        {"--start 3", 1, "The start time must be before the end of the sound (3.000 seconds)."},
        {"--hop 8", 1, "The hop size must be from 16 to 2716 samples (half the window length) for a minimum pitch of 32 Hz."},
        {"--max-pitch 0", 1, "The maximum pitch must be above 0 Hz."},
        {"--hop 1.5", 2, "--hop needs a whole number of samples"},
        {"--start soon", 2, "--start needs a number of seconds"},
    };
    for (const auto& c : cases) {
        const std::string out = dir.File("refused.sdif");
        const CliRun run = Run("-q analyze " + Q(mSound) + " -o " + Q(out) + " " + c.options);
        EXPECT_EQ(run.status, c.status) << c.options;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // A refused run leaves no output, so reading the output file gives nothing.
        EXPECT_TRUE(KoReadFileText(out).empty()) << c.options;
    }
}

TEST_F(KoCliAnalyzeTest, RecordsTheSourceSoundAndItsStretch)
{
    const std::string out = dir.File("part.sdif");
    // Run from another folder with a relative path: the document records
    // the absolute one.
    const std::string relative = "cd " + Q(dir.Path().string()) + " && ";
    // Run's second argument is a prefix that first changes into the test folder, so "tone.wav" is
    // found there. The recorded path must equal the absolute mSound.
    ASSERT_EQ(Run("-q analyze tone.wav -o " + Q(out) + " --start 1 --end 2", relative).status, 0);
    KoImportResult analysed;
    ASSERT_EQ(KoImportPartialFile(out, analysed), KoImportStatus::kImported);
    const KoSourceSound source = KoSourceSoundOf(analysed.table);
    EXPECT_EQ(source.path, mSound);
    EXPECT_DOUBLE_EQ(source.startTime, 1.0);
    EXPECT_DOUBLE_EQ(source.endTime, 2.0);
}

TEST_F(KoCliAnalyzeTest, ResidualWritesTheSoundMinusThePartialsOverTheRecordedStretch)
{
    const std::string partials = dir.File("part.sdif");
    ASSERT_EQ(Run("-q analyze " + Q(mSound) + " -o " + Q(partials) + " --start 1 --end 2").status, 0);
    KoImportResult analysed;
    ASSERT_EQ(KoImportPartialFile(partials, analysed), KoImportStatus::kImported);

    // The analysed file records its source stretch of 1 to 2 s. A document without that record
    // makes the residual cover the whole 3-second sound.
    const struct {
        std::string partials;
        double start, end;  // the stretch the residual covers, seconds
    } cases[] = {
        {partials, 1, 2},                 // as the analysis recorded it
        {Document("other.sdif"), 0, 3},   // no record: the whole sound
    };
    for (const auto& c : cases) {
        const std::string out = dir.File("residual.wav");
        const CliRun run = Run("-q residual " + Q(mSound) + " " + Q(c.partials) + " -o " + Q(out));
        ASSERT_EQ(run.status, 0) << run.err;
        KoImportResult imported;
        ASSERT_EQ(KoImportPartialFile(c.partials, imported), KoImportStatus::kImported);
        const std::string expected = dir.File("expected.wav");
        // The expected residual comes from calling KoWriteResidual directly on the same partials
        // and stretch, so the CLI must write the same bytes.
        ASSERT_TRUE(KoWriteResidual(*imported.set, mSound, c.start, c.end, expected));
        EXPECT_EQ(KoReadFileBytes(out), KoReadFileBytes(expected)) << c.partials;
        EXPECT_EQ(KoReadFileBytes(out).size(), KoReadFileBytes(expected).size());
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_TRUE(file);
        sf_close(file);
        // The frame count follows from the stretch: 1 s gives 44100 frames, 3 s gives 132300.
        EXPECT_EQ(info.frames, sf_count_t((c.end - c.start) * 44100));
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }

    // Missing or unknown arguments are usage errors with status 2. A sound that cannot be opened
    // is refused with status 1.
    const struct {
        const char* arguments;
        int status;
    } refused[] = {
        {"", 2},                          // nothing named
        {"SOUND", 2},                     // no partials
        {"SOUND PARTIALS", 2},            // no output
        {"SOUND PARTIALS -o OUT --x 1", 2},
        {"MISSING PARTIALS -o OUT", 1},   // the sound does not open
    };
    for (const auto& c : refused) {
        std::string arguments = c.arguments;
        // Swaps the first occurrence of a placeholder word for the quoted path; a word that is not
        // present leaves the arguments unchanged.
        const auto replace = [&](const std::string& word, const std::string& path) {
            const size_t at = arguments.find(word);
            if (at != std::string::npos)
                arguments.replace(at, word.size(), Q(path));
        };
        replace("MISSING", dir.File("missing.wav"));
        replace("SOUND", mSound);
        replace("PARTIALS", partials);
        replace("OUT", dir.File("refused.wav"));
        EXPECT_EQ(Run("-q residual " + arguments).status, c.status) << c.arguments;
    }
}
