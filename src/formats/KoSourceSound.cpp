#include "formats/KoSourceSound.h"

#include "base/KoLog.h"

#include <cmath>
#include <filesystem>
#include <system_error>

KoSourceSound KoSourceSoundOf(const KoNameValueTable& table)
{
    const auto path = table.find(kKoSourceSoundKey);
    if (path == table.end())
        return {};
    const std::string* text = std::get_if<std::string>(&path->second);
    if (!text || text->empty())
        return {};
    const double start = KoNameValueNumber(table, kKoSourceStartKey);
    KoSourceSound source{*text, std::isnan(start) ? 0.0 : start, KoNameValueNumber(table, kKoSourceEndKey)};
    if (!std::isfinite(source.startTime) || source.startTime < 0 || !std::isfinite(source.endTime) ||
        source.endTime <= source.startTime)
        return {};
    return source;
}

bool KoRecordSourceSound(KoNameValueTable& table, const KoSourceSound& source)
{
    // The file's table separates its records with tabs and newlines.
    if (source.path.find_first_of("\t\n") != std::string::npos) {
        KoLog("The sound's path holds a tab or a line break; the document does not record it");
        return false;
    }
    // Absolute, so that the document finds its sound wherever it is saved and
    // whatever the directory the application runs in.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(source.path, error);
    table[kKoSourceSoundKey] = error ? source.path : absolute.lexically_normal().string();
    table[kKoSourceStartKey] = source.startTime;
    table[kKoSourceEndKey] = source.endTime;
    return true;
}
