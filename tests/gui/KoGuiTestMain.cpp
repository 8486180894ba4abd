#include "KoGuiTest.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <thread>

namespace {

class KoPlainTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// A wx assert is a bug in the test or the code: fail the running test.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx assert in " << func.utf8_str() << ": " << cond.utf8_str() << " " << message.utf8_str();
}

}

__attribute__((weak)) wxApp* KoCreateTestApp()
{
    return new KoPlainTestApp;
}

bool KoYieldUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool KoMovePointer(wxUIActionSimulator& user, const wxPoint& screen)
{
    // A move onto the point where the pointer already is sends no motion
    // event, and tests on one display leave it where the last one put it:
    // step off the point first.
    if (wxGetMousePosition() == screen) {
        user.MouseMove(screen + wxPoint(1, 1));
        KoYieldUntil([&] { return wxGetMousePosition() != screen; });
    }
    user.MouseMove(screen);
    const bool arrived = KoYieldUntil([&] { return wxGetMousePosition() == screen; });
    wxYield();  // the motion's own events
    return arrived;
}

void KoYieldFor(std::chrono::milliseconds duration)
{
    KoYieldUntil([] { return false; }, duration);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs no display.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(KoCreateTestApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx: is there a display?\n");
        return 1;
    }
    wxSetAssertHandler(FailOnAssert);
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
