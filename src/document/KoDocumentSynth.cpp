// The document's playback and synthesis commands (menu Sound): real-time
// playback through the program's one synthesis engine and its speed,
// phase-accurate synthesis of the partials into a sound file, the rendering
// of what playback would play into a sound file, and the average frequencies
// of the selection.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoProgressDialog.h"
#include "appkit/KoTransportWindow.h"
#include "appkit/KoUtils.h"
#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "base/KoPath.h"
#include "document/KoCommandRules.h"
#include "document/KoEditRules.h"
#include "document/KoLastLogLine.h"
#include "document/KoPlayback.h"
#include "view/KoView.h"
#include "document/KoPlaybackLogic.h"
#include "document/KoSoundOutputChooser.h"
#include "synth/KoSynthPlayback.h"
#include "synth/SynthFile.h"
#include "synth/SynthModel.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// What the engine would play now, in the offline renderer's terms: the
// speed, pitch and volume set by the transport window and the Speed menu,
// every partial, from the start.
KoSynthSettings SettingsOfEngine(const SynthModel& engine)
{
    KoSynthSettings settings;
    settings.startTime = -1.0f;
    settings.speed = 1.0f / engine.mTimeStretch;
    settings.semitones = float(12.0 * std::log2(double(engine.mPitchFactor)));
    settings.gainDb = float(20.0 * std::log10(double(engine.mVolume)));
    settings.maxPartials = engine.MaxPartials();
    return settings;
}

// A setting for the amount dialog: the shortest text that reads back as
// the value to six significant digits.
std::string FormatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::fabs(value) < 5e-7 ? 0.0 : value);
    return text;
}

const char kSoundCouldNotStart[] = "The sound could not start.";
const char kSoundNotWritten[] = "The sound file could not be written.";

bool HasPartials(const Ko_ParSet* set)
{
    return set && set->PartialCount() > 0;
}

}

void KoDocument::DoSynthRT(bool selectionOnly, bool fromMarker)
{
    if (!gSynthControl)
        return;
    // The partials alone: an original or a residual left installed by the
    // sound commands goes (only when nothing plays; otherwise this stops).
    if (!gSynthControl->mPlaying && gSynthControl->HasSound())
        SynthModel::SetPlaybackSound({}, 0.0);
    gSynthControl->mSelectionOnly = selectionOnly;
    gSynthControl->mStartTime = fromMarker ? mMarkerTime : -1.0f;
    if (SynthModel::ToggleSynthPlay(mPartials.get()) || !*KoLastAudioErrorText())
        return;
    // The console is behind the document: the user looks at the document,
    // and hears nothing. The box comes once a run; the status line each time.
    const std::string reason = KoLastAudioErrorText();
    SetStatusText(KoWx(std::string(kSoundCouldNotStart) + " " + reason + "."), 0);
    static bool boxShown = false;
    if (!std::exchange(boxShown, true))
        ShowErrorDialog(kSoundCouldNotStart, "No audio output could be opened: " + reason + ".");
}

void KoDocument::PartialsReach(float seconds)
{
    if (gSynthControl && gSynthControl->mPlaying && gSynthControl->mPlaySet == mPartials.get())
        gSynthControl->ExtendEnd(seconds);
}

void KoDocument::OnSynthRT(wxCommandEvent&)
{
    if (HasPartials(mPartials.get()))
        DoSynthRT(false, false);
    DoEnableDisableUI();
}

void KoDocument::OnSpeedOther(wxCommandEvent&)
{
    std::string text = FormatNumber(gSynthControl ? 1.0 / double(gSynthControl->mTimeStretch) : 1.0);
    const KoAmountRule& rule = kOtherSpeedRule;
    const std::optional<double> speed =
        AskAmount(rule.title, rule.label, rule.units, text) ? KoAcceptAmount(rule, text) : std::nullopt;
    if (speed) {
        // The engine is made here when no document has made it yet, as the
        // transport window does, so that the next playback uses the speed.
        SynthModel& engine = *SynthModel::SetupSynthModel();
        engine.mTimeStretch = float(1.0 / *speed);
        engine.mResync = true;
        KoTransportWindow::ShowEngineSettingsEverywhere();
    }
    // GTK flipped the item's check mark when it was chosen.
    DoEnableDisableUI();
    SetFocus();
}

void KoDocument::OnTransposition(wxCommandEvent&)
{
    std::string text = FormatNumber(gSynthControl ? 12.0 * std::log2(double(gSynthControl->mPitchFactor)) : 0.0);
    const KoAmountRule& rule = kTranspositionRule;
    const std::optional<double> semitones =
        AskAmount(rule.title, rule.label, rule.units, text) ? KoAcceptAmount(rule, text) : std::nullopt;
    if (semitones) {
        SynthModel::SetupSynthModel()->mPitchFactor = KoSemitoneFactor(float(*semitones));
        KoTransportWindow::ShowEngineSettingsEverywhere();
    }
    SetFocus();
}

void KoDocument::OnSetSpeed(wxCommandEvent& event)
{
    float timeStretch = 1.0f;
    if (!gSynthControl || !KoSpeedTimeStretch(event.GetId(), &timeStretch))
        return;
    gSynthControl->mTimeStretch = timeStretch;
    gSynthControl->mResync = true;  // a running playback recomputes its length at the next block
    KoTransportWindow::ShowEngineSettingsEverywhere();
}

wxString KoDocument::ChooseSynthOutputFile(bool newFile)
{
    const KoSynthOutputProposal proposal =
        KoProposeSynthOutput(newFile ? std::string() : KoStd(mSynthOutputPath), KoStd(GetTitle()));
    const std::string path = KoChooseSoundOutput(this, proposal, kSynthOutputTitle);
    if (path.empty())
        return wxString();
    KoLog("Synthesis output file: %s", path.c_str());
    return KoWx(path);
}

void KoDocument::OnComputeResidual(wxCommandEvent&)
{
    bool all = true;
    Ko_ParSet* set = CheckSelectionAll(all);
    if (!set)
        return;
    const wxString path = ChooseSynthOutputFile();
    if (path.empty())
        return;
    // SynthWithPhase opens its own progress dialog and logs its failures.
    KoLastLogLine reason;
    if (SynthWithPhase(set, KoStd(path), mAnalysisRate, all))
        mSynthOutputPath = path;
    else
        ShowSynthesisFailure(path, reason.LineOr(kSoundNotWritten));
    SetFocus();
}

void KoDocument::ShowSynthesisFailure(const wxString& path, const std::string& reason)
{
    ShowErrorDialog("Error synthesizing file \"" + FileNameFromPath(KoStd(path)) + "\".", reason);
}

void KoDocument::OnSynthFile(wxCommandEvent& event)
{
    if (!HasPartials(mPartials.get()))
        return;
    const wxString path = ChooseSynthOutputFile(event.GetId() == kCmdSynthNewFile);
    if (path.empty())
        return;
    if (gSynthControl) {
        gSynthControl->mSelectionOnly = false;
        gSynthControl->mStartTime = -1.0f;
    }
    if (SynthesizeToFile(path))
        mSynthOutputPath = path;
}

bool KoDocument::SynthesizeToFile(const wxString& path)
{
    // The renderer reads the set as the audio thread does, trying its lock:
    // a playback of it running meanwhile would cost the file silent blocks.
    KoStopPlayback(mPartials.get());
    const KoSynthSettings settings = gSynthControl ? SettingsOfEngine(*gSynthControl) : KoSynthSettings{};
    bool cancelled = false;
    bool written = false;
    KoLastLogLine reason;
    {
        StOpenProgressDialog progress("Synthesizing", "Synthesizing file...", mView);
        written = KoRenderPartials(*mPartials, KoStd(path), settings, &cancelled);
    }
    if (!written) {
        ShowSynthesisFailure(path, reason.LineOr(kSoundNotWritten));
        return false;
    }
    if (cancelled)
        KoLog("Synthesis cancelled: %s holds what was rendered so far", KoStd(path).c_str());
    return true;
}

void KoDocument::OnShowAverageFrequencies(wxCommandEvent&)
{
    Ko_ParSet* set = CheckSelection();
    if (!set)
        return;
    for (int32_t i = 0; i < set->PartialCount(); ++i) {
        Ko_Par& partial = *set->Partial(i);
        if (!partial.HasSelection())
            continue;
        par_avg_freq average;
        partial.ApplyFunctionSelected(average);
        KoLog("%f", KoWeightedMeanFrequency(average.weightedFrequencySum, average.amplitudeSum));
    }
}
