// Real-time playback from the document, heard where a user would hear it: a
// real PortAudio stream whose sound the test captures (KoAudioCapture). The
// sound played is compared sample by sample with what the engine renders
// offline for the same settings; durations are counted in blocks and
// samples, never timed.

#include "KoAudioCapture.h"
#include "KoAudioDevices.h"
#include "KoEditingFixture.h"
#include "KoPlaybackFixture.h"

#include "app/KoConsole.h"
#include "appkit/KoOperationGate.h"
#include "appkit/KoProgressDialog.h"
#include "document/KoPlaybackLogic.h"
#include "view/KoToolModel.h"
#include "view/KoView.h"

#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

// Playback while the user draws with Draw Partial.
class KoDrawnPlaybackTest : public KoCapturedPlaybackTest {
protected:
    // Shows the document, plays it for 0.3 s (held there) and chooses Draw
    // Partial by its key.
    void PlayThenChooseDraw(KoDocument* document)
    {
        ShowToTheUser(document);
        HoldAfter(0.3);
        Press(' ');
        PlayUntil(0.3);
        Press('d');
        ASSERT_EQ(KoToolModel::CurrentTool, KoToolModel::kDrawTool);
    }

    // A stroke of Draw Partial between two client points, then back to the
    // selection tool.
    static void DrawStroke(KoView* view, const wxPoint& from, const wxPoint& to)
    {
        wxUIActionSimulator user;
        KoDragMouse(user, view, from, to, 8);
        KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
    }
};

// Space, let it play, space again.
TEST_F(KoCapturedPlaybackTest, StartAndStopPlayTheDocument)
{
    KoDocument* document = DocumentWith({{440, 0, 3, 0.25f}, {1320, 0, 3, 0.05f}});
    ShowToTheUser(document);
    HoldAfter(0.5);
    Press(' ');
    EXPECT_TRUE(gSynthControl->mPlaying);
    EXPECT_EQ(gSynthControl->mPlaySet, document->Partials());
    PlayUntil(0.5);
    EXPECT_TRUE(gSynthControl->mPlaying);  // 3 s of sound: far from its end

    // Paced like a sound card while the key goes down and up.
    mCapture->ReadInRealTime();
    Press(' ');
    EXPECT_FALSE(gSynthControl->mPlaying);
    const std::vector<float> played = PlayedSinceMark();
    EXPECT_LT(played.size() / 2, size_t(2.0 * 44100)) << "stopped long before its end";

    // The document, as korvo-cli render writes it with the same settings.
    const TestSound rendered = Rendered(*document->Partials(), KoSynthSettings{});
    ASSERT_EQ(rendered.channels, 2);
    KoExpectSameSound(played, KoFromFirstSound(rendered.samples), 1.5f / 32768, 22050);
    EXPECT_NEAR(KoToneLevel(played, 440), 0.25, 0.01);
    EXPECT_NEAR(KoToneLevel(played, 1320), 0.05, 0.01);
}

// Shift+space: only the selected points sound.
TEST_F(KoCapturedPlaybackTest, SelectionOnlyPlaysTheSelectedPoints)
{
    KoDocument* document = DocumentWith({{440, 0, 1.5f}, {1320, 0, 1.5f, 0.1f}});
    Ko_ParSet& set = *document->Partials();
    set.Partial(1)->selection.insert_range(10, 21);  // 0.5 s to 1.0 s
    set.hasSelection = true;
    ShowToTheUser(document);
    mCapture->ReadFreely();
    Press(' ', wxMOD_SHIFT);
    const std::vector<float> played = PlayedToTheEnd();

    KoExpectSameSound(played, KoFromFirstSound(EngineOutput(set, -1, true)), 1e-5f, 20000);
    EXPECT_LT(KoToneLevel(played, 440), 0.001);
    EXPECT_NEAR(ToneAmplitude(played.data(), 2, 0, 20000, 1320, 44100), 0.1, 0.01);
    // With the flag off the same selection changes nothing.
    document->DoSynthRT(false, true);
    const std::vector<float> all = PlayedToTheEnd();
    KoExpectSameSound(all, KoFromFirstSound(EngineOutput(set)), 1e-5f, 60000);
}

// Space plays from the marker; Ctrl+space and Synthesize Realtime from 0
// wherever the marker is.
TEST_F(KoCapturedPlaybackTest, FromTheMarkerOrFromTheStart)
{
    KoDocument* document = DocumentWith({{440, 0, 1}, {1320, 1, 2.5f}});
    Ko_ParSet& set = *document->Partials();
    document->SetMarkerTime(1.5f);
    ShowToTheUser(document);
    mCapture->ReadFreely();

    Press(' ');
    std::vector<float> played = PlayedToTheEnd();
    KoExpectSameSound(played, KoFromFirstSound(EngineOutput(set, 1.5f)), 1e-5f, 40000);
    EXPECT_LT(KoToneLevel(played, 440), 0.001);

    Press(' ', wxMOD_CONTROL);
    played = PlayedToTheEnd();
    KoExpectSameSound(played, KoFromFirstSound(EngineOutput(set)), 1e-5f, 100000);
    EXPECT_GT(ToneAmplitude(played.data(), 2, 2000, 40000, 440, 44100), 0.2);

    ASSERT_TRUE(Command(document, kCmdSynthRealtime));
    played = PlayedToTheEnd();
    KoExpectSameSound(played, KoFromFirstSound(EngineOutput(set)), 1e-5f, 100000);
    EXPECT_FALSE(gSynthControl->mSelectionOnly);
}

// 0.5x while playing: what is left of the document lasts twice as long.
TEST_F(KoCapturedPlaybackTest, HalfSpeedWhilePlayingDoublesWhatIsLeft)
{
    // One second at 440 Hz, then two at 1320 Hz: the speed changes in the
    // first, and the second tells how long the rest lasted.
    KoDocument* document = DocumentWith({{440, 0, 1}, {1320, 1, 3}});
    HoldAfter(0.25);
    document->DoSynthRT(false, false);
    PlayUntil(0.25);
    ASSERT_TRUE(gSynthControl->mPlaying);
    ASSERT_TRUE(Command(document, kCmdSpeedHalf));
    EXPECT_EQ(gSynthControl->mTimeStretch, 2.0f);
    EXPECT_EQ(KoCheckedSpeedCommand(gSynthControl->mTimeStretch), kCmdSpeedHalf);
    const std::vector<float> played = PlayedToTheEnd();

    // The block where 1320 Hz takes over, and the last sound.
    const size_t blocks = played.size() / 2 / kHop;
    size_t second = 0;
    while (second < blocks && ToneAmplitude(played.data(), 2, second * kHop, (second + 1) * kHop, 1320, 44100)
                                  < ToneAmplitude(played.data(), 2, second * kHop, (second + 1) * kHop, 440, 44100))
        ++second;
    size_t end = played.size() / 2;
    while (end > 0 && played[2 * (end - 1)] == 0.0f)
        --end;
    const double secondPart = double(end) / kHop - double(second);
    EXPECT_NEAR(secondPart, 2 * 2.0 * 44100 / kHop, 3) << "blocks of the last two seconds";
    // The first second was slowed only after the first quarter.
    EXPECT_GT(second, size_t(1.25 * 44100 / kHop));
    EXPECT_LT(second, size_t(2.0 * 44100 / kHop));
}

// Other... at 3x: the document plays in a third of its time.
TEST_F(KoCapturedPlaybackTest, OtherSpeedAtThreeTimesPlaysThreeTimesFaster)
{
    // One second at 440 Hz, then two at 1320 Hz.
    KoDocument* document = DocumentWith({{440, 0, 1}, {1320, 1, 3}});
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdSpeedOther)), KoAnswerAmount(wxID_OK, "3"));
    EXPECT_FLOAT_EQ(gSynthControl->mTimeStretch, 1.0f / 3);
    mCapture->ReadFreely();
    document->DoSynthRT(false, false);
    const std::vector<float> played = PlayedToTheEnd();

    size_t end = played.size() / 2;
    while (end > 0 && played[2 * (end - 1)] == 0.0f)
        --end;
    EXPECT_NEAR(double(end) / kHop, 3.0 / 3 * 44100 / kHop, 3) << "blocks of sound";
    // The first third of a second is the 440 Hz partial, the rest 1320 Hz.
    EXPECT_GT(ToneAmplitude(played.data(), 2, 1000, 12000, 440, 44100), 0.2);
    EXPECT_GT(ToneAmplitude(played.data(), 2, 17000, 40000, 1320, 44100), 0.2);
}

// Synthesize To File while the document plays: playback stops, and the file
// holds every block (the renderer and the audio thread never take turns at
// the set's lock).
TEST_F(KoCapturedPlaybackTest, ToFileStopsThePlaybackOfItsSet)
{
    KoDocument* document = DocumentWith({{440, 0, 3}});
    mCapture->ReadInRealTime();
    document->DoSynthRT(false, false);
    ASSERT_TRUE(gSynthControl->mPlaying);
    const std::string path = mTemp.File("bounce.wav");
    Answer(path);
    ASSERT_TRUE(Command(document, kCmdSynthFile));
    EXPECT_FALSE(gSynthControl->mPlaying);
    EXPECT_EQ(gSynthControl->mPlaySet, nullptr);
    TestSound written;
    ASSERT_TRUE(ReadTestSound(path, &written));
    KoExpectSameSound(KoFromFirstSound(written.samples), KoFromFirstSound(EngineOutput(*document->Partials())),
                      1.5f / 32768, 3 * 44100 - 2 * kHop);
}

// What the engine says about a playback reaches the console.
TEST_F(KoCapturedPlaybackTest, TheEngineStatusReachesTheConsole)
{
    KoDocument* document = DocumentWith({{440, 0, 0.2f}});
    mCapture->ReadFreely();
    ASSERT_TRUE(KoApp::sConsole);
    document->DoSynthRT(false, false);
    PlayedToTheEnd();
    KoApp::sConsole->Text()->Clear();
    document->DoSynthRT(false, false);
    const wxString console = KoApp::sConsole->Text()->GetValue();
    EXPECT_NE(console.Find("SynthModel last status is: num_frames is zero, stream done"), wxNOT_FOUND) << console;
    EXPECT_NE(console.Find("Maximum computed partials: 1"), wxNOT_FOUND) << console;
    PlayedToTheEnd();
}

// A document that goes while it plays, even by a close that cannot wait for
// the operation in progress, stops the engine first: it must not go on
// reading the freed set.
TEST_F(KoCapturedPlaybackTest, AForcedCloseDuringAnOperationStopsThePlayback)
{
    KoDocument* document = DocumentWith({{440, 0, 30}});
    mCapture->ReadFreely();
    document->DoSynthRT(false, false);
    ASSERT_TRUE(gSynthControl->mPlaying);
    ASSERT_EQ(gSynthControl->mPlaySet, document->Partials());
    {
        StOpenProgressDialog progress("Save", "Saving file...");
        document->Close(true);
    }
    KoRunDeferredActions();
    FlushDestroyed();
    ASSERT_TRUE(Documents().empty());
    EXPECT_FALSE(gSynthControl->mPlaying);
    EXPECT_EQ(gSynthControl->mPlaySet, nullptr);
}

// Without an audio device the commands say why nothing plays and the
// application goes on. PortAudio opens its stream once per process, so this
// runs in a process of its own whose HOME names no audio device.
const char kNoDeviceChild[] = "KORVO_TEST_NO_AUDIO_DEVICE";

TEST_F(KoPlaybackTest, WithoutAnAudioDeviceTheCommandsSayWhy)
{
    if (!std::getenv(kNoDeviceChild)) {
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const std::string home = mTemp.File("home");
        ASSERT_TRUE(KoWriteAudioHome(home, kNoAudioDeviceConfig));
        const std::string log = mTemp.File("child.log");
        const int status = KoRunCommand("env HOME=" + KoShellQuote(home) + " " + kNoDeviceChild + "=1 "
                                            + KoShellQuote(self) + " --gtest_filter="
                                            + testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()
                                            + "." + testing::UnitTest::GetInstance()->current_test_info()->name(),
                                        log, 300);
        EXPECT_EQ(status, 0) << KoReadFileText(log);
        EXPECT_NE(KoReadFileText(log).find("[  PASSED  ] 1 test"), std::string::npos) << KoReadFileText(log);
        return;
    }

    KoDocument* document = DocumentWith({{440, 0, 1}});
    ASSERT_TRUE(KoApp::sConsole);
    KoApp::sConsole->Text()->Clear();
    ASSERT_TRUE(Command(document, kCmdSynthRealtime));
    EXPECT_FALSE(gSynthControl->mPlaying);
    const wxString said = "Error opening default audio stream: Device unavailable";
    EXPECT_NE(KoApp::sConsole->Text()->GetValue().Find(said), wxNOT_FOUND) << KoApp::sConsole->Text()->GetValue();
    // The console is behind the document: the user is told where he looks,
    // in the status line and, the first time, in an error box.
    const wxString statusLine = "The sound could not start. Device unavailable.";
    EXPECT_EQ(document->GetStatusBar()->GetStatusText(0), statusLine);
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0].first, "The sound could not start.");
    EXPECT_EQ(mErrorBoxes->Boxes()[0].second, "No audio output could be opened: Device unavailable.");

    // Asked again, the engine tries again and says so again, without a box.
    KoApp::sConsole->Text()->Clear();
    document->SetStatusText("", 0);
    document->DoSynthRT(false, true);
    EXPECT_FALSE(gSynthControl->mPlaying);
    EXPECT_NE(KoApp::sConsole->Text()->GetValue().Find(said), wxNOT_FOUND);
    EXPECT_EQ(document->GetStatusBar()->GetStatusText(0), statusLine);
    EXPECT_EQ(mErrorBoxes->Boxes().size(), 1u);

    // The rest of the Sound menu works without a device.
    ASSERT_TRUE(Command(document, kCmdSpeedQuarter));
    EXPECT_EQ(gSynthControl->mTimeStretch, 4.0f);
    Answer(mTemp.File("bounce.wav"));
    ASSERT_TRUE(Command(document, kCmdSynthFile));
    TestSound sound;
    ASSERT_TRUE(ReadTestSound(mTemp.File("bounce.wav"), &sound));
    EXPECT_GT(sound.Frames(), 4 * 44100 - 2 * kHop);
    EXPECT_TRUE(document->IsShown());
}

}

namespace {

// The scrub tool during playback: while the mouse is down the engine plays
// the time under it, whatever time playback had reached.
TEST_F(KoCapturedPlaybackTest, ScrubbingMovesThePlayedPosition)
{
    KoDocument* document = DocumentWith({{440, 0, 2}, {1320, 2, 4}});
    ShowToTheUser(document);
    HoldAfter(0.25);
    Press(' ');
    PlayUntil(0.25);

    Press('b');
    ASSERT_EQ(KoToolModel::CurrentTool, KoToolModel::kScrubTool);
    KoView* view = document->View();
    int scrollX = 0, scrollY = 0;
    view->GetViewScroll(&scrollX, &scrollY);
    const wxPoint at(view->Scale().VirtualXOfTime(3.0f) - scrollX, view->GetClientSize().y / 2);
    wxUIActionSimulator user;
    KoMovePointer(user, view->ClientToScreen(at));
    ASSERT_TRUE(KoYieldUntil([&] { return view->GetLastMouseX() == at.x; }));
    user.MouseDown();
    ASSERT_TRUE(KoYieldUntil([] { return gSynthControl->mScrubTime >= 0; }));
    EXPECT_NEAR(gSynthControl->mScrubTime, 3.0f, 0.05f);

    // Half a second more: what was already on its way out still has the
    // first tone; the rest is the time under the mouse.
    const size_t scrubbed = mCapture->Frames();
    mCapture->HoldAt(scrubbed + 22050);
    ASSERT_TRUE(KoYieldUntil([&] { return mCapture->Held(); }, kPlaybackTimeout));
    const std::vector<float> all = mCapture->Samples(scrubbed);
    const std::vector<float> late(all.end() - 2 * 11025, all.end());
    EXPECT_GT(ToneAmplitude(late.data(), 2, 0, 11025, 1320, 44100), 0.2);
    EXPECT_LT(ToneAmplitude(late.data(), 2, 0, 11025, 440, 44100), 0.01);

    user.MouseUp();
    ASSERT_TRUE(KoYieldUntil([] { return gSynthControl->mScrubTime < 0; }));
    KoToolModel::DoSetTool(KoToolModel::kSelectTool, false);
    mCapture->ReadInRealTime();
    Press(' ');
    EXPECT_FALSE(gSynthControl->mPlaying);
}

// A partial drawn while the document plays is heard at once, at the
// frequency and the level drawn.
TEST_F(KoDrawnPlaybackTest, APartialDrawnDuringPlaybackIsHeard)
{
    KoDocument* document = DocumentWith({{440, 0, 3, 0.05f}});
    KoView* view = document->View();
    PlayThenChooseDraw(document);
    // A horizontal stroke from 1 s to 2 s, 1000 Hz or the nearest pixel.
    DrawStroke(view, KoClientOf(view, 1, 1000), KoClientOf(view, 2, 1000));
    Ko_ParSet& set = *document->Partials();
    ASSERT_EQ(set.PartialCount(), 2);
    const Ko_Par& drawn = *set.Partial(1);
    ASSERT_EQ(drawn.minFreq, drawn.maxFreq);
    EXPECT_NEAR(drawn.minFreq, 1000, 1 / view->Scale().mPixelsPerHz);

    const std::vector<float> played = PlayedToTheEnd();
    // 1.2 s to 1.8 s after the start: the drawn partial at -20 dB.
    ASSERT_GT(played.size(), size_t(2 * 1.8 * 44100));
    EXPECT_NEAR(ToneAmplitude(played.data(), 2, size_t(1.2 * 44100), size_t(1.8 * 44100), drawn.minFreq, 44100), 0.1,
                0.01);
    EXPECT_NEAR(ToneAmplitude(played.data(), 2, size_t(0.2 * 44100), size_t(0.8 * 44100), drawn.minFreq, 44100), 0,
                0.005);
}

}

namespace {

// A partial drawn past the end of the document while it plays is heard to
// its own end: the playback plays on past the old end.
TEST_F(KoDrawnPlaybackTest, APartialDrawnPastTheEndExtendsThePlayback)
{
    KoDocument* document = DocumentWith({{440, 0, 1, 0.05f}});
    KoView* view = document->View();
    PlayThenChooseDraw(document);
    // From 0.5 s to 0.7 s past the end (the view shows time beyond it).
    const wxPoint to = KoClientOf(view, 1.7f, 1000);
    ASSERT_LT(to.x, view->GetClientSize().x);
    DrawStroke(view, KoClientOf(view, 0.5f, 1000), to);
    Ko_ParSet& set = *document->Partials();
    ASSERT_EQ(set.PartialCount(), 2);
    const Ko_Par& drawn = *set.Partial(1);
    ASSERT_GT(drawn.endTime, 1.5f);
    EXPECT_GE(gSynthControl->EndTime(), drawn.endTime);

    const std::vector<float> played = PlayedToTheEnd();
    ASSERT_GT(played.size(), size_t(2 * 1.5 * 44100)) << "played on past the old end of 1 s";
    EXPECT_NEAR(ToneAmplitude(played.data(), 2, size_t(1.1 * 44100), size_t(1.45 * 44100), drawn.minFreq, 44100),
                0.1, 0.01);
}

}
