#include "cli/KoCliImport.h"

#include "formats/KoExport.h"
#include "harmonics/KoF0Track.h"

#include <cstdio>
#include <memory>

// korvo-cli f0 FILE -o F0.txt: the fundamental frequency track of FILE's
// partials, one line per hop: time (s), frequency (Hz, 0 where unvoiced) and
// confidence.

namespace {

int RunF0(const std::vector<std::string>& arguments);

const KoCliCommand kF0{"f0", "FILE -o F0.txt",
                       "estimate the fundamental frequency from the partials: time, Hz (0 where unvoiced) and "
                       "confidence per analysis hop (10 ms when the file gives none)",
                       RunF0};

int RunF0(const std::vector<std::string>& arguments)
{
    KoCliImportJob job;
    const int status = KoCliImportInput(kF0, arguments, true, job);
    if (status != kCliSuccess)
        return status;
    // The export's frame rate is the analysis hop's, or 100 per second.
    const double frameRate = KoDefaultExportFrameRate(job.result.table, job.result.analysisRate);
    const KoF0Track track = KoEstimateF0Track(*job.result.set, float(1.0 / frameRate));
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(job.output.c_str(), "w"), &std::fclose);
    if (!file)
        return KoCliWriteFailure("writing", job.output);
    bool written = true;
    for (size_t k = 0; k < track.frames.size() && written; ++k) {
        written = std::fprintf(file.get(), "%.6f %.3f %.3f\n", track.TimeOf(k), track.frames[k].hz,
                               track.frames[k].confidence) > 0;
    }
    if (!written || std::fflush(file.get()) != 0)
        return KoCliWriteFailure("writing", job.output);
    return kCliSuccess;
}

}

KO_CLI_REGISTER(kF0)
