#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// One line of a text export, built without the cost of printf: integers as
// "%d" prints them, fixed-point numbers as "%f", and floats in the shortest
// form that reads back to the same float.
class KoTextLine {
public:
    void Clear() { mText.clear(); }
    void Int(int64_t v)
    {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        mText.append(buffer, end);
    }
    void Fixed(double v)
    {
        char buffer[400];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
        if (result.ec == std::errc() && std::isfinite(v)) {
            mText.append(buffer, result.ptr);
        } else {
            const int n = std::snprintf(buffer, sizeof buffer, "%f", v);
            mText.append(buffer, size_t(std::max(n, 0)));
        }
    }
    // Finite values only.
    void Shortest(float v)
    {
        char buffer[48];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
        mText.append(buffer, end);
    }
    void Char(char c) { mText.push_back(c); }
    bool Write(FILE* file) const { return std::fwrite(mText.data(), 1, mText.size(), file) == mText.size(); }

private:
    std::string mText;
};
