// The GUI tests run with the real application object: its OnInit creates the
// console, the no-document window and one empty document, as a start without
// arguments does.

#include "KoGuiTest.h"

#include "app/KoApp.h"

wxApp* KoCreateTestApp()
{
    return new KoApp;
}
