#include "app/KoAnalyzeDialog.h"

#include "analysis/KoSoundFile.h"
#include "app/KoCommandIds.h"
#include "app/KoFileChooser.h"
#include "app/KoUtils.h"
#include "base/KoErrorBox.h"
#include "base/KoPath.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

constexpr int kOpenFileButton = 1100;
constexpr int kLabelWidth = 80;

// Labels take the width their text needs: the toolkit's fonts are wider than
// the 80 pixels the layout was drawn for.
wxStaticText* Label(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
}

wxStaticText* Value(wxWindow* parent, int width)
{
    return new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1),
                            wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
}

wxTextCtrl* Field(wxWindow* parent, wxString* value)
{
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                          wxSize(kLabelWidth, -1), 0, wxTextValidator(wxFILTER_NUMERIC, value));
}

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
    addSetting("Start Time:", &mStartTimeText, "sec.");
    addSetting("End Time:", &mEndTimeText, "sec.");
    addSetting("Minimum Pitch:", &mMinimumPitchText, "Hz");
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    addSetting("Maximum Pitch:", &mMaximumPitchText, "Hz");
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    settings->AddSpacer(0);
    addSetting("Hop Size:", &mHopSizeText, "samples");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kButtonCancel, "Cancel"), 0, wxRIGHT, 12);
    mAnalyzeButton = new wxButton(this, kButtonOK, "Analyze");
    mAnalyzeButton->SetDefault();
    mAnalyzeButton->Disable();
    buttons->Add(mAnalyzeButton);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(file, 0, wxALL, 8);
    column->Add(new wxButton(this, kOpenFileButton, "Open File..."), 0, wxLEFT, 136);
    column->AddSpacer(16);
    column->Add(settings, 0, wxLEFT | wxRIGHT, 8);
    column->AddSpacer(16);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(column);

    wxAcceleratorEntry keys[3];
    keys[0].Set(wxACCEL_CTRL, '.', kButtonCancel);
    keys[1].Set(wxACCEL_NORMAL, WXK_ESCAPE, kButtonCancel);
    keys[2].Set(wxACCEL_CTRL, 'O', kOpenFileButton);
    SetAcceleratorTable(wxAcceleratorTable(3, keys));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { EndDialog(kButtonCancel); }, kButtonCancel);
    Bind(wxEVT_MENU, &KoAnalyzeDialog::OnOpen, this, kOpenFileButton);
    Bind(wxEVT_BUTTON, &KoAnalyzeDialog::OnOpen, this, kOpenFileButton);

    CentreOnScreen(wxHORIZONTAL);
    Move(GetPosition().x, GetPosition().y + 120);

    if (path)
        DoOpenFile(*path);
}

void KoAnalyzeDialog::OnOpen(wxCommandEvent&)
{
    KoFileRequest request;
    request.kind = KoFileRequest::kOpen;
    request.message = "Select a sound file";
    request.directory = mPath.empty() ? wxString() : wxFileName(mPath).GetPath();
    request.wildcard = "All files (*.*)|*.*|AIFF files (*.aiff)|*.aiff|AIF files (*.aif)|*.aif|"
                       "WAV files (*.wav)|*.wav|snd files (*.snd)|*.snd";
    request.parent = this;
    const wxString chosen = KoChooseFile(request);
    if (!chosen.empty())
        DoOpenFile(chosen);
}

bool KoAnalyzeDialog::DoOpenFile(const wxString& path)
{
    int rate = 0;
    std::string format;
    if (!CheckSoundFile(KoStd(path), &rate, format)) {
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
    return true;
}

bool KoIsSoundFile(const wxString& path)
{
    return CheckSoundFile(KoStd(path));
}
