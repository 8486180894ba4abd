/*
 * Captures this process's audio output through a named pipe that the ALSA configuration in a
 * private HOME feeds. Get does the setup once: a temporary folder, a FIFO in it, the configuration
 * written by KoWriteAudioHome, and the FIFO opened read-write and non-blocking. It then starts a
 * detached reader thread and opens the PortAudio stream with HOME switched to that folder. The
 * capture object and the thread share one State through a shared_ptr. State's mutex guards the
 * bytes read and the pace. The thread reads only as much as the pace allows, and since the audio
 * thread blocks on a full pipe, that throttles playback. The outcome of the first call, a capture
 * or a failure text, is kept in statics for every later call.
 */
#include "KoAudioCapture.h"

#include "KoAudioDevices.h"

#include "synth/SynthModel.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// One stereo frame of floats: 8 bytes.
constexpr size_t kFrameBytes = 2 * sizeof(float);
constexpr double kFramesPerSecond = 44100;
// The smallest pipe Linux makes: the engine runs at most this far ahead of
// the reader, besides the device's own buffer.
constexpr int kPipeBytes = 4096;

// The reader's three modes: a 44100-frame-per-second budget, no limit, or a stop at holdFrame.
enum class Pace { kRealTime, kFree, kHold };

}

struct KoAudioCapture::State {
    mutable std::mutex mutex;
    std::vector<char> bytes;  // everything read, whole frames first
    Pace pace = Pace::kRealTime;
    // Used only in kHold.
    size_t holdFrame = 0;
    // paceStart and paceStartBytes are where the real-time budget starts counting, reset on each
    // pace change.
    std::chrono::steady_clock::time_point paceStart;
    size_t paceStartBytes = 0;
    int fd = -1;
    std::string folder;

    // How many bytes the reader may read now.
    size_t Allowed() const
    {
        // Callers hold the mutex.
        switch (pace) {
        case Pace::kFree:
            return SIZE_MAX;
        case Pace::kHold:
            // For example, holdFrame 100 allows 800 bytes in all; with 600 already read, 200 more
            // are allowed, and at 800 or more, none.
            return bytes.size() < holdFrame * kFrameBytes ? holdFrame * kFrameBytes - bytes.size() : 0;
        case Pace::kRealTime:
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - paceStart).count();
        // Whole frames are counted before multiplying, so the budget grows in steps of 8 bytes
        // from paceStartBytes; for example, 0.5 s gives 22050 frames, so 176400 bytes on top of
        // the start.
        const size_t due = paceStartBytes + size_t(seconds * kFramesPerSecond) * kFrameBytes;
        return due > bytes.size() ? due - bytes.size() : 0;
    }

    void SetPace(Pace newPace, size_t frame = 0)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pace = newPace;
        holdFrame = frame;
        paceStart = std::chrono::steady_clock::now();
        // Counting from what was already read means a switch back to real time allows no burst to
        // catch up.
        paceStartBytes = bytes.size();
    }

    void Read()
    {
        char buffer[kPipeBytes];
        for (;;) {
            size_t allowed = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                allowed = std::min(Allowed(), sizeof buffer);
            }
            if (allowed == 0) {
                // The lock is not held here, so a pace change from the main thread gets through.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            pollfd ready{fd, POLLIN, 0};
            // The 5 ms timeout brings the loop back to re-check the allowance even when no data
            // comes.
            if (poll(&ready, 1, 5) <= 0)
                continue;
            // A read may end inside a frame; the partial frame stays in bytes, and Frames and
            // Samples count only whole frames. A failed or empty read is ignored. The loop never
            // ends; the thread's own shared_ptr keeps State alive.
            const ssize_t got = read(fd, buffer, allowed);
            if (got > 0) {
                std::lock_guard<std::mutex> lock(mutex);
                bytes.insert(bytes.end(), buffer, buffer + got);
            }
        }
    }
};

KoAudioCapture* KoAudioCapture::Get(std::string* reason)
{
    static KoAudioCapture* capture = nullptr;
    static std::string failure;
    // Later calls give the same capture, or null with the same reason.
    if (capture || !failure.empty()) {
        *reason = failure;
        return capture;
    }
    // A true result here is taken to mean the stream was already open, too late to send it into
    // the pipe.
    if (SetupPortAudio(true)) {
        failure = "the audio stream was opened before the capture";
        *reason = failure;
        return nullptr;
    }

    // Lives as long as the process: the stream stays open to the end.
    auto state = std::make_shared<State>();
    // mkdtemp rewrites the XXXXXX in pattern in place, so pattern becomes the folder's name; on
    // failure, pipe stays empty and the check below fails.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvo-audio-XXXXXX").string();
    const std::string pipe = mkdtemp(pattern.data()) ? pattern + "/played.raw" : std::string();
    state->folder = pattern;
    // Opened for reading and writing, so that neither end waits for the
    // other to open it and the reader never sees its end.
    if (pipe.empty() || mkfifo(pipe.c_str(), 0600) != 0 || !KoWriteAudioHome(state->folder, KoCaptureDeviceConfig(pipe))
        || (state->fd = open(pipe.c_str(), O_RDWR | O_NONBLOCK)) < 0) {
        failure = "cannot make the capture pipe in " + pattern;
        *reason = failure;
        return nullptr;
    }
    // The result is not checked; the pipe may keep a larger size.
    fcntl(state->fd, F_SETPIPE_SZ, kPipeBytes);
    // The real-time budget starts before the thread does.
    state->SetPace(Pace::kRealTime);
    std::thread([state] { state->Read(); }).detach();

    const char* home = std::getenv("HOME");
    const std::string previousHome = home ? home : "";
    // HOME is changed only around opening the stream, then restored, or removed if it was unset,
    // so the rest of the process sees the original value.
    setenv("HOME", state->folder.c_str(), 1);
    const bool opened = SetupPortAudio(false);
    if (home)
        setenv("HOME", previousHome.c_str(), 1);
    else
        unsetenv("HOME");
    // The failure is remembered, but the reader thread started above keeps running.
    if (!opened) {
        failure = std::string("the audio stream could not be opened: ") + KoLastAudioErrorText();
        *reason = failure;
        return nullptr;
    }
    capture = new KoAudioCapture(state);
    // Before PortAudio's own exit handler (registered earlier) stops the
    // stream: let the engine finish its writes, and leave no folder behind.
    std::atexit([] {
        // Reading freely keeps the engine's last writes from blocking on a full pipe.
        capture->ReadFreely();
        std::error_code ignored;
        std::filesystem::remove_all(capture->mState->folder, ignored);
    });
    // Only the first successful call clears the reason here; later calls copy the empty failure
    // text.
    reason->clear();
    return capture;
}

size_t KoAudioCapture::Frames() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    return mState->bytes.size() / kFrameBytes;
}

std::vector<float> KoAudioCapture::Samples(size_t first) const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    const size_t frames = mState->bytes.size() / kFrameBytes;
    if (first >= frames)
        return {};
    // For example, 10 frames read from first 4 give 12 floats.
    std::vector<float> samples(2 * (frames - first));
    std::memcpy(samples.data(), mState->bytes.data() + first * kFrameBytes, samples.size() * sizeof(float));
    return samples;
}

size_t KoAudioCapture::Pending() const
{
    int bytes = 0;
    // FIONREAD on the pipe counts the bytes waiting in it; an ioctl error gives 0.
    return ioctl(mState->fd, FIONREAD, &bytes) == 0 ? size_t(bytes) : 0;
}

void KoAudioCapture::ReadInRealTime()
{
    mState->SetPace(Pace::kRealTime);
}

void KoAudioCapture::ReadFreely()
{
    mState->SetPace(Pace::kFree);
}

void KoAudioCapture::HoldAt(size_t frame)
{
    mState->SetPace(Pace::kHold, frame);
}

bool KoAudioCapture::Held() const
{
    std::lock_guard<std::mutex> lock(mState->mutex);
    // Allowed never lets bytes go past holdFrame, so reaching it means reading has stopped there.
    return mState->pace == Pace::kHold && mState->bytes.size() >= mState->holdFrame * kFrameBytes;
}

std::vector<float> KoFromFirstSound(const std::vector<float>& interleaved, size_t* silentFrames)
{
    size_t first = 0;
    // The scan runs over samples, not frames.
    while (first < interleaved.size() && interleaved[first] == 0.0f)
        ++first;
    // Rounds down to the start of a frame: a first sound at index 5 (frame 2, right channel) gives
    // 4, so 2 silent frames, and the result starts with frame 2's left sample. All silence gives
    // an empty result.
    first -= first % 2;
    if (silentFrames)
        *silentFrames = first / 2;
    return std::vector<float>(interleaved.begin() + long(first), interleaved.end());
}
