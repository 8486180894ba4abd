// The document's commands on the harmonic structure of its partials: Select
// Harmonics... and Select By Rule... with their dialogs, and Show
// Fundamental Frequency. The selections themselves (src/harmonics) hold the
// set's lock and record their undo step; the fundamental frequency track is
// kept here until the partials change.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "document/KoCommandRules.h"
#include "document/KoSelectionDialogs.h"
#include "harmonics/KoF0Worker.h"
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

float KoDocument::F0Hop() const
{
    // The export's frame rate follows the analysis hop, or is 100 per second.
    return float(1.0 / KoDefaultExportFrameRate(mNameValues, mAnalysisRate));
}

void KoDocument::F0Outdated()
{
    ++mF0Generation;
}

void KoDocument::UpdateF0Track()
{
    if (!mF0Worker) {
        // Called on the worker's thread: it only posts the redraw that
        // takes the track over. A document joins its worker before it goes.
        mF0Worker = std::make_unique<KoF0Worker>([this] { CallAfter([this] { mView->Refresh(); }); });
    }
    if (auto finished = mF0Worker->Take()) {
        mF0Track = std::make_unique<KoF0Track>(std::move(finished->second));
        mF0TrackGeneration = finished->first;
    }
    if ((mF0Track && mF0TrackGeneration == mF0Generation) || mF0Worker->Busy())
        return;
    // The estimate needs the breakpoints only: no time index, no selection.
    constexpr bool kEveryPartial = false, kNoTimeIndex = false, kInPlace = false, kUnselected = false;
    auto copy = std::make_unique<Ko_ParSet>(0, true);
    copy->CopyFrom(*mPartials, kEveryPartial, kNoTimeIndex, kInPlace, 0, kUnselected);
    mF0Worker->Start(std::move(copy), F0Hop(), mF0Generation);
}

const KoF0Track* KoDocument::ShownF0Track()
{
    if (!mShowFundamental)
        return nullptr;
    UpdateF0Track();
    return mF0Track.get();
}

const KoF0Track& KoDocument::F0Track()
{
    if (mF0Worker) {
        if (auto finished = mF0Worker->Take()) {
            mF0Track = std::make_unique<KoF0Track>(std::move(finished->second));
            mF0TrackGeneration = finished->first;
        }
    }
    if (!mF0Track || mF0TrackGeneration != mF0Generation) {
        mF0Track = std::make_unique<KoF0Track>(KoEstimateF0Track(*mPartials, F0Hop()));
        mF0TrackGeneration = mF0Generation;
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
