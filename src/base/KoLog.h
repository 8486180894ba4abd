#pragma once

#include <functional>
#include <string>

// The log every part of the core writes its diagnostics to. Lines are handed,
// fully formatted and without a trailing newline, to the installed sink; with
// no sink they are discarded (the application discards them while no console
// window exists). Main thread only: the audio thread never logs.

#if defined(__GNUC__)
#define KO_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KO_PRINTF_FORMAT(fmt, args)
#endif

using KoLogSink = std::function<void(const std::string& line)>;

void KoLog(const char* format, ...) KO_PRINTF_FORMAT(1, 2);

// Installs the sink and returns the one it replaces. An empty sink discards.
KoLogSink KoSetLogSink(KoLogSink sink);
