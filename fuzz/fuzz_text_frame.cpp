/*
 * Feeds each fuzz input to the text frame reader.
 */
#include "KoFuzzReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KoFuzzRead(KoFuzzTarget::kTextFrame, data, size);
    return 0;
}
