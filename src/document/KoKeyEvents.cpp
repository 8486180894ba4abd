#include "document/KoKeyEvents.h"

#include <wx/event.h>

#ifdef KORVO_DOCUMENT_GTK
#include <gtk/gtk.h>
#endif

namespace {

#ifdef KORVO_DOCUMENT_GTK
// The symbol of the hardware key at level 0 of the group in which it gave
// `typed`; 0 when the keyboard map does not know the key.
guint BaseSymbol(guint hardwareKey, guint typed)
{
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkKeymapKey* keys = nullptr;
    guint* symbols = nullptr;
    gint count = 0;
    if (!keymap || !gdk_keymap_get_entries_for_keycode(keymap, hardwareKey, &keys, &symbols, &count))
        return 0;
    gint group = 0;
    for (gint i = 0; i < count; ++i) {
        if (symbols[i] == typed) {
            group = keys[i].group;
            break;
        }
    }
    guint base = 0;
    for (gint i = 0; i < count && !base; ++i) {
        if (keys[i].group == group && keys[i].level == 0)
            base = symbols[i];
    }
    g_free(keys);
    g_free(symbols);
    return base;
}
#endif

}

KoKeyPress KoKeyPressOf(const wxKeyEvent& event)
{
    KoKeyPress key;
    key.keyCode = event.GetKeyCode();
    key.character = int(event.GetUnicodeKey());
    key.ctrl = event.CmdDown();
    key.shift = event.ShiftDown();
    key.alt = event.AltDown();
#ifdef KORVO_DOCUMENT_GTK
    // GTK's raw key code is the symbol typed, its raw flags the hardware key.
    const guint typed = event.GetRawKeyCode();
    if (const gunichar character = gdk_keyval_to_unicode(typed))
        key.character = int(character);
    const gunichar base = gdk_keyval_to_unicode(BaseSymbol(event.GetRawKeyFlags(), typed));
    // Letters keep the toolkit's capitals; keys without a character (arrows,
    // function keys) keep the toolkit's code.
    if (base > ' ' && base < 0x7f && !(base >= 'a' && base <= 'z'))
        key.keyCode = int(base);
#endif
    return key;
}
