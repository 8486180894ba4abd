/*
 * Keeps the view's amplitude range in the wxWidgets settings, converts a range to the dialog's
 * texts and back, and builds the Set Amplitude Range dialog. The dialog only holds the two text
 * fields. A caller reads Texts(), passes them to KoAcceptAmplitudeRange and, when that gives a
 * range, may store it with KoSetAmplitudeRangeSetting, which KoAmplitudeRangeSetting reads back in
 * later runs.
 */
#include "document/KoAmplitudeRangeDialog.h"

#include "appkit/KoUtils.h"
#include "document/KoCommandRules.h"
#include "document/KoDialogButtons.h"

#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdio>

namespace {

const char* const kFloorKey = "amplitude-floor-db";
const char* const kCeilingKey = "amplitude-ceiling-db";

// Two decimals, as the dialog shows values: -96 gives "-96.00". KoAcceptAmplitudeRange compares
// against this same formatting.
std::string RangeDecibels(float dB)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double(dB));
    return text;
}

}

KoAmplitudeRange KoAmplitudeRangeSetting()
{
    KoAmplitudeRange range;
    // Get(false) creates no config object, so when none exists the default range is returned.
    wxConfigBase* config = wxConfigBase::Get(false);
    double floorDb = 0, ceilingDb = 0;
    // The floor is read only when a ceiling was stored, so a floor stored alone is ignored; a
    // missing floor key keeps the range's default floor.
    if (config && config->Read(kCeilingKey, &ceilingDb)) {
        range.ceilingDb = float(ceilingDb);
        if (config->Read(kFloorKey, &floorDb))
            range.floorDb = float(floorDb);
    }
    // A stored pair that Usable refuses falls back to the whole default range, not just its bad
    // half.
    return range.Usable() ? range : KoAmplitudeRange{};
}

void KoSetAmplitudeRangeSetting(const KoAmplitudeRange& range)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    config->Write(kCeilingKey, double(range.ceilingDb));
    // The no-floor value is stored as an absent key, which the reader then leaves at the range's
    // default floor.
    if (range.floorDb == KoAmplitudeRange::kNoFloor)
        config->DeleteEntry(kFloorKey);
    else
        config->Write(kFloorKey, double(range.floorDb));
    // Flush writes the entries to the store now rather than at program end.
    config->Flush();
}

KoAmplitudeRangeTexts KoAmplitudeRangeTextsOf(const KoAmplitudeRange& range)
{
    // No floor shows as an empty field, matching the dialog's "blank: none".
    return {range.floorDb == KoAmplitudeRange::kNoFloor ? std::string() : RangeDecibels(range.floorDb),
            RangeDecibels(range.ceilingDb)};
}

std::optional<KoAmplitudeRange> KoAcceptAmplitudeRange(const KoAmplitudeRangeTexts& texts)
{
    KoAmplitudeRange range;
    const std::optional<double> ceiling = KoParseFiniteNumber(texts.ceilingDb);
    // An unreadable ceiling refuses the whole entry, whatever the floor says.
    if (!ceiling)
        return std::nullopt;
    // The default ceiling as the dialog shows it keeps the exact default.
    if (texts.ceilingDb != RangeDecibels(KoAmplitudeRange::kDefaultCeilingDb))
        range.ceilingDb = float(*ceiling);
    // Only spaces and tabs count as blank here. A floor that is just a newline reaches the parser,
    // which finds no number, so the range is refused.
    if (texts.floorDb.find_first_not_of(" \t") != std::string::npos) {
        const std::optional<double> floor = KoParseFiniteNumber(texts.floorDb);
        if (!floor)
            return std::nullopt;
        range.floorDb = float(*floor);
    }
    // Usable makes the final check, and a range it refuses gives nothing, just as an unreadable
    // text does.
    return range.Usable() ? std::optional(range) : std::nullopt;
}

KoAmplitudeRangeDialog::KoAmplitudeRangeDialog(wxWindow* parent, const KoAmplitudeRangeTexts& texts)
    : wxDialog(parent, wxID_ANY, kSetAmplitudeRangeTitle)
{
    // Three columns per row (label, text field, units), with column 1, the fields, taking any
    // extra width.
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 8));
    grid->AddGrowableCol(1);
    mFloor = new wxTextCtrl(this, wxID_ANY, KoWx(texts.floorDb), wxDefaultPosition, wxSize(90, -1));
    mCeiling = new wxTextCtrl(this, wxID_ANY, KoWx(texts.ceilingDb), wxDefaultPosition, wxSize(90, -1));
    grid->Add(new wxStaticText(this, wxID_ANY, "Floor"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(mFloor, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "dB (blank: none)"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, "Ceiling"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(mCeiling, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "dB"), 0, wxALIGN_CENTER_VERTICAL);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 12);
    // This adds the buttons, then fits and centres the dialog, so the grid must be complete before
    // this call.
    KoFinishOkCancelDialog(this, column);
}

KoAmplitudeRangeTexts KoAmplitudeRangeDialog::Texts() const
{
    // The raw texts are returned unchecked; KoAcceptAmplitudeRange does the validation.
    return {KoStd(mFloor->GetValue()), KoStd(mCeiling->GetValue())};
}
