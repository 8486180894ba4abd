/*
 * Drives the steps of a benchmark run on the main thread. Commands reach a document window as menu
 * events. Because the class is registered as a modal dialog hook, any dialog a command opens goes
 * through Enter instead of waiting for a user: the amount dialog gets the pending text, and
 * anything else is cancelled. Every mismatch is printed and sets `failed` for the caller to check
 * after the run.
 */
#include "HourSteps.h"

#include "appkit/KoAmountDialog.h"
#include "appkit/KoCommandIds.h"
#include "document/KoDocument.h"

#include <wx/textctrl.h>

#include <cstdio>

bool KoCommand(wxWindow* window, int id)
{
    // ProcessWindowEvent runs the handler before returning, so a modal dialog the command opens
    // has already passed through Enter by then.
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    return window->ProcessWindowEvent(event);
}

void KoHourSteps::Transpose(KoDocument* document, const std::string& semitones)
{
    mAmount = semitones;
    KoCommand(document, kCmdTranspose);
    // Enter clears mAmount when it answers, so text still here means no amount dialog opened; it
    // is cleared so the next step does not inherit it.
    if (!mAmount.empty()) {
        std::fprintf(stderr, "Transpose asked for no amount\n");
        failed = true;
        mAmount.clear();
    }
}

int KoHourSteps::Enter(wxDialog* dialog)
{
    auto* amount = dynamic_cast<KoAmountDialog*>(dialog);
    if (amount && !mAmount.empty()) {
        // Under the hook the dialog never fills itself in: done here as
        // showing it would, then the user's text.
        amount->TransferDataToWindow();
        amount->mValueText->SetValue(mAmount);
        mAmount.clear();
        return kButtonOK;
    }
    std::fprintf(stderr, "unexpected dialog \"%s\" during \"%s\": cancelled\n", dialog->GetTitle().utf8_str().data(),
                 probe.CurrentStep().c_str());
    failed = true;
    return wxID_CANCEL;
}

void KoHourSteps::PrintGaps() const
{
    for (const auto& [step, gap] : probe.StepGaps())
        KoPrintFigure("  main-loop gap outside progress dialogs, " + step, gap, "ms", "< 100");
    KoPrintFigure("longest main-loop gap outside progress dialogs, in " + probe.LongestOutsideStep(),
                  probe.LongestOutside(), "ms", "< 100");
    KoPrintFigure("longest main-loop gap, progress dialogs too, in " + probe.LongestAnyStep(), probe.LongestAny(),
                  "ms");
}
