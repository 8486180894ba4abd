// Until the file formats are part of the build, the document can neither
// read nor write partial files: every attempt fails.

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
