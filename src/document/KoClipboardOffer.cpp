/*
 * Keeps a cached answer to whether the clipboard holds a partial set, refreshed by asynchronous
 * questions so that command enabling never waits. One KoOfferSink, made on first use and never
 * freed, asks with IsSupportedAsync and receives the answer as wxEVT_CLIPBOARD_CHANGED. It calls
 * the single change listener only when the cached value flips. Placing a set sets the answer to
 * true directly, a failed read asks again, and on GTK every change of clipboard owner asks again.
 */
#include "document/KoClipboardOffer.h"

#include "document/ParDataObjectSimple.h"

#include <wx/clipbrd.h>
#include <wx/event.h>

#ifdef KORVO_DOCUMENT_GTK
#include <gtk/gtk.h>
#endif

namespace {

// Receives the toolkit's answers to the asynchronous question. Made on first
// use and kept for the run: the toolkit may answer at any later time.
class KoOfferSink : public wxEvtHandler {
public:
    KoOfferSink() { Bind(wxEVT_CLIPBOARD_CHANGED, &KoOfferSink::OnAnswer, this); }

    void Ask()
    {
        // One question at a time: a refresh asked for meanwhile is asked
        // when the answer comes.
        if (mAsking) {
            mAskAgain = true;
            return;
        }
        // mAsking stays true until OnAnswer clears it. A question the toolkit refuses is
        // remembered in mAskAgain and asked after the next answer this sink receives.
        mAsking = KoClipboardOffer::Clipboard()->IsSupportedAsync(this);
        if (!mAsking)
            mAskAgain = true;  // the toolkit is busy with another question
    }

    void SetAnswer(bool offers)
    {
        // An unchanged answer does not call the listener, so documents redo their enabling only on
        // a real change.
        if (offers == mOffers)
            return;
        mOffers = offers;
        if (mListener)
            mListener();
    }

    bool mOffers = false;
    std::function<void()> mListener;

private:
    void OnAnswer(wxClipboardEvent& event)
    {
        mAsking = false;
        // Only the partial set's own data format counts; any other clipboard content means no
        // offer.
        SetAnswer(event.SupportsFormat(wxDataFormat(kPARSET_OBJ_TYPE)));
        if (mAskAgain) {
            mAskAgain = false;
            Ask();
        }
    }

    bool mAsking = false;
    bool mAskAgain = false;
};

wxClipboard* sClipboard = nullptr;  // null: the system's

KoOfferSink& Sink()
{
    // Never deleted, so an answer arriving late never reaches a destroyed handler.
    static KoOfferSink* sink = new KoOfferSink;
    return *sink;
}

#ifdef KORVO_DOCUMENT_GTK
void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer)
{
    KoClipboardOffer::Refresh();
}
#endif

}

wxClipboard* KoClipboardOffer::Clipboard()
{
    return sClipboard ? sClipboard : wxTheClipboard;
}

void KoClipboardOffer::UseClipboard(wxClipboard* clipboard)
{
    sClipboard = clipboard;
}

bool KoClipboardOffer::OffersParSet()
{
    return Sink().mOffers;
}

void KoClipboardOffer::Refresh()
{
    Sink().Ask();
}

void KoClipboardOffer::SetChangeListener(std::function<void()> listener)
{
    Sink().mListener = std::move(listener);
}

void KoClipboardOffer::Watch()
{
#ifdef KORVO_DOCUMENT_GTK
    // The static flag keeps every new document from connecting the signal again.
    static bool watching = false;
    if (watching)
        return;
    watching = true;
    g_signal_connect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change", G_CALLBACK(OnOwnerChange), nullptr);
#endif
}

bool KoClipboardOffer::Place(std::shared_ptr<Ko_ParSet> set)
{
    if (!Clipboard()->SetData(new ParDataObjectSimple(std::move(set))))
        return false;
    // The answer is set at once, with no round trip, for data this process has just placed.
    Sink().SetAnswer(true);
    return true;
}

std::shared_ptr<Ko_ParSet> KoClipboardOffer::Read()
{
    // The locker opens the clipboard for this scope and closes it on return. A clipboard that
    // cannot be opened gives null and leaves the cached answer as it is.
    wxClipboardLocker clipboard(Clipboard());
    if (!clipboard)
        return nullptr;
    ParDataObjectSimple received;
    if (!Clipboard()->GetData(received)) {
        // A failed read means the cached answer may be stale, so a new question is sent.
        Refresh();
        return nullptr;
    }
    return received.ParSet();
}
