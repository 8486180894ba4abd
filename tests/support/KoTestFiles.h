#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes.
class KoTempDir {
public:
    KoTempDir();
    ~KoTempDir();
    KoTempDir(const KoTempDir&) = delete;
    KoTempDir& operator=(const KoTempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    std::string File(const std::string& name) const { return (mPath / name).string(); }

private:
    std::filesystem::path mPath;
};

// Runs a shell command with its output sent to a log file beside `logFile`
// (never to a pipe: csound's utilities spin when their output pipe closes) and
// kills it after `seconds`. Returns the exit status, -1 if it could not run.
int KoRunCommand(const std::string& command, const std::string& logFile, int seconds = 60);

// Quotes a path for the shell.
std::string KoShellQuote(const std::string& text);

// Makes a sound with sox without dither, so the file is the same every run:
// `sox -D -r RATE -c 1 -n -b BITS OUT synth SECONDS EFFECTS`.
bool KoMakeSound(const std::string& out, const std::string& synthArgs, int rate = 44100,
                 int bits = 16);

std::vector<char> KoReadFileBytes(const std::string& path);
std::string KoReadFileText(const std::string& path);  // empty when it cannot be read
bool KoWriteFileBytes(const std::string& path, const std::vector<char>& bytes);
