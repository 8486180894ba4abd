// Synthesize With Phase, Synthesize To File and Show Average Frequencies
// from the Sound menu: what the output dialog proposes, the files written
// (compared with what korvo-cli writes from the same document) and the log.

#include "KoPlaybackFixture.h"

#include "KoModelFixtures.h"
#include "KoTestCapture.h"

#include "appkit/KoTransportWindow.h"
#include "view/KoFloatingWindows.h"
#include "document/KoPlaybackLogic.h"

#include <wx/slider.h>

#include <sndfile.h>

namespace {

class KoSynthCommandsTest : public KoPlaybackTest {
protected:
    // Runs korvo-cli with these arguments; whether it succeeded.
    bool Cli(const std::string& arguments)
    {
        const std::string log = mTemp.File("cli.log");
        const int status = KoRunCommand(KoShellQuote(KORVO_CLI) + " -q " + arguments, log, 300);
        EXPECT_EQ(status, 0) << arguments << "\n" << KoReadFileText(log);
        return status == 0;
    }

    static int FileFormat(const std::string& path)
    {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file)
            return 0;
        sf_close(file);
        return info.format;
    }
};

TEST_F(KoSynthCommandsTest, WithPhaseWritesWhatCliSynthWritesInTheTypeItsNameSays)
{
    KoDocument* document = DocumentWith({{440, 0, 1}, {660, 0.2f, 0.8f, 0.1f}});
    document->SetTitle("piece.sdif");
    document->mAnalysisRate = 22050;
    const std::string cli = mTemp.File("cli.aiff");
    ASSERT_TRUE(Cli("synth " + KoShellQuote(SavedDocument(document, "piece.sdif")) + " -o " + KoShellQuote(cli)));
    TestSound expected;
    ASSERT_TRUE(ReadTestSound(cli, &expected));

    const struct {
        const char* name;
        int format;
        const char* proposedFolder;  // "" or the folder of the files before
        const char* proposedName;
    } cases[] = {
        {"first take.aiff", SF_FORMAT_AIFF, "", "piece.aiff"},
        {"take.wav", SF_FORMAT_WAV, "*", "first take.aiff"},
        {"take.aif", SF_FORMAT_AIFF, "*", "take.wav"},
        {"take.snd", SF_FORMAT_AU, "*", "take.aif"},
    };
    for (const auto& c : cases) {
        const std::string path = mTemp.File(c.name);
        Answer(path);
        KoLogCapture log;
        mRequests.clear();
        ASSERT_TRUE(Command(document, kCmdSynthWithPhase));
        ASSERT_EQ(mRequests.size(), 1u);
        const KoFileRequest& request = mRequests[0];
        EXPECT_EQ(request.kind, KoFileRequest::kSave);
        EXPECT_EQ(request.message, "Save output sound as:");
        EXPECT_EQ(request.wildcard, kSynthOutputWildcard);
        EXPECT_EQ(request.parent, document);
        EXPECT_EQ(request.directory, *c.proposedFolder ? wxString(mTemp.Path().string()) : wxString());
        EXPECT_EQ(request.fileName, c.proposedName);
        EXPECT_TRUE(log.Contains("Synthesis output file: " + path)) << log.Joined();
        EXPECT_EQ(document->mSynthOutputPath, path);

        EXPECT_EQ(FileFormat(path), c.format | SF_FORMAT_PCM_16) << c.name;
        TestSound written;
        ASSERT_TRUE(ReadTestSound(path, &written)) << c.name;
        EXPECT_EQ(written.rate, 22050);
        EXPECT_EQ(written.channels, 1);
        EXPECT_EQ(written.samples, expected.samples) << c.name;
    }
    // Other programs read the WAV file as WAV.
    const std::string soxi = mTemp.File("soxi.txt");
    ASSERT_EQ(KoRunCommand("sox --i -t " + KoShellQuote(mTemp.File("take.wav")), soxi), 0) << KoReadFileText(soxi);
    EXPECT_EQ(KoReadFileText(soxi), "wav\n");

    // Cancelling the dialog changes nothing.
    Answer("");
    ASSERT_TRUE(Command(document, kCmdSynthWithPhase));
    EXPECT_EQ(document->mSynthOutputPath, mTemp.File("take.snd"));
}

TEST_F(KoSynthCommandsTest, WithPhaseOfASelectionRendersItsPartialsWhole)
{
    KoDocument* document = DocumentWith({{440, 0, 1}, {1320, 0, 1}});
    Ko_ParSet& set = *document->Partials();
    set.Partial(1)->selection.insert_range(8, 12);  // 0.4 s to 0.55 s
    set.hasSelection = true;
    const std::string path = mTemp.File("selection.aiff");
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSynthWithPhase));
    TestSound sound;
    ASSERT_TRUE(ReadTestSound(path, &sound));
    EXPECT_EQ(sound.rate, 44100);
    // All of the 1320 Hz partial, from its start, and none of the other.
    EXPECT_NEAR(ToneAmplitude(sound.samples.data(), 1, 4410, 13230, 1320, 44100), 0.25, 0.01);
    EXPECT_LT(ToneAmplitude(sound.samples.data(), 1, 4410, 13230, 440, 44100), 0.001);
}

TEST_F(KoSynthCommandsTest, ToFileWritesWhatCliRenderWritesWithTheSameSettings)
{
    KoDocument* document = DocumentWith({{440, 0, 1}, {660, 0.25f, 0.75f, 0.1f}});
    // 0.5x from the Speed menu, an octave up and 6 dB down from the
    // transport window.
    ASSERT_TRUE(Command(document, kCmdSpeedHalf));
    ASSERT_TRUE(Command(document, kCmdShowTransport));
    auto* transport = dynamic_cast<KoTransportWindow*>(KoFloatingWindows::sTransportWindow);
    ASSERT_TRUE(transport);
    for (const auto& [control, position] : {std::pair{KoTransportControl::kPitch, 72},
                                           std::pair{KoTransportControl::kVolume, 36}}) {
        wxSlider* slider = transport->Slider(control);
        slider->SetValue(position);
        wxScrollEvent moved(wxEVT_SCROLL_THUMBRELEASE, slider->GetId(), position, wxHORIZONTAL);
        moved.SetEventObject(slider);
        slider->ProcessWindowEvent(moved);
    }
    gSynthControl->mStartTime = 0.5f;
    gSynthControl->mSelectionOnly = true;

    const std::string path = mTemp.File("bounce.wav");
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSynthFile));
    EXPECT_EQ(document->mSynthOutputPath, path);
    EXPECT_EQ(gSynthControl->mStartTime, -1.0f);
    EXPECT_FALSE(gSynthControl->mSelectionOnly);

    const std::string cli = mTemp.File("cli.wav");
    ASSERT_TRUE(Cli("render " + KoShellQuote(SavedDocument(document, "doc.sdif")) + " -o " + KoShellQuote(cli)
                    + " --speed 0.5 --semitones 12 --db -6"));
    TestSound written, expected;
    ASSERT_TRUE(ReadTestSound(path, &written));
    ASSERT_TRUE(ReadTestSound(cli, &expected));
    EXPECT_EQ(written.rate, 44100);
    EXPECT_EQ(written.channels, 2);
    ASSERT_EQ(written.samples.size(), expected.samples.size());
    // Equal up to the last bit: the two processes may plan their FFTs apart.
    for (size_t i = 0; i < written.samples.size(); ++i)
        ASSERT_NEAR(written.samples[i], expected.samples[i], 1.0f / 32768) << "sample " << i;
    EXPECT_NEAR(written.Frames(), 2 * 44100, 2 * SynthModel::kHopSize);
    EXPECT_NEAR(ToneAmplitude(written.samples.data(), 2, 2000, 20000, 880, 44100), 0.125, 0.01);

    // The progress dialog's Cancel leaves a shorter file that still plays.
    KoLogCapture log;
    KoCancelAtFirstEvents cancel("Synthesizing");
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSynthFile));
    TestSound cancelled;
    ASSERT_TRUE(ReadTestSound(path, &cancelled));
    EXPECT_LT(cancelled.Frames(), written.Frames());
    EXPECT_TRUE(log.Contains("Synthesis cancelled: " + path)) << log.Joined();
}

// A name without a sound file extension gets the chosen type's (AIFF when
// the chooser cannot tell); the file holds what playback would play, with the
// engine's limit on the partials played; a file that cannot be written says
// so in an error box and is not proposed next time.
TEST_F(KoSynthCommandsTest, ToFileAddsTheTypesExtensionPlaysAsTheEngineAndShowsFailures)
{
    KoDocument* document = DocumentWith({{440, 0, 1}, {660, 0, 1, 0.1f}});
    gSynthControl->SetMaxPartials(1);  // the preference: the louder tone only

    Answer(mTemp.File("bounce"));
    ASSERT_TRUE(Command(document, kCmdSynthFile));
    const std::string path = mTemp.File("bounce.aiff");
    EXPECT_EQ(document->mSynthOutputPath, path);
    EXPECT_EQ(FileFormat(path), SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());

    KoSynthSettings onePartial;
    onePartial.maxPartials = 1;
    const TestSound expected = Rendered(*document->Partials(), onePartial);
    TestSound written;
    ASSERT_TRUE(ReadTestSound(path, &written));
    ASSERT_EQ(written.samples.size(), expected.samples.size());
    for (size_t i = 0; i < written.samples.size(); ++i)
        ASSERT_NEAR(written.samples[i], expected.samples[i], 1.0f / 32768) << "sample " << i;
    EXPECT_LT(ToneAmplitude(written.samples.data(), 2, 2000, 20000, 660, 44100), 0.01);

    Answer(mTemp.File("no such folder/take.wav"));
    ASSERT_TRUE(Command(document, kCmdSynthFile));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0].first, "Error synthesizing file \"take.wav\".");
    EXPECT_FALSE(mErrorBoxes->Boxes()[0].second.empty());
    EXPECT_EQ(document->mSynthOutputPath, path) << "the failed name is not kept";
}

// Synthesize With Phase writes Ogg Vorbis into a ".ogg" name.
TEST_F(KoSynthCommandsTest, WithPhaseWritesOggVorbisForAnOggName)
{
    KoDocument* document = DocumentWith({{440, 0, 1}});
    const std::string path = mTemp.File("take.ogg");
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSynthWithPhase));
    EXPECT_EQ(FileFormat(path), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ(document->mSynthOutputPath, path);
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());
}

TEST_F(KoSynthCommandsTest, AnEmptyDocumentHasNothingToRenderAndAsksNothing)
{
    KoDocument* document = NewDocument();
    for (const int command : {kCmdSynthWithPhase, kCmdSynthFile, kCmdSynthRealtime})
        ASSERT_TRUE(Command(document, command));
    EXPECT_TRUE(mRequests.empty());
    EXPECT_FALSE(gSynthControl->mPlaying);
}

TEST_F(KoSynthCommandsTest, AverageFrequenciesOfTheSelectedPointsInSetOrder)
{
    KoDocument* document = NewDocument();
    auto set = std::make_unique<Ko_ParSet>(0, true);
    set->AppendElem(MakePartial({{0.0f, 100, 1}, {0.1f, 300, 1}, {0.2f, 900, 2}}).release());
    set->AppendElem(MakePartial({{0.0f, 500, 1}, {0.1f, 500, 1}}).release());
    set->AppendElem(MakePartial({{0.0f, 700, 0}, {0.1f, 800, 0}}).release());
    set->UpdateTimeSet();
    document->SetPartials(set, true);

    KoLogCapture log;
    ASSERT_TRUE(Command(document, kCmdShowAverageFrequencies));  // no selection: nothing
    EXPECT_TRUE(log.Lines().empty()) << log.Joined();

    Ko_ParSet& partials = *document->Partials();
    partials.Partial(0)->selection.insert_range(0, 2);
    partials.Partial(2)->selection.insert_range(0, 2);
    partials.hasSelection = true;
    ASSERT_TRUE(Command(document, kCmdShowAverageFrequencies));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"200.000000", "0.000000"}));
}

}
