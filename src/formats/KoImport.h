#pragma once

#include "formats/KoNameValueTable.h"
#include "model/Ko_ParSet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Reading a partial file of any supported format into a new set: the readers
// are tried in a fixed order (ATS, text frame, OM text, coll text, SDIF,
// SNDAN MQ, SNDAN AN) until one accepts the file, then every partial's
// statistics, the set's minimum time span and time index are computed, the
// analysis rate is taken from "analysis-srate", and the table and the
// statistics are logged. Shared by the document's open, import and revert and
// by korvo-cli. Shows no error box: the caller decides (KoImportErrorText).
// Main thread.

enum class KoImportFormat { kNone, kATS, kTextFrame, kOMText, kCollText, kSDIF, kSNDAN_MQ, kSNDAN_AN };

enum class KoImportStatus {
    kImported,
    kCannotOpen,     // the file cannot be opened for reading
    kInvalidFormat,  // no reader accepted it
    kCancelled,      // the progress dialog was cancelled; nothing is kept
};

struct KoImportResult {
    std::unique_ptr<Ko_ParSet> set;  // owns its partials; null unless imported
    KoNameValueTable table;
    double analysisRate = 44100.0;   // Hz
    KoImportFormat format = KoImportFormat::kNone;
};

KoImportStatus KoImportPartialFile(const std::string& path, KoImportResult& result);

// What the import does once a reader accepted the file (result.set holds
// the partials, result.table the table): statistics per partial, the set's
// minimum time span and time index, the analysis rate, and the log lines.
// kInvalidFormat (logged) when the partials span so much time that the time
// index would take memory out of all proportion to them.
KoImportStatus KoCompleteImport(KoImportResult& result);

// The error box (caption, message) the application shows for a failed
// import; empty strings for kImported and kCancelled.
std::pair<std::string, std::string> KoImportErrorText(KoImportStatus status, const std::string& path);

// The statistics lines an import logs, for a set whose partials' statistics
// are current ("Total partials: ...", "Elements per point ...", ...).
std::vector<std::string> KoImportStatistics(const Ko_ParSet& set);

// The table as the import logs it: one "key  value" line per entry, in key
// order.
std::vector<std::string> KoImportTableLines(const KoNameValueTable& table);
