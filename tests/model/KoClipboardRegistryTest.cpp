#include "KoModelFixtures.h"

#include "model/KoClipboardRegistry.h"
#include "model/KoParSetClipboard.h"
#include "model/KoParSetEdit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::shared_ptr<Ko_ParSet> SetOf(int partials)
{
    auto set = std::make_shared<Ko_ParSet>(0, true);
    for (int i = 0; i < partials; ++i)
        set->AppendElem(MakeRamp(4, float(i)).release());
    set->UpdateTimeSet();
    return set;
}

TEST(KoClipboardRegistry, ATokenOfThisRegistryGivesItsSetBack)
{
    KoClipboardRegistry registry;
    const auto set = SetOf(2);
    const KoClipboardRegistry::Token token = registry.Register(set);
    // The clipboard hands back a copy of the bytes, never our object.
    std::vector<unsigned char> offered(token.begin(), token.end());
    EXPECT_EQ(registry.Lookup(offered.data(), offered.size()), set);
    EXPECT_EQ(registry.Lookup(offered.data(), offered.size()), set);
}

// Whatever another program places under the public format name, or an
// object of ours that has gone, pastes nothing.
TEST(KoClipboardRegistry, RefusesWrongSizesForeignTokensAndGoneSets)
{
    KoClipboardRegistry registry;
    KoClipboardRegistry elsewhere;
    const auto set = SetOf(1);
    const KoClipboardRegistry::Token token = registry.Register(set);

    std::vector<unsigned char> longer(token.begin(), token.end());
    longer.push_back(0);
    EXPECT_FALSE(registry.Lookup(longer.data(), longer.size()));
    EXPECT_FALSE(registry.Lookup(token.data(), token.size() - 1));
    EXPECT_FALSE(registry.Lookup(token.data(), sizeof(void*)));
    EXPECT_FALSE(registry.Lookup(token.data(), 0));
    EXPECT_FALSE(registry.Lookup(nullptr, token.size()));

    const unsigned char zeros[KoClipboardRegistry::kTokenSize] = {};
    EXPECT_FALSE(registry.Lookup(zeros, sizeof zeros));
    const void* address = set.get();  // what a naive clipboard object would offer
    EXPECT_FALSE(registry.Lookup(&address, sizeof address));
    const auto foreign = elsewhere.Register(set);
    EXPECT_FALSE(registry.Lookup(foreign.data(), foreign.size()));
    KoClipboardRegistry::Token unknown = token;
    unknown[KoClipboardRegistry::kTokenSize - 1] ^= 0x40;  // a serial never handed out
    EXPECT_FALSE(registry.Lookup(unknown.data(), unknown.size()));

    auto gone = SetOf(1);
    const auto goneToken = registry.Register(gone);
    gone.reset();
    EXPECT_FALSE(registry.Lookup(goneToken.data(), goneToken.size()));
    EXPECT_EQ(registry.Lookup(token.data(), token.size()), set);
}

// Copying twice: the clipboard lets go of the first set, which then goes
// unless a receiver still shares it; the registry keeps nothing alive and
// forgets what has gone.
TEST(KoClipboardRegistry, CopyTwiceReleasesTheFirstSet)
{
    KoClipboardRegistry registry;
    std::shared_ptr<Ko_ParSet> clipboard = SetOf(1);
    const std::weak_ptr<Ko_ParSet> first = clipboard;
    const auto firstToken = registry.Register(clipboard);
    clipboard = SetOf(2);
    registry.Register(clipboard);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(registry.EntryCount(), 1u);
    EXPECT_FALSE(registry.Lookup(firstToken.data(), firstToken.size()));

    const auto secondToken = registry.Register(clipboard);
    const auto receiver = registry.Lookup(secondToken.data(), secondToken.size());
    const std::weak_ptr<Ko_ParSet> second = clipboard;
    clipboard = SetOf(3);
    registry.Register(clipboard);
    EXPECT_FALSE(second.expired());  // the receiver shares it
    EXPECT_EQ(receiver->PartialCount(), 2);
}

// Copy in one document, paste into another, then edit and close the
// source: the pasted partials stay as they were.
TEST(KoClipboardRegistry, APastedCopyIsIndependentOfItsSource)
{
    KoClipboardRegistry registry;
    auto source = std::make_unique<Ko_ParSet>(0, true);
    source->AppendElem(MakeRamp(6, 1.0f, 0.25f, 300).release());
    source->UpdateTimeSet();
    source->Partial(0)->selection.AddRange(1, 4);
    source->hasSelection = true;

    std::shared_ptr<Ko_ParSet> clipboard = KoEdit::CopySelection(*source);
    ASSERT_TRUE(clipboard);
    const auto token = registry.Register(clipboard);

    Ko_ParSet target(0, true);
    KoUndoManager undo(nullptr);
    std::shared_ptr<Ko_ParSet> pasted = registry.Lookup(token.data(), token.size());
    ASSERT_TRUE(pasted);
    ASSERT_TRUE(KoEdit::Paste(target, *pasted, 2.0f, undo));
    const SetSnapshot copy = Snapshot(target);
    ASSERT_EQ(target.PartialCount(), 1);
    EXPECT_EQ(target.Partial(0)->PointCount(), 3);
    EXPECT_EQ(target.Partial(0)->startTime, 2.0f);

    ASSERT_TRUE(KoEdit::Transpose(*source, 2, true));
    source.reset();
    clipboard.reset();
    pasted.reset();
    EXPECT_EQ(Snapshot(target), copy);
    EXPECT_FALSE(registry.Lookup(token.data(), token.size()));
}

}
