/*
 * Holds the ALSA configuration texts the tests use and writes one as HOME/.asoundrc. A failure to
 * create the folder is ignored; only whether the file flushed is reported.
 */
#include "KoAudioDevices.h"

#include <filesystem>
#include <fstream>

const char kNullDeviceConfig[] = "pcm.!default { type null }\n";
const char kNoAudioDeviceConfig[] = "pcm.!default { type hw card 99 }\n";

std::string KoCaptureDeviceConfig(const std::string& file)
{
    return "pcm.!default { type file slave.pcm { type null } file \"" + file + "\" format \"raw\" }\n";
}

bool KoWriteAudioHome(const std::string& home, const std::string& config)
{
    std::error_code error;
    std::filesystem::create_directories(home, error);
    std::ofstream out(home + "/.asoundrc");
    out << config;
    return bool(out.flush());
}
