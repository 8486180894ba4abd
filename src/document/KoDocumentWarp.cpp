// The document's Time Warp..., Frequency Warp... and Frequency Modulate...:
// their dialogs, and the core commands (KoWarpCommands.h), which hold the
// set's lock and record their undo step.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "document/KoWarpDialogs.h"
#include "model/KoEditLimits.h"
#include "model/KoParSetEdit.h"

#include <map>

// One of the two warps.
struct KoWarpKind {
    // The warp member runs the edit. The refusal member tells the dialog, while it is open, why a
    // map would be refused for the current targets.
    const char* title;
    const char* unit;
    const char* defaultPairs;
    KoEditResult (*warp)(Ko_ParSet&, KoUndoManager&, const KoPiecewiseMap&);
    std::string (*refusal)(const Ko_ParSet&, const KoPiecewiseMap&, bool all);
};

namespace {

// Each default pair list maps 0 to 0 and 1 or 1000 to itself, which is an identity map.
const KoWarpKind kTimeWarp{kTimeWarpTitle, "s", "0 0, 1 1", KoTimeWarp, KoEdit::TimeWarpRefusal};
const KoWarpKind kFrequencyWarp{kFrequencyWarpTitle, "Hz", "0 0, 1000 1000", KoFrequencyWarp,
                                KoEdit::FrequencyWarpRefusal};

// What the dialogs last held, shared by every document for the whole run.
std::map<const KoWarpKind*, std::string>& RememberedPairTexts()
{
    // The map is keyed by the address of the kind constant, so each warp keeps its own text.
    static std::map<const KoWarpKind*, std::string> texts;
    return texts;
}

std::string& RememberedPairs(const KoWarpKind& kind)
{
    // try_emplace stores the default text only on the first call for a kind. The returned
    // reference stays valid until ForgetWarpTexts clears the map, because std::map never moves its
    // nodes.
    return RememberedPairTexts().try_emplace(&kind, kind.defaultPairs).first->second;
}

KoModulateTexts& RememberedModulation()
{
    static KoModulateTexts texts;
    return texts;
}

}

void KoDocument::ForgetWarpTexts()
{
    // After this, the next warp dialog shows its default pairs again and the modulation dialog
    // shows empty default texts.
    RememberedPairTexts().clear();
    RememberedModulation() = KoModulateTexts();
}

void KoDocument::RunWarp(const KoWarpKind& kind)
{
    if (mPartials->PartialCount() == 0)
        return;
    std::string& pairs = RememberedPairs(kind);
    // A parse error is reported first. With no target partials the text is empty; otherwise the
    // kind's refusal is checked against the targets and the all flag that Targets sets.
    const auto refusal = [&](const std::string& text) {
        const KoParsedMap parsed = KoParsePiecewiseMap(text, kind.unit);
        if (!parsed.map)
            return parsed.reason;
        bool all = true;
        return KoEdit::Targets(*mPartials, all) ? kind.refusal(*mPartials, *parsed.map, all) : std::string();
    };
    {
        KoWarpDialog dialog(this, kind.title, kind.unit, pairs, refusal);
        const bool ok = dialog.ShowModal() == kButtonOK;
        // The pairs are stored even on Cancel, so the next dialog reopens with them.
        pairs = dialog.Pairs();
        if (!ok)
            return;
    }
    // The pairs are parsed again after the dialog closes. A failed parse becomes a refusal inside
    // RunSetCommand instead of an early return.
    const KoParsedMap parsed = KoParsePiecewiseMap(pairs, kind.unit);
    RunSetCommand([&] {
        if (!parsed.map)
            return KoEditResult::Refused(parsed.reason);
        return kind.warp(*mPartials, *mUndoManager, *parsed.map);
    });
}

void KoDocument::OnTimeWarp(wxCommandEvent&)
{
    RunWarp(kTimeWarp);
}

void KoDocument::OnFrequencyWarp(wxCommandEvent&)
{
    RunWarp(kFrequencyWarp);
}

void KoDocument::OnFrequencyModulate(wxCommandEvent&)
{
    // Like the warps, an empty set does nothing, and the texts are kept even after Cancel.
    if (mPartials->PartialCount() == 0)
        return;
    KoModulateTexts& texts = RememberedModulation();
    {
        KoModulateDialog dialog(this, texts);
        const bool ok = dialog.ShowModal() == kButtonOK;
        texts = dialog.Texts();
        if (!ok)
            return;
    }
    const KoAcceptedModulation accepted = KoAcceptModulation(texts);
    RunSetCommand([&] {
        if (!accepted.modulation)
            return KoEditResult::Refused(accepted.reason);
        return KoFrequencyModulate(*mPartials, *mUndoManager, *accepted.modulation);
    });
}
