/*
 * Formats printf-style lines and hands them to one replaceable sink, kept in a function-local
 * static.
 */
#include "base/KoLog.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace {
KoLogSink& CurrentLogSink()
{
    static KoLogSink sink;
    return sink;
}
}

KoLogSink KoSetLogSink(KoLogSink sink)
{
    return std::exchange(CurrentLogSink(), std::move(sink));
}

void KoLog(const char* format, ...)
{
    const KoLogSink& sink = CurrentLogSink();
    // With no sink, the line is not formatted at all.
    if (!sink)
        return;

    va_list args;
    va_start(args, format);
    va_list sizing;
    // The first vsnprintf uses up its va_list, so a copy measures the length and the original
    // fills the buffer.
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    // A formatting error drops the line silently.
    if (length < 0) {
        va_end(args);
        return;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    sink(std::string(text.data(), static_cast<size_t>(length)));
}
