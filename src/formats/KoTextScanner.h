#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Fast buffered reading of text from a stream's current position, with the
// meaning of the C conversions the text readers use: white space is the C
// locale's, ReadFloat takes what "%f" takes, ReadInt what "%d" takes (values
// beyond 64 bits saturate), SkipWord what "%*s" skips. Each conversion skips
// white space first. The stream must not be read by anything else while the
// scanner lives. Main thread.
class KoTextScanner {
public:
    explicit KoTextScanner(FILE* file);

    // The next character, or EOF.
    int GetChar()
    {
        if (mPos == mEnd && !Refill(1))
            return EOF;
        return static_cast<unsigned char>(mBuffer[mPos++]);
    }

    // Skips white space; false when the end of the file follows.
    bool SkipSpace();
    bool ReadFloat(float& value);
    bool ReadInt(int64_t& value);
    bool SkipWord();

private:
    // Makes at least `want` bytes available unless the file ends; false when
    // none is.
    bool Refill(size_t want);
    // The bytes of the word at the position (up to white space), made
    // contiguous in the buffer; its length.
    size_t WordLength();

    FILE* mFile;
    std::vector<char> mBuffer;
    size_t mPos = 0;
    size_t mEnd = 0;
    bool mEof = false;
};

inline bool KoIsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
