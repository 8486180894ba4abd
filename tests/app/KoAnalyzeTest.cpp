// The analysis dialog and the road from a sound file to a document of
// partials: Open and the command line send sound files to the dialog, its
// Analyze button runs the analysis under a progress dialog into a new
// document.

#include "KoAppFixture.h"

#include "app/KoAnalyzeDialog.h"
#include "app/KoProgressDialog.h"
#include "base/KoProgress.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace {

const std::string kChord = std::string(KORVO_EXAMPLES_DIR) + "/chord.wav";

const wxString* Chord()
{
    static const wxString path = wxString::FromUTF8(kChord);
    return &path;
}

// The text fields of the dialog in their order on screen.
std::vector<wxTextCtrl*> Fields(KoAnalyzeDialog* dialog)
{
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
    }
    return fields;
}

TEST_F(KoAppTest, AnalysisDialogStartsWithItsDefaultsAndNoFile)
{
    KoAnalyzeDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Sinusoidal Partials Analysis");
    EXPECT_EQ(dialog.mPath, wxString());
    EXPECT_FALSE(dialog.mAnalyzeButton->IsEnabled());
    EXPECT_EQ(dialog.mAnalyzeButton->GetLabel(), "Analyze");
    EXPECT_EQ(dialog.mAnalyzeButton->GetId(), wxID_OK);
    ASSERT_TRUE(dialog.TransferDataToWindow());
    std::vector<std::string> texts;
    for (wxTextCtrl* field : Fields(&dialog))
        texts.push_back(field->GetValue().utf8_string());
    EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "10.0", "32", "20000", "128"}));
    std::vector<std::string> labels;
    for (wxWindow* child : dialog.GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && !label->GetLabel().empty())
            labels.push_back(label->GetLabel().utf8_string());
    }
    for (const char* label : {"Sound File:", "Sampling Rate:", "Format:", "Start Time:", "End Time:",
                              "Minimum Pitch:", "Maximum Pitch:", "Hop Size:", "sec.", "Hz", "samples"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end()) << label;
}

TEST_F(KoAppTest, AnalysisDialogAcceptsOnlySoundFiles)
{
    KoAnalyzeDialog dialog(nullptr);
    // Open File... asks for a sound file.
    Answer(kChord);
    wxCommandEvent open(wxEVT_BUTTON, 1100);
    dialog.ProcessWindowEvent(open);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].message, "Select a sound file");
    EXPECT_EQ(mRequests[0].wildcard, "All files (*.*)|*.*|AIFF files (*.aiff)|*.aiff|AIF files (*.aif)|*.aif|"
                                     "WAV files (*.wav)|*.wav|snd files (*.snd)|*.snd");
    EXPECT_EQ(dialog.mPath, kChord);
    EXPECT_EQ(dialog.mFileNameLabel->GetLabel(), kChord);
    EXPECT_EQ(dialog.mRateLabel->GetLabel(), "44100");
    EXPECT_EQ(dialog.mFormatLabel->GetLabel(), "WAV");
    EXPECT_TRUE(dialog.mAnalyzeButton->IsEnabled());

    // A file that is no sound: an error box, and the last sound stays.
    const std::string text = mTemp.File("notes.txt");
    std::ofstream(text) << "not a sound\n";
    Answer(text);
    dialog.ProcessWindowEvent(open);
    EXPECT_EQ(mRequests[1].directory, std::string(KORVO_EXAMPLES_DIR));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0], std::make_pair(std::string("Error opening file \"notes.txt\"."),
                                                       std::string("This may not be a valid soundfile.")));
    EXPECT_EQ(dialog.mPath, kChord);
    EXPECT_TRUE(dialog.mAnalyzeButton->IsEnabled());

    // An AIFF file made with sox shows its own rate and format.
    const std::string aiff = mTemp.File("voice.aiff");
    ASSERT_TRUE(KoMakeSound(aiff, "0.2 sine 300", 22050));
    EXPECT_TRUE(dialog.DoOpenFile(aiff));
    EXPECT_EQ(dialog.mRateLabel->GetLabel(), "22050");
    EXPECT_EQ(dialog.mFormatLabel->GetLabel(), "AIFF");
}

TEST_F(KoAppTest, OpeningASoundFileRunsTheAnalysisDialogForIt)
{
    wxString path;
    wxTEST_DIALOG(App().DoOpen(kChord),
                  KoExpectDialog<KoAnalyzeDialog>(wxID_CANCEL, [&](KoAnalyzeDialog* d) { path = d->mPath; }));
    EXPECT_EQ(path, kChord);
    EXPECT_TRUE(Documents().empty());

    wxTEST_DIALOG(App().OpenStartupArguments({kChord}),
                  KoExpectDialog<KoAnalyzeDialog>(wxID_CANCEL, [&](KoAnalyzeDialog* d) { path = d->mPath; }));
    EXPECT_EQ(path, kChord);
    EXPECT_TRUE(Documents().empty());
}

// Analyse the bundled example: 2.5 seconds of three steady tones (A3, A4,
// C#5) and a voice gliding up from about 330 Hz to about 362 Hz.
TEST_F(KoAppTest, AnalysingTheExampleMakesATitledDirtyDocument)
{
    KoLogCapture log;
    bool analysed = false;
    wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(Chord()), KoExpectDialog<KoAnalyzeDialog>(wxID_OK));
    ASSERT_TRUE(analysed);
    ASSERT_EQ(Documents().size(), 1u);
    KoDocument* document = Documents()[0];
    EXPECT_TRUE(document->IsShown());
    EXPECT_EQ(document->GetTitle(), "Analysis-chord.wav");
    EXPECT_TRUE(document->IsDirty());
    EXPECT_EQ(document->mSourcePath, kChord);
    EXPECT_DOUBLE_EQ(document->mAnalysisRate, 44100.0);
    EXPECT_EQ(document->mNameValues.at(kKoAnalysisHopKey), KoNameValue(1024.0));
    EXPECT_EQ(document->mSavePath, wxString());
    EXPECT_EQ(gOpenProgressDialog, nullptr);
    EXPECT_TRUE(log.Contains("fftsize 16384, windsize 5433, hopsize 1024"));
    EXPECT_TRUE(log.Contains("Closing sound file"));

    // The partials that last the whole sound are its four voices; each is
    // described by its frequency at 0.5 s and at 2 s, away from the ends.
    const Ko_ParSet& partials = *document->Partials();
    struct Voice {
        float early;  // Hz at 0.5 s
        float late;   // Hz at 2 s
    };
    std::vector<Voice> voices;
    for (int32_t i = 0; i < partials.PartialCount(); ++i) {
        const Ko_Par& partial = *partials.Partial(i);
        if (partial.startTime > 0.1f || partial.endTime < 2.3f)
            continue;
        std::vector<float> values(size_t(partial.dataTypeCount));
        Voice voice{};
        ASSERT_TRUE(partial.InterpAllValues(0.5f, values.data()));
        voice.early = values[kParFrequency];
        ASSERT_TRUE(partial.InterpAllValues(2.0f, values.data()));
        voice.late = values[kParFrequency];
        voices.push_back(voice);
    }
    ASSERT_EQ(voices.size(), 4u);
    std::sort(voices.begin(), voices.end(), [](const Voice& a, const Voice& b) { return a.early < b.early; });
    for (size_t i : {0, 2, 3}) {
        const float note = std::array<float, 4>{220.0f, 0.0f, 440.0f, 554.37f}[i];
        EXPECT_NEAR(voices[i].early, note, note * 0.005f) << "voice " << i;
        EXPECT_NEAR(voices[i].late, note, note * 0.005f) << "voice " << i;
    }
    EXPECT_NEAR(voices[1].early, 336.0f, 4.0f);
    EXPECT_NEAR(voices[1].late, 354.0f, 4.0f);

    // Saving proposes the sound's name.
    Answer("");
    ASSERT_TRUE(Command(document, kCmdSave));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].fileName, "chord.sdif");
}

TEST_F(KoAppTest, MinimumPitchTextReachesTheAnalysis)
{
    KoLogCapture log;
    wxTEST_DIALOG(KoApp::DoAnalyzeDialog(Chord()),
                  KoExpectDialog<KoAnalyzeDialog>(wxID_OK, [](KoAnalyzeDialog* dialog) {
                      dialog->TransferDataToWindow();
                      Fields(dialog)[2]->ChangeValue("100");
                      dialog->TransferDataFromWindow();
                  }));
    EXPECT_TRUE(log.Contains("fftsize 4096, windsize 1739, hopsize 256"));
    EXPECT_EQ(Documents().size(), 1u);

    // Text that is no number gives 0: the default settings.
    log.Clear();
    wxTEST_DIALOG(KoApp::DoAnalyzeDialog(Chord()),
                  KoExpectDialog<KoAnalyzeDialog>(wxID_OK, [](KoAnalyzeDialog* dialog) {
                      dialog->mMinimumPitchText = "";
                  }));
    EXPECT_TRUE(log.Contains("fftsize 8192, windsize 4095, hopsize 512"));
    EXPECT_EQ(Documents().size(), 2u);
}

TEST_F(KoAppTest, CancellingTheAnalysisClosesTheNewDocument)
{
    KoCancelAtFirstEvents cancel("Analyze");
    KoLogCapture log;
    bool analysed = true;
    wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(Chord()), KoExpectDialog<KoAnalyzeDialog>(wxID_OK));
    EXPECT_FALSE(analysed);
    FlushDestroyed();
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(log.Contains("Closing sound file"));
    EXPECT_EQ(gOpenProgressDialog, nullptr);
}

TEST_F(KoAppTest, CancellingTheAnalysisDialogMakesNoDocument)
{
    bool analysed = true;
    wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(nullptr), KoExpectDialog<KoAnalyzeDialog>(wxID_CANCEL));
    EXPECT_FALSE(analysed);
    EXPECT_TRUE(Documents().empty());
}

}
