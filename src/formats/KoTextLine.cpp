#include "formats/KoTextLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPowersOf10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
constexpr int kSignificantDigits = 9;  // FLT_DECIMAL_DIG
// 10^-4 to 10^8: where each decimal exponent of the plain notation starts.
constexpr double kDecades[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
// The decimal exponent of 2^b for b = -14 to 29 (floor(b log10 2)).
constexpr int8_t kDecadeOfBinaryExponent[] = {-5, -4, -4, -4, -4, -3, -3, -3, -2, -2, -2, -1, -1, -1, 0,
                                              0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  3,  4, 4,
                                              4,  5,  5,  5,  6,  6,  6,  6,  7,  7,  7,  8,  8,  8};
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}

void KoTextLine::Grow(size_t n)
{
    mBuffer.resize(std::max(2 * mBuffer.size(), mLength + n));
}

void KoTextLine::Int(int64_t v)
{
    char* at = Reserve(24);
    mLength += size_t(std::to_chars(at, at + 24, v).ptr - at);
}

void KoTextLine::Fixed(double v)
{
    // 309 integer digits at most, the point and six decimals.
    constexpr size_t kRoom = 400;
    char* at = Reserve(kRoom);
    const auto result = std::to_chars(at, at + kRoom, v, std::chars_format::fixed, 6);
    if (result.ec == std::errc() && std::isfinite(v))
        mLength += size_t(result.ptr - at);
    else
        mLength += size_t(std::max(std::snprintf(at, kRoom, "%f", v), 0));
}

void KoTextLine::Float(float v)
{
    char* at = Reserve(48);
    const double magnitude = std::fabs(double(v));
    if (!(magnitude >= kDecades[0] && magnitude < 1e9)) {
        mLength += size_t(std::to_chars(at, at + 48, v).ptr - at);
        return;
    }
    // The decimal exponent e of the leading digit (-4 to 8): that of the
    // power of two below, or one more when a power of ten lies between.
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int e = kDecadeOfBinaryExponent[((bits >> 23) & 0xff) - 127 + 14];
    if (e < 8 && magnitude >= kDecades[e + 5])
        ++e;
    int decimals = kSignificantDigits - 1 - e;
    // Nine digits, the leading one first; a rounding up to 10^9 leaves
    // 100000000 with one decimal fewer.
    uint32_t scaled = uint32_t(magnitude * kPowersOf10[decimals] + 0.5);
    if (scaled >= 1000000000) {
        scaled /= 10;
        --decimals;
    }
    // Room to copy 8 bytes from any digit on.
    char digits[kSignificantDigits + 8];
    for (int i = kSignificantDigits - 2; i >= 1; i -= 2) {
        std::memcpy(&digits[i], &kDigitPairs[2 * (scaled % 100)], 2);
        scaled /= 100;
    }
    digits[0] = char('0' + scaled);
    int length = kSignificantDigits;
    while (decimals > 0 && digits[length - 1] == '0') {
        --length;
        --decimals;
    }
    const int integerDigits = length - decimals;
    char* p = at;
    if (v < 0)
        *p++ = '-';
    // Fixed-size copies; the bytes past the number's end are overwritten by
    // what comes next or never counted.
    if (decimals == 0) {
        std::memcpy(p, digits, kSignificantDigits);
        p += length;
    } else if (integerDigits > 0) {
        std::memcpy(p, digits, 8);
        p[integerDigits] = '.';
        std::memcpy(p + integerDigits + 1, digits + integerDigits, 8);
        p += length + 1;
    } else {
        std::memcpy(p, "0.000000", 8);  // "0." and up to three zeros
        p += 2 - integerDigits;
        std::memcpy(p, digits, kSignificantDigits);
        p += length;
    }
    mLength += size_t(p - at);
}
