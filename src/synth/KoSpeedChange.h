#pragma once

// What a block of the engine reads of a speed change the main thread may make
// at any moment (it stores the stretch, then sets the resync flag).
struct KoSpeedReading {
    bool resync;    // recompute the blocks left
    float stretch;  // 1 / speed
};

// Takes the resync flag before reading the stretch: a change landing between
// the two reads sets the flag again, so the next block recomputes at the new
// speed. Read the other way round, the block would recompute at the old speed
// and clear the new change's flag, and the play would keep the old length.
// Flag and Stretch are std::atomic in the engine; tests pass stand-ins that
// let a change land between the reads. Audio thread; lock-free.
template <class Flag, class Stretch>
inline KoSpeedReading KoTakeSpeedChange(Flag& resync, const Stretch& stretch)
{
    const bool taken = resync.exchange(false);
    return {taken, stretch.load()};
}
