/*
 * Checks the values read from partial files, appends new partials, maps a file's partial numbers
 * to the partials made for them, and writes files through a temporary file that replaces the
 * target only on Commit. KoPartialIndexMap splits partial numbers between a vector and a hash map
 * according to how many inserts have been made. KoSafeFileWriter creates its temporary file in the
 * constructor. The caller writes through File() and then calls Commit, and the destructor removes
 * whatever was not committed.
 */
#include "formats/KoFormatIO.h"

#include "base/KoLog.h"
#include "base/KoPath.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

bool KoValidBreakpointTime(double seconds, const char* reader)
{
    if (seconds >= 0 && seconds <= kKoMaxBreakpointTime)
        return true;
    KoLog("%s: breakpoint time %g is outside 0 to %g seconds", reader, seconds, kKoMaxBreakpointTime);
    return false;
}

bool KoValidPartialIndex(double index, const char* reader)
{
    // Written as a range test so that NaN fails it; any value that passes fits in int32_t.
    if (index >= 0 && index < 2147483648.0)
        return true;
    KoLog("%s: invalid partial index %g", reader, index);
    return false;
}

Ko_Par* KoAppendNewPartial(Ko_ParSet& set, int32_t width)
{
    // The unique_ptr owns the partial until AppendElem returns and is released only once the set
    // holds it.
    auto partial = std::make_unique<Ko_Par>(width, 0);
    set.AppendElem(partial.get());
    return partial.release();
}

Ko_Par* KoPartialIndexMap::Find(int32_t index) const
{
    if (index >= 0 && size_t(index) < mDense.size() && mDense[size_t(index)])
        return mDense[size_t(index)];
    // A number first met while it was too large for the vector stays in the
    // hash map, also once the vector has grown past it.
    if (mSparse.empty())
        return nullptr;
    const auto found = mSparse.find(index);
    return found == mSparse.end() ? nullptr : found->second;
}

void KoPartialIndexMap::Insert(int32_t index, Ko_Par* partial)
{
    ++mCount;
    // An index goes into the vector when it already lies inside it or is below twice the insert
    // count plus 1024. On the first insert the limit is 1026: 1000 grows the vector to 1001
    // entries, while 5000 goes to the hash map.
    const int64_t denseLimit = 2 * int64_t(mCount) + 1024;
    if (index >= 0 && (size_t(index) < mDense.size() || index < denseLimit)) {
        if (size_t(index) >= mDense.size())
            mDense.resize(size_t(index) + 1, nullptr);
        mDense[size_t(index)] = partial;
        return;
    }
    mSparse[index] = partial;
}

void KoPartialIndexMap::Clear()
{
    mDense.clear();
    mSparse.clear();
    mCount = 0;
}

namespace {

// The target itself when it is a symbolic link, so that saving replaces the
// file it points to and keeps the link.
std::string ResolvedTarget(const std::string& target)
{
    struct stat info;
    // lstat examines the link itself. realpath gives the file at the end of the chain, and a link
    // that cannot be resolved falls back to the name as given.
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> resolved(realpath(target.c_str(), nullptr), &std::free);
        if (resolved)
            return resolved.get();
    }
    return target;
}

// The permissions a newly created file would get, or the target's own.
mode_t ModeFor(const std::string& target)
{
    struct stat info;
    if (stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    // umask can only be read by setting it, so it is set to 0 and restored at once. A mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}

KoSafeFileWriter::KoSafeFileWriter(const std::string& target) : mTarget(ResolvedTarget(target))
{
    std::string folder = DirectoryFromPath(mTarget);
    if (!folder.empty() && folder != "/")
        folder += "/";
    // A hidden name such as ".take.sdif.XXXXXX" in the target's own folder keeps the later rename
    // inside one file system. mkstemp replaces the Xs in place. An empty folder gets no slash, and
    // "/" already ends in one.
    mTemporary = folder + "." + FileNameFromPath(mTarget) + ".XXXXXX";
    const int fd = mkstemp(mTemporary.data());
    if (fd < 0) {
        mError = std::strerror(errno);
        mTemporary.clear();
        return;
    }
    // mkstemp creates the file readable by the owner only. The target's mode, or a new file's, is
    // applied here so that replacing the target keeps its permissions.
    fchmod(fd, ModeFor(mTarget));
    mFile = fdopen(fd, "wb");
    if (!mFile) {
        mError = std::strerror(errno);
        close(fd);
        // The descriptor is already closed, so Discard only removes the temporary file.
        Discard();
    }
}

KoSafeFileWriter::~KoSafeFileWriter()
{
    Discard();
}

void KoSafeFileWriter::Discard()
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    if (!mTemporary.empty()) {
        unlink(mTemporary.c_str());
        mTemporary.clear();
    }
}

bool KoSafeFileWriter::Commit()
{
    if (!mFile)
        return false;
    // Flushing, the stream's error flag and fsync must all succeed before the rename, so the
    // target is replaced only by data that reached the disk. A failure that leaves errno unset is
    // reported as EIO.
    bool ok = std::fflush(mFile) == 0 && !std::ferror(mFile) && fsync(fileno(mFile)) == 0;
    if (!ok)
        mError = std::strerror(errno ? errno : EIO);
    // The stream is closed on every path, and a failed close also stops the rename.
    const bool closed = std::fclose(mFile) == 0;
    mFile = nullptr;
    if (ok && !closed) {
        mError = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        mError = std::strerror(errno);
        ok = false;
    }
    // After a rename, clearing the name keeps the destructor's Discard from unlinking the file
    // that now sits at the target.
    if (ok)
        mTemporary.clear();
    else
        Discard();
    return ok;
}
