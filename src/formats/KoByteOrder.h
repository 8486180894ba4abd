#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// Byte order conversions for the binary readers and writers (SDIF and SNDAN
// are big-endian, ATS is in either order). Values are moved through memcpy, so
// unaligned buffers are fine.

constexpr bool kKoHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

inline uint16_t KoByteSwap(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t KoByteSwap(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t KoByteSwap(uint64_t v) { return __builtin_bswap64(v); }

// Reverses the bytes of any 2-, 4- or 8-byte value (integers and floats).
template <typename T>
T KoSwapped(T value)
{
    static_assert(sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "2, 4 or 8 bytes");
    using Bits = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    bits = KoByteSwap(bits);
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

template <typename Bits>
void KoSwapInPlace(void* at)
{
    Bits bits;
    std::memcpy(&bits, at, sizeof bits);
    bits = KoByteSwap(bits);
    std::memcpy(at, &bits, sizeof bits);
}

template <typename T>
T KoFromBigEndian(T value)
{
    return kKoHostIsLittleEndian ? KoSwapped(value) : value;
}

template <typename T>
T KoToBigEndian(T value)
{
    return KoFromBigEndian(value);
}

// A big-endian value at `at`.
template <typename T>
T KoReadBigEndian(const void* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return KoFromBigEndian(value);
}
