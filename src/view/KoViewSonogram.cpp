// The spectrogram beneath the partials: the view asks the document's cache
// for the columns in sight (and a screen on either side) at every paint,
// draws what the cache holds, and while the cache computes, polls it and
// shows the picture again as tiles come in. The partials' own cached picture
// is not drawn again for that. Main thread only.

#include "view/KoView.h"

#include "view/KoViewDocument.h"

namespace {

// How often the picture follows a computing cache: each poll costs one
// repaint of the window (a few milliseconds), between them the main loop is
// free.
constexpr int kPollMilliseconds = 40;

}

void KoView::DrawSpectrogram(const wxRect& box, int scrollX, int scrollY)
{
    mShownUnderlay = nullptr;
    const KoShownSpectrogram shown = mDocument ? mDocument->ShownSpectrogram() : KoShownSpectrogram{};
    if (!shown.cache) {
        if (mSpectrogramPoll.IsRunning())
            mSpectrogramPoll.Stop();
        return;
    }
    const wxSize client = GetClientSize();
    shown.cache->Request(KoViewColumnGrid(mScale), scrollX, scrollX + client.x, client.x);
    if (mUnderlay.Width() != client.x || mUnderlay.Height() != client.y)
        mUnderlay.Resize(client.x, client.y);
    // Read before drawing: a tile published meanwhile makes the next poll
    // draw again.
    mSpectrogramGeneration = shown.cache->Generation();
    KoDrawSpectrogram(*shown.cache, KoSonogramPalette(shown.settings), mScale, scrollX, scrollY,
                      {box.x, box.y, box.x + box.width, box.y + box.height}, mUnderlay);
    mShownUnderlay = &mUnderlay;
    if (shown.cache->Busy() && !mSpectrogramPoll.IsRunning())
        mSpectrogramPoll.Start(kPollMilliseconds);
}

void KoView::PollSpectrogram()
{
    const KoShownSpectrogram shown = mDocument ? mDocument->ShownSpectrogram() : KoShownSpectrogram{};
    if (!shown.cache) {
        mSpectrogramPoll.Stop();
        return;
    }
    const bool busy = shown.cache->Busy();
    if (shown.cache->Generation() != mSpectrogramGeneration)
        RefreshMarks(wxRect(GetClientSize()));
    else if (!busy)
        mSpectrogramPoll.Stop();
}
