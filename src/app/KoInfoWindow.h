#pragma once

#include <wx/minifram.h>

class KoDocument;
class wxFlexGridSizer;

// Get Info: a small floating window with the figures of the active document
// (partials, breakpoints, time and frequency range, analysis rate and its
// name/value table). It follows the active document: activation and every
// command refresh it. One for the application, made on demand. Main thread.
class KoInfoWindow : public wxMiniFrame {
public:
    // Shows (creating it when needed) and raises the window for `document`
    // (null: no document).
    static void ShowFor(KoDocument* document);
    // Shows `document`'s figures when the window exists.
    static void Refresh(KoDocument* document);
    // A document is going: when the window shows it, it shows `next` (null:
    // none) instead.
    static void Forget(const KoDocument* going, KoDocument* next);
    static KoInfoWindow* Get();

    ~KoInfoWindow() override;
    bool Destroy() override;

    void ShowDocument(KoDocument* document);
    // The rows shown, as label and value texts.
    std::vector<std::pair<wxString, wxString>> Rows() const;

private:
    KoInfoWindow();

    wxFlexGridSizer* mGrid = nullptr;
    const KoDocument* mDocument = nullptr;  // the document shown; identity only
};
