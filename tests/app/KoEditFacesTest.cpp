// The editing commands have two faces: the menu command of a real document
// and the step of korvo-cli edit. On the same file they save the same bytes,
// and they refuse the same amounts with the same sentence.

#include "KoEditingFixture.h"

#include "KoSetInvariants.h"

#include "model/KoParSetCommands.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace {

class KoEditFacesTest : public KoEditingTest {
protected:
    void SetUp() override
    {
        KoEditingTest::SetUp();
        // sox synthesises 3 s of three sines, 220, 440 and 660 Hz, one per channel, and remixes
        // them into one channel at gains 0.30, 0.15 and 0.10. -D turns off dithering, so the file
        // is the same on every run.
        const std::string sound = mTemp.File("tone.wav");
        const std::string sox = "sox -D -r 44100 -c 3 -n -b 16 " + KoShellQuote(sound)
            + " synth 3 sine 220 sine 440 sine 660 remix 1v0.30,2v0.15,3v0.10";
        ASSERT_EQ(std::system(sox.c_str()), 0);
        mTone = mTemp.File("tone.sdif");
        // The analysed tone is made once per test and shared by every case, as the input of both
        // the CLI step and the opened document.
        ASSERT_EQ(Cli("analyze " + KoShellQuote(sound) + " -o " + KoShellQuote(mTone)), 0);
    }

    // Runs korvo-cli with these arguments; its exit status, and what it
    // printed (only errors, being quiet) in mCliErrors.
    int Cli(const std::string& arguments)
    {
        const std::string log = mTemp.File("cli.log");
        const int status = KoRunCommand(KoShellQuote(KORVO_CLI) + " -q " + arguments, log, 300);
        mCliErrors = KoReadFileText(log);
        return status;
    }

    // The tone opened as a document, as the user opens a file.
    KoDocument* OpenTone()
    {
        // Closing everything first means exactly one document exists afterwards; if opening
        // failed, the caller gets null.
        CloseAllDocuments();
        App().DoOpen(wxString::FromUTF8(mTone));
        return Documents().size() == 1 ? Documents()[0] : nullptr;
    }

    // Runs an amount command, answering its dialog with `text`.
    static void Amount(KoDocument* document, int command, const char* text)
    {
        wxTEST_DIALOG(ASSERT_TRUE(Command(document, command)), KoAnswerAmount(wxID_OK, text));
    }

    std::string mTone;
    std::string mCliErrors;
};

TEST_F(KoEditFacesTest, TheMenuCommandSavedWritesWhatTheStepWrites)
{
    const struct {
        const char* steps;
        std::function<void(KoDocument*)> commands;
    } cases[] = {
        {"select-all transpose 12",
         [](KoDocument* d) {
             ASSERT_TRUE(Command(d, kCmdSelectAll));
             Amount(d, kCmdTranspose, "12");
         }},
        {"amplitude -6", [](KoDocument* d) { Amount(d, kCmdChangeAmplitude, "-6"); }},
        {"stretch 1.5", [](KoDocument* d) { Amount(d, kCmdTimeStretch, "1.5"); }},
        {"flatten -20", [](KoDocument* d) { Amount(d, kCmdFlattenAmplitude, "-20"); }},
        {"smooth 50", [](KoDocument* d) { Amount(d, kCmdFrequencySmooth, "50"); }},
        {"split-at 1.5",
         [](KoDocument* d) {
             d->SetMarkerTime(1.5f);
             ASSERT_TRUE(Command(d, kCmdSplit));
         }},
        {"reverse", [](KoDocument* d) { ASSERT_TRUE(Command(d, kCmdTimeReverse)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::string stepped = mTemp.File("stepped.sdif");
        ASSERT_EQ(Cli("edit " + KoShellQuote(mTone) + " -o " + KoShellQuote(stepped) + " " + c.steps), 0)
            << mCliErrors;

        KoDocument* document = OpenTone();
        ASSERT_TRUE(document);
        c.commands(document);
        // A failed ASSERT inside a case's lambda returns only from the lambda, so the test must
        // check for that here and stop.
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(KoSetInvariantsHold(*document->Partials()));
        ASSERT_TRUE(document->IsDirty());
        const std::string saved = mTemp.File("saved.sdif");
        // Queues the path as the answer to the Save As file dialog that the next command opens.
        Answer(saved);
        ASSERT_TRUE(Command(document, kCmdSaveAs));
        ASSERT_FALSE(document->IsDirty());
        EXPECT_EQ(KoReadFileBytes(saved), KoReadFileBytes(stepped));
        // Guards against a vacuous pass where neither face changed the file.
        EXPECT_NE(KoReadFileBytes(saved), KoReadFileBytes(mTone)) << "changed nothing";
    }
}

TEST_F(KoEditFacesTest, BothFacesRefuseTheSameAmountsWithTheSameSentence)
{
    const struct {
        const char* step;
        int command;
        const char* amount;
    } cases[] = {
        {"flatten", kCmdFlattenAmplitude, "150"},
        {"flatten", kCmdFlattenAmplitude, "-201"},
        {"smooth", kCmdFrequencySmooth, "0"},
        {"smooth", kCmdFrequencySmooth, "-5"},
    };
    // One document serves every case, because each refusal must leave it clean with nothing to
    // undo, as the last two checks confirm.
    KoDocument* document = OpenTone();
    ASSERT_TRUE(document);
    const std::string out = mTemp.File("kept.sdif");
    for (const auto& c : cases) {
        const std::string steps = std::string(c.step) + " " + c.amount;
        SCOPED_TRACE(steps);
        ASSERT_EQ(Cli("edit " + KoShellQuote(mTone) + " -o " + KoShellQuote(out) + " " + steps), 1);
        const std::string prefix = "korvo-cli edit: step " + std::string(c.step) + " refused: ";
        // rfind with position 0 succeeds only when the output begins with the prefix.
        ASSERT_EQ(mCliErrors.rfind(prefix, 0), 0u) << mCliErrors;
        // The sentence is what follows the prefix, minus the final character that ends the printed
        // line; the dialog's caption carries no such character.
        const std::string sentence = mCliErrors.substr(prefix.size(), mCliErrors.size() - prefix.size() - 1);

        KoExpectMessage::Seen seen;
        wxTEST_DIALOG(ASSERT_TRUE(Command(document, c.command)), KoAnswerAmount(wxID_OK, c.amount),
                      KoExpectMessage(wxID_OK, &seen));
        EXPECT_EQ(seen.caption, wxString::FromUTF8(sentence));
        EXPECT_FALSE(document->IsDirty());
        EXPECT_FALSE(document->UndoManager()->UndoAvailable());
    }
    // The limits themselves are accepted.
    for (const char* steps : {"flatten -200", "flatten 100"})
        EXPECT_EQ(Cli("edit " + KoShellQuote(mTone) + " -o " + KoShellQuote(out) + " " + steps), 0) << mCliErrors;
}

}
