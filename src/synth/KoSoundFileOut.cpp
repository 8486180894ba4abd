/*
 * Creates sound files for writing through libsndfile and maps a path's extension to a libsndfile
 * format code. The render and residual writers take the format from the extension first and then
 * open the file with it.
 */
#include "synth/KoSoundFileOut.h"

#include "base/KoLog.h"

#include <algorithm>
#include <cctype>

SNDFILE* KoOpenSoundFileForWriting(const std::string& path, int format, int channels, int rate)
{
    if (rate <= 0 || channels <= 0)
        return nullptr;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // The format, channel and rate combination is checked before sf_open, so a refused combination
    // returns null without the path being opened.
    if (!sf_format_check(&info))
        return nullptr;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file)
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return file;
}

bool KoSoundFileFormatForPath(const std::string& path, int* format)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory, so "out.d/render" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string extension = path.substr(dot + 1);
    // The extension is lowercased so that "WAV" and "Wav" match the table entries.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    struct Kind {
        const char* extension;
        int format;
    };
    static const Kind kKinds[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},   {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},  {"aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"au", SF_FORMAT_AU | SF_FORMAT_PCM_16},     {"snd", SF_FORMAT_AU | SF_FORMAT_PCM_16},
        {"caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16},   {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},   {"w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16},
    };
    for (const Kind& kind : kKinds) {
        if (extension == kind.extension) {
            *format = kind.format;
            return true;
        }
    }
    return false;
}
