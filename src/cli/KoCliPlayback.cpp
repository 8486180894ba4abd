/*
 * Fills the playback settings from the options, each absent option keeping the value
 * KoSynthSettings already holds. It then checks them and only afterwards imports FILE, so a bad
 * option never costs an import.
 */
#include "cli/KoCliPlayback.h"

#include <initializer_list>

int KoCliPlaybackInput(const KoCliCommand& command, const std::vector<std::string>& arguments, bool withOutput,
                       KoCliPlaybackJob& job)
{
    const KoCliArgs args(arguments);
    std::string input;
    const int usage = KoCliInputAndOutput(command, args, {"--from", "--speed", "--semitones", "--db", "--max-partials"},
                                          "OUT", input, withOutput ? &job.output : nullptr);
    if (usage != kCliSuccess)
        return usage;

    // One flag is shared by the four numeric options, so the usage text names all four.
    bool bad = false;
    KoSynthSettings& settings = job.settings;
    settings.startTime = float(args.Number("--from", &bad).value_or(settings.startTime));
    settings.speed = float(args.Number("--speed", &bad).value_or(settings.speed));
    settings.semitones = float(args.Number("--semitones", &bad).value_or(settings.semitones));
    settings.gainDb = float(args.Number("--db", &bad).value_or(settings.gainDb));
    std::string reason;
    if (bad)
        return KoCliUsageError(command, "--from, --speed, --semitones and --db need numbers");
    // --max-partials is checked on its own so its message can state the allowed range, 1 to
    // kMaxPartialsLimit.
    settings.maxPartials = args.Count("--max-partials", 1, SynthModel::kMaxPartialsLimit, &bad)
                               .value_or(settings.maxPartials);
    if (bad)
        return KoCliUsageError(command, "--max-partials needs a whole number from 1 to "
                                            + std::to_string(SynthModel::kMaxPartialsLimit));
    // Settings that each parse may still be refused together; KoCheckSynthSettings supplies the
    // reason shown.
    if (!KoCheckSynthSettings(settings, &reason))
        return KoCliUsageError(command, reason);

    return KoCliImportFile(input, job.imported);
}
