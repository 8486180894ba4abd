#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <variant>

// The name/value table a native document file carries (its "1NVT" frame):
// string keys, ordered, with string or floating-point values. The document
// keeps its analysis sampling rate under "analysis-srate" and, when it is
// known, the analysis hop in samples under kKoAnalysisHopKey (the export's
// default frame rate follows it).
using KoNameValue = std::variant<std::string, double>;
using KoNameValueTable = std::map<std::string, KoNameValue>;

constexpr const char* kKoAnalysisHopKey = "analysis-hop";
// The source sound's path and analysed stretch (see KoSourceSound.h).
constexpr const char* kKoSourceSoundKey = "source-sound";
constexpr const char* kKoSourceStartKey = "source-start";
constexpr const char* kKoSourceEndKey = "source-end";

// The number the table holds under `key`, as a number or as the text a file
// carried it in; NaN when the key is missing or its text is not a number.
inline double KoNameValueNumber(const KoNameValueTable& table, const char* key)
{
    const auto found = table.find(key);
    if (found == table.end())
        return NAN;
    if (const auto* number = std::get_if<double>(&found->second))
        return *number;
    const std::string& text = std::get<std::string>(found->second);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? value : NAN;
}

// The table a document file is saved with: the analysis rate in Hz and, when
// `known` gives them, the analysis hop and the source sound's path and
// stretch (the rest of what the document read is not carried over).
inline KoNameValueTable KoDocumentFileTable(double analysisRate, const KoNameValueTable& known)
{
    KoNameValueTable table;
    table["analysis-srate"] = analysisRate;
    // Kept so that the saved document exports at its analysis frame rate too.
    for (const char* key : {kKoAnalysisHopKey, kKoSourceSoundKey, kKoSourceStartKey, kKoSourceEndKey})
        if (const auto kept = known.find(key); kept != known.end())
            table.insert(*kept);
    return table;
}
