#pragma once

#include "cli/KoCliImport.h"
#include "synth/KoSynthPlayback.h"

// What play and render share: "FILE [--from SECONDS] [--speed X]
// [--semitones S] [--db D] [--max-partials N]" (render also takes -o), the
// engine settings they give, and the import of FILE.
struct KoCliPlaybackJob {
    KoImportResult imported;
    KoSynthSettings settings;
    std::string output;  // render only
};

// Parses and imports; kCliSuccess or the exit status after the reason went to
// stderr.
int KoCliPlaybackInput(const KoCliCommand& command, const std::vector<std::string>& arguments, bool withOutput,
                       KoCliPlaybackJob& job);
