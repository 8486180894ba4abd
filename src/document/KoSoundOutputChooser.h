#pragma once

#include "document/KoPlaybackLogic.h"

#include <string>

class wxWindow;

// The save dialog of the commands that write a sound file (Synthesize With
// Phase, Synthesize To File, Export Residual), starting at `proposal` with
// the prompt `message`: a name without a sound file extension gets the one
// of the file type chosen in the dialog. The chosen path, or empty when the
// user cancelled. Main thread.
std::string KoChooseSoundOutput(wxWindow* parent, const KoSynthOutputProposal& proposal, const char* message);
