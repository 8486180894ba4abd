/*
 * Holds the installed playback cursor in one file-local pointer; installing returns the previous
 * one.
 */
#include "view/KoPlaybackCursor.h"

namespace {

KoPlaybackCursor* gPlaybackCursor = nullptr;

}

KoPlaybackCursor* KoSetPlaybackCursor(KoPlaybackCursor* cursor)
{
    KoPlaybackCursor* previous = gPlaybackCursor;
    gPlaybackCursor = cursor;
    return previous;
}

KoPlaybackCursor* KoGetPlaybackCursor()
{
    return gPlaybackCursor;
}
