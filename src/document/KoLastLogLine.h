#pragma once

#include "base/KoLog.h"

#include <string>
#include <utility>

// Keeps the last line logged while it lives (the line still reaches the
// log), so that a failed write can name its reason in the error box. Main
// thread only.
class KoLastLogLine {
public:
    KoLastLogLine()
    {
        mPrevious = KoSetLogSink([this](const std::string& line) {
            mLine = line;
            if (mPrevious)
                mPrevious(line);
        });
    }
    ~KoLastLogLine() { KoSetLogSink(std::move(mPrevious)); }
    KoLastLogLine(const KoLastLogLine&) = delete;
    KoLastLogLine& operator=(const KoLastLogLine&) = delete;

    // The last line, or `otherwise` when nothing was logged.
    std::string LineOr(const std::string& otherwise) const { return mLine.empty() ? otherwise : mLine; }

private:
    KoLogSink mPrevious;
    std::string mLine;
};
