#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// A piecewise-linear map of one axis (time in seconds, or frequency in Hz)
// through pairs of old and new values, both strictly increasing, so the map
// keeps the order of whatever it moves. Between two pairs it is the straight
// line through them; before the first pair the first segment's slope goes
// on, after the last pair the last segment's slope. Pure: any thread.
class KoPiecewiseMap {
public:
    struct Pair {
        double from = 0;
        double to = 0;
    };

    // The map through `pairs`; nothing unless there are two pairs or more,
    // every value finite and both columns strictly increasing (the ...Refusal
    // of KoParsePiecewiseMap says which).
    static std::optional<KoPiecewiseMap> Through(std::vector<Pair> pairs);

    double operator()(double value) const;
    // The map of a float value as a float: identity pairs give the value
    // back bit for bit.
    float Map(float value) const { return float((*this)(double(value))); }

    const std::vector<Pair>& Pairs() const { return mPairs; }
    bool IsIdentity() const;

private:
    explicit KoPiecewiseMap(std::vector<Pair> pairs) : mPairs(std::move(pairs)) {}
    std::vector<Pair> mPairs;
};

// A map as the user types it, or why it was refused.
struct KoParsedMap {
    std::optional<KoPiecewiseMap> map;
    std::string reason;  // a sentence for the user; empty when parsed
};

// Reads pairs of old and new values. Pairs are separated by commas (or
// semicolons); within a pair the two numbers are separated by blanks or a
// colon: "0 0, 1 2, 3 3.5" as typed in the dialogs, "0:0,1:2,3:3.5" as
// korvo-cli takes it. Numbers are read the same whatever the locale.
// `unit` names the values in the refusals ("s", "Hz").
KoParsedMap KoParsePiecewiseMap(const std::string& text, const char* unit);

// The pairs as the dialogs show them: "0 0, 1 2, 3 3.5".
std::string KoPiecewiseMapText(const KoPiecewiseMap& map);
