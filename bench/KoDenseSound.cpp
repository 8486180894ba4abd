/*
 * Makes the dense sound in three sox runs: the tones, then the noise, then their mix. Each run
 * writes a log beside its output. The && chain stops at the first failure, and the file names
 * carry the length, so sounds of different lengths can share a folder.
 */
#include "KoDenseSound.h"

#include "KoTestFiles.h"

namespace {

// Runs sox with its output in a file (never a pipe) and a hard time limit.
bool Sox(const std::string& arguments, const std::string& log)
{
    // -R asks sox for repeatable output and -D turns dithering off; 300 is the limit handed to
    // KoRunCommand.
    return KoRunCommand("sox -R -D " + arguments, log, 300) == 0;
}

}

std::string KoMakeDenseSound(const std::string& folder, int seconds)
{
    const std::string length = std::to_string(seconds);
    const std::string tones = folder + "/tones" + length + ".wav";
    const std::string noise = folder + "/noise" + length + ".wav";
    const std::string mix = folder + "/dense" + length + ".wav";
    // Each vibrato (5, 5.5, 4.5 Hz) frequency-modulates one tone.
    const bool made = Sox("-r 44100 -c 3 -n -b 16 " + KoShellQuote(tones) + " synth " + length
                              + " sine 5 sine 5.5 sine 4.5 synth " + length
                              + " sawtooth fmod 110 square fmod 164.8 sawtooth fmod 220"
                              + " remix 1v0.25,2v0.2,3v0.2",
                          tones + ".log")
        && Sox("-r 44100 -c 1 -n -b 16 " + KoShellQuote(noise) + " synth " + length + " whitenoise vol 0.01",
               noise + ".log")
        && Sox("-m " + KoShellQuote(tones) + " " + KoShellQuote(noise) + " " + KoShellQuote(mix), mix + ".log");
    return made ? mix : std::string();
}
