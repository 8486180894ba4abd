#include "analysis/KoFFTWisdom.h"

#include "analysis/KoFFT.h"
#include "base/KoLog.h"

#include <fftw3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string sPath;
// The wisdom as the file holds it, so that a plan FFTW knew already writes
// nothing.
std::string sSaved;

// A wisdom file of the sizes this program plans is a few kilobytes.
constexpr std::uintmax_t kLargestWisdomFile = 1 << 20;

std::string ExportedWisdom()
{
    char* text = fftwf_export_wisdom_to_string();
    if (!text)
        return {};
    std::string wisdom(text);
    std::free(text);
    return wisdom;
}

bool ReadWisdom(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestWisdomFile)
        return false;
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return file && fftwf_import_wisdom_from_string(text.str().c_str()) != 0;
}

}

void KoUseFFTWisdomFile(const std::string& path)
{
    std::lock_guard<std::mutex> planner(KoFFTPlannerMutex());
    sPath = path;
    if (path.empty())
        return;
    std::error_code error;
    if (std::filesystem::exists(path, error) && !ReadWisdom(path))
        KoLog("The FFT plans kept in %s cannot be read; they will be measured and kept again", path.c_str());
    sSaved = ExportedWisdom();
}

std::string KoDefaultFFTWisdomPath()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (cache && cache[0] == '/')
        folder = cache;
    else if (home && home[0] == '/')
        folder = std::string(home) + "/.cache";
    else
        return {};
    return folder + "/korvo/fftw-wisdom";
}

void KoSaveNewFFTWisdom()
{
    if (sPath.empty())
        return;
    std::string wisdom = ExportedWisdom();
    if (wisdom.empty() || wisdom == sSaved)
        return;
    // A cache: when it cannot be written the plans are measured again next
    // time, and nothing else is lost. This may run on an analysis thread,
    // which does not log.
    const std::filesystem::path target(sPath);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    const std::string draft = sPath + ".new-" + std::to_string(getpid());
    {
        std::ofstream file(draft, std::ios::binary | std::ios::trunc);
        file << wisdom;
        if (!file.flush()) {
            std::filesystem::remove(draft, error);
            return;
        }
    }
    std::filesystem::rename(draft, target, error);
    if (error) {
        std::filesystem::remove(draft, error);
        return;
    }
    sSaved = std::move(wisdom);
}
