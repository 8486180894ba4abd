// Until the synthesis engine is part of the build there is nothing to play
// and nothing to stop.

#include "document/KoPlayback.h"

void KoSetupPlayback()
{
}

void KoStopPlayback(Ko_ParSet*)
{
}
