#pragma once

#include "model/KoClipboardRegistry.h"
#include "model/Ko_ParSet.h"

#include <wx/dataobj.h>

#include <memory>

// The private clipboard format of partial sets.
constexpr const char kPARSET_OBJ_TYPE[] = "parset";

// The clipboard's data object for partial sets: the "parset" format, whose
// data is the opaque token of KoClipboardRegistry, never an address. Copy and
// cut construct one with the set they place (which registers it); paste reads
// the clipboard into an empty one and takes the set the token names. The
// object shares ownership of its set, so the set lives while the clipboard
// (or a paste) holds the object. Main thread only.
class ParDataObjectSimple : public wxDataObjectSimple {
public:
    // An empty receiver for a paste.
    ParDataObjectSimple();
    // An object holding `set` for the clipboard.
    explicit ParDataObjectSimple(std::shared_ptr<Ko_ParSet> set);
    ~ParDataObjectSimple() override;

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    // Takes the set the token in `buffer` names. False, keeping the set held
    // before, for data of another size, a token this process did not make or
    // a set nobody holds any more.
    bool SetData(size_t size, const void* buffer) override;

    const std::shared_ptr<Ko_ParSet>& ParSet() const { return mParSet; }

private:
    std::shared_ptr<Ko_ParSet> mParSet;
    KoClipboardRegistry::Token mToken{};
};
