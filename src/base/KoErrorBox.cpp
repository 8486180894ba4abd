/*
 * Sends errors to one replaceable sink, kept in a function-local static; with no sink set, it
 * writes the caption and message to stderr.
 */
#include "base/KoErrorBox.h"

#include <cstdio>
#include <utility>

namespace {
KoErrorBoxSink& CurrentErrorBoxSink()
{
    static KoErrorBoxSink sink;
    return sink;
}
}

KoErrorBoxSink KoSetErrorBoxSink(KoErrorBoxSink sink)
{
    return std::exchange(CurrentErrorBoxSink(), std::move(sink));
}

void ShowErrorDialog(const std::string& caption, const std::string& message)
{
    if (const KoErrorBoxSink& sink = CurrentErrorBoxSink()) {
        sink(caption, message);
        return;
    }
    std::fprintf(stderr, "%s\n", caption.c_str());
    // An empty message prints only the caption line.
    if (!message.empty())
        std::fprintf(stderr, "%s\n", message.c_str());
}
