#include "KoFormatsTestUtil.h"

#include "KoTestCapture.h"
#include "KoTestFiles.h"
#include "formats/KoATSFile.h"
#include "formats/KoSDIFFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

constexpr double kPi = 3.141592653589793;

// A harmonic tone's partials as an analysis gives them: 220, 440 and 660 Hz
// at amplitudes 0.3, 0.15 and 0.1 for one second, a point every 10 ms with
// the phase following the frequency.
std::unique_ptr<Ko_ParSet> HarmonicTone()
{
    const double frequencies[3] = {220, 440, 660}, amplitudes[3] = {0.3, 0.15, 0.1};
    std::vector<std::unique_ptr<Ko_Par>> partials;
    for (int h = 0; h < 3; ++h) {
        std::vector<std::vector<float>> points;
        for (int k = 0; k <= 100; ++k) {
            const double t = 0.01 * k;
            points.push_back({float(t), float(frequencies[h]), float(amplitudes[h]),
                              float(std::remainder(2 * kPi * frequencies[h] * t, 2 * kPi))});
        }
        partials.push_back(KoMakePartial(4, points));
    }
    return KoMakeSet(std::move(partials));
}

// Magnitude of the sound's spectrum at f Hz over [from, to) seconds, through
// a Hann window, scaled so that a sinusoid of amplitude A gives A.
double Magnitude(const std::vector<float>& sound, double rate, double f, double from, double to)
{
    const size_t first = size_t(from * rate), end = std::min(sound.size(), size_t(to * rate));
    double re = 0, im = 0, weights = 0;
    for (size_t n = first; n < end; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(n - first) / double(end - first));
        re += w * sound[n] * std::cos(2 * kPi * f * double(n) / rate);
        im -= w * sound[n] * std::sin(2 * kPi * f * double(n) / rate);
        weights += w;
    }
    return 2 * std::hypot(re, im) / weights;
}

std::vector<float> ReadMono(const std::string& path, double& rate)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> mono(size_t(info.frames));
    for (size_t n = 0; n < mono.size(); ++n)
        mono[n] = frames[n * size_t(info.channels)];
    rate = info.samplerate;
    return mono;
}

class ExportPeers : public ::testing::Test {
protected:
    KoTempDir dir;
    KoLogCapture log;
};

// Csound's ATS opcodes read the header (ATSinfo) and resynthesise the
// partials (ATSadd) at their frequencies and amplitudes.
TEST_F(ExportPeers, CsoundResynthesisesOurATSFile)
{
    const auto tone = HarmonicTone();
    const std::string ats = dir.File("tone.ats");
    KoExportOptions options;
    options.frameRate = 100;
    ASSERT_TRUE(WriteATSFile(ats.c_str(), *tone, options)) << log.Joined();

    const std::string csd = dir.File("play.csd"), wav = dir.File("out.wav");
    std::ofstream(csd) << "<CsoundSynthesizer>\n<CsInstruments>\n"
                          "sr = 44100\nksmps = 32\nnchnls = 1\n0dbfs = 1\n"
                          "instr 1\n"
                          "  ipartials ATSinfo \"" << ats << "\", 3\n"
                          "  imaxamp ATSinfo \"" << ats << "\", 5\n"
                          "  imaxfreq ATSinfo \"" << ats << "\", 6\n"
                          "  idur ATSinfo \"" << ats << "\", 7\n"
                          "  prints \"ATSINFO %d %.4f %.4f %.4f\\n\", ipartials, imaxamp, imaxfreq, idur\n"
                          "  ktime line 0, p3, p3\n"
                          "  aout ATSadd ktime, 1, \"" << ats << "\", 1, ipartials\n"
                          "  out aout\n"
                          "endin\n</CsInstruments>\n<CsScore>\nf1 0 16384 10 1\ni1 0 1.02\n</CsScore>\n"
                          "</CsoundSynthesizer>\n";
    const std::string csoundLog = dir.File("csound.log");
    ASSERT_EQ(KoRunCommand("csound -d -W -o " + KoShellQuote(wav) + " " + KoShellQuote(csd), csoundLog, 120), 0)
        << KoReadFileText(csoundLog);
    // Three tracks for three partials sounding together, the largest values
    // written, and frames 0 to 1.01 s.
    EXPECT_NE(KoReadFileText(csoundLog).find("ATSINFO 3 0.3000 660.0000 1.0200"), std::string::npos)
        << KoReadFileText(csoundLog);

    double rate = 0;
    const std::vector<float> sound = ReadMono(wav, rate);
    ASSERT_GT(sound.size(), size_t(0.9 * 44100));
    const double expected[3][2] = {{220, 0.3}, {440, 0.15}, {660, 0.1}};
    for (const auto& [f, amplitude] : expected)
        EXPECT_NEAR(Magnitude(sound, rate, f, 0.2, 0.8), amplitude, 0.05 * amplitude) << f << " Hz";
    // Nothing else sounds: 50 dB below the weakest partial away from them.
    for (double f = 100; f < 2000; f += 15) {
        if (std::fabs(std::remainder(f, 220.0)) > 30 || f > 700) {
            EXPECT_LT(Magnitude(sound, rate, f, 0.2, 0.8), 0.1 * 0.003) << f << " Hz";
        }
    }
}

// csound's sdif2ad turns our 1TRC frames into its hetro data: one amplitude
// and one frequency track per partial (16-bit values, pairs of time in ms and
// value, each track opened by -1 or -2 and closed by 32767).
TEST_F(ExportPeers, Sdif2adConvertsOur1TRCFile)
{
    const auto tone = HarmonicTone();
    const std::string sdif = dir.File("tone.sdif"), ads = dir.File("tone.ads");
    KoExportOptions options;
    options.frameRate = 100;
    ASSERT_TRUE(WriteSDIF1TRCFile(sdif.c_str(), *tone, options)) << log.Joined();
    const std::string toolLog = dir.File("sdif2ad.log");
    ASSERT_EQ(KoRunCommand("sdif2ad " + KoShellQuote(sdif) + " " + KoShellQuote(ads), toolLog, 60), 0);
    EXPECT_NE(KoReadFileText(toolLog).find("3 partials written to"), std::string::npos) << KoReadFileText(toolLog);

    const std::vector<char> bytes = KoReadFileBytes(ads);
    std::vector<int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0], 3);
    std::vector<std::vector<int16_t>> frequencyTracks;
    for (size_t i = 1; i < values.size();) {
        const int16_t kind = values[i++];
        ASSERT_TRUE(kind == -1 || kind == -2) << "at " << i;
        std::vector<int16_t> track;
        for (; i + 1 < values.size() && values[i] != 32767; i += 2)
            track.push_back(values[i + 1]);
        ++i;
        if (kind == -2)
            frequencyTracks.push_back(track);
    }
    ASSERT_EQ(frequencyTracks.size(), 3u);
    for (size_t h = 0; h < 3; ++h) {
        ASSERT_GT(frequencyTracks[h].size(), 100u);
        for (const int16_t f : frequencyTracks[h])
            EXPECT_EQ(f, int16_t(220 * (h + 1)));
    }
}

}
