#pragma once

#include <wx/defs.h>
#include <wx/sashwin.h>
#include <wx/laywin.h>

// The resizable display area of a document window. Its bottom and right
// sashes set what fraction of the parent's client size it covers; the
// fractions are kept when the frame is resized later. Its size events lay
// out the document (the grandparent). Main thread only.
class RSashLayoutWindow : public wxSashLayoutWindow {
public:
    RSashLayoutWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                      long style);

    float mWidthRatio = 1.0f;   // of the parent's client width
    float mHeightRatio = 1.0f;  // of the parent's client height

    void OnSash(wxSashEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
