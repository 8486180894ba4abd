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
