#pragma once

#include "model/KoDrawEdits.h"
#include "view/KoDataBox.h"

#include <cstdint>
#include <memory>
#include <vector>

class KoViewDocument;
class KoViewScale;
class Ko_ParSet;

// The drawing tools' settings, remembered between runs by the application
// (KoLoadDrawSettings) and handed to each drag at its press.
struct KoDrawSettings {
    float drawLevelDb = -20;   // level of a drawn partial, dB re amplitude 1
    float reshapeRadius = 40;  // pixels (in time) over which Reshape bends a contour
    float brushRadius = 8;     // pixels
    float brushStepDb = 1;     // dB per pass of the brush
};

// The configuration store's keys of the settings.
constexpr char kKoDrawLevelKey[] = "draw-level";
constexpr char kKoReshapeRadiusKey[] = "reshape-radius";
constexpr char kKoBrushRadiusKey[] = "brush-radius";
constexpr char kKoBrushStepKey[] = "brush-step";

// The stored settings, each one that is missing or out of its range at its
// default. Defined with the view, in korvo_view.
KoDrawSettings KoLoadDrawSettings();

// Whether the tool is Draw Partial, Reshape or the Amplitude Brush.
bool KoIsDrawingTool(int tool);

// Modifier keys held at the press.
enum class KoDrawModifier : unsigned {
    kNone = 0,
    kHoldFrequency = 1,  // Shift with Draw Partial: a horizontal line
    kLower = 2,          // Alt with the Amplitude Brush: lower instead of raise
};
inline KoDrawModifier operator|(KoDrawModifier a, KoDrawModifier b)
{
    return KoDrawModifier(unsigned(a) | unsigned(b));
}
inline bool Has(KoDrawModifier set, KoDrawModifier flag) { return (unsigned(set) & unsigned(flag)) != 0; }

// A drag of Draw Partial (2212), Reshape (2213) or the Amplitude Brush
// (2214): the view makes one at the press and feeds it the mouse's virtual
// position once per idle step, as it does its other data drags; the drag
// changes the set through the core's gesture (KoDrawEdits.h), which is one
// undo group of the document's history, and says what each step changed so
// the view draws only that again. Main thread only.
class KoDrawingDrag {
public:
    // Null when the press does nothing with this tool (Reshape away from
    // every partial, a tool that is not a drawing tool).
    static std::unique_ptr<KoDrawingDrag> Press(int tool, KoViewDocument& document, Ko_ParSet& set,
                                                const KoViewScale& scale, int x, int y,
                                                const KoDrawSettings& settings, KoDrawModifier modifiers);

    KoDrawingDrag(const KoDrawingDrag&) = delete;
    KoDrawingDrag& operator=(const KoDrawingDrag&) = delete;
    ~KoDrawingDrag();

    // The mouse at virtual (x, y); true when the data changed.
    bool Step(const KoViewScale& scale, int x, int y);
    // The release: the set brought up to date and the undo group closed.
    void Finish();
    // The set goes away first: the undo group closed as it stands.
    void Abandon();

    // What the last step changed (data coordinates) and the partials whose
    // bounds changed.
    const KoDataBox& ChangedBox() const { return mChanged; }
    const std::vector<uint32_t>& ChangedPartials() const { return mPartials; }
    // Whether the press or a step changed the data.
    bool Edited() const { return mEdited; }
    // The partial drawn (Draw Partial), -1 before it exists.
    int32_t DrawnPartial() const { return mStroke ? mStroke->Partial() : -1; }

private:
    KoDrawingDrag(int tool, Ko_ParSet& set, int x, int y);
    bool StepDraw(const KoViewScale& scale, int x, int y);
    bool StepReshape(const KoViewScale& scale, int y);
    bool StepBrush(const KoViewScale& scale, int x, int y);

    int mTool;
    Ko_ParSet& mSet;
    int mPressX, mPressY;  // virtual pixels
    int mLastX, mLastY;
    KoDataBox mChanged;
    std::vector<uint32_t> mPartials;
    bool mEdited = false;
    // Draw Partial
    std::unique_ptr<KoDrawStroke> mStroke;
    float mHop = 0;               // seconds
    float mPressTime = 0;         // seconds
    float mPressFreq = 0;         // Hz
    bool mHoldFreq = false;
    // Reshape
    std::unique_ptr<KoReshape> mReshape;
    int32_t mReshapePartial = -1;
    KoDataBox mReshapeBox;  // the reshaped points' box as of the last step
    // Brush
    std::unique_ptr<KoAmplitudeBrush> mBrush;
    float mBrushRadius = 0;
    std::vector<KoPointRef> mUnderBrush;  // sorted: the points under the brush where it rests
};
