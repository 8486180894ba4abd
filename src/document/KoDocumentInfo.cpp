/*
 * Builds the Get Info rows for a document. It walks every partial once to total the breakpoints
 * and to find the lowest minFreq and highest maxFreq among partials that have points. It then
 * emits the fixed figures, the analysis rate and each name/value entry as text, in that order.
 */
#include "document/KoDocumentInfo.h"

#include "model/Ko_ParSet.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// snprintf cuts anything longer than 63 characters, so the result never overruns the buffer.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Text entries pass through as they are, and numbers use %g, so 44100 shows as "44100" and 0.5 as
// "0.5".
std::string ValueText(const KoNameValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    return Format("%g", std::get<double>(value));
}

}

KoInfoRows KoDocumentInfoRows(const Ko_ParSet* set, double analysisRate, const KoNameValueTable& table)
{
    // The infinities let the first partial with points set both bounds, and empty partials are
    // skipped so their frequency fields never count.
    int64_t points = 0;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    const int32_t partials = set ? set->PartialCount() : 0;
    for (int32_t i = 0; i < partials; ++i) {
        const Ko_Par* partial = set->Partial(i);
        points += partial->PointCount();
        if (partial->PointCount() > 0) {
            lowest = std::min(lowest, partial->minFreq);
            highest = std::max(highest, partial->maxFreq);
        }
    }

    KoInfoRows rows;
    rows.emplace_back("Partials", std::to_string(partials));
    rows.emplace_back("Breakpoints", std::to_string(points));
    // Any points imply a non-null set and finite bounds. For example, minTime 0.25 and maxTime
    // 1.75 give "1.500 sec.", with the subtraction done in double.
    if (points > 0) {
        rows.emplace_back("Duration", Format("%.3f sec.", double(set->maxTime) - double(set->minTime)));
        rows.emplace_back("Time range",
                          Format("%.3f", set->minTime) + " to " + Format("%.3f sec.", set->maxTime));
        rows.emplace_back("Frequency range", Format("%.1f", lowest) + " to " + Format("%.1f Hz", highest));
    } else {
        // With no breakpoints, dashes stand in place of the infinite bounds.
        rows.emplace_back("Duration", "-");
        rows.emplace_back("Time range", "-");
        rows.emplace_back("Frequency range", "-");
    }
    rows.emplace_back("Analysis rate", Format("%g Hz", analysisRate));
    for (const auto& [name, value] : table)
        rows.emplace_back(name, ValueText(value));
    return rows;
}
