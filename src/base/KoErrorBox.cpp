#include "base/KoErrorBox.h"

#include <cstdio>
#include <utility>

namespace {
KoErrorBoxSink& CurrentSink()
{
    static KoErrorBoxSink sink;
    return sink;
}
}

KoErrorBoxSink KoSetErrorBoxSink(KoErrorBoxSink sink)
{
    return std::exchange(CurrentSink(), std::move(sink));
}

void ShowErrorDialog(const std::string& caption, const std::string& message)
{
    if (const KoErrorBoxSink& sink = CurrentSink()) {
        sink(caption, message);
        return;
    }
    std::fprintf(stderr, "%s\n", caption.c_str());
    if (!message.empty())
        std::fprintf(stderr, "%s\n", message.c_str());
}
