/*
 * Converts a buffer of 0x00RRGGBB pixels into packed 8-bit RGB rows and has libpng write them as a
 * PNG file. KoWritePng checks the size, fills one byte buffer plus a table of row pointers into
 * it, opens the file, then calls WriteRows, which makes every libpng call; both vectors must
 * outlive that call because libpng reads the rows through the table.
 */
#include "sonogram/KoPngFile.h"

#include "base/KoLog.h"
#include "base/StResource.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live in the
// frames it jumps over, so the writing is done in one plain function.
bool WriteRows(FILE* file, const std::vector<png_bytep>& rows, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // After any later libpng error, control comes back here with a nonzero setjmp value, so both
    // structures are destroyed and the failure returns false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}

bool KoWritePng(const std::string& path, const uint32_t* pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || width > (1 << 16) || height > (1 << 16)) {
        KoLog("Cannot write a picture of %d x %d pixels", width, height);
        return false;
    }
    std::vector<png_byte> bytes(size_t(width) * size_t(height) * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        png_bytep row = bytes.data() + size_t(y) * size_t(width) * 3;
        rows[size_t(y)] = row;
        const uint32_t* from = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            // Each cast keeps only the low eight bits: 0x00123456 gives the bytes 0x12, 0x34,
            // 0x56, and the top byte is dropped.
            row[3 * x] = png_byte(from[x] >> 16);
            row[3 * x + 1] = png_byte(from[x] >> 8);
            row[3 * x + 2] = png_byte(from[x]);
        }
    }
    StFile file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        KoLog("Cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The fflush pushes out bytes still buffered in the stream, so an error in writing them is
    // reported here too.
    if (!WriteRows(file.Get(), rows, width, height) || std::fflush(file.Get()) != 0) {
        KoLog("Cannot write %s: the picture could not be encoded", path.c_str());
        return false;
    }
    return true;
}
