#pragma once

#include "formats/KoNameValueTable.h"

#include <string>
#include <utility>
#include <vector>

class Ko_ParSet;

// What the Get Info window shows of a document: one (label, value) row per
// figure, then one per entry of the document's name/value table. Main thread.
using KoInfoRows = std::vector<std::pair<std::string, std::string>>;

// set may be null (no partials); analysisRate in Hz.
KoInfoRows KoDocumentInfoRows(const Ko_ParSet* set, double analysisRate, const KoNameValueTable& table);
