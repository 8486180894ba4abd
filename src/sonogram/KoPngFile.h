#pragma once

#include <cstdint>
#include <string>

// Writes a picture of width x height pixels, row after row from the top,
// each pixel 0x00RRGGBB, as an 8-bit RGB PNG file. False, with the reason
// logged, when the file cannot be written or the size is not positive.
bool KoWritePng(const std::string& path, const uint32_t* pixels, int width, int height);
