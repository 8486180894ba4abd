/*
 * Builds the status window: a grid of right-aligned labels, each followed by a value text of fixed
 * width, sized to fit and placed before it is first shown. The constructor registers the window in
 * KoFloatingWindows::sStatusWindow. Both Destroy and the destructor clear that pointer, but only
 * while it still points here, so an older window never unregisters a newer one. SetCursorLoc and
 * SetFundamental format through KoFormatCursorLoc and KoFormatFundamental, and change only the
 * texts whose label differs.
 */
#include "floating/KoStatusWindow.h"

#include "view/KoCursorReadout.h"
#include "view/KoFileDrop.h"
#include "floating/KoFloatingFrames.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// A value text that keeps the width of `widest` (shown as spaces at first),
// so that the window never resizes as the values change.
wxStaticText* AddValue(wxWindow* parent, wxSizer* grid, int spaces, const char* widest)
{
    // wxST_NO_AUTORESIZE stops SetLabel from resizing the control, and the label of spaces gives a
    // starting best size.
    auto* text = new wxStaticText(parent, wxID_ANY, wxString(' ', spaces), wxDefaultPosition, wxDefaultSize,
                                  wxST_NO_AUTORESIZE);
    // The width is the larger of the spaces and the widest expected text, such as "00000.000 Hz".
    // A height of -1 keeps the default.
    text->SetMinSize(wxSize(std::max(text->GetBestSize().x, text->GetTextExtent(widest).x), -1));
    grid->Add(text, wxSizerFlags().Left());
    return text;
}

void AddLabel(wxWindow* parent, wxSizer* grid, const char* label)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, label), wxSizerFlags().Right());
}

void ShowText(wxStaticText* text, const std::string& value)
{
    const wxString label = wxString::FromUTF8(value);
    // Skips SetLabel when the text shown is already this value.
    if (text->GetLabel() != label)
        text->SetLabel(label);
}

}

KoStatusWindow::KoStatusWindow()
    : wxMiniFrame(nullptr, wxID_ANY, "Status", wxDefaultPosition, wxDefaultSize, KoFloatingWindowStyle())
{
    KoFloatingWindows::sStatusWindow = this;
    KoAcceptFileDrops(this);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // Four columns hold two label/value pairs per row, with a 6-pixel vertical gap. The five pairs
    // fill rows Time/Frequency and Keynumber/Note, and F0 sits alone on the last row.
    auto* grid = new wxFlexGridSizer(4, 6, 0);
    AddLabel(this, grid, "Time: ");
    mTimeText = AddValue(this, grid, 20, "00000.000 sec.");
    AddLabel(this, grid, "Frequency: ");
    mFreqText = AddValue(this, grid, 23, "00000.000 Hz");
    AddLabel(this, grid, "Keynumber: ");
    mKeyText = AddValue(this, grid, 12, "-000.000");
    AddLabel(this, grid, "Note: ");
    mNoteText = AddValue(this, grid, 10, "C#10");
    AddLabel(this, grid, "F0: ");
    mFundamentalText = AddValue(this, grid, 23, "00000.000 Hz C#10");
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(grid, wxSizerFlags().Border(wxALL, 8));
    SetSizer(box);
    // Goes through KoSetFloatingClientSize because the mini frame forgets a client size that is
    // set before it is shown.
    KoSetFloatingClientSize(this, box->ComputeFittingClientSize(this));

    KoPlaceFloatingWindow(this, KoStatusWindowPlace);
    Show();
    Refresh();
    Update();
}

KoStatusWindow::~KoStatusWindow()
{
    Unregister();
}

bool KoStatusWindow::Destroy()
{
    // Clears the registration at once, even though the window may be deleted later, so views stop
    // reporting to a window that is closing.
    Unregister();
    return wxMiniFrame::Destroy();
}

void KoStatusWindow::Unregister()
{
    if (KoFloatingWindows::sStatusWindow == this)
        KoFloatingWindows::sStatusWindow = nullptr;
}

void KoStatusWindow::SetCursorLoc(float seconds, float hz)
{
    const KoCursorTexts texts = KoFormatCursorLoc(seconds, hz);
    ShowText(mTimeText, texts.time);
    ShowText(mFreqText, texts.freq);
    ShowText(mKeyText, texts.key);
    ShowText(mNoteText, texts.note);
    // Repaints right away, so the values follow the mouse without waiting for idle painting.
    Refresh();
    Update();
}

void KoStatusWindow::SetFundamental(float hz)
{
    ShowText(mFundamentalText, KoFormatFundamental(hz));
}
