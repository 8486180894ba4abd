// The sound behind the partials from the document: it is kept with the
// document, a missing one is said and located again, the original and the
// residual are played through the real (captured) audio stream and Compare
// switches between them and the partials at the same position.

#include "KoPlaybackFixture.h"

#include "analysis/KoAnalysisDriver.h"
#include "app/KoApp.h"
#include "synth/KoResidual.h"

#include <wx/statusbr.h>

#include <filesystem>
#include <unordered_map>

namespace {

// The left channel of an interleaved stereo sound.
std::vector<float> Left(const std::vector<float>& interleaved)
{
    std::vector<float> left(interleaved.size() / 2);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = interleaved[2 * i];
    return left;
}

// A tone with noise, so that every stretch of it is its own (sox -D).
std::string NoisyTone(const KoTempDir& temp, const std::string& name, int seconds)
{
    const std::string path = temp.File(name);
    EXPECT_TRUE(KoMakeSound(path, std::to_string(seconds) + " whitenoise vol 0.2 synth sine mix 440 vol 0.5"));
    return path;
}

class KoSourceSoundTest : public KoPlaybackTest {
protected:
    std::string Sound(const std::string& name) { return NoisyTone(mTemp, name, 2); }

    // A document analysed from [start, end) of the sound, saved as `name`.
    KoDocument* Analysed(const std::string& sound, double start, double end)
    {
        KoDocument* document = NewDocument();
        KoAnalysisRequest request;
        request.startTime = start;
        request.endTime = end;
        EXPECT_TRUE(document->DoAnalyze(sound, request));
        return document;
    }

    KoDocument* SavedAndOpened(KoDocument* document, const std::string& name)
    {
        const std::string path = mTemp.File(name);
        EXPECT_TRUE(document->DoSaveAs(path, 0, false));
        document->Destroy();
        FlushDestroyed();
        App().DoOpen(path);
        EXPECT_FALSE(Documents().empty());
        return Documents().empty() ? nullptr : Documents().back();
    }

    static std::vector<char> Residual(const KoDocument& document, const std::string& soundPath)
    {
        const KoSourceSound source = document.SourceSound();
        KoTempDir temp;
        const std::string path = temp.File("expected.wav");
        EXPECT_TRUE(KoWriteResidual(*document.Partials(), soundPath, source.startTime, source.endTime, path));
        return KoReadFileBytes(path);
    }
};

TEST_F(KoSourceSoundTest, DocumentsKeepAndReopenTheirSource)
{
    const std::string sound = Sound("tone.wav");
    KoDocument* reopened = SavedAndOpened(Analysed(sound, 0.5, 1.5), "tone.sdif");
    ASSERT_TRUE(reopened);
    const KoSourceSound source = reopened->SourceSound();
    EXPECT_EQ(source.path, sound);
    EXPECT_DOUBLE_EQ(source.startTime, 0.5);
    EXPECT_DOUBLE_EQ(source.endTime, 1.5);
    EXPECT_TRUE(reopened->SoundAvailable());
    EXPECT_EQ(reopened->MissingSoundSentence(), "");
    EXPECT_FALSE(reopened->IsDirty());
}

TEST_F(KoSourceSoundTest, AMissingSoundIsSaidAndLocatedAgain)
{
    const std::string sound = Sound("tone.wav");
    KoDocument* document = SavedAndOpened(Analysed(sound, 0.5, 1.5), "tone.sdif");
    ASSERT_TRUE(document);
    const std::string moved = mTemp.File("moved.wav");
    std::filesystem::rename(sound, moved);

    // The document still opens, and says what is missing.
    document = SavedAndOpened(document, "tone.sdif");
    ASSERT_TRUE(document);
    EXPECT_GT(document->Partials()->PartialCount(), 0);
    EXPECT_FALSE(document->SoundAvailable());
    const std::string sentence =
        "The sound file \"" + sound + "\" is missing: choose File > Locate Sound File... to point at it again.";
    EXPECT_EQ(document->MissingSoundSentence(), sentence);

    // Every sound command says so; Cancel leaves everything as it was.
    for (const int command : {kCmdPlayOriginal, kCmdPlayResidual, kCmdExportResidual}) {
        KoExpectMessage::Seen seen;
        wxTEST_DIALOG(ASSERT_TRUE(Command(document, command)), KoExpectMessage(wxID_NO, &seen));
        EXPECT_EQ(seen.caption.utf8_string(), sentence) << command;
        EXPECT_TRUE(mRequests.empty());
        EXPECT_FALSE(document->IsDirty());
        EXPECT_FALSE(gSynthControl && gSynthControl->mPlaying);
    }

    // Locate Sound File... from the box points at the moved file; the
    // residual is then written.
    const std::string out = mTemp.File("residual.wav");
    Answer(moved);
    Answer(out);
    KoExpectMessage::Seen seen;
    wxTEST_DIALOG(ASSERT_TRUE(Command(document, kCmdExportResidual)), KoExpectMessage(wxID_YES, &seen));
    ASSERT_EQ(mRequests.size(), 2u);
    EXPECT_EQ(mRequests[0].kind, KoFileRequest::kOpen);
    EXPECT_EQ(mRequests[0].message, "Locate the sound file");
    EXPECT_EQ(mRequests[0].fileName, "tone.wav");
    EXPECT_EQ(mRequests[1].kind, KoFileRequest::kSave);
    EXPECT_EQ(mRequests[1].message, "Save the residual as:");
    EXPECT_EQ(mRequests[1].fileName, "tone residual.aiff");
    const KoSourceSound source = document->SourceSound();
    EXPECT_EQ(source.path, moved);
    EXPECT_DOUBLE_EQ(source.startTime, 0.5);  // the analysed stretch stays
    EXPECT_DOUBLE_EQ(source.endTime, 1.5);
    EXPECT_TRUE(document->IsDirty());
    EXPECT_TRUE(mErrorBoxes->Boxes().empty());
    EXPECT_EQ(KoReadFileBytes(out), Residual(*document, moved));

    // Saved, the document knows its new place.
    KoDocument* reopened = SavedAndOpened(document, "tone.sdif");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->SourceSound().path, moved);
    EXPECT_TRUE(reopened->SoundAvailable());
}

TEST_F(KoSourceSoundTest, OtherDocumentsHaveNoSoundUntilOneIsLocated)
{
    KoDocument* document = DocumentWith({{440, 0, 1}});
    EXPECT_FALSE(document->SourceSound().Known());
    EXPECT_EQ(document->MissingSoundSentence(),
              "This document has no sound file: choose File > Locate Sound File... to name the sound its partials "
              "were analysed from.");

    // A file that is no sound is refused and changes nothing.
    const std::string text = mTemp.File("notes.wav");
    ASSERT_TRUE(KoWriteFileBytes(text, std::vector<char>(100, 'x')));
    Answer(text);
    ASSERT_TRUE(Command(document, kCmdLocateSound));
    EXPECT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_FALSE(document->SourceSound().Known());
    EXPECT_FALSE(document->IsDirty());

    // A sound: the whole of it.
    const std::string sound = Sound("tone.wav");
    Answer(sound);
    ASSERT_TRUE(Command(document, kCmdLocateSound));
    const KoSourceSound source = document->SourceSound();
    EXPECT_EQ(source.path, sound);
    EXPECT_DOUBLE_EQ(source.startTime, 0.0);
    EXPECT_DOUBLE_EQ(source.endTime, 2.0);
    EXPECT_TRUE(document->IsDirty());
    EXPECT_TRUE(document->SoundAvailable());
}

class KoCapturedSourceTest : public KoCapturedPlaybackTest {
protected:
    std::string Sound(const std::string& name) { return NoisyTone(mTemp, name, 3); }
};

TEST_F(KoCapturedSourceTest, PlayOriginalSendsTheSoundsSamplesOverItsStretch)
{
    const std::string sound = Sound("tone.wav");
    KoDocument* document = DocumentWith({{1320, 0, 3}});
    ASSERT_TRUE(document->DoLocateSound(sound));
    // The analysed stretch from 0.5 s to 1.5 s; the marker inside it.
    KoRecordSourceSound(document->mNameValues, {sound, 0.5, 1.5});
    document->SetMarkerTime(0.75f);
    ShowToTheUser(document);
    mCapture->ReadFreely();
    ASSERT_TRUE(Command(document, kCmdPlayOriginal));
    EXPECT_TRUE(gSynthControl->mPlaySound);
    const std::vector<float> played = PlayedToTheEnd();

    KoSoundStretch expected;
    ASSERT_TRUE(KoReadSoundStretch(sound, 0.75, 1.5, expected));
    std::vector<float> stereo;
    for (const float sample : expected.samples)
        stereo.insert(stereo.end(), {sample, sample});
    // Every sample of the stretch from the marker on, as the file holds it,
    // and nothing after it.
    KoExpectSameSound(played, KoFromFirstSound(stereo), 0.0f, expected.samples.size() - 10);
    const std::vector<float> left = Left(played);
    ASSERT_GE(left.size(), expected.samples.size());
    for (size_t i = expected.samples.size(); i < left.size(); ++i)
        ASSERT_EQ(left[i], 0.0f) << "frame " << i;

    // Space stops it, as it stops the partials.
    HoldAfter(0.25);
    ASSERT_TRUE(Command(document, kCmdPlayOriginal));
    PlayUntil(0.25);
    EXPECT_TRUE(gSynthControl->mPlaying);
    mCapture->ReadInRealTime();
    Press(' ');
    EXPECT_FALSE(gSynthControl->mPlaying);
    // Space again plays the partials, not the sound.
    mCapture->ReadFreely();
    Mark();
    Press(' ');
    const std::vector<float> partials = PlayedToTheEnd();
    EXPECT_GT(KoToneLevel(partials, 1320), 0.2);
}

TEST_F(KoCapturedSourceTest, CompareSwitchesAtTheSamePosition)
{
    // Partials at 1320 Hz over a sound of noise and 440 Hz: each switch is
    // heard, and where the sound plays its samples tell the position.
    const std::string sound = Sound("tone.wav");
    KoDocument* document = DocumentWith({{1320, 0, 3}});
    ASSERT_TRUE(document->DoLocateSound(sound));
    ShowToTheUser(document);

    // Not playing: Compare says when it works.
    ASSERT_TRUE(Command(document, kCmdCompare));
    EXPECT_FALSE(gSynthControl->mPlaying);
    EXPECT_EQ(document->GetStatusBar()->GetStatusText(0),
              "Compare switches between the partials and the original while they play.");

    HoldAfter(0.5);
    document->DoSynthRT(false, false);
    PlayUntil(0.5);
    mCapture->ReadInRealTime();
    ASSERT_TRUE(Command(document, kCmdCompare));  // to the original, loaded now
    ASSERT_TRUE(gSynthControl->mPlaying);
    EXPECT_TRUE(gSynthControl->mPlaySound);
    mCapture->HoldAt(mCapture->Frames() + size_t(0.5 * kRate));
    ASSERT_TRUE(KoYieldUntil([&] { return mCapture->Held(); }, kPlaybackTimeout));
    ASSERT_TRUE(Command(document, kCmdCompare));  // back to the partials
    EXPECT_FALSE(gSynthControl->mPlaySound);
    const std::vector<float> left = Left(PlayedToTheEnd());

    // Where the sound's own samples start in what was played, and at which
    // frame of the sound: every run of three samples of the noise is its own.
    KoSoundStretch original;
    ASSERT_TRUE(KoReadSoundStretch(sound, 0, 3, original));
    const std::vector<float>& s = original.samples;
    auto key = [](const float* x) {
        return std::to_string(x[0]) + "," + std::to_string(x[1]) + "," + std::to_string(x[2]);
    };
    std::unordered_map<std::string, size_t> frameOf;
    for (size_t o = 0; o + 3 <= s.size(); ++o)
        frameOf.emplace(key(&s[o]), o);
    size_t first = 0;
    size_t frame = 0;
    for (; first + 3 <= left.size(); ++first) {
        const auto found = frameOf.find(key(&left[first]));
        if (found != frameOf.end() && left[first] != 0.0f) {
            frame = found->second;
            break;
        }
    }
    ASSERT_LT(first + 3, left.size()) << "the original was never heard";
    size_t run = 0;
    while (first + run < left.size() && frame + run < s.size() && left[first + run] == s[frame + run])
        ++run;

    // The partials played up to the frame the original took over at: the
    // frames before it, less the stream's silence at its restart.
    size_t partialFrames = first;
    while (partialFrames > 0 && left[partialFrames - 1] == 0.0f)
        --partialFrames;
    EXPECT_NEAR(double(frame), double(partialFrames), 2.0 * kHop) << "switched to the original";
    EXPECT_GE(run, size_t(0.4 * kRate)) << "the original played on without a jump";
    // Back to the partials where the original stopped: the 1320 Hz tone
    // and no more noise.
    const size_t back = first + run;
    ASSERT_LT(back + 4000, left.size());
    EXPECT_NEAR(ToneAmplitude(left.data(), 1, back + 1000, back + 4000, 1320, kRate), 0.25, 0.03);
    EXPECT_LT(ToneAmplitude(left.data(), 1, back + 1000, back + 4000, 440, kRate), 0.01);
    // And the whole takes the document's three seconds plus the restart's
    // silence.
    EXPECT_NEAR(double(left.size()) / kRate, 3.0, 0.2);
}

}
