/*
 * Wraps libsndfile for the analysis. A table maps major-format bits to display names; the two
 * checks open a file for reading, optionally report its rate, length and format, and close it
 * again; ReadSamples seeks and then reads interleaved float frames; the closer lets StResource
 * close a handle. Each function works only on its own arguments and handle. On a failed open the
 * logging reads libsndfile's error for a null handle, which is the error of the last failed open.
 */
#include "analysis/KoSoundFile.h"

#include "base/KoErrorBox.h"
#include "base/KoLog.h"

#include <cstdio>

namespace {

struct FormatName {
    int majorFormat;
    const char* name;
};

constexpr FormatName kFormatNames[] = {
    {0x010000, "WAV"},
    {0x020000, "AIFF"},
    {0x030000, "Snd/au"},
    {0x040000, "PCM (raw)"},
    {0x050000, "Ensoniq PARIS"},
    {0x060000, "Amiga IFF / SVX8 / SV16 format"},
    {0x070000, "Sphere NIST"},
    {0x080000, "VOC"},
    {0x0A0000, "IRCAM"},
    {0x0B0000, "RIFF/WAV"},
    {0x0C0000, "Matlab V4.2"},
    {0x0D0000, "Matlab V5.0"},
};

// libsndfile's parse log of `sound` (or of the last failed open when null),
// at most `size` - 1 characters.
template <size_t size>
const char* SoundFileLog(SNDFILE* sound, char (&text)[size])
{
    text[0] = '\0';
    sf_command(sound, SFC_GET_LOG_INFO, text, int(size));
    // Terminates the text even when the log fills the whole buffer.
    text[size - 1] = '\0';
    return text;
}

}

const char* SoundFormatName(int format)
{
    // The low 16 subtype bits fall outside the mask, so every encoding of one container gets the
    // same name.
    const int major = format & 0x0FFF0000;
    for (const FormatName& entry : kFormatNames) {
        if (entry.majorFormat == major)
            return entry.name;
    }
    return "unknown";
}

bool CheckSoundFile(const std::string& path)
{
    // libsndfile expects a zeroed SF_INFO when opening a file for reading, except for raw files.
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound)
        return false;
    sf_close(sound);
    return true;
}

bool CheckSoundFile(const std::string& path, int* sampleRate, std::string& formatName, int64_t* frames)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (!sound) {
        KoLog("Error opening sound: %s", sf_strerror(nullptr));
        char log[512];
        KoLog("sflog: %s", SoundFileLog(nullptr, log));
        return false;
    }
    if (sampleRate)
        *sampleRate = info.samplerate;
    if (frames)
        *frames = int64_t(info.frames);
    formatName = SoundFormatName(info.format);
    // A failed close is only logged: the values were already read, so the result stays true.
    if (sf_close(sound) != 0)
        KoLog("Error closing soundfile");
    return true;
}

bool ReadSamples(SNDFILE* sound, unsigned first, float* buffer, unsigned count)
{
    // sf_seek returns the new offset in frames, or -1 on failure.
    const sf_count_t landed = sf_seek(sound, sf_count_t(first), SEEK_SET);
    if (landed != sf_count_t(first)) {
        char message[256];
        std::snprintf(message, sizeof message, "sf_seek to location %d, returned %d, %s", int(first),
                      int(landed), sf_strerror(sound));
        ShowErrorDialog("Error, sound file seek failed.", message);
        char log[1024];
        KoLog("sflog: %s", SoundFileLog(sound, log));
        return false;
    }
    // A short read, at end of file or on error, gives false and leaves the buffer partly filled.
    return sf_readf_float(sound, buffer, sf_count_t(count)) == sf_count_t(count);
}

void StSoundFileCloser::Close(SNDFILE* sound)
{
    KoLog("Closing sound file");
    sf_close(sound);
}
