/*
 * Reads the decimal numbers typed into the amount and view-range dialogs and checks them against
 * each command's limits. KoParseFiniteNumber is the one parser. It trims blanks, skips one leading
 * plus, reads with std::from_chars (which ignores the locale), and refuses trailing text,
 * infinities and NaN. The other accept functions add range, blank or ordering checks on its
 * result. The rule constants carry each dialog's title, label, units, default text and limits.
 */
#include "document/KoCommandRules.h"

#include "model/KoParSetCommands.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

// The six characters of the C locale's isspace, tested directly so the locale never matters.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}

std::optional<double> KoParseFiniteNumber(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && IsBlank(*first))
        ++first;
    while (last > first && IsBlank(last[-1]))
        --last;
    // from_chars takes a minus sign but not a plus sign.
    if (last - first > 1 && *first == '+' && first[1] != '-')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // first == last refuses an empty or all-blank text, and end != last refuses "12abc". An
    // overflow such as "1e999" fails on the error code, and isfinite refuses "inf" and "nan",
    // which from_chars accepts.
    if (error != std::errc() || end != last || first == last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// Used for the view-range fields. "-0" passes, since -0 >= 0.
std::optional<double> ParseNonNegative(const std::string& text)
{
    const std::optional<double> value = KoParseFiniteNumber(text);
    if (value && *value >= 0)
        return value;
    return std::nullopt;
}

}

const KoAmountRule kFrequencySmoothRule{"Frequency Smooth", "Smoothing width: ", "ms", "50",
                                        0, HUGE_VAL, true};
const KoAmountRule kFlattenAmplitudeRule{"Flatten Amplitude", "Level: ", "dB (blank: each partial's mean)", "",
                                         kKoFlattenLowestDb, kKoFlattenHighestDb, false};
const KoAmountRule kOtherSpeedRule{"Other Speed", "Speed: ", "x", "1.0", 0.125, 8, false};
const KoAmountRule kTranspositionRule{"Transposition", "Transposition: ", "semitones", "0", -24, 24, false};

const KoViewRangeField kViewRangeFields[4] = {
    {"Start time: ", "seconds"},
    {"End time: ", "seconds"},
    {"Lowest frequency: ", "Hz"},
    {"Highest frequency: ", "Hz"},
};

std::optional<double> KoAcceptAmount(const KoAmountRule& rule, const std::string& text)
{
    const std::optional<double> value = KoParseFiniteNumber(text);
    // For Transposition, "24" passes and "24.5" fails. For Frequency Smooth, "0" fails only
    // because lowExcluded is set.
    if (!value || *value < rule.low || *value > rule.high || (rule.lowExcluded && *value == rule.low))
        return std::nullopt;
    return value;
}

bool KoAcceptFlattenLevel(const std::string& text, std::optional<float>& levelDb)
{
    bool blank = true;
    for (const char c : text)
        blank = blank && IsBlank(c);
    if (blank) {
        levelDb.reset();
        return true;
    }
    const std::optional<double> value = KoParseFiniteNumber(text);
    if (!value)
        return false;
    levelDb = float(*value);
    return true;
}

bool KoIsOtherSpeed(double speed)
{
    for (const double listed : {1.0, 2.0, 0.5, 0.25, 0.125}) {
        // The tolerance is relative, one millionth of the listed speed. So 0.5000001 still counts
        // as 0.5x and leaves Other... unchecked, while 0.75 matches none and checks it.
        if (std::fabs(speed - listed) <= 1e-6 * listed)
            return false;
    }
    return true;
}

KoViewRangeTexts KoViewRangeTextsOf(const KoViewRange& range)
{
    const auto format = [](const char* pattern, double value) {
        // A value too long for 64 characters is cut off by snprintf rather than overrunning the
        // buffer.
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), pattern, value);
        return std::string(text.data());
    };
    return {format("%.3f", range.startTime), format("%.3f", range.endTime), format("%.1f", range.lowFrequency),
            format("%.1f", range.highFrequency)};
}

std::optional<KoViewRange> KoAcceptViewRange(const KoViewRangeTexts& texts)
{
    const std::optional<double> start = ParseNonNegative(texts.startTime);
    const std::optional<double> end = ParseNonNegative(texts.endTime);
    const std::optional<double> low = ParseNonNegative(texts.lowFrequency);
    const std::optional<double> high = ParseNonNegative(texts.highFrequency);
    // The comparisons are strict, so an equal start and end, or an equal low and high, are
    // refused; a start of "2" with an end of "1" gives nothing.
    if (!start || !end || !low || !high || !(*start < *end) || !(*low < *high))
        return std::nullopt;
    return KoViewRange{*start, *end, *low, *high};
}
