#pragma once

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

// The table a document file is saved with: the analysis rate in Hz and, when
// `known` gives it, the analysis hop (the rest of what the document read is
// not carried over).
inline KoNameValueTable KoDocumentFileTable(double analysisRate, const KoNameValueTable& known)
{
    KoNameValueTable table;
    table["analysis-srate"] = analysisRate;
    // Kept so that the saved document exports at its analysis frame rate too.
    if (const auto hop = known.find(kKoAnalysisHopKey); hop != known.end())
        table.insert(*hop);
    return table;
}
