#pragma once

#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "base/KoProgress.h"

#include <string>
#include <utility>
#include <vector>

// Records what the code under test reports through the core's seam, for as
// long as it lives; the previous sinks come back when it goes.
class KoLogCapture {
public:
    KoLogCapture();
    ~KoLogCapture();

    const std::vector<std::string>& Lines() const { return mLines; }
    bool Contains(const std::string& text) const;  // some line contains text
    std::string Joined() const;                     // all lines, newline-separated
    void Clear() { mLines.clear(); }

private:
    std::vector<std::string> mLines;
    KoLogSink mPrevious;
};

class KoErrorBoxCapture {
public:
    KoErrorBoxCapture();
    ~KoErrorBoxCapture();

    // (caption, message) pairs in the order they were shown.
    const std::vector<std::pair<std::string, std::string>>& Boxes() const { return mBoxes; }

private:
    std::vector<std::pair<std::string, std::string>> mBoxes;
    KoErrorBoxSink mPrevious;
};

// A progress dialog stand-in: counts updates and can cancel after a given
// number of gauge updates or event passes.
class KoProgressCapture : public KoProgressSink {
public:
    KoProgressCapture();
    ~KoProgressCapture() override;

    bool HasDialog() const override { return hasDialog; }
    void SetGauge(int value) override;
    void ProcessEvents() override;
    void ProcessQuietEvents() override { ++quietPasses; }
    bool IsCancelled() const override { return cancelled; }

    bool hasDialog = true;
    bool cancelled = false;
    int cancelAfterEvents = -1;  // cancel once this many event passes happened
    int gaugeUpdates = 0;
    int eventPasses = 0;
    int quietPasses = 0;  // passes of the events no user caused
    int lastGauge = -1;

private:
    KoProgressSink* mPrevious;
};
