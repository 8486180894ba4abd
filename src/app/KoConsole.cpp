/*
 * Shows the log in a frame holding a read-only multi-line text control, placed near the
 * bottom-right of the usable screen area. The constructor makes that control the active log sink,
 * keeps the sink it replaced in mLogTarget and turns application logging on. Destroy and the
 * destructor both clear KoApp::sConsole when it points here and call RestoreLogTarget.
 * RestoreLogTarget puts the old sink back and then resets mLogTarget, so the second call returns
 * at once.
 */
#include "app/KoConsole.h"

#include "app/KoApp.h"
#include "appkit/KoUtils.h"
#include "view/KoFileDrop.h"

#include <wx/dc.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

KoConsole::KoConsole()
    : wxFrame(nullptr, wxID_ANY, "Console", wxDefaultPosition, wxSize(512, 640),
              wxDEFAULT_FRAME_STYLE | wxCLIP_CHILDREN)
{
    KoAcceptFileDrops(this);
    mText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(504, 608),
                           wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxVSCROLL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(mText, 1, wxEXPAND);
    sizer->AddSpacer(14);  // room for the resize corner
    SetSizer(sizer);

    mLogTarget = std::make_unique<LogTarget>();
    mLogTarget->sink = new wxLogTextCtrl(mText);
    // SetActiveTarget returns the sink it replaces; RestoreLogTarget needs it to put that sink
    // back.
    mLogTarget->previous = wxLog::SetActiveTarget(mLogTarget->sink);
    wxLog::DisableTimestamp();

    int right = 0;
    int bottom = 0;
    GetWindowPositionBounds(nullptr, nullptr, &right, &bottom);
    // The offsets are the 512 x 640 frame plus 8 pixels, so the frame ends 8 pixels short of the
    // right and bottom bounds.
    Move(right - 520, bottom - 648);

    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    Bind(wxEVT_ERASE_BACKGROUND, &KoConsole::OnEraseBackground, this);
    Show();
    KoApp::LoggingOn();
}

KoConsole::~KoConsole()
{
    if (KoApp::sConsole == this)
        KoApp::sConsole = nullptr;
    RestoreLogTarget();
}

bool KoConsole::Destroy()
{
    RestoreLogTarget();
    KoApp::LoggingOff();
    if (KoApp::sConsole == this)
        KoApp::sConsole = nullptr;
    return wxFrame::Destroy();
}

void KoConsole::RestoreLogTarget()
{
    // Empty after the first call, so Destroy followed by the destructor restores only once.
    if (!mLogTarget)
        return;
    // Our sink is ours to delete only while it is the active one: at program
    // end the toolkit deletes the active sink itself, before the windows.
    if (wxLog::GetActiveTarget() == mLogTarget->sink) {
        wxLog::SetActiveTarget(mLogTarget->previous);
        delete mLogTarget->sink;
    }
    mLogTarget.reset();
}

void KoConsole::OnEraseBackground(wxEraseEvent& event)
{
    event.Skip();  // the toolkit's own clearing
}
