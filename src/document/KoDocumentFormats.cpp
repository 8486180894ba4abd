// Reading and writing the document's partials through the core's file
// formats: the import routine behind Open, Import and Revert, the native
// SDIF file behind Save and the text frame format behind Export.

#include "document/KoDocument.h"

#include "appkit/KoUtils.h"
#include "base/KoErrorBox.h"
#include "base/KoPath.h"
#include "formats/KoImport.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoTextFrameFormat.h"

bool KoDocument::DoImportData(const wxString& path, bool asDocument)
{
    KoImportResult result;
    const KoImportStatus status = KoImportPartialFile(KoStd(path), result);
    if (status == KoImportStatus::kCancelled)
        return false;
    if (status != KoImportStatus::kImported || !result.set) {
        const auto [caption, message] = KoImportErrorText(status, KoStd(path));
        ShowErrorDialog(caption, message);
        return false;
    }
    // A document opened from its own kind of file saves back to it.
    if (asDocument && result.format == KoImportFormat::kSDIF)
        mSavePath = path;
    mAnalysisRate = result.analysisRate;
    mNameValues = result.table;
    if (!asDocument)
        mUndoManager->Clear();
    SetPartials(result.set, true);
    SetDirty(!asDocument);
    if (asDocument)
        SetTitle(KoWx(FileNameFromPath(KoStd(path))));
    return true;
}

bool KoDocument::DoSave()
{
    if (!mPartials || mSavePath.empty())
        return false;
    const bool written =
        Write1TRCFile(KoStd(mSavePath).c_str(), *mPartials, KoDocumentFileTable(mAnalysisRate, mNameValues));
    if (written)
        SetDirty(false);
    return written;
}


