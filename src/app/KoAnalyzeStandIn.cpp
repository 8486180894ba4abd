// Until sound input is part of the build no file is a sound file.

#include "app/KoAnalyzeDialog.h"

#include "base/KoErrorBox.h"

KoAnalyzeDialog::KoAnalyzeDialog(const wxString*)
    : wxDialog(nullptr, wxID_ANY, "Sinusoidal Partials Analysis")
{
}

bool KoAnalyzeDialog::DoOpenFile(const wxString&)
{
    return false;
}

void KoAnalyzeDialog::OnOpen(wxCommandEvent&) {}

bool KoIsSoundFile(const wxString&)
{
    return false;
}
