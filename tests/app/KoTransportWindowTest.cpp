// The transport window: made at start-up and by Window > Transport, on the
// screen with a title bar, its sliders moved by the keyboard as a user
// would, writing the engine and showing what the engine plays.

#include "KoPlaybackFixture.h"
#include "KoTransportCases.h"

#include "appkit/KoTransportWindow.h"
#include "appkit/KoUtils.h"
#include "document/KoPlaybackLogic.h"
#include "floating/KoFloatingFrames.h"
#include "floating/KoStatusWindow.h"

#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace {

using C = KoTransportControl;

class KoTransportWindowTest : public KoPlaybackTest {
protected:
    // Looked up on every call because the shared pointer becomes null when the window closes and
    // is replaced when a new window is made, so a cached pointer would go stale.
    static KoTransportWindow* Transport() { return dynamic_cast<KoTransportWindow*>(KoFloatingWindows::sTransportWindow); }

    // Returns the value text shown beside the slider, for example "1.000x".
    static wxString Label(C control) { return Transport()->ValueLabel(control)->GetLabel(); }

    // Moves the slider to `position` with the keyboard: Home or End, then
    // the arrow keys, one step at a time.
    static void MoveSlider(C control, int position)
    {
        wxSlider* slider = Transport()->Slider(control);
        KoRaiseWithoutFocus(Transport());
        wxUIActionSimulator user;
        // Two pixels inside the slider's top-left corner puts the pointer over the slider itself.
        const wxPoint inside = slider->GetScreenRect().GetLeftTop() + wxPoint(2, 2);
        user.MouseMove(inside);
        // Simulated input arrives asynchronously, so the test waits for the pointer to arrive
        // before giving the slider focus.
        ASSERT_TRUE(KoYieldUntil([&] { return wxGetMousePosition() == inside; }));
        slider->SetFocus();
        // Under Xvfb the keyboard follows the mouse into the window.
        ASSERT_TRUE(KoYieldUntil([&] { return slider->HasFocus() && Transport()->IsActive(); }));
        // Starts from the nearer end. For pitch (max 96), a target of 50 is above 48, so End goes
        // to 96 and then 46 Left presses follow; a target of 48 starts from Home.
        const bool fromTop = position > slider->GetMax() / 2;
        // Each keystroke is confirmed by the slider's value before the next one is sent, so
        // presses cannot pile up or be lost silently.
        auto press = [&](int key, int expected) {
            user.Char(key);
            ASSERT_TRUE(KoYieldUntil([&] { return slider->GetValue() == expected; }))
                << "slider at " << slider->GetValue() << ", not " << expected;
        };
        press(fromTop ? WXK_END : WXK_HOME, fromTop ? slider->GetMax() : slider->GetMin());
        while (slider->GetValue() != position) {
            const int value = slider->GetValue();
            press(value < position ? WXK_RIGHT : WXK_LEFT, value < position ? value + 1 : value - 1);
            // An ASSERT inside the lambda returns only from the lambda. This check stops the loop
            // after a failed press instead of pressing forever.
            if (HasFatalFailure())
                return;
        }
    }
};

TEST_F(KoTransportWindowTest, MadeAtStartUpAndByTheWindowMenuOnScreenWithATitleBar)
{
    ASSERT_TRUE(Transport()) << "made at start-up";
    // Closing is not immediate, so the test waits for the shared pointer to be cleared.
    KoFloatingWindows::sTransportWindow->Close();
    ASSERT_TRUE(KoYieldUntil([] { return KoFloatingWindows::sTransportWindow == nullptr; })) << "forgotten when closed";

    KoDocument* document = NewDocument();
    ASSERT_TRUE(Command(document, kCmdShowTransport));
    KoTransportWindow* transport = Transport();
    ASSERT_TRUE(transport);
    EXPECT_TRUE(transport->IsShown());
    // A second Window > Transport must reuse the existing window rather than create another.
    ASSERT_TRUE(Command(document, kCmdShowTransport));
    EXPECT_EQ(Transport(), transport) << "one window, brought to the front";

    const long style = transport->GetWindowStyleFlag();
    EXPECT_TRUE(style & wxCAPTION);
    EXPECT_TRUE(style & wxCLOSE_BOX);
    // A mini frame on GTK draws its title bar only with a title.
    EXPECT_EQ(transport->GetTitle(), "Transport");
    int left = 0, top = 0, right = 0, bottom = 0;
    // Gets the usable screen area. The window must sit at least 360 px from its left edge, stay
    // inside it, and rest on its bottom.
    GetWindowPositionBounds(&left, &top, &right, &bottom);
    const wxRect rect = transport->GetScreenRect();
    EXPECT_GE(rect.x, left + 360);
    if (KoFloatingWindows::sStatusWindow) {
        EXPECT_FALSE(rect.Intersects(KoFloatingWindows::sStatusWindow->GetScreenRect()))
            << "beside the status window";
    }
    EXPECT_GE(rect.y, top);
    EXPECT_LE(rect.GetRight(), right - 1);
    // GetBottom is the last pixel row, so bottom - 1 means the window touches the bottom edge.
    EXPECT_EQ(rect.GetBottom(), bottom - 1) << "on the bottom edge of the usable area";

    const struct {
        C control;
        const char* name;
        int max;
        const char* start;
    } rows[] = {{C::kSpeed, "Speed: ", 64, "1.000x"},
                {C::kPitch, "Pitch: ", 96, "0.00 semitones"},
                {C::kVolume, "Volume: ", 96, "0.00 dB"}};
    // Each slider runs from 0 to its maximum and starts in the middle: speed 32 reads 1.000x, and
    // pitch and volume at 48 read zero.
    for (const auto& row : rows) {
        wxSlider* slider = transport->Slider(row.control);
        EXPECT_EQ(slider->GetMin(), 0);
        EXPECT_EQ(slider->GetMax(), row.max);
        EXPECT_EQ(slider->GetValue(), row.max / 2);
        EXPECT_EQ(Label(row.control), row.start);
        bool named = false;
        for (wxWindow* child : transport->GetChildren()) {
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                named = named || text->GetLabel() == row.name;
        }
        EXPECT_TRUE(named) << row.name;
    }
}

TEST_F(KoTransportWindowTest, SlidersAtTheirEdgesGiveTheLabelsAndEngineValuesOfTheTable)
{
    ASSERT_TRUE(Transport());
    for (const KoTransportCase& c : KoTransportEdgeCases()) {
        // Cleared before each move so that the speed check sees only the flag set by this move.
        gSynthControl->mResync = false;
        MoveSlider(c.control, c.position);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Label(c.control), c.label);
        const float engine = c.control == C::kSpeed   ? gSynthControl->mTimeStretch.load()
                             : c.control == C::kPitch ? gSynthControl->mPitchFactor.load()
                                                      : gSynthControl->mVolume.load();
        // The tolerance is relative (one part in a million of the expected value), so 0.125 and
        // 15.85 are held to the same precision.
        EXPECT_NEAR(engine, c.engineValue, 1e-6 * c.engineValue) << c.label;
        if (c.control == C::kSpeed) {
            EXPECT_TRUE(gSynthControl->mResync) << "a playing engine recomputes its length";
        }
    }
}

TEST_F(KoTransportWindowTest, ShowsWhatTheSpeedMenuSetsAndANewWindowShowsTheEngine)
{
    KoDocument* document = NewDocument();
    document->DoActivate(true);
    ASSERT_TRUE(Command(document, kCmdShowTransport));
    // The menu's check marks show the engine's speed in every document.
    const auto checkedSpeeds = [document] {
        std::vector<int> checked;
        // Collects every checked item among the ids from kCmdSpeed1 to kCmdSpeedEighth, so the
        // test can require exactly one check mark.
        for (int id = kCmdSpeed1; id <= kCmdSpeedEighth; ++id) {
            if (document->GetMenuBar()->FindItem(id)->IsChecked())
                checked.push_back(id);
        }
        return checked;
    };
    // Each menu speed sets mTimeStretch to its reciprocal, for example 0.5x gives 2.0. It also
    // moves the slider to the matching position (27 for 0.5x, 32 for 1x).
    const struct {
        int command;
        float timeStretch;
        const char* label;
        int position;
    } cases[] = {
        {kCmdSpeedHalf, 2.0f, "0.500x", 27},   {kCmdSpeed2, 0.5f, "2.000x", 37},
        {kCmdSpeedQuarter, 4.0f, "0.250x", 18}, {kCmdSpeedEighth, 8.0f, "0.125x", 0},
        {kCmdSpeed1, 1.0f, "1.000x", 32},
    };
    for (const auto& c : cases) {
        gSynthControl->mResync = false;
        ASSERT_TRUE(Command(document, c.command));
        EXPECT_EQ(gSynthControl->mTimeStretch, c.timeStretch);
        EXPECT_TRUE(gSynthControl->mResync);
        EXPECT_EQ(KoCheckedSpeedCommand(gSynthControl->mTimeStretch), c.command);
        EXPECT_EQ(Label(C::kSpeed), c.label);
        EXPECT_EQ(Transport()->Slider(C::kSpeed)->GetValue(), c.position);
        EXPECT_EQ(checkedSpeeds(), std::vector<int>{c.command});
    }

    // A slider between the menu's speeds checks none of them.
    MoveSlider(C::kSpeed, 16);
    EXPECT_EQ(KoCheckedSpeedCommand(gSynthControl->mTimeStretch), 0);
    // After the refresh, the menu shows no check mark for the in-between speed.
    document->DoEnableDisableUI();
    EXPECT_EQ(checkedSpeeds(), std::vector<int>{});
    // Volume 36 is 12 steps below the middle. At 0.5 dB per step (48 steps span 24 dB), that is -6
    // dB.
    MoveSlider(C::kVolume, 36);
    KoFloatingWindows::sTransportWindow->Close();
    ASSERT_TRUE(KoYieldUntil([] { return KoFloatingWindows::sTransportWindow == nullptr; }));
    // The new window reads its sliders from the engine, so speed and volume come back as they were
    // set, and the untouched pitch still reads zero.
    ASSERT_TRUE(Command(document, kCmdShowTransport));
    ASSERT_TRUE(Transport());
    EXPECT_EQ(Label(C::kSpeed), "0.222x");
    EXPECT_EQ(Transport()->Slider(C::kSpeed)->GetValue(), 16);
    EXPECT_EQ(Label(C::kVolume), "-6.00 dB");
    EXPECT_EQ(Label(C::kPitch), "0.00 semitones");
}

}
