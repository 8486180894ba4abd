// The entry point of the korvo executable; test binaries link the libraries
// and bring their own main.

#include "app/KoApp.h"

wxIMPLEMENT_APP(KoApp);
