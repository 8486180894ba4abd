#pragma once

#include <limits>

// Truncation toward zero that stays defined for any double: NaN gives 0 and
// values beyond int's range give its ends. Sample counts and block counts
// derived from file times go through it.
inline int KoClampToInt(double x)
{
    if (!(x == x))
        return 0;
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(x);
}
