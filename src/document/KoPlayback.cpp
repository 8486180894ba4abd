#include "document/KoPlayback.h"

#include "synth/SynthModel.h"

void KoSetupPlayback()
{
    SynthModel::SetupSynthModel();
}

void KoStopPlayback(Ko_ParSet* set)
{
    SynthModel::SynthStop(set, true);
}
