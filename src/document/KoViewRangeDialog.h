#pragma once

#include "document/KoCommandRules.h"

#include <wx/dialog.h>

#include <array>

class wxTextCtrl;

// Set View Range...: a modal dialog with the four fields of kViewRangeFields
// (start and end time, lowest and highest frequency), each "label [text]
// units", over Cancel and OK (5101, 5100). Main thread only.
class KoViewRangeDialog : public wxDialog {
public:
    KoViewRangeDialog(wxWindow* parent, const KoViewRangeTexts& texts);

    // What the fields hold now.
    KoViewRangeTexts Texts() const;

    // In the order of kViewRangeFields.
    std::array<wxTextCtrl*, 4> mFields{};
};
