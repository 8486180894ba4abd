// Extract Spectral Envelope..., Apply Spectral Envelope... and Morph...: the
// dialogs' answers read into the core's timbre commands (src/timbre), which
// hold the set's lock and record their own undo step.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoFileChooser.h"
#include "appkit/KoUtils.h"
#include "base/KoErrorBox.h"
#include "document/KoCommandRules.h"
#include "document/KoLastLogLine.h"
#include "document/KoTimbreDialogs.h"
#include "formats/KoExport.h"
#include "timbre/KoApplyEnvelope.h"
#include "timbre/KoEnvelopeFile.h"
#include "timbre/KoMorph.h"

#include <wx/msgdlg.h>

#include <cstdio>

namespace {

// What a dialog held last, for every document for the whole run.
template <typename Answers>
Answers& Remembered()
{
    // The static local is built on the first call for each Answers type, so every dialog type gets
    // one copy that all documents share, and nothing in this file ever resets it.
    static Answers answers;
    return answers;
}

// Shows the dialog made from (parent, answers, extra) and keeps what it held,
// also after Cancel. The button that ended it.
template <typename Dialog, typename Answers, typename Extra>
int Ask(wxWindow* parent, Answers& answers, const Extra& extra)
{
    // The answers are copied back whichever button ended the dialog, so edits survive Cancel. The
    // caller then decides from the returned button whether to act on them.
    Dialog dialog(parent, answers, extra);
    const int button = dialog.ShowModal();
    answers = dialog.Answers();
    return button;
}

constexpr const char* kEnvelopeWildcard = "Spectral envelopes (*.txt)|*.txt|All files (*)|*";

// Saving proposes "envelope.txt" and opening starts with no name. An empty result means the
// chooser gave no path, and every caller returns on it.
wxString ChooseEnvelopeFile(KoFileRequest::Kind kind, wxWindow* parent)
{
    KoFileRequest request;
    request.kind = kind;
    request.message = kind == KoFileRequest::kSave ? "Save the spectral envelope as:" : "Load a spectral envelope:";
    request.fileName = kind == KoFileRequest::kSave ? "envelope.txt" : "";
    request.wildcard = kEnvelopeWildcard;
    request.parent = parent;
    return KoChooseFile(request);
}

void Inform(const std::string& text, wxWindow* parent)
{
    ShowMessageDialog(KoWx(text), wxEmptyString, wxOK | wxICON_INFORMATION, parent);
}

}

// The reason is declared before the read so that a failed read can report its own logged line
// through LineOr, with the fixed text as a fallback.
void KoDocument::LoadSpectralEnvelope()
{
    const wxString path = ChooseEnvelopeFile(KoFileRequest::kOpen, this);
    if (path.empty())
        return;
    KoLastLogLine reason;
    KoTimbreEnvelope envelope;
    if (!KoReadSpectralEnvelope(KoStd(path), envelope)) {
        ShowErrorDialog("The spectral envelope could not be loaded.", reason.LineOr("The file cannot be read."));
        return;
    }
    // The loaded envelope becomes current only after a successful read. A failed read leaves the
    // previous envelope in place.
    KoSetCurrentSpectralEnvelope(std::move(envelope));
    // The enabling is refreshed because Apply Spectral Envelope is enabled only when both partials
    // and an envelope exist.
    DoEnableDisableUI();
}

void KoDocument::OnExtractEnvelope(wxCommandEvent&)
{
    if (!mPartials || mPartials->PartialCount() == 0)
        return;
    KoExtractEnvelopeAnswers& answers = Remembered<KoExtractEnvelopeAnswers>();
    // The extra argument tells the dialog whether a selection exists. The Load button goes
    // straight to loading, and no extraction happens on that path.
    const int button = Ask<KoExtractEnvelopeDialog>(this, answers, CheckSelection() != nullptr);
    if (button == kButtonLoadEnvelope) {
        LoadSpectralEnvelope();
        return;
    }
    if (button != kButtonOK)
        return;
    // The frame spacing must be a finite number from 0.1 to 10000 ms. For example, 20 ms reaches
    // the extractor as 0.02 s.
    const std::optional<double> hopMs = KoParseFiniteNumber(answers.hopMs);
    if (!hopMs || *hopMs < 0.1 || *hopMs > 10000) {
        Inform("The frame spacing must be a number of milliseconds from 0.1 to 10000.", this);
        return;
    }
    KoTimbreEnvelope envelope = KoExtractSpectralEnvelope(*mPartials, float(*hopMs / 1000));
    // An envelope can come back empty even from a set with partials, and in that case it is
    // reported rather than installed.
    if (envelope.Empty()) {
        Inform("There are no partials to measure.", this);
        return;
    }
    // Saving is optional. When the save chooser returns no path, or the write fails, the envelope
    // still becomes current below.
    if (answers.saveToFile) {
        const wxString path = ChooseEnvelopeFile(KoFileRequest::kSave, this);
        KoLastLogLine reason;
        if (!path.empty() && !KoWriteSpectralEnvelope(KoStd(path), envelope))
            ShowErrorDialog("The spectral envelope could not be saved.", reason.LineOr("The file cannot be written."));
    }
    KoSetCurrentSpectralEnvelope(std::move(envelope));
    DoEnableDisableUI();
}

void KoDocument::OnApplyEnvelope(wxCommandEvent&)
{
    // The pointer is null while no envelope has been loaded or extracted, and the command then
    // does nothing.
    const KoTimbreEnvelope* envelope = KoCurrentSpectralEnvelope();
    if (!mPartials || mPartials->PartialCount() == 0 || !envelope)
        return;
    // The snprintf writes into a 200-byte buffer and cuts off any longer text. The text names the
    // selection's span when one exists, otherwise the span of all partials.
    char text[200];
    std::snprintf(text, sizeof text,
                  "The current envelope, %zu frames from %.3f s to %.3f s, stretched onto the %s time span.",
                  envelope->FrameCount(), double(envelope->StartTime()), double(envelope->EndTime()),
                  CheckSelection() ? "selection's" : "partials'");
    KoApplyEnvelopeAnswers& answers = Remembered<KoApplyEnvelopeAnswers>();
    if (Ask<KoApplyEnvelopeDialog>(this, answers, std::string(text)) != kButtonOK)
        return;
    // No range is checked on the mix here. Text that isn't a finite number is refused inside
    // RunSetCommand, with the refusal text given for NaN.
    const std::optional<double> mix = KoParseFiniteNumber(answers.mixPercent);
    const KoKeepLoudness keep = answers.keepLoudness ? KoKeepLoudness::kYes : KoKeepLoudness::kNo;
    // The lambda captures by reference and runs inside RunSetCommand. The core command it calls
    // takes the set's lock and records the undo step.
    RunSetCommand([&] {
        if (!mix)
            return KoEditResult::Refused(KoEnvelopeMixRefusal(NAN));
        return KoApplySpectralEnvelope(*mPartials, *mUndoManager, *envelope, float(*mix), keep);
    });
}

// The partners are every other window-listed document that has at least one partial, in
// window-list order. That order is also the order of the titles offered by the Morph dialog.
std::vector<KoDocument*> KoDocument::MorphPartners() const
{
    std::vector<KoDocument*> partners;
    for (KoDocument* document : sWindowList) {
        if (document != this && document->Partials() && document->Partials()->PartialCount() > 0)
            partners.push_back(document);
    }
    return partners;
}

void KoDocument::OnMorph(wxCommandEvent&)
{
    const std::vector<KoDocument*> partners = MorphPartners();
    // Both this document and at least one partner need partials, which matches the enabling rule
    // for Morph.
    if (!mPartials || mPartials->PartialCount() == 0 || partners.empty())
        return;
    std::vector<std::string> titles;
    for (KoDocument* document : partners)
        titles.push_back(KoStd(document->GetTitle()));
    KoMorphAnswers& answers = Remembered<KoMorphAnswers>();
    if (Ask<KoMorphDialog>(this, answers, titles) != kButtonOK)
        return;
    // A start or end percentage that doesn't parse is passed on as NaN rather than refused. The
    // tolerance, by contrast, must parse and be 0 or more.
    const std::optional<double> start = KoParseFiniteNumber(answers.startPercent);
    const std::optional<double> end = KoParseFiniteNumber(answers.endPercent);
    const std::optional<double> tolerance = KoParseFiniteNumber(answers.toleranceCents);
    if (!tolerance || *tolerance < 0) {
        Inform("The tolerance must be a number of cents, 0 or more.", this);
        return;
    }
    KoMorphSettings settings;
    settings.startPercent = start ? float(*start) : NAN;
    settings.endPercent = end ? float(*end) : NAN;
    // Matching choice 1 selects nearest frequency, and every other value selects harmonic matching
    // when voiced.
    settings.match.matching = answers.matching == 1 ? KoMorphMatching::kNearestFrequency
                                                    : KoMorphMatching::kHarmonicWhenVoiced;
    settings.match.toleranceCents = float(*tolerance);
    // The fundamental is tracked at one export frame period. For example, a default export rate of
    // 100 frames per second gives a hop of 0.01 s.
    settings.match.f0Hop = float(1.0 / KoDefaultExportFrameRate(mNameValues, mAnalysisRate));
    // A remembered choice outside the current partner list falls back to the first partner. For
    // example, choice 3 with two partners picks index 0.
    const size_t chosen = answers.other >= 0 && size_t(answers.other) < partners.size() ? size_t(answers.other) : 0;
    KoMorphResult result = KoMorph(*mPartials, *partners[chosen]->Partials(), settings);
    // A null set means the morph was declined, and its reason is shown.
    if (!result.set) {
        Inform(result.reason, this);
        return;
    }
    // The result opens in a new document, marked dirty so that closing it asks about saving.
    KoDocument* document = CreateNewKoDocument();
    document->SetPartials(result.set, true);
    document->SetDirty(true);
    document->Show();
}
