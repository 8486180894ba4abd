/*
 * Helpers for tests that use files and external tools: a temporary folder that removes itself,
 * shell quoting, running a command under a kill timeout with its output redirected to a file,
 * making a sound with sox, and whole-file reads and writes. KoMakeSound goes through KoRunCommand,
 * so it gets the same redirection and time limit.
 */
#include "KoTestFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>

namespace fs = std::filesystem;

KoTempDir::KoTempDir()
{
    std::string pattern = (fs::temp_directory_path() / "korvo-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern must sit in a writable string before it is
    // copied into mPath.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    mPath = pattern;
}

KoTempDir::~KoTempDir()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(mPath, ignored);
}

std::string KoShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

int KoRunCommand(const std::string& command, const std::string& logFile, int seconds)
{
    const std::string line = "timeout -s KILL " + std::to_string(seconds) + " " + command
        + " >" + KoShellQuote(logFile) + " 2>&1 </dev/null";
    const int status = std::system(line.c_str());
    // A command killed by timeout's KILL signal does not exit normally, so it reports -1, the same
    // as a shell that could not start.
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool KoMakeSound(const std::string& out, const std::string& synthArgs, int rate, int bits)
{
    const std::string command = "sox -D -r " + std::to_string(rate) + " -c 1 -n -b "
        + std::to_string(bits) + " " + KoShellQuote(out) + " synth " + synthArgs;
    return KoRunCommand(command, out + ".log") == 0;
}

std::vector<char> KoReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string KoReadFileText(const std::string& path)
{
    const std::vector<char> bytes = KoReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool KoWriteFileBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}
