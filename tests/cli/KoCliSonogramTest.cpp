// korvo-cli spectrogram: a PNG picture of a sound's spectrogram with its
// partials over it, read back pixel by pixel.

#include "KoCliRunner.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// An 8-bit RGB picture with three bytes per pixel, filled by ReadPng.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // row after row

    // Pixel (x, y) starts at byte 3·(y·width + x); the size_t casts keep large pictures from
    // overflowing int.
    int Red(int x, int y) const { return rgb[3 * (size_t(y) * size_t(width) + size_t(x))]; }
    int Green(int x, int y) const { return rgb[3 * (size_t(y) * size_t(width) + size_t(x)) + 1]; }
    int Blue(int x, int y) const { return rgb[3 * (size_t(y) * size_t(width) + size_t(x)) + 2]; }
    // Integer luma with the 0.299, 0.587 and 0.114 weights, from 0 to 255; pure white gives 255.
    int Luminance(int x, int y) const { return (299 * Red(x, y) + 587 * Green(x, y) + 114 * Blue(x, y)) / 1000; }
};

bool ReadPng(const std::string& path, Picture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Fails when the file cannot be opened or read as a PNG, leaving picture untouched.
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set after the header is read, so libpng converts whatever the file stores into 8-bit RGB;
    // PNG_IMAGE_SIZE on the next lines depends on this format.
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed with no padding, which matches Picture's indexing.
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

class KoCliSpectrogramTest : public KoCliTest {};

TEST_F(KoCliSpectrogramTest, DrawsTheSoundWithItsPartialsOver)
{
    // 1 kHz at 32 kHz lies on bin 64 of the default window.
    const std::string sound = dir.File("sine.wav"), partials = dir.File("sine.sdif"), out = dir.File("out.png");
    ASSERT_TRUE(KoMakeSound(sound, "2 sine 1000 vol 0.5", 32000));
    ASSERT_EQ(Run("analyze " + Q(sound) + " -o " + Q(partials)).status, 0);

    // 400 pixels for 2000 Hz: 1 kHz on row 200 (the view's mapping rounds
    // 400 - 0.2 * 1000).
    const struct {
        bool withPartials;
        int maxRowLuminance;  // on the 1 kHz row, mid-sound
    } cases[] = {{false, 230}, {true, 40}};
    for (const auto& c : cases) {
        const CliRun run = Run("spectrogram " + Q(sound) + (c.withPartials ? " " + Q(partials) : "") + " -o " +
                               Q(out) + " --width 500 --height 400 --max-freq 2000");
        ASSERT_EQ(run.status, 0) << run.err;
        Picture picture;
        ASSERT_TRUE(ReadPng(out, picture));
        ASSERT_EQ(picture.width, 500);
        ASSERT_EQ(picture.height, 400);
        // x = 250 is half of 500 pixels, mid-way through the 2 s sound.
        EXPECT_LT(picture.Luminance(250, 200), c.maxRowLuminance) << c.withPartials;
        // The spectrogram's colour (not grey) beside the partial's line, on
        // the sine's main lobe; white far from it.
        EXPECT_GT(picture.Blue(250, 196), picture.Red(250, 196) + 10);
        // Row 40 maps to 1800 Hz (400 - 0.2 × 1800), far from the sine, so nothing is drawn there.
        EXPECT_EQ(picture.Luminance(250, 40), 255);
    }
}

TEST_F(KoCliSpectrogramTest, WindowAndStretch)
{
    const std::string sound = dir.File("sweep.wav"), out = dir.File("out.png");
    // A 3 s sweep from 200 to 4000 Hz at 16 kHz, of which only the 1 to 2 s span is drawn.
    ASSERT_TRUE(KoMakeSound(sound, "3 sine 200-4000", 16000));
    const CliRun run = Run("spectrogram " + Q(sound) + " -o " + Q(out) +
                           " --from 1 --to 2 --window 512 --width 100 --height 80");
    ASSERT_EQ(run.status, 0) << run.err;
    Picture picture;
    ASSERT_TRUE(ReadPng(out, picture));
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 80);
}

TEST_F(KoCliSpectrogramTest, RefusesWithAReason)
{
    const std::string sound = dir.File("sine.wav"), out = dir.File("out.png");
    ASSERT_TRUE(KoMakeSound(sound, "0.5 sine 440"));
    const struct {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"spectrogram " + Q(sound), 2, "no output file"},
        {"spectrogram -o " + Q(out), 2, "no sound file"},
        {"spectrogram " + Q(sound) + " -o " + Q(out) + " --width 3", 2, "--width"},
        {"spectrogram " + Q(sound) + " -o " + Q(out) + " --window 1001", 2, "--window"},
        {"spectrogram " + Q(sound) + " -o " + Q(out) + " --from 2 --to 1", 2, "--from"},
        {"spectrogram " + Q(dir.File("gone.wav")) + " -o " + Q(out), 1, "is missing"},
        {"spectrogram " + Q(sound) + " " + Q(dir.File("gone.sdif")) + " -o " + Q(out), 1, ""},
        {"spectrogram " + Q(sound) + " -o " + Q(dir.File("no/such/dir/out.png")), 1, "out.png"},
    };
    // Usage errors exit with 2, and missing or unwritable files exit with 1. The empty expected
    // text for the missing .sdif matches any stderr, because find of an empty string returns 0, so
    // that case checks only the status.
    for (const auto& c : cases) {
        const CliRun run = Run(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << "\n" << run.err;
    }
}

}
