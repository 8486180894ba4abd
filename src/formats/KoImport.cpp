/*
 * Opens a partial file by trying each reader in a fixed order until one accepts it, then prepares
 * the set for use as a document and logs its name/value table and statistics. KoImportPartialFile
 * first checks that the path opens, then runs the readers with a fresh set and table each, turning
 * a cancel or a refusal by every reader into a status. KoCompleteImport trims storage, updates
 * per-partial and set statistics, refuses a set whose time index would not fit, builds that index
 * and reads the analysis rate from the table. KoImportErrorText gives the pair of message lines
 * for a failure status.
 */
#include "formats/KoImport.h"

#include "base/KoLog.h"
#include "base/KoPath.h"
#include "base/KoProgress.h"
#include "base/StResource.h"
#include "formats/KoATSFile.h"
#include "formats/KoOMText.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoSNDANMQFile.h"
#include "formats/KoTextFrameFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>

namespace {

constexpr double kDefaultAnalysisRate = 44100.0;  // Hz

std::string Format(const char* format, ...) KO_PRINTF_FORMAT(1, 2);

std::string Format(const char* format, ...)
{
    // Output longer than 255 characters is cut. vsnprintf returns the untruncated length, hence
    // the clamp, and a negative result gives an empty string.
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

// The readers in the order they are tried; the first that accepts the file
// wins.
struct Reader {
    KoImportFormat format;
    bool (*read)(const char* path, Ko_ParSet& set, KoNameValueTable& table);
};

// The first reader that returns true wins, so the ATS and text readers are tried before the SDIF
// and SNDAN ones. Only the SDIF reader fills the table.
const Reader kReaders[] = {
    {KoImportFormat::kATS, [](const char* p, Ko_ParSet& s, KoNameValueTable&) { return ReadATSFile(p, s) != 0; }},
    {KoImportFormat::kTextFrame, [](const char* p, Ko_ParSet& s, KoNameValueTable&) { return ReadTextFrameFormat(p, s); }},
    {KoImportFormat::kOMText, [](const char* p, Ko_ParSet& s, KoNameValueTable&) { return ReadOMTextFormat(p, s); }},
    {KoImportFormat::kCollText, [](const char* p, Ko_ParSet& s, KoNameValueTable&) { return ReadCollTextFormat(p, s); }},
    {KoImportFormat::kSDIF, [](const char* p, Ko_ParSet& s, KoNameValueTable& t) { return Read1TRCFile(p, s, t); }},
    {KoImportFormat::kSNDAN_MQ, [](const char* p, Ko_ParSet& s, KoNameValueTable&) { return ReadSNDAN_MQFormat(p, s) != 0; }},
    {KoImportFormat::kSNDAN_AN, [](const char* p, Ko_ParSet& s, KoNameValueTable&) { return ReadSNDAN_ANFormat(p, s) != 0; }},
};

// Whether the open progress dialog was cancelled (lets pending events run,
// as every progress call does).
bool Cancelled()
{
    // A null file at position 0 only polls the dialog; a false return means cancelled.
    return !SetReadProgress(static_cast<FILE*>(nullptr), 0, false);
}

// The smallest positive point spacing of the set, starting from the first
// partial's.
float SetMinTimeSpan(const Ko_ParSet& set)
{
    float span = 0;
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        const float s = set.Partial(i)->UpdateMinTimeSpan(true);
        // The first partial's spacing is taken as it is, even if it is 0. A later spacing replaces
        // it when that spacing is positive and either smaller or the current value is not
        // positive: spacings 0, 0.02 and 0.01 give 0, 0.02 and then 0.01.
        if (i == 0 || (s > 0 && (s < span || !(span > 0))))
            span = s;
    }
    return span;
}

double AnalysisRate(const KoNameValueTable& table)
{
    // The value may be text or a number. Text that strtod cannot read gives 0 and falls to the
    // check below.
    const auto found = table.find("analysis-srate");
    if (found == table.end())
        return kDefaultAnalysisRate;
    double rate = 0;
    if (const auto* text = std::get_if<std::string>(&found->second))
        rate = std::strtod(text->c_str(), nullptr);
    else
        rate = std::get<double>(found->second);
    // 0 is what a rate that cannot be read gives; a negative or infinite one
    // is no better.
    if (!(rate > 0 && std::isfinite(rate))) {
        KoLog("Warning -- could not read analysis sampling rate!");
        return kDefaultAnalysisRate;
    }
    return rate;
}

}

std::vector<std::string> KoImportStatistics(const Ko_ParSet& set)
{
    const int32_t n = set.PartialCount();
    int64_t points = 0;
    int32_t shortest = 0, longest = 0;
    int32_t below = 0, between = 0, above = 0;
    for (int32_t i = 0; i < n; ++i) {
        const Ko_Par& partial = *set.Partial(i);
        const int32_t count = partial.PointCount();
        points += count;
        // Seeding from the first partial leaves shortest at 0 only for an empty set.
        shortest = i == 0 ? count : std::min(shortest, count);
        longest = std::max(longest, count);
        // The buckets split at 0.5 s and 1 s: exactly 0.5 counts as between, and exactly 1.0 as
        // above.
        const float duration = partial.endTime - partial.startTime;
        if (duration < 0.5f)
            ++below;
        else if (duration < 1.0f)
            ++between;
        else
            ++above;
    }
    const int32_t width = n > 0 ? set.Partial(0)->dataTypeCount : 0;
    // The first partial's width is used for every partial, with 4 bytes per value, 72 per partial
    // and 68 for the set. For example, 1000 five-value points in 10 partials gives (20000 + 720 +
    // 68) / 1048576 ≈ 0.0198 MB.
    const double megabytes = (double(points) * width * 4 + double(n) * 72 + 68) / 1048576.0;

    std::vector<std::string> lines;
    lines.push_back(Format("Total partials: %d    Total points %d", n, int(points)));
    lines.push_back(Format("Elements per point %d", width));
    lines.push_back(Format("Storage is %f MB", megabytes));
    lines.push_back(Format("Minimum length partial: %d pts.", shortest));
    lines.push_back(Format("Maximum length partial: %d pts.", longest));
    lines.push_back(Format("%d partials less than %f seconds", below, 0.5));
    lines.push_back(Format("%d partials between %f and %f seconds", between, 0.5, 1.0));
    lines.push_back(Format("%d partials greater then %f seconds", above, 1.0));
    // The noise line depends on the first partial having a noise column; other partials without
    // one are skipped in the scan.
    if (width > kParNoise) {
        float noise = 0;
        for (int32_t i = 0; i < n; ++i) {
            const Ko_Par& partial = *set.Partial(i);
            if (partial.dataTypeCount <= kParNoise)
                continue;
            for (int32_t k = 0; k < partial.PointCount(); ++k)
                noise = std::max(noise, partial.Row(k)[kParNoise]);
        }
        lines.push_back(Format("Maximum noise value is %f", double(noise)));
    }
    return lines;
}

std::vector<std::string> KoImportTableLines(const KoNameValueTable& table)
{
    std::vector<std::string> lines;
    for (const auto& [key, value] : table)
        lines.push_back(key + "  " + KoNameValueText(value));
    return lines;
}

KoImportStatus KoImportPartialFile(const std::string& path, KoImportResult& result)
{
    result = KoImportResult();
    {
        // The probe only separates a file that cannot be opened from one no reader accepts. It is
        // scoped to this block, and the readers open the path themselves.
        StFile probe(std::fopen(path.c_str(), "rb"));
        if (!probe)
            return KoImportStatus::kCannotOpen;
    }

    // Each reader gets a fresh set and table: one that gives up half-way
    // leaves nothing behind for the next.
    for (const Reader& reader : kReaders) {
        // A cancel stops further tries; the check after the loop then discards any set already
        // read.
        if (Cancelled())
            break;
        auto set = std::make_unique<Ko_ParSet>(0, true);
        KoNameValueTable table;
        if (reader.read(path.c_str(), *set, table)) {
            result.set = std::move(set);
            result.table = std::move(table);
            result.format = reader.format;
            break;
        }
    }
    // Checked again after the loop, so a cancel during or after a successful read still clears the
    // result.
    if (Cancelled()) {
        result = KoImportResult();
        return KoImportStatus::kCancelled;
    }
    if (!result.set)
        return KoImportStatus::kInvalidFormat;
    return KoCompleteImport(result);
}

KoImportStatus KoCompleteImport(KoImportResult& result)
{
    Ko_ParSet& set = *result.set;
    // The readers grow partials as they go; an open document keeps exactly
    // its points.
    for (int32_t i = 0; i < set.PartialCount(); ++i) {
        Ko_Par& partial = *set.Partial(i);
        partial.SetStorage(partial.PointCount());
        partial.UpdateStats();
    }
    set.SetStorage(set.PartialCount());
    set.minTimeSpan = SetMinTimeSpan(set);
    // The result is cleared, so no half-prepared set is returned with the failure.
    if (!set.TimeIndexFits()) {
        result = KoImportResult();
        return KoImportStatus::kInvalidFormat;
    }
    set.UpdateTimeSet();

    // A missing, unreadable, zero, negative or infinite rate becomes 44100 Hz.
    result.analysisRate = AnalysisRate(result.table);
    for (const std::string& line : KoImportTableLines(result.table))
        KoLog("%s", line.c_str());
    for (const std::string& line : KoImportStatistics(set))
        KoLog("%s", line.c_str());
    return KoImportStatus::kImported;
}

std::pair<std::string, std::string> KoImportErrorText(KoImportStatus status, const std::string& path)
{
    const std::string name = FileNameFromPath(path);
    switch (status) {
    case KoImportStatus::kCannotOpen:
        // The second line for this status is a single space.
        return {"Error opening analysis file \"" + name + "\".", " "};
    case KoImportStatus::kInvalidFormat:
        return {"The format of \"" + name + "\" appears to be invalid.",
                "It must be in SDIF, SNDAN MQ, or ATS format."};
    // Every other status, kImported and kCancelled among them, gets two empty strings.
    default:
        return {};
    }
}
