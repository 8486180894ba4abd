// Until the file formats and the analysis driver are part of the build, the
// document can neither read, write nor analyse: every attempt fails with an
// error box.

#include "document/KoDocument.h"

#include "base/KoErrorBox.h"

bool KoDocument::DoImportData(const wxString&, bool)
{
    ShowErrorDialog("Reading partial files is not available in this build.", " ");
    return false;
}

bool KoDocument::DoSave()
{
    return false;
}

bool KoDocument::DoExport()
{
    return false;
}

bool KoDocument::DoAnalyze(const wxString&, float)
{
    return false;
}
