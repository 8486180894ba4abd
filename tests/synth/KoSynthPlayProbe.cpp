// Plays steady tones through the default audio output with KoPlayPartials,
// in a process of its own so that each test gives PortAudio a fresh ALSA
// configuration (HOME/.asoundrc). Usage: korvo_synth_play_probe SECONDS HZ...
// Prints "PLAYED" or "ERROR <reason>" on stdout; KORVO's log lines go to
// stderr prefixed with "KORVO: ", so anything else there is somebody else's.

#include "KoSynthTestUtil.h"

#include "base/KoLog.h"
#include "synth/KoSynthPlayback.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    KoSetLogSink([](const std::string& line) { std::fprintf(stderr, "KORVO: %s\n", line.c_str()); });
    const float seconds = float(std::atof(argv[1]));
    Ko_ParSet set(0, true);
    for (int i = 2; i < argc; ++i)
        AddSteadyPartial(set, 0.0f, seconds, float(std::atof(argv[i])), 0.25f);
    set.UpdateTimeSet();
    const std::string error = KoPlayPartials(set, KoSynthSettings{});
    if (!error.empty()) {
        std::printf("ERROR %s\n", error.c_str());
        return 1;
    }
    std::printf("PLAYED\n");
    return 0;
}
