// The slots of the playback commands. The menus already deliver them here;
// they get their work with the playback commands.

#include "document/KoDocument.h"

void KoDocument::OnSynthRT(wxCommandEvent&) {}
void KoDocument::OnSetSpeed(wxCommandEvent&) {}
void KoDocument::OnComputeResidual(wxCommandEvent&) {}
void KoDocument::OnSynthFile(wxCommandEvent&) {}
void KoDocument::OnShowAverageFrequencies(wxCommandEvent&) {}
