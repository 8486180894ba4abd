// The document's exports to the formats other programs read: Export, Export
// As and Export Copy As write the format chosen in the Export Format submenu
// at the frame rate of Export Options.

#include "document/KoDocument.h"

#include "appkit/KoAmountDialog.h"
#include "appkit/KoAppLogic.h"
#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "base/KoLog.h"
#include "document/KoDocumentLogic.h"
#include "document/KoExportSettings.h"

#include <wx/menu.h>

#include <cmath>

namespace {

// Pairs each Export Format menu command with the format it selects; OnExportFormat uses the list
// to choose a format and UpdateExportFormatChecks uses it to check the menu items.
struct KoFormatItem {
    int command;
    KoExportFormat format;
};

constexpr KoFormatItem kFormatItems[] = {
    {kCmdExportFormatSDIF, KoExportFormat::kSDIF1TRC},
    {kCmdExportFormatATS, KoExportFormat::kATS},
    {kCmdExportFormatOMText, KoExportFormat::kOMText},
};

}

// An empty path makes SaveToChosenFile show the save panel. Otherwise the file is written again to
// the path of the last export, provided that export used the current format.
void KoDocument::OnExport(wxCommandEvent&)
{
    // A file written in another format is not this format's file: ask anew.
    SaveToChosenFile(mExportFormat == KoExportFormatSetting() ? mExportPath : wxString(), false,
                     kSaveTextExport);
}

void KoDocument::OnExportAs(wxCommandEvent&)
{
    SaveToChosenFile(wxString(), false, kSaveTextExport);
}

void KoDocument::OnExportCopyAs(wxCommandEvent&)
{
    SaveToChosenFile(wxString(), true, kSaveTextExport);
}

// For example, with SDIF 1TRC current, choosing SDIF gives the text frame format and choosing ATS
// gives ATS. Any id missing from the list also gives the text frame format.
void KoDocument::OnExportFormat(wxCommandEvent& event)
{
    // Choosing the checked format again goes back to the text frame format.
    KoExportFormat chosen = KoExportFormat::kTextFrame;
    for (const KoFormatItem& item : kFormatItems) {
        if (item.command == event.GetId() && item.format != KoExportFormatSetting())
            chosen = item.format;
    }
    KoSetExportFormatSetting(chosen);
    UpdateExportFormatChecks();
    KoLog("Export format: %s", KoExportFormatLabel(chosen));
}

// The format setting is shared, so the checks are set in every open document's menu bar. A
// document with no menu bar, or a bar without the item, is skipped.
void KoDocument::UpdateExportFormatChecks()
{
    const KoExportFormat chosen = KoExportFormatSetting();
    for (KoDocument* document : sWindowList) {
        wxMenuBar* bar = document->GetMenuBar();
        for (const KoFormatItem& item : kFormatItems) {
            if (wxMenuItem* menuItem = bar ? bar->FindItem(item.command) : nullptr)
                menuItem->Check(item.format == chosen);
        }
    }
}

// The dialog starts from the stored frame rate. When none is stored (zero or below), it starts
// from the default that KoDefaultExportFrameRate derives from the name values and the analysis
// rate.
void KoDocument::OnExportOptions(wxCommandEvent&)
{
    const double current = KoExportFrameRateSetting();
    const double rate = current > 0 ? current : KoDefaultExportFrameRate(mNameValues, mAnalysisRate);
    wxString text = wxString::Format("%g", rate);
    KoAmountDialog dialog("Export Options", "Frame rate (SDIF 1TRC, ATS, OM text): ", "frames per second", text);
    const bool accepted = dialog.ShowModal() == kButtonOK;
    // Focus returns to the document whether the dialog was accepted or not.
    SetFocus();
    if (!accepted)
        return;
    const std::string entered = KoStd(text);
    const double value = KoParseDecimal(entered);
    // Text that is not a plain decimal, or a value such as 0, a negative value, infinity or a
    // value above kKoMaxExportFrameRate, is only logged. The stored setting keeps its old value.
    if (!KoIsDecimal(entered) || !std::isfinite(value) || value <= 0 || value > kKoMaxExportFrameRate) {
        KoLog("Export Options: the frame rate must be a number above 0 and at most %g", kKoMaxExportFrameRate);
        return;
    }
    KoSetExportFrameRateSetting(value);
}

bool KoDocument::DoExport()
{
    // There is nothing to write without a set or before DoSaveAs has put a path in mExportPath.
    if (!mPartials || mExportPath.empty())
        return false;
    // The error box names the last line logged.
    if (mPartials->PartialCount() == 0) {
        KoLog("The document has no partials to export.");
        return false;
    }
    KoExportOptions options;
    options.analysisRate = mAnalysisRate;
    options.table = mNameValues;
    // The table handed to the writer always carries the analysis rate under this key. Any earlier
    // value under the key is replaced.
    options.table["analysis-srate"] = mAnalysisRate;
    const double rate = KoExportFrameRateSetting();
    // A stored rate of zero or below means none was set, so the default is derived from the same
    // table the writer receives.
    options.frameRate = rate > 0 ? rate : KoDefaultExportFrameRate(options.table, mAnalysisRate);
    return KoExportPartialFile(KoStd(mExportPath), *mPartials, KoExportFormatSetting(), options);
}
