/*
 * Builds a floating palette of three labelled sliders, one per KoTransportControl, whose window
 * ids equal the control's number so that the event table routes each scroll to its handler. Each
 * handler passes the position to Apply, which turns it into a setting with KoTransportSettingAt,
 * updates the value label and writes the matching engine field. ShowEngineSettings works the other
 * way: it reads gSynthControl and moves each slider to its nearest position. The destructor and
 * Destroy both clear the pointer to this window in KoFloatingWindows.
 */
#include "appkit/KoTransportWindow.h"

#include "appkit/KoUtils.h"
#include "synth/SynthModel.h"
#include "view/KoFileDrop.h"
#include "floating/KoFloatingFrames.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>


namespace {

// The sliders are windows 0, 1 and 2 in the order of KoTransportControl.
constexpr int kSliderWidth = 390;   // pixels
// The name column takes the widest of the three names' text extents, but never less than this.
constexpr int kNameWidth = 48;      // pixels, at least
constexpr int kBorder = 8;          // pixels around the slider
// The widest value label; the label starts as this many spaces so that the
// sizer keeps room for it.
constexpr const char kWidestValue[] = "-24.00 semitones";
// Each label also gets the minimum size of kWidestValue's text and does not auto-resize, so
// changing its text never changes the row's layout.
constexpr int kValueLabelSpaces = 25;

// Reads the engine field that a control drives; kVolume falls out of the switch to the volume
// field.
float EngineValue(const SynthModel& engine, KoTransportControl control)
{
    switch (control) {
    case KoTransportControl::kSpeed:
        return engine.mTimeStretch;
    case KoTransportControl::kPitch:
        return engine.mPitchFactor;
    case KoTransportControl::kVolume:
        break;
    }
    return engine.mVolume;
}

}

// Scroll events are matched by window id 0, 1 or 2, the ids the constructor gives the sliders.
wxBEGIN_EVENT_TABLE(KoTransportWindow, wxMiniFrame)
    EVT_COMMAND_SCROLL(int(KoTransportControl::kSpeed), KoTransportWindow::OnScrollSpeed)
    EVT_COMMAND_SCROLL(int(KoTransportControl::kPitch), KoTransportWindow::OnScrollPitch)
    EVT_COMMAND_SCROLL(int(KoTransportControl::kVolume), KoTransportWindow::OnScrollAmp)
wxEND_EVENT_TABLE()

KoTransportWindow::KoTransportWindow(wxWindow* parent)
    : wxMiniFrame(parent, wxID_ANY, "Transport", wxDefaultPosition, wxDefaultSize,
                  KoFloatingWindowStyle() | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      mSpeedRange(KoTransportSliderOf(KoTransportControl::kSpeed).range),
      mPitchRange(KoTransportSliderOf(KoTransportControl::kPitch).range),
      mAmpRange(KoTransportSliderOf(KoTransportControl::kVolume).range)
{
    KoAcceptFileDrops(this);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const int ranges[kTransportControlCount] = {mSpeedRange, mPitchRange, mAmpRange};
    int nameWidth = kNameWidth;
    for (int i = 0; i < kTransportControlCount; ++i)
        nameWidth = std::max(nameWidth, GetTextExtent(KoTransportSliderOf(KoTransportControl(i)).name).x);

    auto* column = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < kTransportControlCount; ++i) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* name = new wxStaticText(this, wxID_ANY, KoTransportSliderOf(KoTransportControl(i)).name,
                                      wxDefaultPosition, wxSize(nameWidth, -1), wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
        row->Add(name, 0, wxALIGN_CENTER_VERTICAL);
        // Each slider starts at its middle, neutral position until ShowEngineSettings moves it;
        // the id i ties it to the event table.
        mSliders[i] = new wxSlider(this, i, ranges[i] / 2, 0, ranges[i], wxDefaultPosition,
                                   wxSize(kSliderWidth, -1), wxSL_HORIZONTAL | wxSL_AUTOTICKS);
        row->Add(mSliders[i], 0, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, kBorder);
        mValueLabels[i] = new wxStaticText(this, wxID_ANY, wxString(' ', kValueLabelSpaces), wxDefaultPosition,
                                           wxDefaultSize, wxST_NO_AUTORESIZE);
        mValueLabels[i]->SetMinSize(mValueLabels[i]->GetTextExtent(kWidestValue));
        row->Add(mValueLabels[i], 0, wxLEFT | wxALIGN_CENTER_VERTICAL, kBorder);
        column->Add(row, 0, wxLEFT | wxRIGHT, kBorder / 2);
    }
    // Fitting sizes the frame to its sizer, so GetSize below returns the real width and height
    // used for placement.
    SetSizerAndFit(column);

    int left = 0, top = 0, right = 0, bottom = 0;
    GetWindowPositionBounds(&left, &top, &right, &bottom);
    int x = 0, y = 0;
    KoTransportPlacement(left, top, right, bottom, GetSize().x, GetSize().y, &x, &y);
    Move(x, y);
    Show();
    // Reading the engine last replaces the spaces and middle positions set above with the current
    // values.
    ShowEngineSettings();
}

KoTransportWindow::~KoTransportWindow()
{
    Forget();
}

bool KoTransportWindow::Destroy()
{
    // Destroy on a top-level window defers the deletion, so the registry is cleared now rather
    // than when the destructor runs later.
    Forget();
    return wxMiniFrame::Destroy();
}

void KoTransportWindow::Forget()
{
    // The pointer is cleared only when it points at this window, so closing a second transport
    // window leaves the first one registered.
    if (KoFloatingWindows::sTransportWindow == this)
        KoFloatingWindows::sTransportWindow = nullptr;
}

void KoTransportWindow::ShowEngineSettingsEverywhere()
{
    for (wxWindow* window : wxTopLevelWindows) {
        // dynamic_cast picks out transport windows among all top-level windows.
        if (auto* transport = dynamic_cast<KoTransportWindow*>(window))
            transport->ShowEngineSettings();
    }
}

void KoTransportWindow::ShowEngineSettings()
{
    for (int i = 0; i < kTransportControlCount; ++i) {
        const auto control = KoTransportControl(i);
        if (gSynthControl) {
            const float value = EngineValue(*gSynthControl, control);
            // The slider is rounded to the nearest step, but the label shows the engine's exact
            // value, so a value set elsewhere, such as by the Speed menu, may fall between steps
            // and still read correctly.
            mSliders[i]->SetValue(KoTransportPositionOf(control, value));
            mValueLabels[i]->SetLabel(KoTransportSettingOfEngine(control, value).label);
        } else {
            // With no engine yet, every slider shows its neutral middle: 32 for speed, and 48 for
            // pitch and volume.
            const int middle = KoTransportSliderOf(control).range / 2;
            mSliders[i]->SetValue(middle);
            mValueLabels[i]->SetLabel(KoTransportSettingAt(control, middle).label);
        }
    }
}

void KoTransportWindow::Apply(KoTransportControl control, int position)
{
    // For example, speed at position 48 of 64: the middle is 32, the ratio is 16/32 = 0.5, the
    // speed is 1 + 7 * 0.5 = 4.5, and the engine gets 1/4.5, about 0.222.
    const KoTransportSetting setting = KoTransportSettingAt(control, position);
    mValueLabels[int(control)]->SetLabel(setting.label);
    // The engine is made here when no document has made it yet, so that the
    // first playback uses what the window shows.
    SynthModel& engine = *SynthModel::SetupSynthModel();
    switch (control) {
    case KoTransportControl::kSpeed:
        // The engine value is 1/speed, so a faster speed gives a smaller time stretch.
        engine.mTimeStretch = setting.engineValue;
        engine.mResync = true;  // the running playback recomputes its length
        break;
    case KoTransportControl::kPitch:
        engine.mPitchFactor = setting.engineValue;
        break;
    case KoTransportControl::kVolume:
        engine.mVolume = setting.engineValue;
        break;
    }
}

void KoTransportWindow::OnScrollSpeed(wxScrollEvent& event)
{
    Apply(KoTransportControl::kSpeed, event.GetPosition());
}

void KoTransportWindow::OnScrollPitch(wxScrollEvent& event)
{
    Apply(KoTransportControl::kPitch, event.GetPosition());
}

void KoTransportWindow::OnScrollAmp(wxScrollEvent& event)
{
    Apply(KoTransportControl::kVolume, event.GetPosition());
}
