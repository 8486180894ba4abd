/*
 * Splits paths at the last '/' only; no other separator is recognised.
 */
#include "base/KoPath.h"

std::string FileNameFromPath(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirectoryFromPath(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    // A file at the root, such as "/x", gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
