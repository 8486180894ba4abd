/*
 * Issues clipboard tokens and resolves them back to sets. Each token is the registry's random
 * value and a serial copied byte for byte into 16 bytes. A map from serial to a weak set reference
 * answers lookups, and dead entries are pruned on each Register and on a failed Lookup.
 */
#include "model/KoClipboardRegistry.h"

#include <cstring>
#include <iterator>
#include <random>

namespace {

struct TokenFields {
    uint64_t processValue;
    uint64_t serial;
};
// Register and Lookup copy the struct as raw bytes, so it must be exactly the token's size with no
// padding.
static_assert(sizeof(TokenFields) == KoClipboardRegistry::kTokenSize, "a token is its two fields");

uint64_t RandomValue()
{
    std::random_device device;
    // The first draw is shifted into the high half and combined with a second draw to fill 64
    // bits.
    return (uint64_t(device()) << 32) ^ uint64_t(device());
}

}

KoClipboardRegistry::KoClipboardRegistry() : mProcessValue(RandomValue()) {}

KoClipboardRegistry& KoClipboardRegistry::Process()
{
    static KoClipboardRegistry registry;
    return registry;
}

KoClipboardRegistry::Token KoClipboardRegistry::Register(const std::shared_ptr<Ko_ParSet>& set)
{
    // Pruning on each call keeps the map to live sets plus any that died since the last call.
    for (auto entry = mEntries.begin(); entry != mEntries.end();)
        entry = entry->second.expired() ? mEntries.erase(entry) : std::next(entry);
    // Serials start at 1 and only grow, so no serial is issued twice by a registry.
    const TokenFields fields{mProcessValue, mNextSerial++};
    mEntries.emplace(fields.serial, set);
    Token token;
    std::memcpy(token.data(), &fields, sizeof fields);
    return token;
}

std::shared_ptr<Ko_ParSet> KoClipboardRegistry::Lookup(const void* bytes, size_t size)
{
    if (!bytes || size != kTokenSize)
        return nullptr;
    TokenFields fields;
    std::memcpy(&fields, bytes, sizeof fields);
    // A token from another registry almost surely carries a different random value and is refused
    // before the map is searched.
    if (fields.processValue != mProcessValue)
        return nullptr;
    const auto entry = mEntries.find(fields.serial);
    if (entry == mEntries.end())
        return nullptr;
    std::shared_ptr<Ko_ParSet> set = entry->second.lock();
    // An entry whose set has gone is dropped as soon as a lookup finds it.
    if (!set)
        mEntries.erase(entry);
    return set;
}
