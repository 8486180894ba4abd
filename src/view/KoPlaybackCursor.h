#pragma once

class Ko_ParSet;

// What the partial views read of the synthesis engine to move their playback
// wiper (whether it is playing a given set, and where), and what the scrub
// tool writes into it. The application installs one bound to the engine;
// with none installed no view shows a wiper or scrubs. Read on the main
// thread once per idle event, without locking: the engine's audio thread
// writes the values it reports, and reads the values written here at its
// next block.
class KoPlaybackCursor {
public:
    virtual ~KoPlaybackCursor() = default;
    // True while the engine plays `set`.
    virtual bool IsPlaying(const Ko_ParSet* set) const = 0;
    // The engine's playback time, seconds.
    virtual float CurrentTime() const = 0;
    // Scrubbing: while `seconds` >= 0 every block is rendered at that time
    // and the position does not advance; -1 resumes playback from there.
    virtual void SetScrubTime(float seconds) {}
    // The multiplier on every frequency the engine plays (the scrub tool
    // sets 0.25 to 4 with Alt held).
    virtual void SetPitchFactor(float factor) {}
};

// Installs the cursor (not owned; null removes it) and returns the previous one.
KoPlaybackCursor* KoSetPlaybackCursor(KoPlaybackCursor* cursor);
KoPlaybackCursor* KoGetPlaybackCursor();
