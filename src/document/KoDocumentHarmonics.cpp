// The document's commands on the harmonic structure of its partials: Select
// Harmonics... and Select By Rule... with their dialogs, and Show
// Fundamental Frequency. The selections themselves (src/harmonics) hold the
// set's lock and record their undo step; the fundamental frequency track is
// kept here until the partials change.

#include "document/KoDocument.h"

#include "app/KoCommandIds.h"
#include "document/KoCommandRules.h"
#include "document/KoSelectionDialogs.h"
#include "harmonics/KoHarmonicSelect.h"
#include "harmonics/KoRuleSelect.h"
#include "view/KoView.h"

#include <wx/menu.h>

namespace {

// What the dialogs last held, shared by every document for the whole run.
KoSelectHarmonicsAnswers& RememberedHarmonics()
{
    static KoSelectHarmonicsAnswers answers;
    return answers;
}

KoSelectByRuleAnswers& RememberedRule()
{
    static KoSelectByRuleAnswers answers;
    return answers;
}

}

const KoF0Track& KoDocument::F0Track()
{
    if (!mF0Track) {
        // The export's frame rate follows the analysis hop, or is 100 per second.
        const double frameRate = KoDefaultExportFrameRate(mNameValues, mAnalysisRate);
        mF0Track = std::make_unique<KoF0Track>(KoEstimateF0Track(*mPartials, float(1.0 / frameRate)));
    }
    return *mF0Track;
}

void KoDocument::OnSelectHarmonics(wxCommandEvent&)
{
    if (mPartials->PartialCount() == 0)
        return;
    KoSelectHarmonicsAnswers& answers = RememberedHarmonics();
    {
        KoSelectHarmonicsDialog dialog(this, answers);
        const bool ok = dialog.ShowModal() == kButtonOK;
        answers = dialog.Answers();
        if (!ok)
            return;
    }
    const KoParsed<KoHarmonicSpec> spec = KoParseHarmonicSpec(answers.harmonics);
    const std::optional<double> cents = KoParseFiniteNumber(answers.cents);
    const KoSelectWhole extent = answers.wholePartials ? KoSelectWhole::kPartials : KoSelectWhole::kPoints;
    // Only the selection changes: the data stays as saved.
    RunSetCommand(
        [&] {
            if (!spec.value)
                return KoEditResult::Refused(spec.reason);
            if (!cents)
                return KoEditResult::Refused("The tolerance must be a number of cents.");
            return KoSelectHarmonics(*mPartials, *mUndoManager, F0Track(), *spec.value, float(*cents), answers.mode,
                                     extent);
        },
        false);
}

void KoDocument::OnSelectByRule(wxCommandEvent&)
{
    if (mPartials->PartialCount() == 0)
        return;
    KoSelectByRuleAnswers& answers = RememberedRule();
    {
        KoSelectByRuleDialog dialog(this, answers);
        const bool ok = dialog.ShowModal() == kButtonOK;
        answers = dialog.Answers();
        if (!ok)
            return;
    }
    const KoParsed<KoRule> rule = KoRuleFromBounds(answers.rows);
    RunSetCommand(
        [&] {
            if (!rule.value)
                return KoEditResult::Refused(rule.reason);
            return KoSelectByRule(*mPartials, *mUndoManager, *rule.value, answers.mode);
        },
        false);
}

void KoDocument::OnShowFundamental(wxCommandEvent&)
{
    mShowFundamental = !mShowFundamental;
    if (wxMenuItem* item = GetMenuBar() ? GetMenuBar()->FindItem(kCmdShowFundamental) : nullptr)
        item->Check(mShowFundamental);
    mView->Refresh();
}
