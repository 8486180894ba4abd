#pragma once

#include <map>
#include <string>
#include <variant>

// The name/value table a native document file carries (its "1NVT" frame):
// string keys, ordered, with string or floating-point values. The document
// keeps its analysis sampling rate under "analysis-srate".
using KoNameValue = std::variant<std::string, double>;
using KoNameValueTable = std::map<std::string, KoNameValue>;
