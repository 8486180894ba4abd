// The document's own keyboard shortcuts, pressed as the user does: the
// nudges of the selection with Ctrl, on the US layout and on a German one,
// their undo steps, and the space bar.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"

#include "view/KoView.h"

#include <cmath>
#include <tuple>

namespace {

struct Scales {
    float pixelsPerSecond;
    float pixelsPerHz;
};

struct ShortcutCase {
    const char* name;
    int key;
    int modifiers;
    // Checks the set after the key against the set before it.
    std::function<void(const Ko_ParSet& before, const Ko_ParSet& after, const Scales& scales)> check;
};

float Gain(float dB)
{
    return std::pow(10.0f, dB / 20);
}

// The amplitudes of partial 0 scaled by `gain`, the others unchanged.
void ExpectGain(const Ko_ParSet& before, const Ko_ParSet& after, float gain)
{
    EXPECT_NEAR(after.Partial(0)->data[2], before.Partial(0)->data[2] * gain, 1e-6f);
    EXPECT_EQ(PointsOf(*after.Partial(1)), PointsOf(*before.Partial(1)));
}

// Partial 0 moved in time by `seconds` (as a whole), the others not.
void ExpectTimeShift(const Ko_ParSet& before, const Ko_ParSet& after, float seconds)
{
    EXPECT_NEAR(after.Partial(0)->startTime, before.Partial(0)->startTime + seconds, 1e-5f);
    EXPECT_NEAR(after.Partial(0)->endTime, before.Partial(0)->endTime + seconds, 1e-5f);
    EXPECT_EQ(after.Partial(1)->startTime, before.Partial(1)->startTime);
}

// Partial 0 (1 s to 2 s) stretched by `factor` about its start; with ripple
// the partial starting at 2.5 s moves by as much as its end.
void ExpectStretch(const Ko_ParSet& before, const Ko_ParSet& after, float factor, bool ripple)
{
    const float newEnd = 1 + factor * 1;
    EXPECT_NEAR(after.Partial(0)->startTime, 1.0f, 1e-5f);
    EXPECT_NEAR(after.Partial(0)->endTime, newEnd, 1e-5f);
    EXPECT_NEAR(after.Partial(1)->startTime, ripple ? 2.5f + newEnd - 2 : 2.5f, 1e-5f);
    EXPECT_EQ(after.Partial(2)->startTime, 0.0f);
}

class KoShortcutsTest : public KoEditingTest {
protected:
    // Presses each key with partial 0 selected: its change, then an undo
    // that brings back exactly what was there.
    void RunCases(KoDocument* document, const std::vector<ShortcutCase>& cases)
    {
        SelectPartial(document, 0);
        for (const ShortcutCase& c : cases) {
            SCOPED_TRACE(c.name);
            auto before = std::make_unique<Ko_ParSet>(4, true);
            before->CopyFrom(*document->Partials(), false, true, false, 0, false);
            const SetSnapshot original = Snapshot(*document->Partials());
            const Scales scales{document->View()->Scale().mPixelsPerSecond, document->View()->Scale().mPixelsPerHz};
            document->SetDirty(false);

            Press(c.key, c.modifiers);
            c.check(*before, *document->Partials(), scales);
            EXPECT_TRUE(document->IsDirty());
            EXPECT_TRUE(document->UndoManager()->UndoAvailable());
            ASSERT_TRUE(Command(document, kCmdUndo));
            EXPECT_EQ(Snapshot(*document->Partials()), original);
        }
    }
};

TEST_F(KoShortcutsTest, CtrlKeysNudgeTheSelection)
{
    KoDocument* document = ShownDocument();
    const int ctrl = wxMOD_CONTROL;
    const int shift = wxMOD_SHIFT;
    const int alt = wxMOD_ALT;
    RunCases(document, {
        {"Ctrl+=", '=', ctrl, [](auto& b, auto& a, auto&) { ExpectGain(b, a, Gain(1.5f)); }},
        {"Ctrl+Shift+=", '=', ctrl | shift, [](auto& b, auto& a, auto&) { ExpectGain(b, a, Gain(6)); }},
        {"Ctrl+-", '-', ctrl, [](auto& b, auto& a, auto&) { ExpectGain(b, a, Gain(-1.5f)); }},
        {"Ctrl+Shift+-", '-', ctrl | shift, [](auto& b, auto& a, auto&) { ExpectGain(b, a, Gain(-6)); }},
        {"Ctrl+Alt+=", '=', ctrl | alt,
         [](auto& b, auto& a, auto& s) {
             EXPECT_NEAR(a.Partial(0)->minFreq, b.Partial(0)->minFreq + 2 / s.pixelsPerHz, 1e-3f);
             EXPECT_EQ(a.Partial(0)->startTime, b.Partial(0)->startTime);
         }},
        {"Ctrl+Alt+Shift+-", '-', ctrl | alt | shift,
         [](auto& b, auto& a, auto& s) {
             EXPECT_NEAR(a.Partial(0)->minFreq, b.Partial(0)->minFreq - 10 / s.pixelsPerHz, 1e-3f);
         }},
        {"Ctrl+0", '0', ctrl, [](auto& b, auto& a, auto& s) { ExpectTimeShift(b, a, 4 / s.pixelsPerSecond); }},
        // The toolkit reports this key as ')': the key, not the character, counts.
        {"Ctrl+Shift+0", '0', ctrl | shift,
         [](auto& b, auto& a, auto& s) { ExpectTimeShift(b, a, 20 / s.pixelsPerSecond); }},
        {"Ctrl+9", '9', ctrl, [](auto& b, auto& a, auto& s) { ExpectTimeShift(b, a, -4 / s.pixelsPerSecond); }},
        {"Ctrl+Shift+9", '9', ctrl | shift,
         [](auto& b, auto& a, auto& s) { ExpectTimeShift(b, a, -20 / s.pixelsPerSecond); }},
        {"Ctrl+'", '\'', ctrl, [](auto& b, auto& a, auto&) { ExpectStretch(b, a, 1.1f, true); }},
        {"Ctrl+Shift+'", '\'', ctrl | shift, [](auto& b, auto& a, auto&) { ExpectStretch(b, a, 1.65f, true); }},
        {"Ctrl+Alt+'", '\'', ctrl | alt, [](auto& b, auto& a, auto&) { ExpectStretch(b, a, 1.1f, false); }},
        {"Ctrl+;", ';', ctrl, [](auto& b, auto& a, auto&) { ExpectStretch(b, a, 1 / 1.1f, true); }},
        {"Ctrl+Shift+;", ';', ctrl | shift,
         [](auto& b, auto& a, auto&) { ExpectStretch(b, a, 1 / 1.65f, true); }},
    });
}

// A German layout: '+' has a key of its own, ' is Shift+#, ; is Shift+,
// and the parentheses sit on Shift+8 and Shift+9. The keyboard map of the
// display is switched for real, so the toolkit reads the keys as it would
// for a German user.
TEST_F(KoShortcutsTest, CtrlKeysOnAGermanLayout)
{
    KoDocument* document = ShownDocument();
    struct Layout {
        KoTempDir& temp;
        bool set = false;
        explicit Layout(KoTempDir& dir) : temp(dir)
        {
            set = KoRunCommand("setxkbmap de", temp.File("setxkbmap.log"), 20) == 0;
        }
        ~Layout()
        {
            KoRunCommand("setxkbmap us", temp.File("setxkbmap.log"), 20);
            EXPECT_TRUE(KoWaitForUnshiftedKey('=')) << "the US layout is back";
        }
    } german(mTemp);
    ASSERT_TRUE(german.set) << KoReadFileText(mTemp.File("setxkbmap.log"));
    // The toolkit takes the new map from the X server's notice: '+' has a
    // key of its own once it has.
    ASSERT_TRUE(KoWaitForUnshiftedKey('+'));

    const int ctrl = wxMOD_CONTROL;
    const int shift = wxMOD_SHIFT;
    RunCases(document, {
        {"Ctrl+plus key", '+', ctrl, [](auto& b, auto& a, auto&) { ExpectGain(b, a, Gain(1.5f)); }},
        {"Ctrl+Shift+plus key", '+', ctrl | shift, [](auto& b, auto& a, auto&) { ExpectGain(b, a, Gain(6)); }},
        {"Ctrl+minus key", '-', ctrl, [](auto& b, auto& a, auto&) { ExpectGain(b, a, Gain(-1.5f)); }},
        {"Ctrl+Shift+# types '", '#', ctrl | shift,
         [](auto& b, auto& a, auto&) { ExpectStretch(b, a, 1.65f, true); }},
        {"Ctrl+Shift+, types ;", ',', ctrl | shift,
         [](auto& b, auto& a, auto&) { ExpectStretch(b, a, 1 / 1.65f, true); }},
        {"Ctrl+Shift+9 types )", '9', ctrl | shift,
         [](auto& b, auto& a, auto& s) { ExpectTimeShift(b, a, -20 / s.pixelsPerSecond); }},
        {"Ctrl+Shift+0 types =", '0', ctrl | shift,
         [](auto& b, auto& a, auto& s) { ExpectTimeShift(b, a, 20 / s.pixelsPerSecond); }},
    });
}

TEST_F(KoShortcutsTest, WithoutSelectionOrCtrlTheKeysDoNothing)
{
    KoDocument* document = ShownDocument();
    const SetSnapshot original = Snapshot(*document->Partials());
    const std::tuple<int, int> keys[] = {{'=', wxMOD_CONTROL}, {'-', wxMOD_CONTROL}, {'0', wxMOD_CONTROL},
                                         {'9', wxMOD_CONTROL}, {'\'', wxMOD_CONTROL}, {';', wxMOD_CONTROL},
                                         {'=', wxMOD_CONTROL | wxMOD_ALT}};
    for (const auto& [key, modifiers] : keys) {
        Press(key, modifiers);
        EXPECT_EQ(Snapshot(*document->Partials()), original) << char(key);
    }
    SelectPartial(document, 0);
    const SetSnapshot selected = Snapshot(*document->Partials());
    for (int key : {'=', '-', '0', '9'}) {
        Press(key);
        EXPECT_EQ(Snapshot(*document->Partials()), selected) << char(key);
    }
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());
}

// Pressing one key again and again is one undo step.
TEST_F(KoShortcutsTest, RepeatedPressesOfOneKeyUndoAsOne)
{
    KoDocument* document = ShownDocument();
    SelectPartial(document, 0);
    const SetSnapshot original = Snapshot(*document->Partials());
    for (int i = 0; i < 3; ++i)
        Press('=', wxMOD_CONTROL);
    EXPECT_NEAR(document->Partials()->Partial(0)->data[2], 0.1f * Gain(4.5f), 1e-6f);
    Press('0', wxMOD_CONTROL);
    Press('0', wxMOD_CONTROL);
    EXPECT_EQ(document->UndoManager()->GroupCount(), 2u);
    Press('z', wxMOD_CONTROL);
    Press('z', wxMOD_CONTROL);
    EXPECT_EQ(Snapshot(*document->Partials()), original);
}

// The space bar reaches playback exactly once per press, with or without a
// selection: Shift plays the selection only, Ctrl from the start.
TEST_F(KoShortcutsTest, TheSpaceBarTogglesPlaybackOnce)
{
    KoDocument* document = ShownDocument();
    std::vector<std::tuple<KoDocument*, bool, bool>> toggles;
    KoDocument::sTogglePlayback = [&](KoDocument& target, bool selectionOnly, bool fromMarker) {
        toggles.emplace_back(&target, selectionOnly, fromMarker);
    };
    struct Unbind {
        ~Unbind() { KoDocument::sTogglePlayback = &KoDocument::TogglePlayback; }
    } unbind;

    for (bool selection : {false, true}) {
        if (selection)
            SelectPartial(document, 1);
        toggles.clear();
        Press(' ');
        Press(' ', wxMOD_SHIFT);
        Press(' ', wxMOD_CONTROL);
        EXPECT_EQ(toggles, (std::vector<std::tuple<KoDocument*, bool, bool>>{
                               {document, false, true}, {document, true, true}, {document, false, false}}))
            << "selection " << selection;
    }
}

}
