#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// One line of a text export, built without the cost of printf: integers as
// "%d" prints them, fixed-point numbers as "%f", and floats with just enough
// digits to read back to the same float.
class KoTextLine {
public:
    void Clear() { mLength = 0; }
    void Char(char c) { *Reserve(1) = c, ++mLength; }
    void Int(int64_t v);
    // Six decimals, as "%f".
    void Fixed(double v);
    // Nine significant digits (enough for any float to read back the same)
    // without trailing zeros, in plain decimal notation when the magnitude is
    // in [1e-4, 1e9); the shortest round-trip form otherwise.
    void Float(float v);
    bool Write(FILE* file) const { return std::fwrite(mBuffer.data(), 1, mLength, file) == mLength; }

private:
    // Room for n more characters at the end of the line.
    char* Reserve(size_t n)
    {
        if (mLength + n > mBuffer.size())
            Grow(n);
        return mBuffer.data() + mLength;
    }
    void Grow(size_t n);

    std::vector<char> mBuffer = std::vector<char>(256);
    size_t mLength = 0;
};
