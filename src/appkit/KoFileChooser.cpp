/*
 * Sends every file request to a chooser function kept in a function-local static, or to a modal
 * wxFileDialog built from the request when that function is empty; KoSetFileChooser swaps the
 * function and returns the old one.
 */
#include "appkit/KoFileChooser.h"

#include <wx/filedlg.h>

#include <utility>

namespace {

KoFileChooser& CurrentChooser()
{
    static KoFileChooser chooser;
    return chooser;
}

wxString ShowFileDialog(const KoFileRequest& request)
{
    const long style = request.kind == KoFileRequest::kSave ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT)
                                                            : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(request.parent, request.message, request.directory, request.fileName,
                        request.wildcard, style);
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    // Written only after OK, so a cancelled dialog leaves the caller's index untouched.
    if (request.chosenType)
        *request.chosenType = dialog.GetFilterIndex();
    return dialog.GetPath();
}

}

wxString KoChooseFile(const KoFileRequest& request)
{
    if (const KoFileChooser& chooser = CurrentChooser())
        return chooser(request);
    return ShowFileDialog(request);
}

KoFileChooser KoSetFileChooser(KoFileChooser chooser)
{
    return std::exchange(CurrentChooser(), std::move(chooser));
}
