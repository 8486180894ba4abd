#pragma once

class Ko_ParSet;

// What the partial views read of the synthesis engine to move their playback
// wiper: whether it is playing a given set, and where. The application
// installs one bound to the engine; with none installed no view shows a
// wiper. Read on the main thread once per idle event, without locking: the
// engine's audio thread writes the values it reports.
class KoPlaybackCursor {
public:
    virtual ~KoPlaybackCursor() = default;
    // True while the engine plays `set`.
    virtual bool IsPlaying(const Ko_ParSet* set) const = 0;
    // The engine's playback time, seconds.
    virtual float CurrentTime() const = 0;
};

// Installs the cursor (not owned; null removes it) and returns the previous one.
KoPlaybackCursor* KoSetPlaybackCursor(KoPlaybackCursor* cursor);
KoPlaybackCursor* KoGetPlaybackCursor();
