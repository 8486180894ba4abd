// Generate Partials: the dialog's ratios and amplitudes read into the core's
// generator (KoGenerate.h), which records its own undo step.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "document/KoGenerateDialog.h"
#include "model/KoGenerate.h"

#include <wx/msgdlg.h>

#include <cmath>

namespace {

// What the dialog held last, for every document for the whole run.
KoGenerateRequest& RememberedRequest()
{
    static KoGenerateRequest request;
    return request;
}

// The levels the request asks for, one per ratio, or a refusal.
KoLevelList LevelsOf(const KoGenerateRequest& request, const std::vector<float>& ratios)
{
    if (request.levels)
        return KoParseLevels(request.amplitudes, ratios.size());
    KoLevelList list = KoParseLevels(request.amplitudes, 1);
    if (!list.reason.empty()) {
        list.reason = "Give the roll-off as one number of dB per octave, such as 6.";
        return list;
    }
    const float rolloff = list.levels.front();
    list.levels.clear();
    for (const float ratio : ratios)
        list.levels.push_back(KoRolloffLevel(ratio, rolloff));
    return list;
}

}

void KoDocument::OnGeneratePartials(wxCommandEvent&)
{
    if (!CheckSelection())
        return;
    KoGenerateRequest& request = RememberedRequest();
    {
        KoGenerateDialog dialog(request);
        if (dialog.ShowModal() != kButtonOK)
            return;
        dialog.TransferDataFromWindow();
    }
    const KoRatioList ratios = KoParseRatios(request.ratios);
    const KoLevelList levels = ratios.reason.empty() ? LevelsOf(request, ratios.ratios) : KoLevelList{};
    const std::string& refusal = !ratios.reason.empty() ? ratios.reason : levels.reason;
    if (!refusal.empty()) {
        ShowMessageDialog(KoWx(refusal), wxEmptyString, wxOK | wxICON_INFORMATION, this);
        return;
    }
    RunSetCommand([&] { return KoGeneratePartials(*mPartials, *mUndoManager, ratios.ratios, levels.levels); });
}
