// The analysis dialog and the road from a sound file to a document of
// partials: Open and the command line send sound files to the dialog, its
// Analyze button runs the analysis under a progress dialog into a new
// document.

#include "KoAppFixture.h"

#include "app/KoAnalyzeDialog.h"
#include "appkit/KoProgressDialog.h"
#include "base/KoProgress.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace {

// The bundled example sound, under the directory the build supplies as KORVO_EXAMPLES_DIR; several
// tests compare dialog paths and labels against this exact string.
const std::string kChord = std::string(KORVO_EXAMPLES_DIR) + "/chord.wav";

// Gives the example path as a wxString pointer, the form DoAnalyzeDialog and the dialog's
// constructor take; passing nullptr there means no file is chosen yet.
const wxString* Chord()
{
    // A function-local static, so the returned pointer stays valid for every test that uses it.
    static const wxString path = wxString::FromUTF8(kChord);
    return &path;
}

// The text fields of the dialog in their order on screen.
std::vector<wxTextCtrl*> Fields(KoAnalyzeDialog* dialog)
{
    // Only wxTextCtrl children are kept, so the tests read index 0 as the start time, 1 as the end
    // time, 2 as the minimum pitch, 3 as the maximum pitch and 4 as the hop size.
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
    }
    return fields;
}

TEST_F(KoAppTest, AnalysisDialogStartsWithItsDefaultsAndNoFile)
{
    // A null path means no sound is chosen, so Analyze starts disabled.
    KoAnalyzeDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Sinusoidal Partials Analysis");
    EXPECT_EQ(dialog.mPath, wxString());
    EXPECT_FALSE(dialog.mAnalyzeButton->IsEnabled());
    EXPECT_EQ(dialog.mAnalyzeButton->GetLabel(), "Analyze");
    EXPECT_EQ(dialog.mAnalyzeButton->GetId(), wxID_OK);
    // The fields are read only after TransferDataToWindow has shown the dialog's texts in them.
    ASSERT_TRUE(dialog.TransferDataToWindow());
    std::vector<std::string> texts;
    for (wxTextCtrl* field : Fields(&dialog))
        texts.push_back(field->GetValue().utf8_string());
    // The hop field shows the hop the minimum pitch derives (at 44100 Hz
    // until a file gives its rate).
    EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "10.0", "32", "20000", "1024"}));
    std::vector<std::string> labels;
    // Static texts with empty labels are skipped; each expected label only has to appear somewhere
    // among the rest.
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
    // Pressing Open File... is sent as a button event with id 1100; the chooser takes its answer
    // from the queue that Answer filled.
    wxCommandEvent open(wxEVT_BUTTON, 1100);
    dialog.ProcessWindowEvent(open);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].message, "Select a sound file");
    EXPECT_EQ(mRequests[0].wildcard, "All files (*.*)|*.*|AIFF files (*.aiff)|*.aiff|AIF files (*.aif)|*.aif|"
                                     "WAV files (*.wav)|*.wav|snd files (*.snd)|*.snd");
    // A sound that opens sets the path, the name, rate and format labels, and enables Analyze.
    EXPECT_EQ(dialog.mPath, kChord);
    EXPECT_EQ(dialog.mFileNameLabel->GetLabel(), kChord);
    EXPECT_EQ(dialog.mRateLabel->GetLabel(), "44100");
    EXPECT_EQ(dialog.mFormatLabel->GetLabel(), "WAV");
    EXPECT_TRUE(dialog.mAnalyzeButton->IsEnabled());

    // A file that is no sound: an error box, and the last sound stays.
    const std::string text = mTemp.File("notes.txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog reads it.
    std::ofstream(text) << "not a sound\n";
    Answer(text);
    dialog.ProcessWindowEvent(open);
    // The second request starts in the examples directory, where the first chosen file lives.
    EXPECT_EQ(mRequests[1].directory, std::string(KORVO_EXAMPLES_DIR));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0], std::make_pair(std::string("Error opening file \"notes.txt\"."),
                                                       std::string("This may not be a valid soundfile.")));
    // The refused file leaves the path from chord.wav and keeps Analyze enabled.
    EXPECT_EQ(dialog.mPath, kChord);
    EXPECT_TRUE(dialog.mAnalyzeButton->IsEnabled());

    // An AIFF file made with sox shows its own rate and format.
    const std::string aiff = mTemp.File("voice.aiff");
    // Makes 0.2 s of a 300 Hz sine at 22050 Hz; DoOpenFile opens it directly, without a file
    // request.
    ASSERT_TRUE(KoMakeSound(aiff, "0.2 sine 300", 22050));
    EXPECT_TRUE(dialog.DoOpenFile(aiff));
    EXPECT_EQ(dialog.mRateLabel->GetLabel(), "22050");
    EXPECT_EQ(dialog.mFormatLabel->GetLabel(), "AIFF");
}

TEST_F(KoAppTest, OpeningASoundFileRunsTheAnalysisDialogForIt)
{
    wxString path;
    // Open and the startup arguments must both bring up the dialog with the file already set;
    // Cancel then leaves no document.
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
    // DoAnalyzeDialog returns whether a document was made; answering OK runs the analysis straight
    // away.
    wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(Chord()), KoExpectDialog<KoAnalyzeDialog>(wxID_OK));
    ASSERT_TRUE(analysed);
    ASSERT_EQ(Documents().size(), 1u);
    KoDocument* document = Documents()[0];
    EXPECT_TRUE(document->IsShown());
    EXPECT_EQ(document->GetTitle(), "Analysis-chord.wav");
    // A fresh analysis is dirty and has no save path, so saving asks for a place, as the end of
    // this test shows.
    EXPECT_TRUE(document->IsDirty());
    EXPECT_EQ(document->mSourcePath, kChord);
    EXPECT_DOUBLE_EQ(document->mAnalysisRate, 44100.0);
    EXPECT_EQ(document->mNameValues.at(kKoAnalysisHopKey), KoNameValue(1024.0));
    EXPECT_EQ(document->mSavePath, wxString());
    // The progress dialog is gone once the analysis returns.
    EXPECT_EQ(gOpenProgressDialog, nullptr);
    // With the default 32 Hz minimum pitch the log shows an FFT of 16384, a window of 5433 samples
    // and a hop of 1024.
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
        // Keeps only partials that start by 0.1 s and last to 2.3 s of the 2.5 s sound, which
        // leaves out short fragments.
        if (partial.startTime > 0.1f || partial.endTime < 2.3f)
            continue;
        // InterpAllValues writes one value for each data type, so the buffer is sized by
        // dataTypeCount.
        std::vector<float> values(size_t(partial.dataTypeCount));
        Voice voice{};
        ASSERT_TRUE(partial.InterpAllValues(0.5f, values.data()));
        voice.early = values[kParFrequency];
        ASSERT_TRUE(partial.InterpAllValues(2.0f, values.data()));
        voice.late = values[kParFrequency];
        voices.push_back(voice);
    }
    ASSERT_EQ(voices.size(), 4u);
    // Sorting by the early frequency puts the glide, near 336 Hz, at index 1, between A3 at 220 Hz
    // and A4 at 440 Hz.
    std::sort(voices.begin(), voices.end(), [](const Voice& a, const Voice& b) { return a.early < b.early; });
    for (size_t i : {0, 2, 3}) {
        // Entry 1 of the table is never used, because the glide is checked on its own below; each
        // tone may be off by 0.5 %, so 220 Hz allows 1.1 Hz.
        const float note = std::array<float, 4>{220.0f, 0.0f, 440.0f, 554.37f}[i];
        EXPECT_NEAR(voices[i].early, note, note * 0.005f) << "voice " << i;
        EXPECT_NEAR(voices[i].late, note, note * 0.005f) << "voice " << i;
    }
    // The glide must be within 4 Hz of 336 Hz at 0.5 s and of 354 Hz at 2 s.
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
                      // ChangeValue sets the minimum pitch without sending a text event, and
                      // TransferDataFromWindow then copies the field into the dialog's texts.
                      Fields(dialog)[2]->ChangeValue("100");
                      dialog->TransferDataFromWindow();
                  }));
    // At 100 Hz everything shrinks: an FFT of 4096, a window of 1739 and a hop of 256, a quarter
    // of the 32 Hz hop.
    EXPECT_TRUE(log.Contains("fftsize 4096, windsize 1739, hopsize 256"));
    EXPECT_EQ(Documents().size(), 1u);

    // Text that is no number is refused: no analysis, no document.
    log.Clear();
    wxString refusal;
    wxTEST_DIALOG(KoApp::DoAnalyzeDialog(Chord()),
                  KoExpectDialog<KoAnalyzeDialog>(wxID_OK, [&](KoAnalyzeDialog* dialog) {
                      // The text is set directly and AcceptSettings is called by hand, so the
                      // refusal can be read before the OK answer closes the dialog.
                      dialog->mMinimumPitchText = "";
                      dialog->AcceptSettings();
                      refusal = dialog->mProblemLabel->GetLabel();
                  }));
    EXPECT_EQ(refusal, "The minimum pitch is not a number.");
    // No analysis runs, and the count stays at the one document from the first run.
    EXPECT_FALSE(log.Contains("fftsize"));
    EXPECT_EQ(Documents().size(), 1u);
}

TEST_F(KoAppTest, CancellingTheAnalysisClosesTheNewDocument)
{
    // Sets the cancel flag on the progress dialog titled Analyze the first time the analysis lets
    // events run; the earlier sink comes back when cancel leaves scope.
    KoCancelAtFirstEvents cancel("Analyze");
    KoLogCapture log;
    bool analysed = true;
    wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(Chord()), KoExpectDialog<KoAnalyzeDialog>(wxID_OK));
    // A cancelled analysis returns false but still closes the sound file and the progress dialog.
    EXPECT_FALSE(analysed);
    // The new document is destroyed later, so pending deletes are flushed before counting.
    FlushDestroyed();
    EXPECT_TRUE(Documents().empty());
    EXPECT_TRUE(log.Contains("Closing sound file"));
    EXPECT_EQ(gOpenProgressDialog, nullptr);
}

TEST_F(KoAppTest, CancellingTheAnalysisDialogMakesNoDocument)
{
    bool analysed = true;
    // Cancelling the dialog itself returns false and makes no document.
    wxTEST_DIALOG(analysed = KoApp::DoAnalyzeDialog(nullptr), KoExpectDialog<KoAnalyzeDialog>(wxID_CANCEL));
    EXPECT_FALSE(analysed);
    EXPECT_TRUE(Documents().empty());
}

}

namespace {

// The dialog the application is running modally, once it shows.
KoAnalyzeDialog* ShownAnalysisDialog()
{
    KoAnalyzeDialog* shown = nullptr;
    // Polls the top-level windows until a KoAnalyzeDialog is shown on screen; if several are
    // shown, the last one found is returned.
    KoYieldUntil([&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<KoAnalyzeDialog*>(window);
            if (dialog && dialog->IsShownOnScreen())
                shown = dialog;
        }
        return shown != nullptr;
    });
    return shown;
}

// Puts the pointer (and so, under Xvfb, the keyboard) over the dialog.
void PointAt(wxWindow* window)
{
    // Waits for the dialog's top-level window to settle, so its screen rectangle is final before
    // the pointer moves there.
    KoWaitUntilSettled(static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window)));
    wxUIActionSimulator user;
    KoMovePointer(user, window->GetScreenRect().GetPosition() + wxPoint(20, 20));
}

// Types `text` into a field as the user does: the field takes the focus,
// its text is selected and the keys replace it.
void TypeInto(wxTextCtrl* field, const char* text)
{
    field->SetFocus();
    // Focus may arrive later than SetFocus, so the keys wait for it and then replace the selected
    // text.
    KoYieldUntil([&] { return field->HasFocus(); });
    field->SelectAll();
    wxUIActionSimulator user;
    user.Text(text);
    // Returns only once the field shows exactly the typed text.
    KoYieldUntil([&] { return field->GetValue() == text; });
}

void PressReturn()
{
    wxUIActionSimulator user;
    // Fails the test if the simulated Return could not be typed.
    EXPECT_TRUE(KoTypeKey(user, WXK_RETURN));
}

}

TEST_F(KoAppTest, AnalysisDialogTextsBecomeARequestOrASentence)
{
    // The example's 2.5 s at 44100 Hz.
    const int64_t frames = 110250;
    // One set of dialog texts per row; the sixth value says whether the hop was typed.
    struct Case {
        KoAnalysisTexts texts;
        const char* refusal;  // empty: accepted
    };
    // The accepted rows include an end past the sound ("99"), blanks around a number and a typed
    // hop of 16, the lowest allowed. "1e999" overflows a double and counts as no number. The hop
    // limit 2716 is half the 5433-sample window used at 32 Hz.
    const Case cases[] = {
        {{"0.0", "2.500", "32", "20000", "1024", false}, ""},
        {{"1.0", "2.0", "100", "700", "", false}, ""},
        {{"0", "99", "32", "20000", "256", true}, ""},
        {{" 1.5 ", "2", "32", "20000", "16", true}, ""},
        {{"", "2", "32", "20000", "1024", false}, "The start time is not a number."},
        {{"0", "two", "32", "20000", "1024", false}, "The end time is not a number."},
        {{"0", "2", "1e999", "20000", "1024", false}, "The minimum pitch is not a number."},
        {{"0", "2", "32", "-", "1024", false}, "The maximum pitch is not a number."},
        {{"0", "2", "32", "20000", "12.5", true}, "The hop size must be a whole number of samples."},
        {{"-1", "2", "32", "20000", "1024", false}, "The start time cannot be before 0 seconds."},
        {{"2", "1", "32", "20000", "1024", false}, "The end time must be later than the start time."},
        {{"2.5", "3", "32", "20000", "1024", false},
         "The start time must be before the end of the sound (2.500 seconds)."},
        {{"0", "2", "32", "0", "1024", false}, "The maximum pitch must be above 0 Hz."},
        {{"0", "2", "32", "20000", "8", true},
         "The hop size must be from 16 to 2716 samples (half the window length) for a minimum pitch of 32 Hz."},
        {{"0", "2", "32", "20000", "4000", true},
         "The hop size must be from 16 to 2716 samples (half the window length) for a minimum pitch of 32 Hz."},
    };
    for (const Case& c : cases) {
        KoAnalysisRequest request;
        // -1 marks the request as untouched, so the check below can tell a refusal from a filled
        // request.
        request.minimumPitch = -1;
        // The result is the refusal sentence, or empty when the texts are accepted.
        EXPECT_EQ(KoAnalysisRequestFrom(c.texts, 44100, frames, request), c.refusal) << c.texts.startTime;
        EXPECT_EQ(request.minimumPitch == -1, *c.refusal != 0) << "a refusal leaves the request alone";
    }
    KoAnalysisRequest request;
    // Checks the filled fields of an accepted request: the times as doubles, the pitches as floats
    // and the typed hop of 256.
    ASSERT_EQ(KoAnalysisRequestFrom({"1.0", "2.0", "100", "700", "256", true}, 44100, frames, request), "");
    EXPECT_EQ(request.startTime, 1.0);
    EXPECT_EQ(request.endTime, 2.0);
    EXPECT_EQ(request.minimumPitch, 100.0f);
    EXPECT_EQ(request.maximumPitch, 700.0f);
    EXPECT_EQ(request.hopSize, 256u);
    ASSERT_EQ(KoAnalysisRequestFrom({"0", "2", "32", "20000", "1024", false}, 44100, frames, request), "");
    // Because the hop flag is false here, the hop text 1024 is ignored and hopSize stays 0.
    EXPECT_FALSE(request.hopSize) << "the hop shown but not typed is derived";
}

TEST_F(KoAppTest, AnalysisDialogShowsTheDurationAndTheDerivedHop)
{
    KoAnalyzeDialog dialog(nullptr);
    const std::vector<wxTextCtrl*> fields = Fields(&dialog);
    ASSERT_EQ(fields.size(), 5u);
    // Opening the sound sets the end time to its 2.500 s and the hop for 44100 Hz.
    ASSERT_TRUE(dialog.DoOpenFile(kChord));
    EXPECT_EQ(fields[0]->GetValue(), "0.0");
    EXPECT_EQ(fields[1]->GetValue(), "2.500");
    EXPECT_EQ(fields[4]->GetValue(), "1024");

    // The hop follows the minimum pitch as it is typed...
    const struct {
        const char* minimumPitch;
        const char* hop;
    } follows[] = {{"100", "256"}, {"40", "1024"}, {"0", "512"}, {"abc", ""}, {"32", "1024"}};
    // SetValue sends a text event, so the dialog works out the hop again after each change: 100 Hz
    // gives 256, 40 Hz gives 1024, 0 gives 512 and "abc" empties the field.
    for (const auto& f : follows) {
        fields[2]->SetValue(f.minimumPitch);
        EXPECT_EQ(fields[4]->GetValue(), f.hop) << f.minimumPitch;
    }
    // ...until a hop is typed; emptied, the field follows again.
    fields[4]->SetValue("300");
    fields[2]->SetValue("100");
    EXPECT_EQ(fields[4]->GetValue(), "300");
    fields[4]->SetValue("");
    fields[2]->SetValue("32");
    EXPECT_EQ(fields[4]->GetValue(), "1024");

    // Another file: its own duration and rate (22050 Hz: half the hop).
    const std::string aiff = mTemp.File("short.aiff");
    ASSERT_TRUE(KoMakeSound(aiff, "0.2 sine 300", 22050));
    // A start time typed before the new file opens is put back to 0.0 by the file.
    fields[0]->SetValue("0.1");
    ASSERT_TRUE(dialog.DoOpenFile(aiff));
    EXPECT_EQ(fields[0]->GetValue(), "0.0");
    EXPECT_EQ(fields[1]->GetValue(), "0.200");
    // Compared with KoDerivedHopSize itself rather than with a fixed number.
    EXPECT_EQ(fields[4]->GetValue(), wxString::Format("%u", KoDerivedHopSize(32, 22050)));
}

TEST_F(KoAppTest, AnalysisDialogRemembersPitchesAndATypedHop)
{
    {
        // Settings accepted in this dialog outlive it: the minimum and maximum pitch and the typed
        // hop reappear in the next dialog.
        KoAnalyzeDialog dialog(Chord());
        // The transfer runs first, so the texts hold the fields' values before some of them are
        // overwritten.
        dialog.TransferDataFromWindow();
        dialog.mStartTimeText = "1";
        dialog.mMinimumPitchText = "50";
        dialog.mMaximumPitchText = "5000";
        dialog.mHopSizeText = "300";
        // A typed hop of 300 reaches the request unchanged.
        ASSERT_TRUE(dialog.AcceptSettings());
        EXPECT_EQ(dialog.mRequest.hopSize, 300u);
    }
    {
        KoAnalyzeDialog dialog(nullptr);
        std::vector<std::string> texts;
        for (wxTextCtrl* field : Fields(&dialog))
            texts.push_back(field->GetValue().utf8_string());
        // Start and end are each file's own.
        EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "10.0", "50", "5000", "300"}));
        // The user empties the hop field: the hop is derived again.
        Fields(&dialog)[4]->SetValue("");
        // After the hop field is emptied, the accepted request has hopSize 0, so the hop is
        // derived again.
        ASSERT_TRUE(dialog.DoOpenFile(kChord));
        dialog.TransferDataFromWindow();
        ASSERT_TRUE(dialog.AcceptSettings());
        EXPECT_FALSE(dialog.mRequest.hopSize);
    }
    // A third dialog shows the hop derived for the remembered 50 Hz, not the earlier 300.
    KoAnalyzeDialog dialog(nullptr);
    EXPECT_EQ(Fields(&dialog)[4]->GetValue(), wxString::Format("%u", KoDerivedHopSize(50, 44100)))
        << "\"derived\" was remembered";
}

TEST_F(KoAppTest, TypingAStretchIntoTheDialogAnalysesOnlyThatStretch)
{
    // This test drives the real modal dialog with simulated input, so the hook that cancels
    // unexpected dialogs is removed.
    AllowRealDialogs();
    std::vector<std::string> refusals;
    // CallAfter runs this script inside the modal loop that DoAnalyzeDialog starts below.
    wxTheApp->CallAfter([&] {
        KoAnalyzeDialog* dialog = ShownAnalysisDialog();
        ASSERT_TRUE(dialog);
        PointAt(dialog);
        const std::vector<wxTextCtrl*> fields = Fields(dialog);
        // A start past the end time: the dialog says why and stays.
        TypeInto(fields[0], "3.0");
        PressReturn();
        EXPECT_TRUE(KoYieldUntil([&] { return !dialog->mProblemLabel->GetLabel().empty(); }));
        refusals.push_back(dialog->mProblemLabel->GetLabel().utf8_string());
        EXPECT_TRUE(dialog->IsShown());
        TypeInto(fields[0], "1.0");
        TypeInto(fields[1], "2.0");
        // With 1.0 to 2.0 entered, Return is accepted and the analysis runs.
        PressReturn();
    });
    bool analysed = false;
    KoLogCapture log;
    analysed = KoApp::DoAnalyzeDialog(Chord());
    ASSERT_TRUE(analysed);
    EXPECT_EQ(refusals, std::vector<std::string>{"The end time must be later than the start time."});
    ASSERT_EQ(Documents().size(), 1u);
    const Ko_ParSet& set = *Documents()[0]->Partials();
    ASSERT_GT(set.PartialCount(), 3);
    // Every partial must lie between 1.0 s and 2.0 s.
    for (int32_t p = 0; p < set.PartialCount(); ++p) {
        EXPECT_GE(set.Partial(p)->startTime, 1.0f);
        EXPECT_LE(set.Partial(p)->endTime, 2.0f);
    }
}

TEST_F(KoAppTest, ReturnChoosesAnalyzeOnceAFileIsChosen)
{
    AllowRealDialogs();
    wxTheApp->CallAfter([&] {
        KoAnalyzeDialog* dialog = ShownAnalysisDialog();
        ASSERT_TRUE(dialog);
        PointAt(dialog);
        // Analyze must hold the focus once a file is set, which is what lets Return choose it.
        EXPECT_TRUE(KoYieldUntil([&] { return dialog->mAnalyzeButton->HasFocus(); }));
        PressReturn();
    });
    const size_t requests = mRequests.size();
    EXPECT_TRUE(KoApp::DoAnalyzeDialog(Chord()));
    // No new file request was made, so the given file was used as it was.
    EXPECT_EQ(mRequests.size(), requests) << "no file chooser";
    EXPECT_EQ(Documents().size(), 1u);
}
