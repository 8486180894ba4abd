#pragma once

#include "document/KoEditRules.h"

class wxKeyEvent;

// A key-down event as the document's shortcuts read it (KoKeyPress): the
// character of the key itself, whatever the modifiers, and the character
// typed. Main thread.
//
// On wxGTK a key-down event's key code is the key's unshifted symbol only
// where the toolkit can find it: for Shift+0 on the US layout it reports ')'
// (the keypad has a key whose own symbol is ')'), and its "Unicode key" is the
// same value, never the shifted character. So on GTK both come from the
// keyboard map: the symbol of the pressed key at the first level of the
// group it was typed in, and the symbol it actually typed.
KoKeyPress KoKeyPressOf(const wxKeyEvent& event);
