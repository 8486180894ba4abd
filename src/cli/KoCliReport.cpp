/*
 * Connects the core's log, error box and progress sinks to stderr and routes Ctrl-C into progress
 * cancellation. A single StderrProgress lives for the program's life. gProgress points at it so
 * log lines and error boxes can wipe a drawn bar before printing.
 */
#include "cli/KoCliReport.h"

#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "base/KoProgress.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Written only by the signal handler; sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t gInterrupted = 0;

void OnInterrupt(int)
{
    gInterrupted = 1;
}

class StderrProgress : public KoProgressSink {
public:
    explicit StderrProgress(bool draw) : mDraw(draw) {}

    bool HasDialog() const override { return true; }
    void SetGauge(int value) override
    {
        if (!mDraw)
            return;
        constexpr int kWidth = 40;
        // value is in thousandths: 500 gives 20 filled of the 40 cells and shows 50%.
        const int filled = value * kWidth / 1000;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                     kWidth - filled, "", value / 10);
        std::fflush(stderr);
        mDrawn = true;
    }
    void ProcessEvents() override {}
    bool IsCancelled() const override { return gInterrupted != 0; }

    void End()
    {
        // 48 spaces cover the 47 characters a bar line takes: bracket, 40 cells, bracket, space
        // and the percentage.
        if (mDrawn)
            std::fprintf(stderr, "\r%*s\r", 48, "");
        mDrawn = false;
    }

private:
    bool mDraw;
    bool mDrawn = false;
};

StderrProgress* gProgress = nullptr;

}

void KoCliInstallReporting(bool quiet)
{
    // Static, so the sink pointer handed to the core stays valid after this returns; the bar is
    // drawn only when stderr is a terminal and not quiet.
    static StderrProgress progress(isatty(STDERR_FILENO) && !quiet);
    gProgress = &progress;
    KoSetProgressSink(&progress);

    if (quiet) {
        KoSetLogSink({});
    } else {
        KoSetLogSink([](const std::string& line) {
            KoCliEndProgress();
            std::fprintf(stderr, "%s\n", line.c_str());
        });
    }
    KoSetErrorBoxSink([](const std::string& caption, const std::string& message) {
        KoCliEndProgress();
        std::fprintf(stderr, "korvo-cli: %s\n", caption.c_str());
        if (!message.empty() && message != " ")
            std::fprintf(stderr, "%s\n", message.c_str());
    });

    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool KoCliInterrupted()
{
    return gInterrupted != 0;
}

void KoCliEndProgress()
{
    if (gProgress)
        gProgress->End();
}
