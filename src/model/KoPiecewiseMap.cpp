/*
 * Parses, evaluates and prints piecewise-linear maps. Text is split into items at commas or
 * semicolons, each item into two numbers by PairOf and Number, the pairs checked for count and
 * strict increase with a sentence for the user, and the map built by Through. The call operator
 * finds the segment holding a value and follows its line, and KoPiecewiseMapText writes the pairs
 * back in a form the parser reads.
 */
#include "model/KoPiecewiseMap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

bool IsBlank(char c)
{
    // The blanks of the C locale, tested without consulting any locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string Trimmed(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// One finite number filling [first, last) exactly.
std::optional<double> Number(const char* first, const char* last)
{
    // from_chars takes a minus sign but not a plus sign.
    if (last - first > 1 && *first == '+' && first[1] != '-')
        ++first;
    double value = 0;
    // from_chars reads the same in every locale; the range must be one number, so "+2.5" gives 2.5
    // while "+-1", "2x", an empty range and out-of-range or non-finite values such as "1e999" or
    // "inf" give nothing.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "a b" or "a:b" (blanks around either allowed).
std::optional<KoPiecewiseMap::Pair> PairOf(const std::string& text)
{
    const std::string pair = Trimmed(text);
    // A colon takes precedence; without one the first blank splits, so "1 : 2" and "1   2" both
    // give (1, 2) once each side is trimmed, while "1 2 3" fails on its second number "2 3".
    size_t split = pair.find(':');
    size_t secondStart = split + 1;
    if (split == std::string::npos) {
        split = std::find_if(pair.begin(), pair.end(), IsBlank) - pair.begin();
        secondStart = split;
    }
    // No separator, or an empty item, leaves `split` at the end and refuses the pair.
    if (split >= pair.size())
        return std::nullopt;
    const std::string first = Trimmed(pair.substr(0, split));
    const std::string second = Trimmed(pair.substr(secondStart));
    const auto from = Number(first.data(), first.data() + first.size());
    const auto to = Number(second.data(), second.data() + second.size());
    if (!from || !to)
        return std::nullopt;
    return KoPiecewiseMap::Pair{*from, *to};
}

// "The <column> values must increase ...": `value` does not come after `previous`.
std::string NotIncreasing(const char* column, double value, double previous, const char* unit)
{
    char text[300];
    std::snprintf(text, sizeof text,
                  "The %s values must increase strictly from pair to pair, so that the order of the points is kept: "
                  "%g %s does not come after %g %s.",
                  column, value, unit, previous, unit);
    return text;
}

}

std::optional<KoPiecewiseMap> KoPiecewiseMap::Through(std::vector<Pair> pairs)
{
    // Refuses fewer than two pairs, any non-finite value and any pair whose old or new value does
    // not exceed the previous pair's, so every segment has a positive width and slope.
    if (pairs.size() < 2)
        return std::nullopt;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (!std::isfinite(pairs[i].from) || !std::isfinite(pairs[i].to))
            return std::nullopt;
        if (i > 0 && !(pairs[i].from > pairs[i - 1].from && pairs[i].to > pairs[i - 1].to))
            return std::nullopt;
    }
    return KoPiecewiseMap(std::move(pairs));
}

double KoPiecewiseMap::operator()(double value) const
{
    // The segment holding value: the first or last one continues outwards.
    const auto after = std::upper_bound(mPairs.begin() + 1, mPairs.end() - 1, value,
                                        [](double v, const Pair& pair) { return v < pair.from; });
    const Pair& a = *(after - 1);
    const Pair& b = *after;
    const double slope = (b.to - a.to) / (b.from - a.from);
    return a.to + (value - a.from) * slope;
}

bool KoPiecewiseMap::IsIdentity() const
{
    // Every pair on the diagonal makes every segment and both extensions the line y = x.
    return std::all_of(mPairs.begin(), mPairs.end(), [](const Pair& pair) { return pair.from == pair.to; });
}

KoParsedMap KoParsePiecewiseMap(const std::string& text, const char* unit)
{
    const char* kExample = "Type pairs of old and new values separated by commas, such as \"0 0, 1 2, 3 3.5\".";
    std::vector<KoPiecewiseMap::Pair> pairs;
    size_t start = 0;
    // `<=` also visits the item after a final separator; an empty one there is skipped once a pair
    // was read, so "0 0, 1 2," gives two pairs, while an empty item elsewhere, as in "0 0,,1 2",
    // is refused.
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of(",;", start), text.size());
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        if (Trimmed(item).empty() && end == text.size() && !pairs.empty())
            break;  // a comma at the end
        const std::optional<KoPiecewiseMap::Pair> pair = PairOf(item);
        if (!pair) {
            // Blank input gets only the example, not a quote of an empty item.
            if (Trimmed(text).empty())
                return {std::nullopt, kExample};
            return {std::nullopt, "\"" + Trimmed(item) + "\" is not a pair of an old and a new value. " + kExample};
        }
        pairs.push_back(*pair);
    }
    if (pairs.size() < 2)
        return {std::nullopt, std::string("A warp needs two pairs or more. ") + kExample};
    // The order is checked here as well as in Through so that the user learns which column fails
    // and at which values.
    for (size_t i = 1; i < pairs.size(); ++i) {
        const auto& previous = pairs[i - 1];
        const auto& pair = pairs[i];
        if (!(pair.from > previous.from))
            return {std::nullopt, NotIncreasing("old", pair.from, previous.from, unit)};
        if (!(pair.to > previous.to))
            return {std::nullopt, NotIncreasing("new", pair.to, previous.to, unit)};
    }
    return {KoPiecewiseMap::Through(std::move(pairs)), {}};
}

std::string KoPiecewiseMapText(const KoPiecewiseMap& map)
{
    std::string text;
    char pair[80];
    for (const KoPiecewiseMap::Pair& p : map.Pairs()) {
        // %.10g keeps ten significant digits, written in the blank-and-comma form that
        // KoParsePiecewiseMap reads back.
        std::snprintf(pair, sizeof pair, "%s%.10g %.10g", text.empty() ? "" : ", ", p.from, p.to);
        text += pair;
    }
    return text;
}
