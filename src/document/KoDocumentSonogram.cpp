// The spectrogram of the document's source sound beneath its partials: the
// document owns the cache (one per document, bounded, kept across edits of
// the partials: it is the sound's), the view draws it. Main thread only.

#include "document/KoDocument.h"

#include "appkit/KoCommandIds.h"
#include "appkit/KoUtils.h"
#include "base/KoLog.h"
#include "document/KoSonogramDialog.h"
#include "formats/KoSourceSound.h"
#include "sonogram/KoSonogramColumns.h"
#include "view/KoView.h"

#include <wx/menu.h>

KoShownSpectrogram KoDocument::ShownSpectrogram()
{
    if (!KoShowSpectrogramSetting()) {
        mSpectrogram.reset();
        mSpectrogramProblem.clear();
        return {};
    }
    const KoSourceSound source = SourceSound();
    const KoSonogramSettings settings = KoSonogramSetting();
    if (mSpectrogram && mSpectrogram->Path() == source.path && mSpectrogram->StartTime() == source.startTime &&
        mSpectrogram->EndTime() == source.endTime) {
        mSpectrogram->SetWindowLength(settings.windowLength);
        return {mSpectrogram.get(), settings};
    }
    mSpectrogram.reset();
    // Said once, not at every paint: the same reason is not looked for again
    // until the spectrogram is shown anew.
    if (!mSpectrogramProblem.empty())
        return {};
    std::string problem = KoSonogramProblem(source.path);
    if (!problem.empty()) {
        mSpectrogramProblem = problem;
        KoLog("No spectrogram: %s", problem.c_str());
        return {};
    }
    mSpectrogram = std::make_unique<KoSonogramCache>(source.path, source.startTime, source.endTime,
                                                        settings.windowLength);
    return {mSpectrogram.get(), settings};
}

void KoDocument::OnShowSpectrogram(wxCommandEvent&)
{
    const bool show = !KoShowSpectrogramSetting();
    KoSetShowSpectrogramSetting(show);
    for (KoDocument* document : sWindowList) {
        if (wxMenuItem* item = document->GetMenuBar() ? document->GetMenuBar()->FindItem(kCmdShowSpectrogram) : nullptr)
            item->Check(show);
        // Shown anew: a reason given before is looked for again.
        document->mSpectrogramProblem.clear();
        document->mView->Refresh(false);
    }
}

void KoDocument::OnSpectrogramSettings(wxCommandEvent&)
{
    KoSonogramTexts texts = KoSonogramTextsOf(KoSonogramSetting());
    {
        KoSonogramDialog dialog(this, texts);
        if (dialog.ShowModal() != kButtonOK)
            return;
        texts = dialog.Texts();
    }
    const std::optional<KoSonogramSettings> settings = KoAcceptSpectrogramSettings(texts);
    if (!settings) {
        ShowMessageDialog("The window length must be an even number of samples from 64 to 16384, and the floor "
                          "must lie below the ceiling, both numbers of dB.",
                          wxEmptyString, wxOK | wxICON_INFORMATION, this);
    } else {
        KoSetSpectrogramSetting(*settings);
        for (KoDocument* document : sWindowList)
            document->mView->Refresh(false);
    }
    SetFocus();
}
