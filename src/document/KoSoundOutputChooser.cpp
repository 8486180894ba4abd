/*
 * Runs the save dialog for sound output, starting at the proposed folder and name. If the chosen
 * name has no recognised sound extension, it adds the one for the file type picked in the dialog.
 */
#include "document/KoSoundOutputChooser.h"

#include "appkit/KoFileChooser.h"
#include "appkit/KoUtils.h"
#include "synth/KoSoundFileOut.h"

std::string KoChooseSoundOutput(wxWindow* parent, const KoSynthOutputProposal& proposal, const char* message)
{
    KoFileRequest request;
    request.kind = KoFileRequest::kSave;
    request.message = message;
    request.directory = KoWx(proposal.directory);
    request.fileName = KoWx(proposal.fileName);
    request.wildcard = kSynthOutputWildcard;
    request.parent = parent;
    // KoChooseFile fills this with the index of the file type picked in the wildcard list.
    int chosenType = 0;
    request.chosenType = &chosenType;
    std::string path = KoStd(KoChooseFile(request));
    if (path.empty())
        return path;
    // A name without a sound file extension would write nothing.
    int format = 0;
    // For "take1" with the second type picked, KoWithSynthOutputExtension appends that type's
    // extension; "take1.wav" is kept as typed.
    if (!KoSoundFileFormatForPath(path, &format))
        path = KoWithSynthOutputExtension(path, chosenType);
    return path;
}
