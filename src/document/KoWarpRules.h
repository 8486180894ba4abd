#pragma once

#include "model/KoWarpCommands.h"

#include <optional>
#include <string>

// What the dialogs of Time Warp..., Frequency Warp... and Frequency
// Modulate... show and which entries they accept. Main thread.

constexpr const char* kTimeWarpTitle = "Time Warp";
constexpr const char* kFrequencyWarpTitle = "Frequency Warp";
constexpr const char* kFrequencyModulateTitle = "Frequency Modulate";

// Frequency Modulate...'s fields as typed, kept for the whole run: each
// dialog starts from what the last one held.
struct KoModulateTexts {
    std::string rate = "5";       // Hz
    std::string depth = "50";     // cents
    std::string fadeIn = "0";     // seconds
    KoModulationShape shape = KoModulationShape::kSine;
};

// The modulation the texts ask for, or the sentence that says why not.
struct KoAcceptedModulation {
    std::optional<KoModulation> modulation;
    std::string reason;
};
KoAcceptedModulation KoAcceptModulation(const KoModulateTexts& texts);
