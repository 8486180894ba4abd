// The sound behind the partials: where the document finds its source sound,
// what the sound commands say when it is missing, File > Locate Sound
// File..., and the commands that play or write the original and the
// residual (menu Sound, File > Export Residual...).

#include "document/KoDocument.h"

#include "analysis/KoSoundFile.h"
#include "appkit/KoCommandIds.h"
#include "appkit/KoFileChooser.h"
#include "appkit/KoProgressDialog.h"
#include "appkit/KoUtils.h"
#include "base/KoErrorBox.h"
#include "base/KoLog.h"
#include "base/KoPath.h"
#include "document/KoLastLogLine.h"
#include "document/KoPlayback.h"
#include "document/KoPlaybackLogic.h"
#include "document/KoSoundOutputChooser.h"
#include "synth/KoPlaybackSound.h"
#include "synth/KoResidual.h"
#include "synth/SynthModel.h"
#include "view/KoView.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace {

const char kSoundWildcard[] = "All files (*.*)|*.*|AIFF files (*.aiff)|*.aiff|AIF files (*.aif)|*.aif|"
                              "WAV files (*.wav)|*.wav|snd files (*.snd)|*.snd";
const char kResidualNotWritten[] = "The sound file could not be written.";

}

KoSourceSound KoDocument::SourceSound() const
{
    return KoSourceSoundOf(mNameValues);
}

bool KoDocument::SoundAvailable() const
{
    const KoSourceSound source = SourceSound();
    return source.Known() && CheckSoundFile(source.path);
}

std::string KoDocument::MissingSoundSentence() const
{
    const KoSourceSound source = SourceSound();
    if (!source.Known())
        return "This document has no sound file: choose File > Locate Sound File... to name the sound its "
               "partials were analysed from.";
    if (CheckSoundFile(source.path))
        return std::string();
    return "The sound file \"" + source.path +
           "\" is missing: choose File > Locate Sound File... to point at it again.";
}

bool KoDocument::RequireSourceSound()
{
    const std::string sentence = MissingSoundSentence();
    if (sentence.empty())
        return true;
    KoLog("%s", sentence.c_str());
    SetStatusText(KoWx(sentence), 0);
    wxMessageDialog dialog(this, KoWx(sentence), wxTheApp ? wxTheApp->GetAppName() : wxString(),
                           wxYES_NO | wxICON_WARNING);
    dialog.SetYesNoLabels("Locate Sound File...", "Cancel");
    if (dialog.ShowModal() != wxID_YES)
        return false;
    wxCommandEvent locate;
    OnLocateSound(locate);
    return SoundAvailable();
}

bool KoDocument::DoLocateSound(const wxString& path)
{
    int rate = 0;
    int64_t frames = 0;
    std::string formatName;
    if (!CheckSoundFile(KoStd(path), &rate, formatName, &frames) || rate <= 0 || frames <= 0) {
        ShowErrorDialog("The sound file \"" + FileNameFromPath(KoStd(path)) + "\" cannot be used.",
                        "It does not open as a sound, or holds no samples.");
        return false;
    }
    // The analysed stretch stays where the partials lie; a document that
    // recorded none takes the whole sound.
    KoSourceSound source = SourceSound();
    if (!source.Known())
        source = {std::string(), 0.0, double(frames) / rate};
    source.path = KoStd(path);
    if (!KoRecordSourceSound(mNameValues, source))
        return false;
    mSourcePath = path;
    // The spectrogram looks for the sound afresh, where it said it was missing.
    mSpectrogramProblem.clear();
    if (mView)
        mView->Refresh(false);
    KoLog("Source sound: %s", KoStd(path).c_str());
    SetStatusText("", 0);
    SetDirty(true);
    DoEnableDisableUI();
    return true;
}

void KoDocument::OnLocateSound(wxCommandEvent&)
{
    const KoSourceSound source = SourceSound();
    KoFileRequest request;
    request.kind = KoFileRequest::kOpen;
    request.message = "Locate the sound file";
    request.directory = source.Known() ? KoWx(DirectoryFromPath(source.path)) : wxString();
    request.fileName = source.Known() ? KoWx(FileNameFromPath(source.path)) : wxString();
    request.wildcard = kSoundWildcard;
    request.parent = this;
    const wxString chosen = KoChooseFile(request);
    if (!chosen.empty())
        DoLocateSound(chosen);
    SetFocus();
}

void KoDocument::DoPlaySound(KoPlaybackSoundKind kind, float fromTime)
{
    const KoSourceSound source = SourceSound();
    std::vector<float> samples;
    double stretchStart = 0;
    {
        // The residual synthesises the partials first: under the progress
        // dialog, with the set still, as the audio thread must not read it.
        KoStopPlayback(mPartials.get());
        StOpenProgressDialog progress("Preparing", "Preparing the sound...", mView);
        if (!KoPreparePlaybackSound(kind, *mPartials, source.path, source.startTime, source.endTime, samples,
                                    &stretchStart))
            return;
    }
    SynthModel::SetPlaybackSound(std::move(samples), stretchStart);
    gSynthControl->mPlaySound = true;
    // DoSynthRT would take the sound away again: this is its start without
    // that.
    gSynthControl->mSelectionOnly = false;
    gSynthControl->mStartTime = fromTime;
    if (!SynthModel::ToggleSynthPlay(mPartials.get()))
        SetStatusText(KoWx(std::string("The sound could not start. ") + KoLastAudioErrorText()), 0);
}

void KoDocument::OnPlaySound(wxCommandEvent& event)
{
    const bool playing = gSynthControl && gSynthControl->mPlaying;
    if (playing) {
        SynthModel::SynthStop(nullptr, false);
    } else if (RequireSourceSound()) {
        DoPlaySound(event.GetId() == kCmdPlayResidual ? KoPlaybackSoundKind::kResidual
                                                      : KoPlaybackSoundKind::kOriginal,
                    mMarkerTime);
    }
    DoEnableDisableUI();
}

void KoDocument::OnCompare(wxCommandEvent&)
{
    SynthModel* engine = gSynthControl;
    if (!engine || !engine->mPlaying || engine->mPlaySet != mPartials.get()) {
        SetStatusText("Compare switches between the partials and the original while they play.", 0);
        return;
    }
    if (engine->HasSound()) {
        engine->mPlaySound = !engine->mPlaySound;
        return;
    }
    // The partials play without the original beside them: it is loaded and
    // playback goes on from where it was. The position is read once the
    // stream has stopped: blocks go on until then.
    SynthModel::SynthStop(nullptr, false);
    const float position = engine->mCurrentTime;
    if (RequireSourceSound())
        DoPlaySound(KoPlaybackSoundKind::kOriginal, position);
    DoEnableDisableUI();
}

void KoDocument::OnExportResidual(wxCommandEvent&)
{
    if (!RequireSourceSound())
        return;
    // "piece residual.aiff" beside what Synthesize With Phase proposes.
    KoSynthOutputProposal proposal = KoProposeSynthOutput(std::string(), KoStd(GetTitle()));
    proposal.fileName.insert(proposal.fileName.rfind('.'), " residual");
    const std::string path = KoChooseSoundOutput(this, proposal, "Save the residual as:");
    if (path.empty())
        return;
    KoLog("Residual output file: %s", path.c_str());
    const KoSourceSound source = SourceSound();
    KoStopPlayback(mPartials.get());
    KoLastLogLine reason;
    bool written = false;
    {
        StOpenProgressDialog progress("Residual", "Computing the residual...", mView);
        written = KoWriteResidual(*mPartials, source.path, source.startTime, source.endTime, path);
    }
    if (!written)
        ShowErrorDialog("Error writing the residual \"" + FileNameFromPath(path) + "\".", reason.LineOr(kResidualNotWritten));
    SetFocus();
}
