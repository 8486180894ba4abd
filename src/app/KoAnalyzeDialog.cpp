/*
 * Builds the sound-analysis dialog and turns what its fields hold into an analysis request. The
 * constructor lays out the file's details, five numeric fields bound by validators to the member
 * strings, and the buttons, after loading the pitches and hop from the stored configuration.
 * DoOpenFile checks a sound file and resets start and end to its span. ShowDerivedHop keeps the
 * hop field showing the hop computed from the minimum pitch, using mShownDerivedHop to tell that
 * value from a typed one. Analyze validates, copies the fields into the strings, and only then
 * lets AcceptSettings parse them through KoAnalysisRequestFrom.
 */
#include "app/KoAnalyzeDialog.h"

#include "analysis/KoSoundFile.h"
#include "appkit/KoCommandIds.h"
#include "appkit/KoFileChooser.h"
#include "appkit/KoUtils.h"
#include "base/KoErrorBox.h"
#include "base/KoPath.h"
#include "document/KoCommandRules.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Shared by the button and the Ctrl+O accelerator, so both reach OnOpen.
constexpr int kOpenFileButton = 1100;
constexpr int kLabelWidth = 80;

// The settings the dialog remembers from one analysis to the next.
constexpr const char* kMinimumPitchKey = "analysis-minimum-pitch";
constexpr const char* kMaximumPitchKey = "analysis-maximum-pitch";
constexpr const char* kHopSizeKey = "analysis-hop-size";  // samples, or "derived"
// Stored instead of a number, so that the next dialog recomputes the hop rather than reusing a
// stale one.
constexpr const char* kDerivedHop = "derived";

// Labels take the width their text needs: the toolkit's fonts are wider than
// the 80 pixels the layout was drawn for.
wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
}

// Fixed width with no autoresize; the middle of a long path is elided, so both its start and the
// file name stay visible.
wxStaticText* Value(wxWindow* parent, int width)
{
    return new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                            wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
}

// The validator binds the control to *value: TransferDataToWindow and TransferDataFromWindow copy
// between them, so the string must live as long as the control. The dialog's members do.
wxTextCtrl* Field(wxWindow* parent, wxString* value)
{
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                          wxSize(kLabelWidth, -1), 0, wxTextValidator(wxFILTER_NUMERIC, value));
}

wxString Remembered(const char* key, const wxString& otherwise)
{
    // Get(false) creates no configuration object, so with none the fallback is returned.
    wxConfigBase* config = wxConfigBase::Get(false);
    return config ? config->Read(key, otherwise) : otherwise;
}

void Remember(const char* key, const wxString& value)
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(key, value);
}

}

// The texts are parsed in field order, and the first one that fails decides the sentence. request
// is written only when the refusal is empty, so a refused call leaves the caller's request as it
// was.
std::string KoAnalysisRequestFrom(const KoAnalysisTexts& texts, int sampleRate, int64_t frames,
                                  KoAnalysisRequest& request)
{
    KoAnalysisRequest asked;
    const struct {
        const std::string& text;
        const char* refusal;
    } numbers[] = {{texts.startTime, "The start time is not a number."},
                   {texts.endTime, "The end time is not a number."},
                   {texts.minimumPitch, "The minimum pitch is not a number."},
                   {texts.maximumPitch, "The maximum pitch is not a number."}};
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> value = KoParseFiniteNumber(numbers[i].text);
        if (!value)
            return numbers[i].refusal;
        values[i] = *value;
    }
    asked.startTime = values[0];
    asked.endTime = values[1];
    asked.minimumPitch = float(values[2]);
    asked.maximumPitch = float(values[3]);
    // An untyped or empty hop leaves asked.hopSize unset, which asks for the derived hop.
    if (texts.hopTyped && !texts.hopSize.empty()) {
        const std::optional<double> hop = KoParseFiniteNumber(texts.hopSize);
        // "512" passes; "512.5" fails as not whole, and "-1" and "2e9" fail the range. The upper
        // bound keeps the conversion to unsigned in range.
        if (!hop || *hop != std::floor(*hop) || *hop < 0 || *hop > 1e9)
            return "The hop size must be a whole number of samples.";
        asked.hopSize = unsigned(*hop);
    }
    // The rate is clamped to at least 1 before the unsigned conversion, so a zero or negative rate
    // never becomes 0 or wraps.
    std::string refusal = KoAnalysisRefusal(asked, unsigned(std::max(sampleRate, 1)), frames);
    if (refusal.empty())
        request = asked;
    return refusal;
}

wxString KoEndTimeText(int sampleRate, int64_t frames)
{
    // With 44100 Hz and 100000 frames the duration is 2.26757 s; ceil(2267.57) / 1000 gives
    // "2.268". With a zero rate the text is "0.000".
    const double duration = sampleRate > 0 ? double(frames) / double(sampleRate) : 0;
    return wxString::Format("%.3f", std::ceil(duration * 1000) / 1000);
}

KoAnalyzeDialog::KoAnalyzeDialog(const wxString* path)
    : wxDialog(nullptr, wxID_ANY, "Sinusoidal Partials Analysis", wxDefaultPosition,
               wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxSTAY_ON_TOP)
{
    const int centred = wxALIGN_CENTER_VERTICAL;
    const int label = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT;

    // The sound file: its path, rate and format, and the button to choose it.
    auto* file = new wxFlexGridSizer(2, 8, 8);
    mFileNameLabel = Value(this, 320);
    mRateLabel = Value(this, kLabelWidth);
    mFormatLabel = Value(this, kLabelWidth);
    file->Add(Label(this, "Sound File:"), 0, label);
    file->Add(mFileNameLabel, 0, centred);
    file->Add(Label(this, "Sampling Rate:"), 0, label);
    auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
    formatRow->Add(mRateLabel, 0, centred);
    formatRow->Add(Label(this, "Format:"), 0, centred | wxLEFT, 8);
    formatRow->Add(mFormatLabel, 0, centred | wxLEFT, 8);
    file->Add(formatRow);

    // The settings, one per row: label, field, unit.
    auto* settings = new wxFlexGridSizer(6, 8, 8);
    auto addSetting = [&](const wxString& text, wxString* value, const wxString& unit) {
        settings->Add(Label(this, text), 0, label);
        settings->Add(Field(this, value), 0, centred);
        settings->Add(new wxStaticText(this, wxID_ANY, unit), 0, centred);
    };
    // Remembered texts replace the member defaults before addSetting binds the fields to them.
    mMinimumPitchText = Remembered(kMinimumPitchKey, mMinimumPitchText);
    mMaximumPitchText = Remembered(kMaximumPitchKey, mMaximumPitchText);
    const wxString hop = Remembered(kHopSizeKey, kDerivedHop);
    // A stored "derived" becomes an empty hop text, which ShowDerivedHop then fills with the
    // computed hop.
    mHopSizeText = hop != kDerivedHop ? hop : wxString();
    addSetting("Start Time:", &mStartTimeText, "sec.");
    addSetting("End Time:", &mEndTimeText, "sec.");
    addSetting("Minimum Pitch:", &mMinimumPitchText, "Hz");
    // The grid has six columns and a setting fills three, so three spacers end the row and each
    // setting gets its own row.
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    addSetting("Maximum Pitch:", &mMaximumPitchText, "Hz");
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    addSetting("Hop Size:", &mHopSizeText, "samples");
    // The fields in the order they were added: start, end, minimum, maximum, hop.
    std::vector<wxTextCtrl*> fields;
    // Field's return value is dropped in addSetting, so the controls are found again in add order.
    // Index 2 is the minimum pitch and 4 is the hop, and any new or reordered setting must update
    // these indices.
    for (wxSizerItem* item : settings->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(item->GetWindow()))
            fields.push_back(field);
    }
    mMinimumPitchField = fields[2];
    mHopSizeField = fields[4];
    mProblemLabel = new wxStaticText(this, wxID_ANY, wxEmptyString);
    mProblemLabel->SetForegroundColour(*wxRED);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kButtonCancel, "Cancel"), 0, wxRIGHT, 12);
    mAnalyzeButton = new wxButton(this, kButtonOK, "Analyze");
    mAnalyzeButton->SetDefault();
    // Stays disabled until DoOpenFile accepts a file.
    mAnalyzeButton->Disable();
    buttons->Add(mAnalyzeButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(file, 0, wxALL, 8);
    column->Add(new wxButton(this, kOpenFileButton, "Open File..."), 0, wxLEFT, 136);
    column->AddSpacer(16);
    column->Add(settings, 0, wxLEFT | wxRIGHT, 8);
    column->AddSpacer(8);
    column->Add(mProblemLabel, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->AddSpacer(8);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);

    // Ctrl+. and Escape arrive as menu events carrying kButtonCancel, which the next Bind turns
    // into EndDialog.
    wxAcceleratorEntry keys[3];
    keys[0].Set(wxACCEL_CTRL, '.', kButtonCancel);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, kButtonCancel);
    keys[2].Set(wxACCEL_CTRL, 'O', kOpenFileButton);
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EndDialog(kButtonCancel); }, kButtonCancel);
    Bind(wxEVT_MENU, &KoAnalyzeDialog::OnOpen, this, kOpenFileButton);
    Bind(wxEVT_BUTTON, &KoAnalyzeDialog::OnOpen, this, kOpenFileButton);

    Bind(wxEVT_BUTTON, &KoAnalyzeDialog::OnAnalyze, this, kButtonOK);
    // This must come before ShowDerivedHop, which reads the minimum pitch and hop fields.
    TransferDataToWindow();
    ShowDerivedHop();
    // Every edit of the minimum pitch recomputes the hop. ChangeValue sends no text event, so
    // writing the hop field starts no loop.
    mMinimumPitchField->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ShowDerivedHop(); });
    // The toolkit gives the focus to the first button when the dialog
    // shows; with a file chosen, Return must choose Analyze instead.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && mAnalyzeButton->IsEnabled())
            CallAfter([this] { mAnalyzeButton->SetFocus(); });
    });

    CentreOnScreen(wxHORIZONTAL);
    // Centred horizontally, then lowered by 120 pixels.
    Move(GetPosition().x, GetPosition().y + 120);

    // Opened last, once every label, field and button it updates exists.
    if (path)
        DoOpenFile(*path);
}

void KoAnalyzeDialog::OnOpen(wxCommandEvent&)
{
    KoFileRequest request;
    request.kind = KoFileRequest::kOpen;
    request.message = "Select a sound file";
    // The chooser starts in the accepted file's folder, or its own default before any file is
    // accepted.
    request.directory = mPath.empty() ? wxString() : wxFileName(mPath).GetPath();
    request.wildcard = "All files (*.*)|*.*|AIFF files (*.aiff)|*.aiff|AIF files (*.aif)|*.aif|"
                       "WAV files (*.wav)|*.wav|snd files (*.snd)|*.snd";
    request.parent = this;
    const wxString chosen = KoChooseFile(request);
    // A cancelled chooser returns an empty string, and nothing changes.
    if (!chosen.empty())
        DoOpenFile(chosen);
}

bool KoAnalyzeDialog::DoOpenFile(const wxString& path)
{
    int rate = 0;
    int64_t frames = 0;
    std::string format;
    // Fills rate, format and frames. On failure the dialog's state is left untouched.
    if (!CheckSoundFile(KoStd(path), &rate, format, &frames)) {
        ShowErrorDialog("Error opening file \"" + FileNameFromPath(KoStd(path)) + "\".",
                        "This may not be a valid soundfile.");
        return false;
    }
    mPath = path;
    mFileNameLabel->SetLabel(path);
    mFileNameLabel->SetToolTip(path);
    mFormatLabel->SetLabel(KoWx(format));
    mRateLabel->SetLabel(wxString::Format("%d", rate));
    mAnalyzeButton->Enable();
    mSampleRate = rate;
    mFrames = frames;
    // Start and end are the new file's, the rest stays as typed.
    TransferDataFromWindow();
    mStartTimeText = "0.0";
    mEndTimeText = KoEndTimeText(rate, frames);
    TransferDataToWindow();
    // The rate has changed, so a derived hop shown in the field is recomputed.
    ShowDerivedHop();
    // Clears an earlier refusal.
    mProblemLabel->SetLabel(wxEmptyString);
    // Return now chooses Analyze, not Open File... again.
    mAnalyzeButton->SetFocus();
    return true;
}

void KoAnalyzeDialog::ShowDerivedHop()
{
    const wxString shown = mHopSizeField->GetValue();
    // A field holding "256" while "512" was derived counts as typed and is left alone. An empty
    // field is refilled.
    if (!shown.empty() && shown != mShownDerivedHop)
        return;
    const std::optional<double> pitch = KoParseFiniteNumber(KoStd(mMinimumPitchField->GetValue()));
    // A pitch that does not parse gives hop 0, which is shown as an empty field.
    const unsigned hop = pitch ? KoDerivedHopSize(float(*pitch), unsigned(std::max(mSampleRate, 1))) : 0;
    mShownDerivedHop = hop > 0 ? wxString::Format("%u", hop) : wxString();
    // The validator's string too, so that the dialog's own transfers keep it.
    mHopSizeText = mShownDerivedHop;
    mHopSizeField->ChangeValue(mShownDerivedHop);
}

bool KoAnalyzeDialog::AcceptSettings()
{
    KoAnalysisTexts texts{KoStd(mStartTimeText), KoStd(mEndTimeText),   KoStd(mMinimumPitchText),
                          KoStd(mMaximumPitchText), KoStd(mHopSizeText),
                          mHopSizeText != mShownDerivedHop};
    const std::string refusal = KoAnalysisRequestFrom(texts, mSampleRate, mFrames, mRequest);
    mProblemLabel->SetLabel(KoWx(refusal));
    // Wrapped to the client width less the two 8-pixel margins. Layout gives the label room for
    // its new height.
    mProblemLabel->Wrap(GetClientSize().x - 16);
    Layout();
    if (!refusal.empty())
        return false;
    Remember(kMinimumPitchKey, mMinimumPitchText);
    Remember(kMaximumPitchKey, mMaximumPitchText);
    Remember(kHopSizeKey, mRequest.hopSize ? wxString::Format("%u", *mRequest.hopSize) : wxString(kDerivedHop));
    return true;
}

void KoAnalyzeDialog::ForgetSettings()
{
    // Does nothing when there is no configuration object.
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        for (const char* key : {kMinimumPitchKey, kMaximumPitchKey, kHopSizeKey})
            config->DeleteEntry(key);
    }
}

void KoAnalyzeDialog::OnAnalyze(wxCommandEvent&)
{
    // Short-circuit order matters: the numeric filters run first, then the fields are copied into
    // the strings AcceptSettings reads. On any failure the dialog stays open.
    if (Validate() && TransferDataFromWindow() && AcceptSettings())
        EndModal(kButtonOK);
}

bool KoIsSoundFile(const wxString& path)
{
    return CheckSoundFile(KoStd(path));
}
