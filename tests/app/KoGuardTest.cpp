// The application's event guard: an exception escaping any handler becomes
// one error box and the program goes on; after a menu command the current
// document refreshes its command states, unless the command threw.

#include "KoAppFixture.h"

#include <wx/menu.h>

#include <new>
#include <stdexcept>

namespace {

constexpr int kThrowingCommand = 9000;
constexpr int kQuietCommand = 9001;
constexpr int kWatchedState = 9002;  // an update-UI identifier counted below

class KoGuardTest : public KoAppTest {
protected:
    void SetUp() override
    {
        KoAppTest::SetUp();
        mDocument = NewDocument();
        mDocument->DoActivate(true);
        mDocument->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
            if (event.GetId() == kWatchedState)
                ++mRefreshes;
            event.Skip();
        });
        // The refresh asks every menu identifier; give it one to count.
        mDocument->GetMenuBar()->GetMenu(0)->Append(kWatchedState, "watched");
    }

    KoDocument* mDocument = nullptr;
    int mRefreshes = 0;
};

struct ThrowCase {
    const char* name;
    std::function<void()> thrower;
    const char* caption;
    const char* message;
};

TEST_F(KoGuardTest, ThrownExceptionsBecomeOneErrorBoxAndSkipTheRefresh)
{
    const char* unknown = "Could not complete the operation due to an unkown error.";
    const ThrowCase cases[] = {
        {"memory", [] { throw std::bad_alloc(); },
         "Could not complete the operation due to insufficient free memory.",
         "Try closing some documents to free up memory."},
        {"standard", [] { throw std::out_of_range("x"); }, unknown, ""},
        {"other", [] { throw "text"; }, unknown, "unknown exception"},
    };
    // A functor handler (reached through CallEventHandler, not HandleEvent).
    std::function<void()> thrower;
    mDocument->Bind(wxEVT_MENU, [&](wxCommandEvent&) { thrower(); }, kThrowingCommand);
    for (const ThrowCase& c : cases) {
        thrower = c.thrower;
        const int before = mRefreshes;
        const size_t boxes = mErrorBoxes->Boxes().size();
        EXPECT_TRUE(Command(mDocument, kThrowingCommand)) << c.name;
        ASSERT_EQ(mErrorBoxes->Boxes().size(), boxes + 1) << c.name;
        EXPECT_EQ(mErrorBoxes->Boxes().back().first, c.caption) << c.name;
        EXPECT_EQ(mErrorBoxes->Boxes().back().second, c.message) << c.name;
        EXPECT_EQ(mRefreshes, before) << c.name;
    }
    // The program goes on: the next command runs and refreshes.
    mDocument->Bind(wxEVT_MENU, [](wxCommandEvent&) {}, kQuietCommand);
    const int before = mRefreshes;
    EXPECT_TRUE(Command(mDocument, kQuietCommand));
    EXPECT_EQ(mRefreshes, before + 1);
    EXPECT_EQ(mErrorBoxes->Boxes().size(), std::size(cases));
}

// A handler that is a method of a window class comes through HandleEvent.
class KoThrowingPanel : public wxWindow {
public:
    explicit KoThrowingPanel(wxWindow* parent) : wxWindow(parent, wxID_ANY)
    {
        Bind(wxEVT_MENU, &KoThrowingPanel::OnCommand, this, kThrowingCommand);
    }
    void OnCommand(wxCommandEvent&) { throw std::bad_alloc(); }
};

TEST_F(KoGuardTest, MethodHandlersAreGuardedToo)
{
    auto* panel = new KoThrowingPanel(mDocument);
    EXPECT_TRUE(Command(panel, kThrowingCommand));
    ASSERT_EQ(mErrorBoxes->Boxes().size(), 1u);
    EXPECT_EQ(mErrorBoxes->Boxes()[0].first, "Could not complete the operation due to insufficient free memory.");
}

TEST_F(KoGuardTest, MenuCommandsRefreshTheCurrentDocumentOnly)
{
    mDocument->Bind(wxEVT_MENU, [](wxCommandEvent&) {}, kQuietCommand);
    mDocument->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, kQuietCommand);
    EXPECT_TRUE(Command(mDocument, kQuietCommand));
    EXPECT_EQ(mRefreshes, 1);

    // A button click is not a menu command.
    wxCommandEvent click(wxEVT_BUTTON, kQuietCommand);
    mDocument->ProcessWindowEvent(click);
    EXPECT_EQ(mRefreshes, 1);

    // Without a current document nothing is refreshed.
    mDocument->DoActivate(false);
    EXPECT_TRUE(Command(mDocument, kQuietCommand));
    EXPECT_EQ(mRefreshes, 1);
}

TEST_F(KoGuardTest, ExceptionsFromIdleHandlersAreCaught)
{
    int calls = 0;
    mDocument->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
        event.Skip();
        if (calls++ == 0)
            throw std::bad_alloc();
    });
    wxTheApp->WakeUpIdle();
    ASSERT_TRUE(KoYieldUntil([&] { return !mErrorBoxes->Boxes().empty(); }));
    EXPECT_EQ(mErrorBoxes->Boxes()[0].first, "Could not complete the operation due to insufficient free memory.");
    // Idle processing goes on afterwards.
    wxTheApp->WakeUpIdle();
    EXPECT_TRUE(KoYieldUntil([&] { return calls > 1; }));
}

}
