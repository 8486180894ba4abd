// The plans FFTW measures outlive the process through the wisdom file: a
// later run reads them and plans without measuring again.

#include "KoTestCapture.h"
#include "KoTestFiles.h"

#include "analysis/KoFFT.h"
#include "analysis/KoFFTWisdom.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Whether FFTW can plan KoFFT's transform of SIZE from what it already
// knows, without measuring: the same problem, split arrays in one block.
bool PlansWithoutMeasuring(int size)
{
    // FFTW's planner is not thread-safe, so every planner call here goes through the same mutex as
    // KoFFT.
    std::lock_guard<std::mutex> planner(KoFFTPlannerMutex());
    float* real = fftwf_alloc_real(2 * size_t(size));
    // The imaginary half starts size floats into the single allocation.
    float* imag = real + size;
    fftw_iodim dim{size, 1, 1};
    fftwf_plan plan = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, real, imag, real, imag,
                                                FFTW_MEASURE | FFTW_WISDOM_ONLY);
    const bool known = plan != nullptr;
    if (plan)
        fftwf_destroy_plan(plan);
    fftwf_free(real);
    return known;
}

// A new process: FFTW knows nothing, and no file is in use.
void ForgetEverything()
{
    // The file is released before the planner's wisdom is cleared.
    KoUseFFTWisdomFile("");
    std::lock_guard<std::mutex> planner(KoFFTPlannerMutex());
    fftwf_forget_wisdom();
}

class KoFFTWisdomTest : public testing::Test {
protected:
    KoTempDir dir;
    // The folders in this path do not exist yet; the first test expects the file to be created
    // anyway.
    const std::string path = dir.File("cache/korvo/fftw-wisdom");

    void SetUp() override { ForgetEverything(); }
    void TearDown() override { ForgetEverything(); }
};

TEST_F(KoFFTWisdomTest, ALaterRunPlansFromTheFileWithoutMeasuring)
{
    KoLogCapture log;
    KoUseFFTWisdomFile(path);  // a first run: no file yet
    ASSERT_TRUE(KoFFT(1024).Ready());
    KoFFT estimated(2048, KoFFTPlanning::Estimate);
    // By now a measured plan of 1024 and an estimated plan of 2048 have both been made.
    ASSERT_TRUE(std::filesystem::exists(path));

    ForgetEverything();
    // Confirms the forgetting worked, so a later success can only come from the file.
    ASSERT_FALSE(PlansWithoutMeasuring(1024));
    KoUseFFTWisdomFile(path);
    EXPECT_TRUE(PlansWithoutMeasuring(1024));
    EXPECT_FALSE(PlansWithoutMeasuring(2048)) << "an estimated plan teaches nothing";
    // Reading a valid file, and writing it before that, produce no log lines.
    EXPECT_TRUE(log.Lines().empty()) << log.Joined();
    EXPECT_TRUE(KoFFT(1024).Ready());
}

TEST_F(KoFFTWisdomTest, AFileThatCannotBeReadIsSaidAndWrittenAnew)
{
    const struct {
        const char* what;
        std::string text;
    } files[] = {
        {"not wisdom", "(fftw-3.3 fftwf_wisdom #x garbage"},
        {"binary", std::string("\0\xff\x01(", 4)},
        {"too long to be wisdom", std::string(2 << 20, '(')},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        ForgetEverything();
        // The folder must exist for the ofstream below to create the file.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before it is read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file.text;

        KoLogCapture log;
        KoUseFFTWisdomFile(path);
        EXPECT_TRUE(log.Contains("cannot be read")) << log.Joined();
        KoFFT fft(512);
        ASSERT_TRUE(fft.Ready());
        fft.Real()[1] = 1;
        fft.DFT(fft.Real(), fft.Imag());
        // Bin 0 is the sum of the real inputs, so planning still works after the unreadable file.
        EXPECT_FLOAT_EQ(fft.Real()[0], 1.0f);

        ForgetEverything();
        log.Clear();
        KoUseFFTWisdomFile(path);
        // The bad contents were replaced by wisdom for 512, which now reads back silently.
        EXPECT_TRUE(PlansWithoutMeasuring(512));
        EXPECT_TRUE(log.Lines().empty()) << log.Joined();
    }
}

TEST(KoFFTWisdomPath, FollowsTheCacheFolderOfTheEnvironment)
{
    const struct {
        const char* cache;
        const char* home;
        const char* path;
    } cases[] = {
        {"/tmp/cache", "/home/u", "/tmp/cache/korvo/fftw-wisdom"},
        {nullptr, "/home/u", "/home/u/.cache/korvo/fftw-wisdom"},
        {"relative/cache", "/home/u", "/home/u/.cache/korvo/fftw-wisdom"},
        {nullptr, nullptr, ""},
        {"", "relative", ""},
    };
    // An unset variable is saved as empty.
    const std::string savedCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        c.cache ? setenv("XDG_CACHE_HOME", c.cache, 1) : unsetenv("XDG_CACHE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        // A relative XDG_CACHE_HOME is ignored in favour of HOME. With HOME unset or relative, and
        // no usable cache folder, the path is empty.
        EXPECT_EQ(KoDefaultFFTWisdomPath(), c.path) << (c.cache ? c.cache : "-") << " " << (c.home ? c.home : "-");
    }
    // An empty saved value unsets XDG_CACHE_HOME; HOME is always set back, even to an empty value.
    savedCache.empty() ? unsetenv("XDG_CACHE_HOME") : setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

}
