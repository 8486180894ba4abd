#pragma once

#include <string>

// The last component of a path: "sound.aiff" for "/a/b/sound.aiff", "notes"
// for "/a/notes"; empty for an empty path or one that ends in a separator.
std::string FileNameFromPath(const std::string& path);

// The directory part of a path, without the trailing separator; empty when the
// path has none.
std::string DirectoryFromPath(const std::string& path);
