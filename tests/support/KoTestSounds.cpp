/*
 * Builds reference sounds from chained sox runs. Each part goes to its own file beside `out`, and
 * then the parts are mixed or concatenated into `out`. Each && chain stops at the first failing
 * run, so a false result can leave some parts made.
 */
#include "KoTestSounds.h"

#include "KoTestFiles.h"


namespace {

// sox with repeatable noise and no dither: the file is the same every run.
bool Sox(const std::string& arguments, const std::string& out)
{
    // Allows each run 300 seconds instead of KoRunCommand's default of 60, and writes the log next
    // to that run's output.
    return KoRunCommand("sox -R -D " + arguments, out + ".log", 300) == 0;
}

std::string MonoOut(const std::string& out)
{
    // With -n there is no input file, so the synth effect that follows makes the whole signal.
    return "-r 44100 -c 1 -n -b 16 " + KoShellQuote(out);
}

// A vowel: a sawtooth gliding from `pitch`, low-passed, with three formant
// resonances (Hz), faded in and out.
std::string Vowel(double seconds, const std::string& pitch, int f1, int f2, int f3, int levelDb)
{
    const std::string length = std::to_string(seconds);
    return " synth " + length + " sawtooth " + pitch + " lowpass 3500 equalizer " + std::to_string(f1)
        + " 100h +18 equalizer " + std::to_string(f2) + " 150h +15 equalizer " + std::to_string(f3)
        + " 250h +11 fade t 0.03 " + length + " 0.05 norm " + std::to_string(levelDb);
}

}

bool KoMakeDenseSound(const std::string& out, int seconds, KoDenseNoise noise)
{
    // In amplitude, vol 0.01 is 40 dB down and 0.1 is 20 dB down, matching the two enum values.
    const std::string noiseVolume = noise == KoDenseNoise::kQuiet ? "0.01" : "0.1";
    const std::string length = std::to_string(seconds);
    const std::string tones = out + ".tones.wav";
    const std::string noiseFile = out + ".noise.wav";
    // Each vibrato (5, 5.5, 4.5 Hz) frequency-modulates one tone.
    return Sox("-r 44100 -c 3 -n -b 16 " + KoShellQuote(tones) + " synth " + length
                   + " sine 5 sine 5.5 sine 4.5 synth " + length
                   + " sawtooth fmod 110 square fmod 164.8 sawtooth fmod 220 remix 1v0.25,2v0.2,3v0.2",
               tones)
        && Sox(MonoOut(noiseFile) + " synth " + length + " whitenoise vol " + noiseVolume, noiseFile)
        && Sox("-m " + KoShellQuote(tones) + " " + KoShellQuote(noiseFile) + " " + KoShellQuote(out), out);
}

bool KoMakeSpeechLikeSound(const std::string& out, bool lowVoice)
{
    const std::string first = out + ".vowel1.wav";
    const std::string hiss = out + ".hiss.wav";
    const std::string second = out + ".vowel2.wav";
    const std::string pause = out + ".pause.wav";
    const std::string third = out + ".vowel3.wav";
    // A pitch such as 130:105 glides from the first frequency to the second over the vowel. Levels
    // fall from vowel to vowel: -6 to -10 dB for the low voice and -6 to -9 dB for the high one.
    const bool made = lowVoice
        ? Sox(MonoOut(first) + Vowel(0.45, "130:105", 700, 1220, 2600, -6), first)
            && Sox(MonoOut(second) + Vowel(0.4, "115:95", 300, 2300, 3000, -8), second)
            && Sox(MonoOut(third) + Vowel(0.35, "110:100", 500, 900, 2400, -10), third)
        : Sox(MonoOut(first) + Vowel(0.4, "260:220", 500, 900, 2400, -6), first)
            && Sox(MonoOut(second) + Vowel(0.45, "240:190", 450, 1900, 2600, -7), second)
            && Sox(MonoOut(third) + Vowel(0.3, "230:250", 700, 1220, 2600, -9), third);
    // The low voice's hiss keeps only content above 3500 Hz. The high voice's hiss is a band from
    // 2000 to 6000 Hz.
    const std::string hissBand = lowVoice ? "highpass 3500" : "highpass 2000 lowpass 6000";
    // The order is vowel, hiss, vowel, pause, vowel. The pause is 0.12 s of silence made by
    // trimming the null input.
    return made
        && Sox(MonoOut(hiss) + " synth 0.18 whitenoise vol 0.3 " + hissBand + " fade t 0.03 0.18 0.04 norm -20",
               hiss)
        && Sox(MonoOut(pause) + " trim 0 0.12", pause)
        && Sox(KoShellQuote(first) + " " + KoShellQuote(hiss) + " " + KoShellQuote(second) + " "
                   + KoShellQuote(pause) + " " + KoShellQuote(third) + " " + KoShellQuote(out),
               out);
}
