/*
 * Wraps a partial set for the clipboard as a fixed-size token from KoClipboardRegistry. Copying
 * registers the set and writes its token; pasting looks the token up to get the shared set back.
 */
#include "document/ParDataObjectSimple.h"

#include <cstring>

ParDataObjectSimple::ParDataObjectSimple() : wxDataObjectSimple(wxDataFormat(kPARSET_OBJ_TYPE)) {}

ParDataObjectSimple::ParDataObjectSimple(std::shared_ptr<Ko_ParSet> set)
    : wxDataObjectSimple(wxDataFormat(kPARSET_OBJ_TYPE)), mParSet(std::move(set))
{
    // A null set is not registered and leaves the token all zero.
    if (mParSet)
        mToken = KoClipboardRegistry::Process().Register(mParSet);
}

ParDataObjectSimple::~ParDataObjectSimple() = default;

size_t ParDataObjectSimple::GetDataSize() const
{
    // Always the registry's token size, whatever set is held.
    return KoClipboardRegistry::kTokenSize;
}

bool ParDataObjectSimple::GetDataHere(void* buffer) const
{
    // Writes exactly the token's bytes; the buffer is sized by GetDataSize.
    std::memcpy(buffer, mToken.data(), mToken.size());
    return true;
}

bool ParDataObjectSimple::SetData(size_t size, const void* buffer)
{
    // Lookup decides whether size and token name a live set.
    std::shared_ptr<Ko_ParSet> set = KoClipboardRegistry::Process().Lookup(buffer, size);
    if (!set)
        return false;
    // The token and set change only after Lookup succeeds, so a failed paste keeps what was held
    // before.
    std::memcpy(mToken.data(), buffer, mToken.size());
    mParSet = std::move(set);
    return true;
}
