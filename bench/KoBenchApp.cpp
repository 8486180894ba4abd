/*
 * Starts the real application in this process for the benchmarks and pumps its event loop for
 * them. KoRunInApplication must come first, since the yield helpers use wxTheApp.
 */
#include "KoBenchApp.h"

#include "KoAudioCapture.h"

#include "app/KoApp.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <string>

int KoRunInApplication(char* program, const std::function<int()>& run)
{
    // The application gets no arguments (it would open them as files).
    int argc = 1;
    char* argv[] = {program, nullptr};
    wxApp::SetInstance(new KoApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "%s needs a display (run it under xvfb-run)\n", program);
        return 1;
    }
    if (!wxTheApp->CallOnInit())
        return 1;
    std::string reason;
    if (!KoAudioCapture::Get(&reason)) {
        std::fprintf(stderr, "no captured audio output: %s\n", reason.c_str());
        return 1;
    }
    // `run` drives the application from this thread; teardown then runs in the reverse order of
    // start.
    const int status = run();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}

void KoBenchYield()
{
    wxTheApp->Yield(true);
}

bool KoBenchWaitFor(const std::function<bool()>& done, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // `done` is tested before the clock, so a condition already true returns true without
    // yielding.
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        KoBenchYield();
    }
    return true;
}
