/*
 * Splits the words after a subcommand's name into positional arguments, flags, and options with
 * values, and records as a problem an option that ends the list without a value. The constructor
 * does all the splitting once; Flag, Option, Number and Count only look up what it stored. Number
 * and Count read an option's text as a finite number or as a bounded whole number, and report bad
 * text through the caller's flag. Unknown puts the recorded problems together with every given
 * option or flag that the caller does not expect.
 */
#include "cli/KoCliArgs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

KoCliArgs::KoCliArgs(const std::vector<std::string>& arguments, std::initializer_list<const char*> flags)
{
    std::vector<std::string> flagNames(flags.begin(), flags.end());
    flagNames.push_back("-q");
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A one-character word such as "-", or a word that does not start with '-', is positional.
        // "-5" standing alone would be taken as an option name, so a negative value only gets
        // through as the word right after its option.
        if (argument.size() < 2 || argument[0] != '-') {
            mPositional.push_back(argument);
        } else if (std::find(flagNames.begin(), flagNames.end(), argument) != flagNames.end()) {
            mFlags.push_back(argument);
        } else if (i + 1 < arguments.size()) {
            // Any other dash word takes the next word as its value, whatever that word looks like,
            // so "--rate -1" stores "-1". A repeated option keeps only its last value, because the
            // map entry is overwritten.
            mOptions[argument] = arguments[++i];
        } else {
            // Only the last word can end up here. Parsing does not fail on it; it comes out later
            // as the first entry of Unknown.
            mProblems.push_back(argument + " needs a value");
        }
    }
}

bool KoCliArgs::Flag(const std::string& name) const
{
    return std::find(mFlags.begin(), mFlags.end(), name) != mFlags.end();
}

std::optional<std::string> KoCliArgs::Option(const std::string& name) const
{
    const auto found = mOptions.find(name);
    if (found == mOptions.end())
        return std::nullopt;
    return found->second;
}

std::optional<double> KoCliArgs::Number(const std::string& name, bool* bad) const
{
    const auto text = Option(name);
    if (!text)
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    // strtod stops at the first character it cannot read, so a non-terminator at end refuses
    // "12abc". The empty test refuses "" outright. Texts for infinity or NaN parse but are refused
    // by isfinite. *bad is only ever set here, never cleared.
    if (text->empty() || *end != '\0' || !std::isfinite(value)) {
        *bad = true;
        return std::nullopt;
    }
    return value;
}

std::optional<int> KoCliArgs::Count(const std::string& name, int lowest, int highest, bool* bad) const
{
    bool notNumber = false;
    const auto value = Number(name, &notNumber);
    // An absent option gives nullopt and leaves *bad alone, so callers can tell "not given" from
    // "given wrongly".
    if (!value && !notNumber)
        return std::nullopt;
    // For example, "--threads 2.5" fails the floor test and "--threads 0" with lowest 1 fails the
    // range; both set *bad. The int cast below is exact, because the value is whole and lies
    // between two ints.
    if (notNumber || *value != std::floor(*value) || *value < lowest || *value > highest) {
        *bad = true;
        return std::nullopt;
    }
    return int(*value);
}

std::vector<std::string> KoCliArgs::Unknown(std::initializer_list<const char*> known) const
{
    std::vector<std::string> knownNames(known.begin(), known.end());
    knownNames.push_back("-q");
    // The problems go first, so a caller reporting front() names an option without its value
    // before any unknown name. The unknown options then follow in the map's name order.
    std::vector<std::string> unknown = mProblems;
    for (const auto& [name, value] : mOptions) {
        if (std::find(knownNames.begin(), knownNames.end(), name) == knownNames.end())
            unknown.push_back(name);
    }
    for (const auto& name : mFlags) {
        if (std::find(knownNames.begin(), knownNames.end(), name) == knownNames.end())
            unknown.push_back(name);
    }
    return unknown;
}
