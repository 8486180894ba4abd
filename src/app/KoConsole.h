#pragma once

#include <wx/frame.h>

#include <memory>

class wxLog;
class wxTextCtrl;

// The console: one shared window showing the log. Logging is on exactly while
// a console exists; closing it brings the previous log sink back and switches
// logging off until a new console is made. Main thread only.
class KoConsole : public wxFrame {
public:
    KoConsole();
    ~KoConsole() override;

    bool Destroy() override;

    wxTextCtrl* Text() const { return mText; }

private:
    // The console's log sink and the one that was active before it.
    struct LogTarget {
        wxLog* sink = nullptr;
        wxLog* previous = nullptr;
    };

    void RestoreLogTarget();
    void OnEraseBackground(wxEraseEvent& event);

    wxTextCtrl* mText = nullptr;
    std::unique_ptr<LogTarget> mLogTarget;
};
