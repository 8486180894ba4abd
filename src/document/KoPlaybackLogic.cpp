/*
 * Holds the window-free rules of the Speed submenu and of the synthesis output dialog. One table
 * of speed items serves both directions: KoSpeedTimeStretch maps a command to its stretch, and
 * KoCheckedSpeedCommand maps a stretch back to a command. The output helpers build file names,
 * picking the extension by the filter index of kSynthOutputWildcard.
 */
#include "document/KoPlaybackLogic.h"

#include "appkit/KoCommandIds.h"
#include "base/KoPath.h"
#include "document/KoDocumentLogic.h"

#include <cmath>
#include <iterator>

const char kSynthOutputTitle[] = "Save output sound as:";
// The filter indices 0 to 3 are the chosenType values that KoWithSynthOutputExtension maps to
// aiff, aif, wav and snd.
const char kSynthOutputWildcard[] =
    "AIFF files (*.aiff)|*.aiff|AIF files (*.aif)|*.aif|WAV files (*.wav)|*.wav|snd files (*.snd)|*.snd";

namespace {

struct KoSpeedItem {
    int command;
    float timeStretch;
};

constexpr KoSpeedItem kSpeedItems[] = {
    {kCmdSpeed1, 1.0f},       {kCmdSpeed2, 0.5f},      {kCmdSpeedHalf, 2.0f},
    {kCmdSpeedQuarter, 4.0f}, {kCmdSpeedEighth, 8.0f},
};

}

bool KoSpeedTimeStretch(int command, float* timeStretch)
{
    // The submenu command itself is not in the table and counts as normal speed.
    if (command == kCmdSpeed) {
        *timeStretch = 1.0f;
        return true;
    }
    for (const KoSpeedItem& item : kSpeedItems) {
        if (item.command == command) {
            *timeStretch = item.timeStretch;
            return true;
        }
    }
    return false;
}

int KoCheckedSpeedCommand(float timeStretch)
{
    // The speeds compare as KoIsOtherSpeed compares them, so that exactly one
    // item of the submenu, Other... included, carries the check mark.
    const double speed = 1.0 / double(timeStretch);
    for (const KoSpeedItem& item : kSpeedItems) {
        const double listed = 1.0 / double(item.timeStretch);
        // The tolerance is relative, one millionth. A stretch of 0.5 gives speed 2.0, which
        // matches the 2x item. A stretch of 3 gives 0.333, which matches none, so the result is 0.
        if (std::fabs(speed - listed) <= 1e-6 * listed)
            return item.command;
    }
    return 0;
}

KoSynthOutputProposal KoProposeSynthOutput(const std::string& synthOutputPath, const std::string& title)
{
    KoSynthOutputProposal proposal;
    std::string name;
    std::string extension;
    if (!synthOutputPath.empty()) {
        proposal.directory = DirectoryFromPath(synthOutputPath);
        KoSplitFileName(FileNameFromPath(synthOutputPath), name, extension);
    } else {
        KoSplitFileName(title, name, extension);
        // Only this branch forces an AIFF name with no directory; with a previous path, that
        // path's own extension is kept, or none when it had none.
        extension = "aiff";
    }
    proposal.fileName = extension.empty() ? name : name + "." + extension;
    return proposal;
}

std::string KoWithSynthOutputExtension(const std::string& path, int chosenType)
{
    // In the order of kSynthOutputWildcard.
    static const char* const kExtensions[] = {"aiff", "aif", "wav", "snd"};
    const bool listed = chosenType >= 0 && chosenType < int(std::size(kExtensions));
    // For example, ("out", 2) gives "out.wav", while a type of -1 or 4 gives "out.aiff".
    return path + "." + kExtensions[listed ? chosenType : 0];
}

double KoWeightedMeanFrequency(double weightedFrequencySum, double amplitudeSum)
{
    // For example, points at 440 Hz with amplitude 1 and at 880 Hz with amplitude 0.5 give sums of
    // 880 and 1.5, so the mean is 586.7 Hz.
    return amplitudeSum != 0 ? weightedFrequencySum / amplitudeSum : 0.0;
}
