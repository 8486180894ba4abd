// korvo_screenshot OUT.png SOUND [WIDTH HEIGHT] [--desktop|--shortcuts|--spectrogram]
//
// Starts the application, analyses SOUND through the analysis dialog (its
// Analyze button pressed by a modal hook), shows the document window at the
// given size and saves a picture of it as PNG; with --desktop, a picture of
// the whole screen with the floating windows beside the document; with
// --shortcuts, a picture of Help > Keyboard Shortcuts; with --spectrogram,
// the document with View > Show Spectrogram on, once the spectrogram in sight
// is complete.
// scripts/screenshot.sh runs it under Xvfb for the README and the guide.

#include "app/KoAnalyzeDialog.h"
#include "app/KoApp.h"
#include "app/KoShortcutsWindow.h"
#include "document/KoDocument.h"
#include "document/KoSonogramDialog.h"
#include "view/KoView.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/modalhook.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

class KoPressAnalyze : public wxModalDialogHook {
public:
    KoPressAnalyze() { Register(); }

protected:
    int Enter(wxDialog* dialog) override { return dynamic_cast<KoAnalyzeDialog*>(dialog) ? wxID_OK : wxID_CANCEL; }
    void Exit(wxDialog*) override {}
};

void Settle(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        wxYield();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}

int main(int argc, char** argv)
{
    const bool desktop = argc > 3 && std::string(argv[argc - 1]) == "--desktop";
    const bool shortcuts = argc > 3 && std::string(argv[argc - 1]) == "--shortcuts";
    const bool spectrogram = argc > 3 && std::string(argv[argc - 1]) == "--spectrogram";
    if (desktop || shortcuts || spectrogram)
        --argc;
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: korvo_screenshot OUT.png SOUND [WIDTH HEIGHT] [--desktop|--shortcuts|--spectrogram]\n");
        return 2;
    }
    const wxString out = argv[1];
    const wxString sound = argv[2];
    const int width = argc > 4 ? std::atoi(argv[3]) : 960;
    const int height = argc > 4 ? std::atoi(argv[4]) : 600;

    int wxArgc = 1;
    wxApp::SetInstance(new KoApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "korvo_screenshot: cannot start (is there a display?)\n");
        return 1;
    }
    // Start-up made one empty document; the picture shows an analysed one.
    for (KoDocument* document : KoDocument::Windows())
        document->Destroy();
    Settle(200);

    bool analysed = false;
    {
        KoPressAnalyze press;
        analysed = KoApp::DoAnalyzeDialog(&sound);
    }
    if (!analysed || KoDocument::Windows().empty()) {
        std::fprintf(stderr, "korvo_screenshot: the analysis of %s failed\n", argv[2]);
        return 1;
    }
    KoDocument* document = KoDocument::Windows().back();
    // Beside the tool palette, which sits at the screen's top left corner.
    document->SetSize(desktop ? 80 : 40, 40, width, height);
    document->Raise();
    document->DoActivate(true);
    if (shortcuts) {
        KoShortcutsWindow::ShowWindow();
        KoShortcutsWindow::sWindow->SetSize(700, 40, 560, 620);  // clear of the floating windows
    }
    KoSetShowSpectrogramSetting(spectrogram);
    document->View()->Refresh(false);
    Settle(1500);
    for (int wait = 0; spectrogram && wait < 100; ++wait) {
        const KoSonogramCache* cache = document->SpectrogramCache();
        if (cache && !cache->Busy())
            break;
        Settle(100);
    }
    Settle(300);

    const wxRect area = desktop     ? wxRect(wxPoint(0, 0), wxGetDisplaySize())
                        : shortcuts ? KoShortcutsWindow::sWindow->GetScreenRect()
                                    : document->GetScreenRect();
    wxBitmap picture(area.GetWidth(), area.GetHeight());
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY());
    }
    const bool saved = picture.SaveFile(out, wxBITMAP_TYPE_PNG);
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (!saved) {
        std::fprintf(stderr, "korvo_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
