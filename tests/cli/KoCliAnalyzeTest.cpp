// korvo-cli analyze with the analysis dialog's settings: the same rules and
// the same sentences, usage errors apart.

#include "KoCliRunner.h"

#include "formats/KoImport.h"

#include <gtest/gtest.h>

namespace {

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
    ASSERT_EQ(Run("-q analyze " + Q(mSound) + " -o " + Q(out) + " --start 1 --end 2 --hop 256 --max-pitch 700").status,
              0);
    KoImportResult analysed;
    ASSERT_EQ(KoImportPartialFile(out, analysed), KoImportStatus::kImported);
    const KoNameValue hop = analysed.table.at("analysis-hop");
    EXPECT_EQ(std::holds_alternative<double>(hop) ? std::get<double>(hop) : std::stod(std::get<std::string>(hop)),
              256.0);
    EXPECT_GE(analysed.set->minTime, 1.0f);
    EXPECT_LE(analysed.set->maxTime, 2.0f);
    for (int32_t p = 0; p < analysed.set->PartialCount(); ++p)
        EXPECT_LE(analysed.set->Partial(p)->maxFreq, 700.0f);
}

TEST_F(KoCliAnalyzeTest, RefusesWithTheDialogsSentences)
{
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
        EXPECT_TRUE(KoReadFileText(out).empty()) << c.options;
    }
}
