/*
 * Builds the preferences dialog and stores its edits. The Analysis and Drawing pages' spin
 * controls start from the values in effect (through KoPreferredAnalysisThreads,
 * KoPreferredMaxPartials and KoLoadDrawSettings), and each control is named after the
 * configuration key it edits. Apply compares each field with the value in effect, writes only the
 * ones that differ, then passes the partial limit to gSynthControl when it is not null.
 */
#include "appkit/KoPrefsWindow.h"

#include "appkit/KoCommandIds.h"
#include "analysis/KoWorkerPool.h"
#include "synth/SynthModel.h"
#include "view/KoDrawingDrag.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kAnalysisThreadsKey[] = "analysis-threads";
constexpr char kMaxPartialsKey[] = "max-partials";

// The stored value of `key` when it lies in [lowest, highest], else `fallback`.
long StoredSetting(const char* key, long lowest, long highest, long fallback)
{
    long value = fallback;
    // A missing key makes Read return false, and a value outside the range is treated the same.
    // Example: a stored analysis-threads of 0 lies below 1, so KoDefaultAnalysisThreads() is
    // returned.
    if (!wxConfigBase::Get()->Read(key, &value) || value < lowest || value > highest)
        return fallback;
    return value;
}

// Writes the value only when it changes what is stored, so that OK without
// edits leaves the store as it was.
void StoreSetting(const char* key, long value, long current)
{
    // current is the value in effect, the default when nothing is stored, so an untouched default
    // field keeps the key absent and the default in force.
    if (value != current)
        wxConfigBase::Get()->Write(key, value);
}

}

unsigned KoPreferredAnalysisThreads()
{
    return unsigned(StoredSetting(kAnalysisThreadsKey, 1, kMaxAnalysisThreads, KoDefaultAnalysisThreads()));
}

int KoPreferredMaxPartials()
{
    return int(StoredSetting(kMaxPartialsKey, 1, SynthModel::kMaxPartialsLimit, SynthModel::kDefaultMaxPartials));
}

KoPrefsWindow::KoPrefsWindow()
    : wxDialog(nullptr, wxID_ANY, "Preferences", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(14);

    auto* notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    notebook->SetFont(*wxNORMAL_FONT);
    auto* pages = new wxBoxSizer(wxVERTICAL);
    pages->SetMinSize(620, 380);
    pages->Add(notebook, 1, wxEXPAND);
    column->Add(pages, 1, wxEXPAND | wxLEFT | wxRIGHT, 20);

    auto* display = new wxPanel(notebook);
    auto* displaySizer = new wxBoxSizer(wxVERTICAL);
    const wxString choices[] = {"Highlight Zero Amplitude Points", "Choice foo"};
    displaySizer->Add(new wxRadioBox(display, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, 2, choices, 2, wxRA_SPECIFY_ROWS),
                      0, wxALL, 8);
    display->SetSizer(displaySizer);
    notebook->AddPage(display, "Display");
    auto* files = new wxPanel(notebook);
    files->SetSizer(new wxBoxSizer(wxVERTICAL));
    notebook->AddPage(files, "Files");

    auto* analysis = new wxPanel(notebook);
    auto* fields = new wxFlexGridSizer(2, 8, 12);
    // The name argument gives each spin control its configuration key as its window name.
    auto addField = [&](const char* label, const char* name, int lowest, int highest, int value) {
        fields->Add(new wxStaticText(analysis, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxSpinCtrl(analysis, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, lowest, highest, value, name);
        fields->Add(field);
        return field;
    };
    mAnalysisThreads = addField("Analysis threads:", kAnalysisThreadsKey, 1, int(kMaxAnalysisThreads),
                                int(KoPreferredAnalysisThreads()));
    mMaxPartials = addField("Maximum partials played:", kMaxPartialsKey, 1, SynthModel::kMaxPartialsLimit,
                            KoPreferredMaxPartials());
    auto* analysisSizer = new wxBoxSizer(wxVERTICAL);
    analysisSizer->Add(fields, 0, wxALL, 16);
    analysisSizer->Add(new wxStaticText(analysis, wxID_ANY,
                                        "Analyses give the same partials with any number of threads.\n"
                                        "Beyond the maximum, playback skips the quietest partials."),
                       0, wxLEFT | wxRIGHT, 16);
    analysis->SetSizer(analysisSizer);
    notebook->AddPage(analysis, "Analysis");

    AddDrawingPage(notebook);

    column->AddSpacer(16);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kButtonCancel, "Cancel"), 0, wxRIGHT, 12);
    auto* ok = new wxButton(this, kButtonOK, "OK");
    ok->SetDefault();
    buttons->Add(ok);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 20);
    SetSizerAndFit(column);

    // Centred across the screen only, then moved 80 pixels down from there.
    CentreOnScreen(wxHORIZONTAL);
    Move(GetPosition().x, GetPosition().y + 80);
}

void KoPrefsWindow::AddDrawingPage(wxNotebook* notebook)
{
    const KoDrawSettings now = KoLoadDrawSettings();
    auto* drawing = new wxPanel(notebook);
    // Three columns: label, control and unit text; the brush-step row below fills them by hand
    // because it needs a wxSpinCtrlDouble.
    auto* fields = new wxFlexGridSizer(3, 8, 12);
    auto addField = [&](const char* label, const char* name, int lowest, int highest, float value,
                        const char* units) {
        fields->Add(new wxStaticText(drawing, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* field = new wxSpinCtrl(drawing, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, lowest, highest, int(std::lround(value)), name);
        fields->Add(field);
        fields->Add(new wxStaticText(drawing, wxID_ANY, units), 0, wxALIGN_CENTER_VERTICAL);
        return field;
    };
    mDrawLevel = addField("Draw Partial level:", kKoDrawLevelKey, -120, 0, now.drawLevelDb, "dB");
    mReshapeRadius = addField("Reshape radius:", kKoReshapeRadiusKey, 1, 1000, now.reshapeRadius, "pixels");
    mBrushRadius = addField("Amplitude Brush radius:", kKoBrushRadiusKey, 1, 200, now.brushRadius, "pixels");
    fields->Add(new wxStaticText(drawing, wxID_ANY, "Amplitude Brush step:"), 0, wxALIGN_CENTER_VERTICAL);
    // Steps of 0.1 dB from 0.1 to 24, keeping the fraction that an integer control would round
    // away.
    mBrushStep = new wxSpinCtrlDouble(drawing, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS, 0.1, 24, now.brushStepDb, 0.1, kKoBrushStepKey);
    fields->Add(mBrushStep);
    fields->Add(new wxStaticText(drawing, wxID_ANY, "dB a pass"), 0, wxALIGN_CENTER_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxALL, 16);
    drawing->SetSizer(sizer);
    notebook->AddPage(drawing, "Drawing");
}

void KoPrefsWindow::Apply()
{
    const KoDrawSettings drawing = KoLoadDrawSettings();
    // Compared with the same rounding the fields used when built, so an untouched level stored as
    // -37.6 reads -38 on both sides and nothing is written.
    StoreSetting(kKoDrawLevelKey, mDrawLevel->GetValue(), std::lround(drawing.drawLevelDb));
    StoreSetting(kKoReshapeRadiusKey, mReshapeRadius->GetValue(), std::lround(drawing.reshapeRadius));
    StoreSetting(kKoBrushRadiusKey, mBrushRadius->GetValue(), std::lround(drawing.brushRadius));
    // Written directly rather than through StoreSetting, whose long parameters would truncate a
    // step such as 0.5; the tolerance keeps an untouched field from rewriting a value that differs
    // only by float rounding.
    if (std::fabs(mBrushStep->GetValue() - drawing.brushStepDb) > 1e-6)
        wxConfigBase::Get()->Write(kKoBrushStepKey, mBrushStep->GetValue());
    // These read the store before it is written, so each comparison is against the value in effect
    // when OK was pressed.
    StoreSetting(kAnalysisThreadsKey, mAnalysisThreads->GetValue(), long(KoPreferredAnalysisThreads()));
    StoreSetting(kMaxPartialsKey, mMaxPartials->GetValue(), KoPreferredMaxPartials());
    // The value passed is read back from the store after the write above, so it matches the field.
    if (gSynthControl)
        gSynthControl->SetMaxPartials(KoPreferredMaxPartials());
}
