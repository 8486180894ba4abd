#pragma once

class Ko_ParSet;

// The document's hold on the one synthesis engine of the program. Main
// thread only.

// Makes sure the engine exists (every document window calls it), with the
// partial limit of the preferences.
void KoSetupPlayback();

// Stops playback if the engine is playing this set; a document calls it
// before it replaces or deletes its set.
void KoStopPlayback(Ko_ParSet* set);
