#pragma once

#include "model/Ko_ParSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

// The sets this process has placed on the system clipboard, by token.
//
// The clipboard is shared with every program on the display and its "parset"
// format name is public, so what goes on it is never an address: it is an
// opaque token (a random value drawn once per registry, plus a serial
// number), and a paste looks the token up here. Only weak references are
// kept: the clipboard's data objects own the sets, and a set they all let go
// of can no longer be pasted.
//
// Main thread only.
class KoClipboardRegistry {
public:
    static constexpr size_t kTokenSize = 16;
    using Token = std::array<unsigned char, kTokenSize>;

    KoClipboardRegistry();

    // The registry of this process, used by the clipboard's data object.
    static KoClipboardRegistry& Process();

    // A token for the set; entries whose sets have gone are dropped. Nothing
    // else is released: ownership stays with the callers.
    Token Register(const std::shared_ptr<Ko_ParSet>& set);

    // The set registered under the token in `bytes`, or null when the size is
    // not that of a token, the token was not made by this registry, or its set
    // has gone. The bytes are copied out, never dereferenced in place.
    std::shared_ptr<Ko_ParSet> Lookup(const void* bytes, size_t size);

    size_t EntryCount() const { return mEntries.size(); }

private:
    uint64_t mProcessValue;
    uint64_t mNextSerial = 1;
    std::map<uint64_t, std::weak_ptr<Ko_ParSet>> mEntries;
};
