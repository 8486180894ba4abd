#include "KoGuiTest.h"

#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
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

// Under ctest with several displays, the display ctest handed this test
// (CTEST_RESOURCE_GROUP_<n>_DISPLAYS is "id:d<number>,slots:1"), and a HOME
// of that display's own: settings and recovery copies a test leaves behind
// stay with the tests that run one after another there.
void MoveOntoTheAssignedDisplay()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    for (int group = 0; count && group < std::atoi(count); ++group) {
        const std::string prefix = "CTEST_RESOURCE_GROUP_" + std::to_string(group);
        const char* kind = std::getenv(prefix.c_str());
        const char* given = std::getenv((prefix + "_DISPLAYS").c_str());
        if (!kind || std::string(kind) != "displays" || !given)
            continue;
        const std::string text = given;
        const size_t id = text.find("id:d");
        if (id == std::string::npos)
            continue;
        const std::string number = text.substr(id + 4, text.find(',', id) - id - 4);
        setenv("DISPLAY", (":" + number).c_str(), 1);
        if (const char* home = std::getenv("HOME")) {
            const std::string own = std::string(home) + "/display-" + number;
            mkdir(own.c_str(), 0700);
            setenv("HOME", own.c_str(), 1);
        }
    }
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

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest's discovery) needs no display.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    MoveOntoTheAssignedDisplay();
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
