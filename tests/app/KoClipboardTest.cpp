// Partial sets on the system clipboard: copies between documents that no
// longer depend on their source, the clipboard's hold on its set, the token
// that stands for the set, and data that other programs put there.

#include "KoEditingFixture.h"

#include "KoModelFixtures.h"
#include "KoSetInvariants.h"
#include "KoTestCapture.h"

#include "appkit/KoProgressDialog.h"
#include "document/KoClipboardOffer.h"
#include "document/ParDataObjectSimple.h"
#include "model/KoClipboardRegistry.h"
#include "model/KoEditProgress.h"

#include <wx/clipbrd.h>

#include <cstring>

namespace {

class KoClipboardTest : public KoEditingTest {
protected:
    void SetUp() override
    {
        KoEditingTest::SetUp();
        wxClipboardLocker clipboard;
        wxTheClipboard->Clear();
    }

    // The set the clipboard holds now, as a paste would get it.
    static std::weak_ptr<Ko_ParSet> ClipboardSet() { return KoClipboardOffer::Read(); }
};

TEST_F(KoClipboardTest, APasteIsACopyThatOutlivesItsSource)
{
    KoDocument* source = DocumentWithPartials();
    KoDocument* target = NewDocument();
    ASSERT_TRUE(Command(source, kCmdCopy));  // nothing selected: nothing copied
    EXPECT_TRUE(ClipboardSet().expired());

    SelectPartial(source, 0);
    SelectPartial(source, 1);
    ASSERT_TRUE(Command(source, kCmdCopy));
    EXPECT_FALSE(source->IsDirty());
    EXPECT_FALSE(source->UndoManager()->UndoAvailable());
    ASSERT_TRUE(KoYieldUntil([] { return KoClipboardOffer::OffersParSet(); }));
    const std::vector<float> copied0 = PointsOf(*source->Partials()->Partial(0));
    const std::vector<float> copied1 = PointsOf(*source->Partials()->Partial(1));

    // Pasted at the marker: the earliest start lands on 1.5 s and the
    // copies become the selection.
    target->SetMarkerTime(1.5f);
    ASSERT_TRUE(Command(target, kCmdPaste));
    Ko_ParSet& pasted = *target->Partials();
    ASSERT_EQ(pasted.PartialCount(), 2);
    EXPECT_FLOAT_EQ(pasted.Partial(0)->startTime, 1.5f);
    EXPECT_FLOAT_EQ(pasted.Partial(1)->startTime, 3.0f);
    EXPECT_TRUE(pasted.Partial(0)->HasSelection());
    EXPECT_TRUE(target->IsDirty());
    const SetSnapshot afterPaste = Snapshot(pasted);

    // Editing and closing the source changes nothing pasted.
    source->DoTranspose(2, true);
    source->SetDirty(false);
    source->Close();
    FlushDestroyed();
    EXPECT_EQ(Snapshot(pasted), afterPaste);

    // The clipboard still holds the copy: a second paste brings the same
    // points again, now at time 0.
    target->SetMarkerTime(0);
    ASSERT_TRUE(Command(target, kCmdPaste));
    ASSERT_EQ(pasted.PartialCount(), 4);
    EXPECT_EQ(PointsOf(*pasted.Partial(2))[1], copied0[1]);
    EXPECT_EQ(PointsOf(*pasted.Partial(3))[1], copied1[1]);
    EXPECT_FLOAT_EQ(pasted.Partial(2)->startTime, 0.0f);

    // Each paste is one undo step.
    ASSERT_TRUE(Command(target, kCmdUndo));
    EXPECT_EQ(Snapshot(pasted), afterPaste);
    ASSERT_TRUE(Command(target, kCmdUndo));
    EXPECT_EQ(pasted.PartialCount(), 0);
}

TEST_F(KoClipboardTest, CutMovesTheSelectionToTheClipboard)
{
    KoDocument* document = DocumentWithPartials();
    SelectPartial(document, 1);
    const SetSnapshot original = Snapshot(*document->Partials());
    const std::vector<float> points = PointsOf(*document->Partials()->Partial(1));
    ASSERT_TRUE(Command(document, kCmdCut));
    EXPECT_EQ(document->Partials()->PartialCount(), 2);
    EXPECT_TRUE(document->IsDirty());
    const std::shared_ptr<Ko_ParSet> clip = ClipboardSet().lock();
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->PartialCount(), 1);
    EXPECT_EQ(PointsOf(*clip->Partial(0)), points);
    ASSERT_TRUE(Command(document, kCmdUndo));
    EXPECT_EQ(Snapshot(*document->Partials()), original);
}

// A clipboard that takes nothing, as one whose owner cannot be reached.
class KoRefusingClipboard : public wxClipboard {
public:
    bool SetData(wxDataObject* data) override
    {
        delete data;
        return false;
    }
    bool AddData(wxDataObject* data) override
    {
        delete data;
        return false;
    }
};

// A clipboard that refuses the points costs the user nothing: Cut leaves the
// selection in the document, records no change and offers nothing to paste.
TEST_F(KoClipboardTest, CutRemovesNothingWhenTheClipboardRefuses)
{
    KoDocument* document = DocumentWithPartials();
    KoClipboardOffer::Refresh();
    ASSERT_TRUE(KoYieldUntil([] { return !KoClipboardOffer::OffersParSet(); }));
    SelectPartial(document, 1);
    const SetSnapshot original = Snapshot(*document->Partials());
    KoRefusingClipboard refusing;
    KoClipboardOffer::UseClipboard(&refusing);
    KoLogCapture log;
    const bool ran = Command(document, kCmdCut);
    KoClipboardOffer::UseClipboard(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_TRUE(log.Contains("The clipboard refused the selection: nothing was cut"));
    EXPECT_EQ(Snapshot(*document->Partials()), original);
    EXPECT_TRUE(KoSetInvariantsHold(*document->Partials()));
    EXPECT_FALSE(document->IsDirty());
    EXPECT_FALSE(document->UndoManager()->UndoAvailable());
    EXPECT_FALSE(KoClipboardOffer::OffersParSet());
    // The menus follow the clipboard when the window next updates them.
    EXPECT_TRUE(KoYieldUntil([&] {
        document->DoEnableDisableUI();
        return !MenuEnabled(document, kCmdPaste);
    }));
}

// Copying a long selection to the clipboard runs under the progress dialog
// too (the dialog opens at once here): Cancel there leaves the set, its
// history and the clipboard exactly as they were, for Cut and Copy alike.
TEST_F(KoClipboardTest, CancelWhileTheSelectionIsCopiedCutsAndCopiesNothing)
{
    KoDocument* document = DocumentWithPartials();
    KoClipboardOffer::Refresh();
    ASSERT_TRUE(KoYieldUntil([] { return !KoClipboardOffer::OffersParSet(); }));
    SelectPartial(document, 1);
    const SetSnapshot original = Snapshot(*document->Partials());
    for (const int command : {kCmdCut, kCmdCopy}) {
        KoEditProgress::SetDialogDelay(0);
        bool dialogSeen = false;
        document->CallAfter([&] {
            dialogSeen = gOpenProgressDialog != nullptr;
            if (dialogSeen) {
                gOpenProgressDialog->mCancelled = true;
                gOpenProgressDialog->Hide();
            }
        });
        const bool ran = Command(document, command);
        KoEditProgress::SetDialogDelay(500);
        ASSERT_TRUE(ran);
        EXPECT_TRUE(dialogSeen) << command;
        EXPECT_EQ(Snapshot(*document->Partials()), original) << command;
        EXPECT_TRUE(KoSetInvariantsHold(*document->Partials())) << command;
        EXPECT_FALSE(document->IsDirty()) << command;
        EXPECT_FALSE(document->UndoManager()->UndoAvailable()) << command;
        EXPECT_TRUE(ClipboardSet().expired()) << command << ": nothing reached the clipboard";
    }
}

// The clipboard's object owns its set: replaced by another copy it lets go
// of it, unless a paste still holds it.
TEST_F(KoClipboardTest, CopyingAgainReleasesTheFirstSet)
{
    KoDocument* document = DocumentWithPartials();
    SelectPartial(document, 0);
    ASSERT_TRUE(Command(document, kCmdCopy));
    const std::weak_ptr<Ko_ParSet> first = ClipboardSet();
    ASSERT_FALSE(first.expired());
    ASSERT_TRUE(Command(document, kCmdCopy));
    EXPECT_TRUE(first.expired());

    const std::shared_ptr<Ko_ParSet> held = ClipboardSet().lock();
    ASSERT_TRUE(held);
    ASSERT_TRUE(Command(document, kCmdCopy));
    EXPECT_EQ(held.use_count(), 1);  // only this test holds it now
    EXPECT_NE(ClipboardSet().lock(), held);
}

// The data is a token of 16 bytes that names the set in this process; any
// other size, a token this process did not make and a token of a set
// nobody holds are refused, and the receiver keeps what it had.
TEST_F(KoClipboardTest, TheDataObjectCarriesATokenNotAnAddress)
{
    auto set = std::make_shared<Ko_ParSet>(0, true);
    set->AppendElem(MakeRamp(5).release());
    ParDataObjectSimple placed(set);
    EXPECT_EQ(placed.GetFormat().GetId(), "parset");
    ASSERT_EQ(placed.GetDataSize(), KoClipboardRegistry::kTokenSize);
    std::vector<unsigned char> token(placed.GetDataSize());
    ASSERT_TRUE(placed.GetDataHere(token.data()));
    const Ko_ParSet* address = set.get();
    for (size_t offset = 0; offset + sizeof address <= token.size(); ++offset)
        EXPECT_NE(std::memcmp(token.data() + offset, &address, sizeof address), 0) << offset;

    ParDataObjectSimple received;
    ASSERT_TRUE(received.SetData(token.size(), token.data()));
    EXPECT_EQ(received.ParSet(), set);

    std::vector<unsigned char> foreign = token;
    foreign[0] ^= 0x5a;  // another process's random part
    auto expired = std::make_shared<Ko_ParSet>(0, true);
    std::vector<unsigned char> expiredToken(KoClipboardRegistry::kTokenSize);
    {
        ParDataObjectSimple gone(expired);
        gone.GetDataHere(expiredToken.data());
    }
    expired.reset();
    const struct {
        const char* name;
        std::vector<unsigned char> data;
    } refused[] = {
        {"an address", std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(&address),
                                                  reinterpret_cast<const unsigned char*>(&address) + sizeof address)},
        {"a longer block", std::vector<unsigned char>(token.size() + 1, 0)},
        {"nothing", {}},
        {"a foreign token", foreign},
        {"a token of a released set", expiredToken},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(received.SetData(r.data.size(), r.data.data())) << r.name;
        EXPECT_EQ(received.ParSet(), set) << r.name;
    }
}

// Another program that offers "parset" on the clipboard (of a size the
// token has, or of an address) is offered to Paste, which then does
// nothing; so does text. Once this process copies again, Paste works again.
TEST_F(KoClipboardTest, AnotherProgramsParsetIsIgnored)
{
    KoDocument* document = DocumentWithPartials();
    const SetSnapshot original = Snapshot(*document->Partials());
    std::vector<unsigned char> random(KoClipboardRegistry::kTokenSize);
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = static_cast<unsigned char>(17 * i + 3);
    for (const std::vector<unsigned char>& bytes : {random, std::vector<unsigned char>(8, 0x42)}) {
        KoForeignClipboardOwner other("parset", bytes, mTemp);
        ASSERT_TRUE(other.Owns());
        ASSERT_TRUE(KoYieldUntil([] { return KoClipboardOffer::OffersParSet(); }));
        document->DoEnableDisableUI();
        EXPECT_TRUE(MenuEnabled(document, kCmdPaste));
        ASSERT_TRUE(Command(document, kCmdPaste));
        EXPECT_EQ(Snapshot(*document->Partials()), original) << bytes.size();
        EXPECT_FALSE(document->IsDirty());
        EXPECT_FALSE(document->UndoManager()->UndoAvailable());
    }

    KoForeignClipboardOwner text("UTF8_STRING", {'h', 'i'}, mTemp);
    ASSERT_TRUE(text.Owns());
    ASSERT_TRUE(KoYieldUntil([] { return !KoClipboardOffer::OffersParSet(); }));
    ASSERT_TRUE(Command(document, kCmdPaste));  // text: nothing to paste
    EXPECT_EQ(Snapshot(*document->Partials()), original);
    SelectPartial(document, 2);
    ASSERT_TRUE(Command(document, kCmdCopy));
    ASSERT_TRUE(Command(document, kCmdPaste));
    EXPECT_EQ(document->Partials()->PartialCount(), 4);
}

}
