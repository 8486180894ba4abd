#pragma once

#include "model/Ko_ParSet.h"

#include <functional>
#include <memory>

class wxClipboard;

// The system clipboard as the documents use it: placing a partial set on it,
// reading one from it, and whether it offers one.
//
// Whether the clipboard offers "parset" is, on wxGTK, a round trip to the
// clipboard's owner (maybe another program) that the toolkit answers
// synchronously only by running a nested event loop, which the enabling of
// commands must never do. So the answer is kept here and refreshed without
// waiting: when this process places a set, on request (a document's
// activation) and, on GTK, whenever the clipboard changes hands. Main thread
// only.
class KoClipboardOffer {
public:
    // The last answer: the clipboard offers the "parset" format. Never asks.
    static bool OffersParSet();

    // Asks the clipboard again; the answer arrives later through the event
    // loop and reaches the listener when it changes the cached one.
    static void Refresh();

    // Called (on the main thread, from the event loop) whenever the cached
    // answer changes; one listener, replaced by the next.
    static void SetChangeListener(std::function<void()> listener);

    // Starts following the clipboard's changes of hands (on GTK); idempotent.
    static void Watch();

    // The clipboard the documents use: the system's, unless a test put
    // another in its place (null puts the system's back). The one put in
    // place must outlive its use.
    static wxClipboard* Clipboard();
    static void UseClipboard(wxClipboard* clipboard);

    // Places `set` on the clipboard, which must be open (wxClipboardLocker),
    // replacing what it held; the clipboard then shares the set. False, and
    // the answer stays as it was, when the clipboard refused the data.
    static bool Place(std::shared_ptr<Ko_ParSet> set);

    // The set on the clipboard when it holds one this process placed and
    // that still exists; null otherwise (another format, another program's
    // data, a clipboard that cannot be opened).
    static std::shared_ptr<Ko_ParSet> Read();
};
