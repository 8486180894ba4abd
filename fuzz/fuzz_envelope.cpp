#include "timbre/KoEnvelopeFile.h"

// The spectral envelope file reader (KoEnvelopeFile.h) on bytes in memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KoTimbreEnvelope envelope;
    if (KoParseSpectralEnvelope(reinterpret_cast<const char*>(data), size, "fuzz", envelope) && !envelope.Empty())
        envelope.DbAt(envelope.StartTime(), 440);
    return 0;
}
