/*
 * Parses harmonic specs and partial-statistics rules from text, and evaluates both. Text is
 * lowercased and split into words. Each word becomes a parity, a harmonic range or a NAME<VALUE /
 * NAME>VALUE condition, and any bad word refuses the whole parse with a sentence naming it. A rule
 * keeps open lower and upper bounds per quantity, indexed by KoRuleQuantity order. Matching
 * computes only the bounded quantities of a partial. Text writes a rule back in the comma form
 * that KoParseRule reads, and KoRuleFromBounds builds that form from dialog rows and reparses it.
 */
#include "harmonics/KoSelectionParsers.h"

#include "model/Ko_Par.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

std::string Lower(std::string text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> Words(const std::string& text, const char* separators)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // Runs of separators give no empty words: "1,,3" yields "1" and "3".
        if (std::string_view(separators).find(c) != std::string_view::npos) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// A whole number in [1, kMaxHarmonic] spelled with digits only.
std::optional<int> HarmonicNumber(const std::string& digits)
{
    // The four-digit limit keeps atoi far from overflow. "0005" passes and reads as 5, while "0"
    // and "1001" fall outside the range.
    if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return std::nullopt;
    const int n = std::atoi(digits.c_str());
    if (n < 1 || n > KoHarmonicSpec::kMaxHarmonic)
        return std::nullopt;
    return n;
}

// A finite number written in full, read the same in every locale.
std::optional<double> FiniteNumber(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale. The stop check refuses trailing text such as "1.5x", and the
    // isfinite check refuses "inf" and "nan".
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}

bool KoHarmonicSpec::Contains(int harmonic) const
{
    if (harmonic < 1)
        return false;
    // Parity is checked before the ranges, so "even 1-5" contains only 2 and 4.
    if ((parity == Parity::kOdd && harmonic % 2 == 0) || (parity == Parity::kEven && harmonic % 2 == 1))
        return false;
    if (ranges.empty())
        return true;
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const auto& r) { return harmonic >= r.first && harmonic <= r.second; });
}

KoParsed<KoHarmonicSpec> KoParseHarmonicSpec(const std::string& text)
{
    const std::vector<std::string> words = Words(Lower(text), " \t,");
    if (words.empty())
        return {std::nullopt, "Give the harmonic numbers, such as \"odd\", \"1-5\" or \"1,3,8\"."};
    KoHarmonicSpec spec;
    bool parityGiven = false;
    for (std::string word : words) {
        for (const auto& [name, parity] : {std::pair{"odd", KoHarmonicSpec::Parity::kOdd},
                                           std::pair{"even", KoHarmonicSpec::Parity::kEven},
                                           std::pair{"all", KoHarmonicSpec::Parity::kAll}}) {
            // The match is on a prefix, so "odd1-9" sets parity odd and leaves "1-9" to be read as
            // a range.
            if (word.rfind(name, 0) != 0)
                continue;
            // Repeating the same parity, as in "odd odd", is accepted. Only conflicting parities
            // are refused.
            if (parityGiven && spec.parity != parity)
                return {std::nullopt, "Give at most one of \"odd\", \"even\" and \"all\"."};
            spec.parity = parity;
            parityGiven = true;
            word.erase(0, std::string_view(name).size());
            break;
        }
        // A word that was only a parity name has nothing left to read.
        if (word.empty())
            continue;
        const size_t dash = word.find('-');
        const auto first = HarmonicNumber(word.substr(0, dash));
        // Without a dash, "3" gives first = last = 3. With a dash, "2-" and "-3" fail on the empty
        // side, and "1-2-3" fails because "2-3" is not all digits.
        const auto last = dash == std::string::npos ? first : HarmonicNumber(word.substr(dash + 1));
        if (!first || !last)
            return {std::nullopt, "\"" + word + "\" is not a harmonic number or range from 1 to " +
                                      std::to_string(KoHarmonicSpec::kMaxHarmonic) + "."};
        if (*first > *last)
            return {std::nullopt, "The range \"" + word + "\" runs backwards."};
        // Ranges may overlap or repeat; Contains only asks whether any range holds the number.
        spec.ranges.emplace_back(*first, *last);
    }
    return {spec, {}};
}

const char* KoRuleQuantityName(KoRuleQuantity quantity)
{
    switch (quantity) {
    case KoRuleQuantity::kDuration: return "duration";
    case KoRuleQuantity::kPeak: return "peak";
    case KoRuleQuantity::kMean: return "mean";
    case KoRuleQuantity::kFreq: return "freq";
    case KoRuleQuantity::kStart: return "start";
    case KoRuleQuantity::kEnd: return "end";
    case KoRuleQuantity::kPoints: return "points";
    case KoRuleQuantity::kCount: break;
    }
    return "";
}

double KoRuleValueOf(const Ko_Par& partial, KoRuleQuantity quantity)
{
    const int32_t n = partial.PointCount();
    // An amplitude of zero or less maps to minus infinity, and 0.1 maps to -20 dB.
    const auto decibels = [](double a) { return a > 0 ? 20.0 * std::log10(a) : -std::numeric_limits<double>::infinity(); };
    switch (quantity) {
    case KoRuleQuantity::kDuration: return double(partial.endTime) - double(partial.startTime);
    case KoRuleQuantity::kStart: return partial.startTime;
    case KoRuleQuantity::kEnd: return partial.endTime;
    case KoRuleQuantity::kPoints: return n;
    case KoRuleQuantity::kPeak: {
        // The peak starts at 0, so a partial whose amplitudes are all zero or less reports minus
        // infinity.
        double peak = 0;
        for (int32_t i = 0; i < n; ++i)
            peak = std::max(peak, double(partial.Row(i)[kParAmplitude]));
        return decibels(peak);
    }
    case KoRuleQuantity::kMean:
    case KoRuleQuantity::kFreq: {
        const int32_t value = quantity == KoRuleQuantity::kMean ? kParAmplitude : kParFrequency;
        double sum = 0;
        for (int32_t i = 0; i < n; ++i)
            sum += partial.Row(i)[value];
        // Summing in double before dividing keeps the mean exact enough for float rows. An empty
        // partial gives 0, although Matches never calls this for one.
        const double mean = n > 0 ? sum / n : 0.0;
        return quantity == KoRuleQuantity::kMean ? decibels(mean) : mean;
    }
    case KoRuleQuantity::kCount: break;
    }
    return 0;
}

bool KoRule::HasCondition() const
{
    return std::any_of(bounds.begin(), bounds.end(), [](const KoRuleBounds& b) { return b.Bounded(); });
}

bool KoRule::Matches(const Ko_Par& partial) const
{
    // Partials with no points, or with fewer than three data columns, never match.
    if (partial.PointCount() == 0 || partial.dataTypeCount < 3)
        return false;
    for (size_t q = 0; q < bounds.size(); ++q) {
        // Only bounded quantities are computed. A silent partial has a peak of minus infinity, so
        // it meets "peak<-60" and fails "peak>-60".
        if (bounds[q].Bounded() && !bounds[q].Holds(KoRuleValueOf(partial, KoRuleQuantity(q))))
            return false;
    }
    return true;
}

std::string KoRule::Text() const
{
    std::ostringstream out;
    // Values are written with nine significant digits.
    out.precision(9);
    const char* comma = "";
    for (size_t q = 0; q < bounds.size(); ++q) {
        const char* name = KoRuleQuantityName(KoRuleQuantity(q));
        // Open sides are left out, so a quantity without bounds writes nothing and the commas join
        // only the conditions that exist.
        if (bounds[q].above > -std::numeric_limits<double>::infinity()) {
            out << comma << name << '>' << bounds[q].above;
            comma = ",";
        }
        if (bounds[q].below < std::numeric_limits<double>::infinity()) {
            out << comma << name << '<' << bounds[q].below;
            comma = ",";
        }
    }
    return out.str();
}

KoParsed<KoRule> KoParseRule(const std::string& text)
{
    const std::vector<std::string> conditions = Words(Lower(text), ", \t");
    if (conditions.empty())
        return {std::nullopt, "Give at least one condition, such as \"duration<0.05\"."};
    KoRule rule;
    for (const std::string& condition : conditions) {
        // The first '<' or '>' splits the condition: "freq>100" gives the name "freq" and the
        // value "100".
        const size_t op = condition.find_first_of("<>");
        if (op == std::string::npos)
            return {std::nullopt, "\"" + condition + "\" is not a condition: write NAME<VALUE or NAME>VALUE."};
        const std::string name = condition.substr(0, op);
        size_t q = 0;
        // The quantity index is found by a linear search over the names in enum order, so q
        // doubles as the index into rule.bounds.
        while (q < size_t(KoRuleQuantity::kCount) && name != KoRuleQuantityName(KoRuleQuantity(q)))
            ++q;
        if (q == size_t(KoRuleQuantity::kCount))
            return {std::nullopt, "\"" + name + "\" is not one of duration, peak, mean, freq, start, end and points."};
        const auto value = FiniteNumber(condition.substr(op + 1));
        if (!value)
            return {std::nullopt, "\"" + condition.substr(op + 1) + "\" in \"" + condition + "\" is not a number."};
        KoRuleBounds& bounds = rule.bounds[q];
        const bool below = condition[op] == '<';
        double& bound = below ? bounds.below : bounds.above;
        // A bound that is still default is infinite, and parsed values are finite, so a finite
        // bound here means this side was already given.
        if (std::isfinite(bound))
            return {std::nullopt, "\"" + name + "\" is bounded twice from the same side."};
        bound = *value;
        // The check runs after every condition. "freq>500,freq<200" is refused, and so are equal
        // bounds, since both bounds are open.
        if (bounds.above >= bounds.below)
            return {std::nullopt, "No partial can meet both bounds of \"" + name + "\"."};
    }
    return {rule, {}};
}

KoParsed<KoRule> KoRuleFromBounds(const std::array<KoRuleBoundTexts, size_t(KoRuleQuantity::kCount)>& texts)
{
    const auto trimmed = [](const std::string& text) {
        const size_t first = text.find_first_not_of(" \t");
        return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    };
    std::string conditions;
    for (size_t q = 0; q < texts.size(); ++q) {
        const char* name = KoRuleQuantityName(KoRuleQuantity(q));
        // Above is read before below, so a row with both gives "name>a,name<b".
        for (const auto& [text, op] : {std::pair{trimmed(texts[q].above), '>'}, std::pair{trimmed(texts[q].below), '<'}}) {
            if (text.empty())
                continue;
            // The number is checked here so the message can name the row. This also keeps text
            // containing a comma or an operator from adding conditions to the joined string.
            if (!FiniteNumber(text))
                return {std::nullopt, "\"" + text + "\" for " + name + " is not a number."};
            conditions += (conditions.empty() ? "" : ",") + std::string(name) + op + text;
        }
    }
    if (conditions.empty())
        return {std::nullopt, "Fill in at least one condition."};
    // Reparsing the joined string applies KoParseRule's checks, such as bounds that no value can
    // meet.
    return KoParseRule(conditions);
}
