/*
 * Builds harmonics 1 to N of a fundamental with KoMakeHarmonicSet in an empty set and saves it
 * with Write1TRCFile, recording kDocumentRate as the analysis rate in its name/value table.
 * --vibrato is pulled out of a copy of the arguments first, because KoCliArgs handles one value
 * per option. The remaining words are then checked against the known options, with --rolloff
 * defaulting to 6 and --level to -12.
 */
#include "cli/KoCliCommand.h"
#include "cli/KoCliImport.h"

#include "base/KoErrorBox.h"
#include "model/KoGenerate.h"
#include "model/Ko_ParSet.h"
#include "formats/KoSDIFFile.h"

#include <cstdlib>

// korvo-cli generate -o OUT.sdif --f0 HZ --harmonics N --duration S
// [--rolloff DB] [--level DB] [--vibrato RATE CENTS]: a harmonic test sound
// from nothing, saved as a native document.

namespace {

int RunGenerate(const std::vector<std::string>& arguments);

const KoCliCommand kGenerate{
    "generate",
    "-o OUT.sdif --f0 HZ --harmonics N --duration S [--rolloff DB] [--level DB] [--vibrato RATE CENTS]",
    "make harmonics 1 to N of F0 (ROLLOFF dB per octave quieter, default 6; the first at LEVEL dB, default -12)",
    RunGenerate};

// Written as analysis-srate in the saved table; no sound is read to give this rate.
constexpr double kDocumentRate = 44100;  // Hz, the analysis rate the document records

// Takes "--vibrato RATE CENTS" out of the arguments: its two values do not
// fit the one-value options of KoCliArgs. False when a value is missing or
// not a number.
bool TakeVibrato(std::vector<std::string>& arguments, double& rate, double& cents)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--vibrato")
            continue;
        // Both values must follow the flag: with "--vibrato" at index 3 of 5 words, 3 + 2 = 5 is
        // past the end.
        if (i + 2 >= arguments.size())
            return false;
        char* end1 = nullptr;
        char* end2 = nullptr;
        rate = std::strtod(arguments[i + 1].c_str(), &end1);
        cents = std::strtod(arguments[i + 2].c_str(), &end2);
        // strtod must stop at the word's end. An empty word is checked separately because strtod
        // parses nothing there yet leaves the end pointer on its terminator. "--vibrato 5 x" fails
        // at the x.
        if (*end1 != 0 || *end2 != 0 || arguments[i + 1].empty() || arguments[i + 2].empty())
            return false;
        // Removes the flag and its two values so KoCliArgs never sees them; only the first
        // --vibrato is taken.
        arguments.erase(arguments.begin() + long(i), arguments.begin() + long(i) + 3);
        return true;
    }
    // Without --vibrato, rate and cents keep the caller's values, 0 here.
    return true;
}

int RunGenerate(const std::vector<std::string>& given)
{
    std::vector<std::string> arguments = given;
    double vibratoRate = 0, vibratoCents = 0;
    if (!TakeVibrato(arguments, vibratoRate, vibratoCents))
        return KoCliUsageError(kGenerate, "--vibrato takes a rate in Hz and a depth in cents");
    const KoCliArgs args(arguments);
    const std::vector<std::string> unknown = args.Unknown({"-o", "--f0", "--harmonics", "--duration", "--rolloff", "--level"});
    if (!unknown.empty())
        return KoCliUsageError(kGenerate, "unknown option " + unknown.front());
    if (!args.Positional().empty())
        return KoCliUsageError(kGenerate, "unexpected argument " + args.Positional().front());
    const std::optional<std::string> output = args.Option("-o");
    bool bad = false;
    const std::optional<double> f0 = args.Number("--f0", &bad);
    // A count outside 1 to kKoMaxGenerateRatios sets bad just as a non-number does.
    const std::optional<int> harmonics = args.Count("--harmonics", 1, int(kKoMaxGenerateRatios), &bad);
    const std::optional<double> duration = args.Number("--duration", &bad);
    const double rolloff = args.Number("--rolloff", &bad).value_or(6);
    const double level = args.Number("--level", &bad).value_or(-12);
    if (bad)
        return KoCliUsageError(kGenerate, "a value is not a number of the right kind");
    if (!output || !f0 || !harmonics || !duration)
        return KoCliUsageError(kGenerate, "-o, --f0, --harmonics and --duration are needed");

    Ko_ParSet set(0, true);
    const KoEditResult made = KoMakeHarmonicSet(set, float(*f0), *harmonics, float(*duration), float(rolloff),
                                                float(level), float(vibratoRate), float(vibratoCents));
    if (!made) {
        ShowErrorDialog("Error generating partials.", made.reason);
        return kCliFailure;
    }
    const KoNameValueTable table{{"analysis-srate", kDocumentRate}};
    if (!Write1TRCFile(output->c_str(), set, table))
        return KoCliWriteFailure("saving", *output);
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kGenerate)
