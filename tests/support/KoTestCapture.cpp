/*
 * Installs test objects as the log, error-box and progress sinks for as long as they live, and
 * each destructor puts back whatever sink was set before. Logged lines and shown boxes collect in
 * vectors. The progress object counts gauge updates and event passes, and it can mark itself
 * cancelled.
 */
#include "KoTestCapture.h"

KoLogCapture::KoLogCapture()
{
    // The lambda captures this, so the destructor must restore the previous sink before mLines
    // goes away.
    mPrevious = KoSetLogSink([this](const std::string& line) { mLines.push_back(line); });
}

KoLogCapture::~KoLogCapture()
{
    KoSetLogSink(std::move(mPrevious));
}

bool KoLogCapture::Contains(const std::string& text) const
{
    for (const auto& line : mLines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string KoLogCapture::Joined() const
{
    std::string all;
    for (const auto& line : mLines)
        all += line + "\n";
    return all;
}

KoErrorBoxCapture::KoErrorBoxCapture()
{
    mPrevious = KoSetErrorBoxSink([this](const std::string& caption, const std::string& message) {
        mBoxes.emplace_back(caption, message);
    });
}

KoErrorBoxCapture::~KoErrorBoxCapture()
{
    KoSetErrorBoxSink(std::move(mPrevious));
}

KoProgressCapture::KoProgressCapture()
{
    KoResetProgressThrottle();
    mPrevious = KoSetProgressSink(this);
}

KoProgressCapture::~KoProgressCapture()
{
    KoSetProgressSink(mPrevious);
}

void KoProgressCapture::SetGauge(int value)
{
    ++gaugeUpdates;
    lastGauge = value;
}

void KoProgressCapture::ProcessEvents()
{
    ++eventPasses;
    // A negative cancelAfterEvents never cancels. With 2, the second pass sets cancelled, and it
    // stays set.
    if (cancelAfterEvents >= 0 && eventPasses >= cancelAfterEvents)
        cancelled = true;
}
