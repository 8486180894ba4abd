#pragma once

// What a partial view needs of the document that owns it; the document
// window implements it and hands itself to the view. Main thread only.
class KoViewDocument {
public:
    virtual ~KoViewDocument() = default;

    // The playback and paste marker, seconds. After changing it the document
    // calls KoView::ImmediateUpdateMarker so the view moves the mark.
    virtual float GetMarkerTime() const = 0;
    virtual void SetMarkerTime(float seconds) = 0;

    // The selection or the data changed under the mouse: refresh the state
    // of the document's commands.
    virtual void DoEnableDisableUI() {}
};
