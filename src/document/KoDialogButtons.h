#pragma once

class wxBoxSizer;
class wxDialog;
class wxFlexGridSizer;
class wxWindow;

// Ends a modal dialog's layout: Cancel and OK (5101, 5100; OK the default)
// under `column`'s content, the dialog fitted to it and centred on its
// parent. Main thread only.
void KoFinishOkCancelDialog(wxDialog* dialog, wxBoxSizer* column);

// A row of a three-column grid: `label`, `field` (growing) and `units`.
void KoAddGridRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label, wxWindow* field, const char* units);
