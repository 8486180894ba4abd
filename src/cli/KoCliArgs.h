#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The arguments after the subcommand name: positional arguments, options that
// take a value ("-o OUT", "--rate 48000"; the value may be negative), and
// flags that do not (declared by the caller, "-q" always).
class KoCliArgs {
public:
    KoCliArgs(const std::vector<std::string>& arguments, std::initializer_list<const char*> flags = {});

    const std::vector<std::string>& Positional() const { return mPositional; }
    bool Flag(const std::string& name) const;
    std::optional<std::string> Option(const std::string& name) const;
    // The option as a finite number; nullopt when absent. Sets *bad when it
    // is present but not a number.
    std::optional<double> Number(const std::string& name, bool* bad) const;
    // The option as a whole number in [lowest, highest]; nullopt when absent.
    // Sets *bad when it is present but not such a number.
    std::optional<int> Count(const std::string& name, int lowest, int highest, bool* bad) const;

    // Options or flags given that are not in `known`; also an option given
    // without its value.
    std::vector<std::string> Unknown(std::initializer_list<const char*> known) const;
    bool Quiet() const { return Flag("-q"); }

private:
    std::vector<std::string> mPositional;
    std::map<std::string, std::string> mOptions;
    std::vector<std::string> mFlags;
    std::vector<std::string> mProblems;
};
