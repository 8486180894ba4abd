#pragma once

#include "view/KoToolModel.h"

#include <wx/bitmap.h>
#include <wx/minifram.h>

#include <array>

class wxBitmapButton;

// The tool palette: a floating window with one bitmap button for each tool
// of the tool table, in a grid of 2 columns and 8 rows; the current tool's
// button shows its highlighted picture. Disabled tools have greyed buttons.
// The palette answers the keys A, I and C itself (the document windows have
// the other tool keys). It registers itself in KoFloatingWindows while it is
// open. Main thread only.
class KoToolWindow : public wxMiniFrame {
public:
    static constexpr int kButtonWidth = 32, kButtonHeight = 30;  // pixels; the pictures are 30 x 28

    // Makes, places (KoToolWindowPlace) and shows the palette.
    KoToolWindow();
    ~KoToolWindow() override;
    bool Destroy() override;

    // Makes `tool` current: the old tool's button gets its normal picture,
    // the new one its highlighted picture, and its help text is shown.
    void DoToolSelected(int tool);
    // A button or key of the palette: a tool other than the current one
    // becomes current; the current one changes nothing.
    void OnToolSelected(wxCommandEvent& event);

    // The button of a tool; null for an identifier that is not a tool.
    wxBitmapButton* GetToolButton(int tool) const;
    // The picture a tool's button shows when it is (not) the current tool.
    const wxBitmap& GetToolPicture(int tool, bool highlighted) const;

private:
    void ShowPicture(int tool, bool highlighted);
    void Unregister();

    // Indexed by tool identifier - KoToolModel::kFirstTool.
    std::array<wxBitmap, KoToolModel::kToolCount> mPictures;
    std::array<wxBitmap, KoToolModel::kToolCount> mHilitePictures;
    std::array<wxBitmapButton*, KoToolModel::kToolCount> mButtons{};
};
