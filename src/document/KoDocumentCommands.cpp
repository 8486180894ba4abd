// The slots of the editing, playback and keyboard commands. The menus, tools
// and accelerators already deliver them here; each gets its work with the
// editing commands and the playback commands.

#include "document/KoDocument.h"

void KoDocument::OnKeyDown(wxKeyEvent& event)
{
    event.Skip();
}

void KoDocument::OnUndo(wxCommandEvent&) {}
void KoDocument::OnRedo(wxCommandEvent&) {}
void KoDocument::OnCut(wxCommandEvent&) {}
void KoDocument::OnCopy(wxCommandEvent&) {}
void KoDocument::OnPaste(wxCommandEvent&) {}
void KoDocument::OnClear(wxCommandEvent&) {}
void KoDocument::OnSelectAll(wxCommandEvent&) {}
void KoDocument::OnSlice(wxCommandEvent&) {}
void KoDocument::OnTranspose(wxCommandEvent&) {}
void KoDocument::OnScaleAmp(wxCommandEvent&) {}
void KoDocument::OnScaleTime(wxCommandEvent&) {}
void KoDocument::OnShiftTime(wxCommandEvent&) {}
void KoDocument::OnShiftFreq(wxCommandEvent&) {}
void KoDocument::OnFlipFreq(wxCommandEvent&) {}
