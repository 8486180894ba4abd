/*
 * Connects the core's log, error-box and progress hooks to wxWidgets, and supplies message boxes,
 * the main display's usable area and UTF-8 text conversion. KoInstallReporting installs the sinks.
 * The progress sink is one static object. It reads the global gOpenProgressDialog for the gauge
 * and the cancel state, and it owns the dialog that it opens itself.
 */
#include "appkit/KoUtils.h"

#include "appkit/KoProgressDialog.h"
#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "base/KoProgress.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <memory>

namespace {

// SetReadProgress's view of the progress dialog in gOpenProgressDialog.
class KoProgressDialogSink : public KoProgressSink {
public:
    // SetGauge and IsCancelled use gOpenProgressDialog directly, so they must be called only after
    // HasDialog returns true, as KoProgress's Update does.
    bool HasDialog() const override { return gOpenProgressDialog != nullptr; }
    void SetGauge(int value) override { gOpenProgressDialog->SetProgress(value); }
    void ProcessEvents() override { KoProcessPendingEvents(); }
    // Timers only: GTK paints in its own frame cycle, which every pass runs
    // anyway; keys, clicks, drops and close requests are put back for later.
    void ProcessQuietEvents() override
    {
        // As wxApp::Yield does: a loop of its own when none runs (a
        // program driving the application from outside its main loop).
        wxEventLoopBase* loop = wxEventLoopBase::GetActive();
        std::unique_ptr<wxEventLoopBase> ownLoop;
        if (!loop && wxTheApp && wxTheApp->GetTraits()) {
            // The created loop lives only for this call; ownLoop deletes it on return.
            ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
            loop = ownLoop.get();
        }
        if (loop)
            loop->YieldFor(wxEVT_CATEGORY_TIMER);
    }
    bool IsCancelled() const override { return gOpenProgressDialog->mCancelled; }
    void OpenDialog(const std::string& title, const std::string& message) override
    {
        // Opening replaces any dialog already held; assigning to the unique_ptr destroys the old
        // one.
        mDialog = std::make_unique<StOpenProgressDialog>(KoWx(title), KoWx(message));
    }
    void CloseDialog() override { mDialog.reset(); }

private:
    std::unique_ptr<StOpenProgressDialog> mDialog;
};

}

int ShowMessageDialog(const wxString& caption, const wxString& message, long style,
                      wxWindow* parent)
{
    // The application name becomes the dialog's title and the caption its main message;
    // wxSTAY_ON_TOP is always added to the caller's style.
    wxMessageDialog dialog(parent, caption, wxTheApp ? wxTheApp->GetAppName() : wxString(),
                           style | wxSTAY_ON_TOP);
    dialog.SetExtendedMessage(message);
    return dialog.ShowModal();
}

void KoShowErrorBox(const wxString& caption, const wxString& message)
{
    ShowMessageDialog(caption, message, wxOK | wxICON_ERROR, nullptr);
}

void GetWindowPositionBounds(int* left, int* top, int* right, int* bottom)
{
    // This origin-based 1024x768 area is used when no display is reported.
    wxRect area(0, 0, 1024, 768);
    if (wxDisplay::GetCount() > 0) {
        const wxDisplay display(0u);
        area = display.GetClientArea();
        // An empty client area falls back to the display's full geometry.
        if (area.IsEmpty())
            area = display.GetGeometry();
    }
    if (left)
        *left = area.GetLeft();
    if (top)
        *top = area.GetTop();
    if (right)
        *right = area.GetLeft() + area.GetWidth();
    if (bottom)
        *bottom = area.GetTop() + area.GetHeight();
}

void KoInstallReporting()
{
    KoSetLogSink([](const std::string& line) { wxLogMessage("%s", KoWx(line)); });
    KoSetErrorBoxSink([](const std::string& caption, const std::string& message) {
        KoShowErrorBox(KoWx(caption), KoWx(message));
    });
    // The sink is static so that it outlives this call, because the core keeps only a raw pointer
    // to it.
    static KoProgressDialogSink progressSink;
    KoSetProgressSink(&progressSink);
}

void KoProcessPendingEvents()
{
    if (wxTheApp)
        wxTheApp->Yield(true);
}

wxString KoWx(const std::string& text)
{
    wxString result = wxString::FromUTF8(text.data(), text.size());
    // FromUTF8 gives an empty string for invalid UTF-8, so a non-empty input with an empty result
    // is read again as Latin-1, where every byte maps to a character.
    if (result.empty() && !text.empty())
        result = wxString(text.data(), wxConvISO8859_1, text.size());
    return result;
}

std::string KoStd(const wxString& text)
{
    return text.utf8_string();
}
