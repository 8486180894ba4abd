/*
 * Turns Frequency Modulate's typed texts into a KoModulation, or into the sentence that refuses
 * them.
 */
#include "document/KoWarpRules.h"

#include "document/KoCommandRules.h"

KoAcceptedModulation KoAcceptModulation(const KoModulateTexts& texts)
{
    const std::optional<double> rate = KoParseFiniteNumber(texts.rate);
    const std::optional<double> depth = KoParseFiniteNumber(texts.depth);
    const std::optional<double> fadeIn = KoParseFiniteNumber(texts.fadeIn);
    // Fields are checked in order, rate, then depth, then fade-in, and only the first bad one is
    // named. A final range check, KoModulationAmountRefusal, runs once all three parse.
    if (!rate)
        return {std::nullopt, "The rate must be a number of Hz."};
    if (!depth)
        return {std::nullopt, "The depth must be a number of cents."};
    if (!fadeIn)
        return {std::nullopt, "The fade-in must be a number of seconds."};
    const KoModulation modulation{float(*rate), float(*depth), texts.shape, float(*fadeIn)};
    if (std::string why = KoModulationAmountRefusal(modulation); !why.empty())
        return {std::nullopt, std::move(why)};
    return {modulation, {}};
}
