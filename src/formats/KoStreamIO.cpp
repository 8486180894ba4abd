#include "formats/KoStreamIO.h"

#include <climits>
#include <sys/stat.h>

int64_t KoFileSize(FILE* file)
{
    const int fd = fileno(file);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return int64_t(info.st_size);
}

int64_t KoBytesLeft(FILE* file, int64_t size)
{
    const long position = std::ftell(file);
    if (position < 0 || size <= position)
        return 0;
    return size - position;
}

bool KoSkipForward(FILE* file, int64_t n)
{
    if (n < 0 || n > LONG_MAX)
        return false;
    if (std::fseek(file, long(n), SEEK_CUR) == 0)
        return true;
    // A stream over memory refuses to seek past its end where a regular file
    // would not; land at the end instead, so both behave alike.
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    return end >= 0 && n >= int64_t(end) - position;
}
