#pragma once

#include <functional>

// The running application for the benchmarks that need it: started as a
// user starts it (one empty document) under a display, with its audio
// output captured (KoAudioCapture), then driven from `run` on the main
// thread. Returns what `run` returns, 1 when the application or the capture
// could not start.
int KoRunInApplication(char* program, const std::function<int()>& run);

// Lets pending events run once (timers, paints, idle).
void KoBenchYield();

// Lets events run until `done`, at most `seconds`; whether `done` came true.
bool KoBenchWaitFor(const std::function<bool()>& done, double seconds = 60);
