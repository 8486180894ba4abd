/*
 * Runs one of seven partial file readers on a byte buffer by wrapping the bytes in a read-only
 * memory stream. It also maps corpus folder names to readers through the kKoFuzzTargets table.
 * KoFuzzRead gives each reader a fresh set inside a KoImportResult, and it completes the import
 * only when the reader accepts the bytes.
 */
#include "KoFuzzReaders.h"

#include "formats/KoATSFile.h"
#include "formats/KoImport.h"
#include "formats/KoOMText.h"
#include "formats/KoSDIFFile.h"
#include "formats/KoSNDANMQFile.h"
#include "formats/KoTextFrameFormat.h"

#include <cstdio>
#include <memory>

// There is one entry for each enumerator. KoFuzzTargetNamed takes the first exact match, so the
// names must stay distinct.
const KoFuzzTargetInfo kKoFuzzTargets[7] = {
    {KoFuzzTarget::kSDIF, "sdif"},
    {KoFuzzTarget::kTextFrame, "text_frame"},
    {KoFuzzTarget::kOMText, "om_text"},
    {KoFuzzTarget::kCollText, "coll_text"},
    {KoFuzzTarget::kATS, "ats"},
    {KoFuzzTarget::kSNDAN_MQ, "sndan_mq"},
    {KoFuzzTarget::kSNDAN_AN, "sndan_an"},
};

bool KoFuzzTargetNamed(const std::string& name, KoFuzzTarget* target)
{
    for (const auto& info : kKoFuzzTargets) {
        if (name == info.name) {
            *target = info.target;
            return true;
        }
    }
    return false;
}

bool KoFuzzRead(KoFuzzTarget target, const uint8_t* data, size_t size)
{
    // fmemopen wants a buffer even for no bytes; nothing is written to it.
    static char empty[1];
    // With no bytes the data pointer may be null, so the static array is passed instead, and the
    // stream is still 0 bytes long.
    void* buffer = size > 0 ? const_cast<uint8_t*>(data) : static_cast<void*>(empty);
    // The deleter closes the stream on every return, including after a reader rejects the bytes.
    std::unique_ptr<FILE, int (*)(FILE*)> file(fmemopen(buffer, size, "rb"), &std::fclose);
    if (!file)
        return false;

    KoImportResult result;
    result.set = std::make_unique<Ko_ParSet>(0, true);
    Ko_ParSet& set = *result.set;
    const int64_t bytes = int64_t(size);
    bool accepted = false;
    switch (target) {
    case KoFuzzTarget::kSDIF: accepted = Read1TRCStream(file.get(), bytes, "memory", set, result.table); break;
    case KoFuzzTarget::kTextFrame: accepted = ReadTextFrameStream(file.get(), set); break;
    case KoFuzzTarget::kOMText: accepted = ReadOMTextStream(file.get(), set); break;
    case KoFuzzTarget::kCollText: accepted = ReadCollTextStream(file.get(), set); break;
    case KoFuzzTarget::kATS: accepted = ReadATSStream(file.get(), bytes, set) != 0; break;
    case KoFuzzTarget::kSNDAN_MQ: accepted = ReadSNDAN_MQStream(file.get(), set) != 0; break;
    case KoFuzzTarget::kSNDAN_AN: accepted = ReadSNDAN_ANStream(file.get(), set) != 0; break;
    }
    // A rejected buffer leaves the partly filled set uncompleted, and it is freed with result on
    // return.
    if (accepted)
        KoCompleteImport(result);
    return accepted;
}
