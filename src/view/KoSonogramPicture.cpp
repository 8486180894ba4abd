/*
 * Turns the sonogram cache's level codes into pixels. The palette maps each of the 256 codes to a
 * colour by interpolating between a short table of colour stops. KoDrawSpectrogram first maps each
 * pixel row to a fractional bin and each pixel column to the codes of one tile column. It then
 * blends the two neighbouring bins' codes for each pixel and looks the blend up in the palette, so
 * the inner loop only indexes, blends and copies.
 */
#include "view/KoSonogramPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct ColourStop {
    float at;  // 0 floor ... 1 ceiling
    int r, g, b;
};

// The stops must rise in `at` from 0 to 1: ColourAt searches them in order and divides by the gap
// between neighbours.
constexpr ColourStop kStops[] = {
    {0.00f, 255, 255, 255},
    {0.30f, 206, 226, 250},
    {0.60f, 172, 200, 246},
    {0.80f, 214, 180, 232},
    {1.00f, 250, 178, 120},
};

KoColour ColourAt(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    // The search starts at the second stop and stops at the last, so t lands between stops i - 1
    // and i. For example, t = 0.45 passes 0.30, stops at 0.60, and gives f = 0.5, which yields
    // (189, 213, 248); any t above 0.80 uses the last pair.
    size_t i = 1;
    while (i + 1 < std::size(kStops) && t > kStops[i].at)
        ++i;
    const ColourStop& a = kStops[i - 1];
    const ColourStop& b = kStops[i];
    const float f = (t - a.at) / (b.at - a.at);
    const auto mix = [f](int x, int y) { return int(std::lround(x + (y - x) * f)); };
    return KoRGB(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

// A row's place among the bins: bin `bin` and the next, `weight` / 256 of the
// way to the next; bin < 0 for a row with no bin.
struct RowBins {
    int bin = -1;
    int weight = 0;
};

}

// Code 0 is white whatever its level; every other code is placed between floor and ceiling, and
// ColourAt clamps levels outside that range to the end colours.
KoSonogramPalette::KoSonogramPalette(const KoSonogramSettings& settings)
{
    const float range = settings.ceilingDb - settings.floorDb;
    for (int code = 0; code < 256; ++code) {
        const float db = KoLevelOfCode(uint8_t(code));
        mColours[size_t(code)] = code == 0 ? kKoWhite : ColourAt((db - settings.floorDb) / range);
    }
}

KoColumnGrid KoViewColumnGrid(const KoViewScale& scale)
{
    // The grid's origin is the view's earliest time, and its step is the seconds one pixel column
    // spans.
    return {double(scale.mMinTime), 1.0 / double(scale.mPixelsPerSecond)};
}

void KoDrawSpectrogram(const KoSonogramCache& cache, const KoSonogramPalette& palette,
                       const KoViewScale& scale, int scrollX, int scrollY, const KoPixelRect& rect,
                       KoPixelBuffer& out)
{
    const KoPixelRect r = rect.Intersect(out.Bounds());
    if (r.Empty())
        return;
    const int bins = cache.BinCount();
    // Each bin spans sampleRate / windowLength Hz; with no sample rate every row is left without a
    // bin and drawn white.
    const double binHz = cache.SampleRate() > 0 ? double(cache.SampleRate()) / cache.WindowLength() : 0;
    std::vector<RowBins> rows(size_t(r.Height()));
    for (int y = r.top; y < r.bottom; ++y) {
        const double position = binHz > 0 ? double(scale.FreqOfVirtualY(y + scrollY)) / binHz : -1;
        RowBins& row = rows[size_t(y - r.top)];
        // The bin is capped at bins - 2 so that bin + 1 exists: the top position bins - 1 becomes
        // bin bins - 2 with weight 256. Position 10.25 gives bin 10 and weight 64.
        if (position >= 0 && position <= bins - 1) {
            row.bin = std::min(int(position), bins - 2);
            row.weight = int(std::lround((position - row.bin) * 256));
        }
    }
    const KoColumnGrid grid = KoViewColumnGrid(scale);
    const int64_t first = int64_t(r.left) + scrollX;
    std::vector<KoTileRef> tiles;
    cache.Tiles(grid, first, int64_t(r.right) + scrollX, tiles);
    // Rounds down for negative columns too, so column -1 falls in tile -1 and not in tile 0. Tile
    // indices are then taken relative to the tile holding column `first`, which is taken to be
    // tiles[0].
    const int64_t firstTile = tiles.empty() ? 0 : (first >= 0 ? first : first - KoSonogramTile::kColumns + 1) /
                                                      KoSonogramTile::kColumns;
    // The rows are written one after another: each column's codes first.
    std::vector<const uint8_t*> columns(size_t(r.Width()), nullptr);
    for (int x = r.left; x < r.right; ++x) {
        const int64_t column = int64_t(x) + scrollX;
        const int64_t t = (column >= 0 ? column : column - KoSonogramTile::kColumns + 1) /
                              KoSonogramTile::kColumns - firstTile;
        const KoSonogramTile* tile = t >= 0 && t < int64_t(tiles.size()) ? tiles[size_t(t)].get() : nullptr;
        // A tile computed with another bin count is skipped, and its columns stay white.
        if (tile && tile->binCount == bins)
            columns[size_t(x - r.left)] = tile->Column(column);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const RowBins& row = rows[size_t(y - r.top)];
        KoColour* pixel = out.Row(y) + r.left;
        if (row.bin < 0) {
            std::fill(pixel, pixel + r.Width(), kKoWhite);
            continue;
        }
        for (const uint8_t* codes : columns) {
            if (codes) {
                const int a = codes[row.bin], b = codes[row.bin + 1];
                *pixel++ = palette[uint8_t((a * (256 - row.weight) + b * row.weight + 128) >> 8)];
            } else {
                *pixel++ = kKoWhite;
            }
        }
    }
}
