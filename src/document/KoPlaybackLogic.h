#pragma once

#include <string>

// The playback and synthesis commands' rules that need no window: the Speed
// submenu's time stretches and check marks, what the output-sound dialog
// proposes, and the average frequency that Show Average Frequencies logs.
// Main thread.

// The engine's time stretch (1 / speed) for a Speed command: the submenu
// itself (23) and 1x (24) give 1, 2x 0.5, 0.5x 2, 0.25x 4, 0.125x 8. False
// for any other command.
bool KoSpeedTimeStretch(int command, float* timeStretch);

// The Speed item (24 to 28) to check for the engine's time stretch, or 0 when
// the stretch is none of theirs (a transport window speed between them).
int KoCheckedSpeedCommand(float timeStretch);

// The output-sound dialog of Synthesize With Phase and Synthesize To File.
extern const char kSynthOutputTitle[];     // "Save output sound as:"
extern const char kSynthOutputWildcard[];  // AIFF, AIF, WAV and snd files

struct KoSynthOutputProposal {
    std::string directory;  // empty: the dialog's own choice
    std::string fileName;   // name and extension
};

// The last output path's folder and name when there is one; otherwise the
// window title without its extension, as an AIFF file.
KoSynthOutputProposal KoProposeSynthOutput(const std::string& synthOutputPath, const std::string& title);

// The path with the extension of the wildcard's file type `chosenType` added
// (AIFF for a type the wildcard does not have), for a name whose own
// extension names no sound file type.
std::string KoWithSynthOutputExtension(const std::string& path, int chosenType);

// The amplitude-weighted mean frequency (Hz) from the sums of frequency x
// amplitude and of amplitude; 0 when the amplitudes sum to 0 (silent points
// have no frequency to speak of).
double KoWeightedMeanFrequency(double weightedFrequencySum, double amplitudeSum);
