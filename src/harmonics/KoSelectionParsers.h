#pragma once

#include "model/KoParSetSelect.h"

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Ko_Par;

// The selection modes and extents are the model's (KoParSetSelect.h).

// A parse that either gave a value or a sentence saying why it refused.
template <typename T>
struct KoParsed {
    std::optional<T> value;
    std::string reason;  // empty when value is set
};

// Harmonic numbers (1 is the fundamental): a parity (all, odd, even) and,
// optionally, numbers and inclusive ranges; a number counts when it has the
// parity and, with numbers given, is one of them.
struct KoHarmonicSpec {
    enum class Parity { kAll, kOdd, kEven };
    static constexpr int kMaxHarmonic = 1000;

    Parity parity = Parity::kAll;
    std::vector<std::pair<int, int>> ranges;  // [first, last], 1 <= first <= last <= kMaxHarmonic

    bool Contains(int harmonic) const;
};

// Parses harmonic numbers written as "all", "odd", "even", "1-5", "1,3,8"
// and combinations of a parity and numbers ("odd 1-9", the one-word
// "odd1-9"). Words are separated by spaces or commas; case is ignored.
KoParsed<KoHarmonicSpec> KoParseHarmonicSpec(const std::string& text);

// A rule on partial statistics: every condition bounds one quantity from
// above, below or both (open bounds), and a partial matches when every
// condition holds.
enum class KoRuleQuantity { kDuration, kPeak, kMean, kFreq, kStart, kEnd, kPoints, kCount };

struct KoRuleBounds {
    double above = -std::numeric_limits<double>::infinity();  // value > above
    double below = std::numeric_limits<double>::infinity();   // value < below
    bool Holds(double value) const
    {
        return (above == -std::numeric_limits<double>::infinity() || value > above) &&
               (below == std::numeric_limits<double>::infinity() || value < below);
    }
    bool Bounded() const { return above > -std::numeric_limits<double>::infinity() || below < std::numeric_limits<double>::infinity(); }
};

struct KoRule {
    std::array<KoRuleBounds, size_t(KoRuleQuantity::kCount)> bounds;

    KoRuleBounds& operator[](KoRuleQuantity q) { return bounds[size_t(q)]; }
    const KoRuleBounds& operator[](KoRuleQuantity q) const { return bounds[size_t(q)]; }
    bool HasCondition() const;
    // Every condition holds for the partial (one without points never matches).
    bool Matches(const Ko_Par& partial) const;
    // The one-word form KoParseRule reads back.
    std::string Text() const;
};

// The rule's names for its quantities, as the one-word form writes them:
// "duration" (s), "peak" and "mean" (dB of the linear amplitude), "freq"
// (Hz, the partial's mean frequency), "start" and "end" (s), "points".
const char* KoRuleQuantityName(KoRuleQuantity quantity);

// A partial's value of `quantity`; the mean amplitude and frequency are
// plain means over the breakpoints. The partial has points.
double KoRuleValueOf(const Ko_Par& partial, KoRuleQuantity quantity);

// Parses conditions joined by commas, each NAME<VALUE or NAME>VALUE, e.g.
// "duration<0.05,peak<-60". A name may be bounded from both sides; a second
// bound on the same side is refused, as is a range that no value can meet.
KoParsed<KoRule> KoParseRule(const std::string& text);

// The texts of a rule dialog's row: the bound the value stays above and the
// one it stays below; blank for none.
struct KoRuleBoundTexts {
    std::string above;
    std::string below;
};

// The rule a dialog's rows (in KoRuleQuantity order) ask for; refused with a
// sentence for a text that is not a number, for rows all blank, and as
// KoParseRule refuses.
KoParsed<KoRule> KoRuleFromBounds(const std::array<KoRuleBoundTexts, size_t(KoRuleQuantity::kCount)>& texts);
