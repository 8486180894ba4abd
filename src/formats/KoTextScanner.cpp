/*
 * Reads text through a buffer of kChunk plus kMaxWord bytes, where mPos is the next unread byte
 * and mEnd the end of valid data. Refill moves the unread tail to the front and reads more behind
 * it. Each conversion first skips white space, then WordLength makes the word contiguous so it can
 * be parsed in place. Only the characters the conversion accepted are consumed; the rest of the
 * word is left for the next call.
 */
#include "formats/KoTextScanner.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr size_t kChunk = 1 << 16;
// Words longer than this are cut: no number the readers take is that long.
constexpr size_t kMaxWord = 4096;

}

KoTextScanner::KoTextScanner(FILE* file) : mFile(file), mBuffer(kChunk + kMaxWord) {}

bool KoTextScanner::Refill(size_t want)
{
    if (mEnd - mPos >= want)
        return true;
    // After the end is met no more reading is tried; the result is true while unread bytes remain.
    if (mEof)
        return mEnd > mPos;
    // Keep the unread tail at the front, then fill behind it.
    std::memmove(mBuffer.data(), mBuffer.data() + mPos, mEnd - mPos);
    mEnd -= mPos;
    mPos = 0;
    // Loops because fread may return fewer bytes than asked; a zero return marks the end for good.
    while (mEnd < want && !mEof) {
        const size_t got = std::fread(mBuffer.data() + mEnd, 1, mBuffer.size() - mEnd, mFile);
        mEnd += got;
        if (got == 0)
            mEof = true;
    }
    return mEnd > mPos;
}

bool KoTextScanner::SkipSpace()
{
    for (;;) {
        if (mPos == mEnd && !Refill(1))
            return false;
        if (!KoIsSpace(static_cast<unsigned char>(mBuffer[mPos])))
            return true;
        ++mPos;
    }
}

// Scans to white space; when the word reaches mEnd it asks Refill for one byte more than found so
// far. Refill moves the word to the front, so mPos becomes 0 and length stays valid.
size_t KoTextScanner::WordLength()
{
    size_t length = 0;
    for (;;) {
        while (mPos + length < mEnd && length < kMaxWord
               && !KoIsSpace(static_cast<unsigned char>(mBuffer[mPos + length])))
            ++length;
        if (mPos + length < mEnd || length >= kMaxWord || mEof)
            return length;
        if (!Refill(length + 1))
            return length;
        // The refill brought no new byte, so the word is complete.
        if (mEnd - mPos <= length)
            return length;
    }
}

bool KoTextScanner::ReadFloat(float& value)
{
    if (!SkipSpace())
        return false;
    const size_t length = WordLength();
    const char* first = mBuffer.data() + mPos;
    const char* last = first + length;
    const char* start = first;
    bool negative = false;
    // The sign is taken by hand because from_chars does not accept a leading '+'; it is applied
    // again after parsing.
    if (start < last && (*start == '+' || *start == '-')) {
        negative = *start == '-';
        ++start;
    }
    // A sign before another sign is no number.
    if (start < last && (*start == '+' || *start == '-'))
        return false;
    float parsed = 0;
    auto [end, error] = std::from_chars(start, last, parsed);
    // from_chars would read "0x1p3" as 0 and stop at the x, so hexadecimal words go to strtof.
    const bool hex = start + 1 < last && start[0] == '0' && (start[1] == 'x' || start[1] == 'X');
    if (error == std::errc::result_out_of_range || (hex && error == std::errc())) {
        // Overflow and hexadecimal forms: the C library decides, as "%f" does.
        const std::string word(first, length);
        char* stop = nullptr;
        const float v = std::strtof(word.c_str(), &stop);
        if (stop == word.c_str())
            return false;
        value = v;
        mPos += size_t(stop - word.c_str());
        return true;
    }
    if (error != std::errc())
        return false;
    value = negative ? -parsed : parsed;
    // Consumes only the sign and the parsed characters; for example, "1.5abc" consumes 4 and
    // leaves "abc".
    mPos += size_t(end - first);
    return true;
}

bool KoTextScanner::ReadInt(int64_t& value)
{
    if (!SkipSpace())
        return false;
    const size_t length = WordLength();
    const char* first = mBuffer.data() + mPos;
    const char* last = first + length;
    const char* p = first;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // At least one digit must follow the optional sign.
    if (p == last || *p < '0' || *p > '9')
        return false;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; p < last && *p >= '0' && *p <= '9'; ++p) {
        const unsigned digit = unsigned(*p - '0');
        // Tested before multiplying, so magnitude itself never wraps.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t kMax = uint64_t(std::numeric_limits<int64_t>::max());
    // For example, "-99999999999999999999" yields INT64_MIN and "9223372036854775808" yields
    // INT64_MAX.
    if (overflow || magnitude > kMax)
        value = negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    else
        value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    // Only the digits are consumed: "12.5" leaves ".5" for the next call.
    mPos += size_t(p - first);
    return true;
}

// Consumes the whole word even past kMaxWord; true once a word was found, even if the end cuts it.
bool KoTextScanner::SkipWord()
{
    if (!SkipSpace())
        return false;
    for (;;) {
        while (mPos < mEnd && !KoIsSpace(static_cast<unsigned char>(mBuffer[mPos])))
            ++mPos;
        if (mPos < mEnd || !Refill(1))
            return true;
    }
}
